#include "ordinal/ordval.h"

#include <cstring>
#include <vector>

#include "core/memstack.h"
#include "ordinal/arith.h"
#include "ordinal/category.h"
#include "ordinal/holefn.h"

uint32_t ordval_native_levels = ORDVAL_NATIVE_LEVELS;
uint32_t ordval_copy_min_steps = ORDVAL_COPY_MIN_STEPS;

namespace {

uint64_t frame_serial = 0;

// Frames are taken from blocks of the current region, a few at first and more
// as a long descent goes on; an expansion starts a new block (the region may
// differ), leaving the rest of the last one unused.
constexpr uint32_t FRAME_BLOCK_FIRST = 8;
constexpr uint32_t FRAME_BLOCK_MAX = 512;
OrdFrame* frame_block = nullptr;
uint32_t frame_block_left = 0;
uint32_t frame_block_next = FRAME_BLOCK_FIRST;

void frames_restart() {
  frame_block = nullptr;
  frame_block_left = 0;
  frame_block_next = FRAME_BLOCK_FIRST;
}

const OrdFrame* new_frame(const OrdFrame* up, uint32_t kind, Ord part) {
  if (frame_block_left == 0) {
    frame_block = static_cast<OrdFrame*>(MemStack_bytes(uint32_t(sizeof(OrdFrame)) * frame_block_next));
    frame_block_left = frame_block_next;
    if (frame_block_next < FRAME_BLOCK_MAX) frame_block_next *= 2;
  }
  OrdFrame* f = frame_block++;
  frame_block_left--;
  f->up = up;
  f->depth = up ? up->depth + 1 : 1;
  f->kind = kind;
  f->part = part;
  f->serial = ++frame_serial;
  f->anchor = f->depth <= ORDFRAME_ANCHOR_DEPTH ? f : up->anchor;
  return f;
}

// A frame standing for the n frames steps[0] .. steps[n-1] on up (whose depth
// is at least ORDFRAME_ANCHOR_DEPTH: every step lies below the anchor).
const OrdFrame* new_copy(const OrdFrame* up, const OrdFrame* steps, uint32_t n) {
  OrdFrame* f = const_cast<OrdFrame*>(new_frame(up, FRAME_COPY, Ord{}));
  f->copy = OrdFrameCopy{n, steps};
  f->depth = up->depth + n;
  return f;
}

// The plain frames of steps[0] .. steps[k] on up.
const OrdFrame* plain_steps(const OrdFrame* up, const OrdFrame* steps, uint32_t k) {
  for (uint32_t j = 0; j <= k; j++) up = new_frame(up, steps[j].kind, steps[j].part);
  return up;
}

// The frames for n steps on up: one copy frame where copies may stand, else plain ones.
const OrdFrame* frames_on(const OrdFrame* up, const OrdFrame* steps, uint32_t n) {
  if (n == 0) return up;
  if (up && up->depth >= ORDFRAME_ANCHOR_DEPTH && n >= ordval_copy_min_steps) return new_copy(up, steps, n);
  return plain_steps(up, steps, n - 1);
}

// A place on a chain: step k of the frame f (0 for a plain frame).
struct Pos {
  const OrdFrame* f;
  uint32_t k;
};
inline uint32_t pos_depth(const Pos& p) { return p.f->depth - (OrdFrame_nsteps(p.f) - 1 - p.k); }
inline const OrdFrame* pos_frame(const Pos& p) { return OrdFrame_step(p.f, p.k); }
// The innermost place of frame f (f non-null).
inline Pos pos_in(const OrdFrame* f) { return Pos{f, OrdFrame_nsteps(f) - 1}; }
// The place around p; a null frame past the outermost.
inline Pos pos_up(const Pos& p) { return p.k ? Pos{p.f, p.k - 1} : (p.f->up ? pos_in(p.f->up) : Pos{nullptr, 0}); }

// The frames f stands for, innermost first, onto out.
void push_steps(std::vector<const OrdFrame*>& out, const OrdFrame* f) {
  if (f->kind != FRAME_COPY) {
    out.push_back(f);
    return;
  }
  for (uint32_t k = f->copy.n; k-- > 0;) out.push_back(f->copy.steps + k);
}

// A new array of a's terms followed by b's terms (sharing all their parts).
Ord concat(Ord a, Ord b) {
  Ord r = MemStack_alloc(a.count + b.count);
  if (a.count) std::memcpy(r.terms, a.terms, sizeof(OrdTerm) * a.count);
  if (b.count) std::memcpy(r.terms + a.count, b.terms, sizeof(OrdTerm) * b.count);
  return r;
}

// The ordinal frame f builds around x, as the engine wraps an element.
Ord apply(const OrdFrame* f, Ord x) {
  switch (f->kind) {
    case FRAME_AFTER: return concat(f->part, x);
    case FRAME_ARG: return Ord_oneterm(1, f->part, x);
    default: return Ord_oneterm(1, x, Ord{});
  }
}

// x wrapped by the frames from f outwards, up to (not including) stop.
Ord wrap_until(const OrdFrame* f, const OrdFrame* stop, Ord x) {
  for (; f != stop; f = f->up) {
    if (f->kind != FRAME_COPY) {
      x = apply(f, x);
      continue;
    }
    for (uint32_t k = f->copy.n; k-- > 0;) x = apply(f->copy.steps + k, x);
  }
  return x;
}

// The same up to (not including) the place stop (f null: all frames).
Ord wrap_until_pos(const OrdFrame* f, Pos stop, Ord x) {
  if (!stop.f) return wrap_until(f, nullptr, x);
  x = wrap_until(f, stop.f, x);
  for (uint32_t k = OrdFrame_nsteps(stop.f); --k > stop.k;) x = apply(OrdFrame_step(stop.f, k), x);
  return x;
}

// Pops the plain frame g from around x, building what it made into x, unless
// g already stands around a limit (a single limit term below FRAME_AFTER):
// then false, and x is as it was.
bool pop_frame(const OrdFrame* g, Ord* x) {
  if (g->kind == FRAME_AFTER) {
    if (x->count == 1 && !OrdTerm_isfinite(x->terms[0])) return false;
    *x = x->count ? concat(g->part, *x) : g->part;
  } else {
    if (Ord_islimit(*x)) return false;
    *x = apply(g, *x);
  }
  return true;
}

// Pops innermost frames until the one left stands around a limit, building
// what each popped frame made.
OrdVal canonical(const OrdFrame* f, Ord x) {
  while (f) {
    if (f->kind == FRAME_COPY) {
      // Steps of a copy pop from its innermost; x stands in the rest of them.
      uint32_t k = f->copy.n;
      while (k > 0 && pop_frame(f->copy.steps + k - 1, &x)) k--;
      if (k == f->copy.n) break;
      if (k > 0) {
        f = frames_on(f->up, f->copy.steps, k);
        break;
      }
    } else if (!pop_frame(f, &x)) {
      break;
    }
    f = f->up;
  }
  return OrdVal{f, x};
}

// ---- ordinals read from the top down ----
// A part of a value: the frames fr[0] (outermost) .. fr[n-1] around inner.
struct View {
  const OrdFrame* const* fr;
  uint32_t n;
  Ord inner;
};

// A view cut below its top frames stands on this inner part (the number 1,
// a valid value); reading it sets cut_read, and the reader goes again on the
// whole chain.
OrdTerm cut_term[1] = {{1, Ord{}, Ord{}}};
const Ord CUT_INNER{1, cut_term};
bool cut_read = false;
inline Ord read_inner(const View& v) {
  if (v.inner.terms == cut_term) cut_read = true;
  return v.inner;
}

View plain_view(Ord a) { return View{nullptr, 0, a}; }
int view_iszero(const View& v) { return v.n == 0 && read_inner(v).count == 0; }

// One term of a view: a plain term, or the term that an ARG or SUB frame makes
// around the rest (always the last term of its level, coefficient 1).
struct Term {
  const OrdTerm* plain;
  const OrdFrame* f;
  View rest;
};

int term_isI(const Term& t) { return t.plain ? OrdTerm_isI(*t.plain) : 0; }
View term_sub(const Term& t) {
  if (t.plain) return plain_view(t.plain->sub);
  return t.f->kind == FRAME_ARG ? plain_view(t.f->part) : t.rest;
}
View term_arg(const Term& t) {
  if (t.plain) return plain_view(t.plain->arg);
  return t.f->kind == FRAME_ARG ? t.rest : plain_view(Ord{});
}
uint32_t term_coef(const Term& t) { return t.plain ? t.plain->coef : 1; }

// Walks the terms of a view in order.
struct Cursor {
  View v;
  Ord arr{};
  uint32_t idx = 0;
  bool done = false;
};

bool next_term(Cursor& c, Term& t) {
  for (;;) {
    if (c.idx < c.arr.count) {
      t.plain = &c.arr.terms[c.idx++];
      return true;
    }
    if (c.done) return false;
    if (c.v.n == 0) {
      c.arr = read_inner(c.v);
      c.idx = 0;
      c.done = true;
      continue;
    }
    const OrdFrame* f = c.v.fr[0];
    if (f->kind == FRAME_AFTER) {
      c.arr = f->part;
      c.idx = 0;
      c.v.fr++;
      c.v.n--;
      continue;
    }
    t.plain = nullptr;
    t.f = f;
    t.rest = View{c.v.fr + 1, c.v.n - 1, c.v.inner};
    c.done = true;
    c.arr = Ord{};
    return true;
  }
}

// The last term of a nonzero view.
Term last_term(View v) {
  Cursor c{v};
  Term t{}, last{};
  while (next_term(c, t)) last = t;
  return last;
}

int32_t view_compare(View a, View b, uint32_t level = 0);

int32_t term_compare(const Term& s, const Term& t, uint32_t level) {
  if (s.plain && t.plain) {
    if (s.plain == t.plain) return 0;
    int32_t r = Ord_compareterm(*s.plain, *t.plain);
    if (r != 0) return r;
    return s.plain->coef == t.plain->coef ? 0 : (s.plain->coef < t.plain->coef ? -1 : 1);
  }
  int si = term_isI(s), ti = term_isI(t);
  if (si != ti) return si ? 1 : -1;
  int32_t r = view_compare(term_sub(s), term_sub(t), level + 1);
  if (r != 0) return r;
  r = view_compare(term_arg(s), term_arg(t), level + 1);
  if (r != 0) return r;
  uint32_t cs = term_coef(s), ct = term_coef(t);
  return cs == ct ? 0 : (cs < ct ? -1 : 1);
}

int32_t view_compare_deep(View a, View b);

// Ord_compare of the two ordinals the views stand for.
int32_t view_compare(View a, View b, uint32_t level) {
  if (a.n == 0 && b.n == 0) return Ord_compare(read_inner(a), read_inner(b));
  if (level >= ordval_native_levels) return view_compare_deep(a, b);
  Cursor ca{a}, cb{b};
  for (;;) {
    Term s{}, t{};
    bool hs = next_term(ca, s), ht = next_term(cb, t);
    if (!hs) return ht ? -1 : 0;
    if (!ht) return 1;
    int32_t r = term_compare(s, t, level);
    if (r != 0) return r;
  }
}

// view_compare on an explicit stack: per open pair of views their cursors and
// current terms, whose subscripts (stage 0), arguments (1) or coefficients (2)
// are compared next.
int32_t view_compare_deep(View a, View b) {
  struct Open {
    Cursor ca, cb;
    Term s, t;
    uint32_t stage;
  };
  std::vector<Open> open;
  int32_t r = 0;
  bool returned = false;  // r is the result of the pair just closed
  auto enter = [&](View x, View y) {
    if (x.n == 0 && y.n == 0) {
      r = Ord_compare(read_inner(x), read_inner(y));
      returned = true;
    } else {
      open.push_back(Open{Cursor{x}, Cursor{y}, Term{}, Term{}, 0});
    }
  };
  auto close = [&](int32_t result) {
    r = result;
    open.pop_back();
    returned = true;
  };
  enter(a, b);
  while (!open.empty()) {
    const size_t top = open.size() - 1;
    if (returned) {
      returned = false;
      if (r != 0) {  // the parts differ: so do the enclosing views
        close(r);
        continue;
      }
      open[top].stage++;
    }
    Open& o = open[top];
    if (o.stage == 0) {
      Term s{}, t{};
      const bool hs = next_term(o.ca, s), ht = next_term(o.cb, t);
      if (!hs || !ht) {
        close(!hs ? (ht ? -1 : 0) : 1);
        continue;
      }
      if ((s.plain && t.plain) || term_isI(s) != term_isI(t)) {
        const int32_t c = term_compare(s, t, 0);  // no recursion into views here
        if (c != 0) close(c);
        continue;
      }
      o.s = s;
      o.t = t;
      enter(term_sub(s), term_sub(t));
    } else if (o.stage == 1) {
      enter(term_arg(o.s), term_arg(o.t));
    } else {
      const uint32_t cs = term_coef(o.s), ct = term_coef(o.t);
      if (cs != ct) {
        close(cs < ct ? -1 : 1);
        continue;
      }
      o.stage = 0;
    }
  }
  return r;
}

int view_istower(View v) {
  for (uint32_t k = 0; k < v.n; k++) {
    const OrdFrame* f = v.fr[k];
    if (f->kind != FRAME_ARG || f->part.count != 0) return 0;
  }
  return Ord_istower(read_inner(v));
}

// The category thresholds' arguments: Omega and psi_1(Omega), in static storage.
OrdTerm vcat_one[1] = {{1, Ord{}, Ord{}}};
OrdTerm vcat_omega_big[1] = {{1, Ord{1, vcat_one}, Ord{}}};
OrdTerm vcat_psi1_omega[1] = {{1, Ord{1, vcat_one}, Ord{1, vcat_omega_big}}};

// Ord_category over a view of a whole canonical value.
uint32_t view_category(View a) {
  if (a.n == 0) return Ord_category(read_inner(a));
  if (a.fr[0]->kind == FRAME_AFTER) {
    // part + x with both nonzero: more than one term. Frame terms are limits.
    Term last = last_term(a);
    return last.plain && OrdTerm_isfinite(*last.plain) ? 2 : 3;
  }
  Term t{nullptr, a.fr[0], View{a.fr + 1, a.n - 1, a.inner}};
  const View targ = term_arg(t);
  const Term b = view_iszero(targ) ? t : last_term(targ);
  const View s = term_sub(b);
  if (view_iszero(s)) return (view_iszero(term_sub(t)) && view_istower(targ)) ? 5 : 4;
  // A subscript with frames is a limit: not a finite natural number.
  if (s.n != 0) return 10;
  if (s.inner.count > 1 || !OrdTerm_isfinite(s.inner.terms[0])) return 10;
  if (s.inner.terms[0].coef != 1) return 9;
  // psi_1(b.arg) against psi_1(Omega) and psi_1(psi_1(Omega)): the arguments decide.
  const View barg = term_arg(b);
  if (view_compare(barg, plain_view(Ord{1, vcat_omega_big})) < 0) return 6;
  if (view_compare(barg, plain_view(Ord{1, vcat_psi1_omega})) >= 0) return 8;
  return 7;
}

// The frames of the last chain read, outermost first, with their serials: the
// next chain read is mostly a near relative, found again from where the two part.
// Steps of a copy are read from its steps' frames and known by the copy.
struct PathCache {
  std::vector<const OrdFrame*> path;
  std::vector<const OrdFrame*> path_id;
  std::vector<uint64_t> path_serial;
};
// One for the categories of the leaves, one for the expansions between them.
PathCache leaf_paths, expansion_paths;
std::vector<const OrdFrame*> scratch;

const OrdFrame* const* top_down(PathCache& pc, const OrdFrame* c) {
  std::vector<const OrdFrame*>& path = pc.path;
  std::vector<const OrdFrame*>& path_id = pc.path_id;
  std::vector<uint64_t>& path_serial = pc.path_serial;
  scratch.clear();
  const OrdFrame* f = c;
  while (f && !(f->depth <= path.size() && path_id[f->depth - 1] == f && path_serial[f->depth - 1] == f->serial)) {
    scratch.push_back(f);
    f = f->up;
  }
  const size_t keep = f ? f->depth : 0;
  path.resize(keep);
  path_id.resize(keep);
  path_serial.resize(keep);
  for (size_t k = scratch.size(); k-- > 0;) {
    const OrdFrame* g = scratch[k];
    const uint32_t n = OrdFrame_nsteps(g);
    for (uint32_t j = 0; j < n; j++) {
      path.push_back(OrdFrame_step(g, j));
      path_id.push_back(g);
      path_serial.push_back(g->serial);
    }
  }
  return path.data();
}

// ---- expansion ----
// The levels of the running expansion inside alpha's inner part.
std::vector<Ord> levels;
std::vector<const OrdFrame*> below_a, below_b;
std::vector<OrdValStepDown> steps_scratch;

// The hole case's x -> psi_p(F[x]), with F's hole marked by the ORD_HOLE term
// Ord_holefn_shared leaves: element 1's inner part psi_p(F[0]), and the steps
// the engine's expansion of psi_p(F[x]) takes down to a single limit term x:
// into psi_p's argument first, then along the hole's path through F's levels
// (a level of several terms stands after its others, a psi term holds the hole
// in its argument, an Omega term in its subscript). Made in the current region.
void hole_steps(Ord f, OrdValSeq* st) {
  st->x1 = Ord_oneterm(1, st->p, Ord_fill_shared(f, Ord{}));
  steps_scratch.clear();
  steps_scratch.push_back(OrdValStepDown{FRAME_ARG, st->p});
  Ord a = f;
  while (!(a.count == 1 && a.terms[0].coef == ORD_HOLE)) {
    if (a.count >= 2) {
      steps_scratch.push_back(OrdValStepDown{FRAME_AFTER, Ord{a.count - 1, a.terms}});
      a = Ord{1, a.terms + a.count - 1};
      continue;
    }
    const OrdTerm& t = a.terms[0];
    if (t.arg.count != 0) {
      steps_scratch.push_back(OrdValStepDown{FRAME_ARG, t.sub});
      a = t.arg;
    } else {
      steps_scratch.push_back(OrdValStepDown{FRAME_SUB, Ord{}});
      a = t.sub;
    }
  }
  const uint32_t n = uint32_t(steps_scratch.size());
  OrdValStepDown* out = static_cast<OrdValStepDown*>(MemStack_bytes(uint32_t(sizeof(OrdValStepDown)) * n));
  for (uint32_t k = 0; k < n; k++) out[k] = steps_scratch[k];
  st->steps = out;
  st->nsteps = n;
}

// The frames the expansion of an inner part makes on the way down, as a
// reused list of steps.
std::vector<OrdValStepDown> walk_steps;

// Walks alpha's levels down to where its expansion ends (into levels and
// walk_steps) and fills st's kind, nu, p and, for a hole whose collapsing term
// stands in alpha, x1 and steps: then true. False for a hole whose collapsing
// term is looked for in the frames around alpha (*hole_nu: its Omega's
// subscript). Nothing of it depends on alpha's frames.
bool walk(Ord alpha, OrdValSeq* st, Ord* hole_nu) {
  for (;;) {
    levels.push_back(alpha);
    const OrdTerm& first = alpha.terms[0];

    // I[i]: 1, Omega, Omega_Omega, ... each subscript sharing the previous element.
    if (OrdTerm_isI(first)) {
      st->kind = ORDSEQ_I;
      return true;
    }
    // (beta + gamma)[i] = beta + gamma[i]: gamma is a view of alpha's last term.
    if (alpha.count >= 2) {
      walk_steps.push_back(OrdValStepDown{FRAME_AFTER, Ord{alpha.count - 1, alpha.terms}});
      alpha = Ord{1, alpha.terms + alpha.count - 1};
      continue;
    }
    const Ord nu = first.sub, beta = first.arg;
    // (t.k)[i] = t.(k-1) + t[i].
    if (first.coef >= 2) {
      walk_steps.push_back(OrdValStepDown{FRAME_AFTER, Ord_oneterm(first.coef - 1, nu, beta)});
      alpha = Ord_oneterm(1, nu, beta);
      continue;
    }
    if (beta.count != 0) {
      // psi_nu(beta' + 1)[i] = psi_nu(beta').i
      if (Ord_issucc(beta)) {
        st->kind = ORDSEQ_SUCC;
        st->nu = nu;
        st->p = Ord_pred(beta);
        return true;
      }
      // psi_nu(beta)[i] = psi_nu(beta[i]) for a limit beta.
      walk_steps.push_back(OrdValStepDown{FRAME_ARG, nu});
      alpha = beta;
      continue;
    }
    // Omega_nu[i] = Omega_(nu[i]) for a limit nu.
    if (Ord_islimit(nu)) {
      walk_steps.push_back(OrdValStepDown{FRAME_SUB, Ord{}});
      alpha = nu;
      continue;
    }

    // Omega_(mu+1): the collapsing term E = psi_sigma(...) with sigma < mu+1 that
    // this Omega belongs to; x -> psi_mu(F[x]) iterated from 0, F the hole
    // function of the part of the chain just below E. E is looked for in the
    // inner part first, then (by expand) in the frames around it.
    st->kind = ORDSEQ_HOLE;
    st->p = Ord_pred(nu);
    *hole_nu = nu;
    int64_t j = int64_t(levels.size()) - 1;
    for (; j >= 0; j--) {
      const Ord& c = levels[size_t(j)];
      if (c.count == 1 && c.terms[0].coef == 1 && Ord_compare(c.terms[0].sub, nu) < 0) break;
    }
    if (j < 0) return false;
    hole_steps(Ord_holefn_shared(levels[size_t(j + 1)]), st);
    return true;
  }
}

// n steps as frames (kind and part), in one block of the current region.
const OrdFrame* steps_as_frames(const OrdValStepDown* steps, uint32_t n) {
  OrdFrame* t = static_cast<OrdFrame*>(MemStack_bytes(uint32_t(sizeof(OrdFrame)) * n));
  for (uint32_t k = 0; k < n; k++) {
    t[k].up = nullptr;
    t[k].depth = 0;
    t[k].kind = steps[k].kind;
    t[k].part = steps[k].part;
    t[k].serial = 0;
    t[k].anchor = nullptr;
  }
  return t;
}

// Finds where alpha's expansion ends and fills st (but for length and last).
void expand(const OrdFrame* base, Ord alpha, OrdValSeq* st) {
  walk_steps.clear();
  Ord nu{};
  const bool found = walk(alpha, st, &nu);
  const OrdFrame* ctx = base;
  for (const OrdValStepDown& w : walk_steps) ctx = new_frame(ctx, w.kind, w.part);
  st->ctx = ctx;
  if (found) return;
  // Frames outwards from base: a FRAME_AFTER level has several terms; an ARG
  // level is psi_part(...); a SUB level is Omega_x with x the level below.
  const OrdFrame* const* td = nullptr;  // base's chain from the top, read once when needed
  Pos g = base ? pos_in(base) : Pos{nullptr, 0};
  for (; g.f; g = pos_up(g)) {
    const OrdFrame* s = pos_frame(g);
    if (s->kind == FRAME_ARG && Ord_compare(s->part, nu) < 0) break;
    if (s->kind == FRAME_SUB) {
      if (!td) td = top_down(expansion_paths, base);
      const uint32_t d = pos_depth(g);
      const View x{td + d, base->depth - d, levels[0]};
      if (view_compare(x, plain_view(nu)) < 0) break;
    }
  }
  // F: the frames from base out to E around the hole function of the inner part.
  hole_steps(wrap_until_pos(base, g, Ord_holefn_shared(levels[0])), st);
}

}  // namespace

// The expansion of a hole sequence's x1, the same inside every copy of its
// steps when it ends within x1: the walk's frames (a run read as a copy) and
// the end, with the steps of its own hole sequence as frames for its copies.
struct OrdValShared {
  bool within;  // the expansion ends within x1: the rest is valid
  const OrdFrame* walk;
  uint32_t nwalk;
  OrdValSeq end;  // kind, nu, p, x1, steps, nsteps, copy_steps
};

namespace {

// Made in the current region.
const OrdValShared* make_shared(Ord x1) {
  OrdValShared* sh = static_cast<OrdValShared*>(MemStack_bytes(uint32_t(sizeof(OrdValShared))));
  levels.clear();
  walk_steps.clear();
  OrdValSeq end;
  Ord nu{};
  const bool within = walk(x1, &end, &nu);
  levels.clear();
  sh->within = within;
  sh->nwalk = uint32_t(walk_steps.size());
  sh->walk = within && sh->nwalk ? steps_as_frames(walk_steps.data(), sh->nwalk) : nullptr;
  if (within && end.kind == ORDSEQ_HOLE && end.nsteps >= ordval_copy_min_steps)
    end.copy_steps = steps_as_frames(end.steps, end.nsteps);
  sh->end = end;
  return sh;
}

// Element i's inner part from element i-1's (prev; unused for i = 0).
Ord next_inner(const OrdValSeq& st, uint32_t i, Ord prev) {
  switch (st.kind) {
    case ORDSEQ_I: return i == 0 ? Ord_natural(1) : Ord_oneterm(1, prev, Ord{});
    default: return i == 0 ? Ord{} : Ord_oneterm(i, st.nu, st.p);
  }
}

// Element i of a hole sequence: 0, x1, then x1 inside S(i-1), the spine grown
// by one copy of psi_p(F[.])'s steps per element.
OrdVal next_hole(OrdValSeq& st, uint32_t i) {
  if (i == 0) return canonical(st.ctx, Ord{});
  if (i == 1) return canonical(st.ctx, st.x1);
  const OrdFrame* f = i == 2 ? st.ctx : st.spine;
  if (f && f->depth >= ORDFRAME_ANCHOR_DEPTH && st.nsteps >= ordval_copy_min_steps) {
    // One frame for the copy; the steps as frames once per sequence.
    if (!st.copy_steps) st.copy_steps = steps_as_frames(st.steps, st.nsteps);
    f = new_copy(f, st.copy_steps, st.nsteps);
  } else {
    for (uint32_t k = 0; k < st.nsteps; k++) f = new_frame(f, st.steps[k].kind, st.steps[k].part);
  }
  st.spine = f;
  return canonical(f, st.x1);
}

// The frame of c's chain at depth d (1 <= d <= c->depth).
const OrdFrame* below_on_chain(const OrdFrame* c, uint32_t d) {
  while (c->depth > d) c = c->up;
  return c;
}

}  // namespace

Ord OrdVal_materialize(OrdVal v) { return wrap_until(v.ctx, nullptr, v.inner); }

int32_t OrdVal_compare(OrdVal a, OrdVal b) {
  if (a.ctx == b.ctx) return Ord_compare(a.inner, b.inner);
  // Frames compare as what they hold: C[x] and C[y] are ordered as x and y.
  below_a.clear();
  below_b.clear();
  const OrdFrame *x = a.ctx, *y = b.ctx;
  // Up to the frame the two chains share: the deeper one (or both) goes up.
  while (x != y) {
    const uint32_t dx = x ? x->depth : 0, dy = y ? y->depth : 0;
    if (dx >= dy) {
      push_steps(below_a, x);
      x = x->up;
    }
    if (dy >= dx) {
      push_steps(below_b, y);
      y = y->up;
    }
  }
  static std::vector<const OrdFrame*> ta, tb;
  ta.assign(below_a.rbegin(), below_a.rend());
  tb.assign(below_b.rbegin(), below_b.rend());
  return view_compare(View{ta.data(), uint32_t(ta.size()), a.inner}, View{tb.data(), uint32_t(tb.size()), b.inner});
}

namespace {
// The steps of the last bound, by depth below the frames shared with lower
// (0: their level), and lower's part built below them when in another branch.
std::vector<OrdValStep> bound_steps;
std::vector<uint32_t> below_depth;
TermRegion bound_region;

// f's steps, innermost first, with their depths.
void push_steps_depth(const OrdFrame* f) {
  const size_t from = below_a.size();
  push_steps(below_a, f);
  for (size_t k = from; k < below_a.size(); k++) below_depth.push_back(f->depth - uint32_t(k - from));
}
}  // namespace

const OrdFrame* OrdFrame_cut(const OrdFrame* f, uint32_t k) {
  if (f->kind != FRAME_COPY || k + 1 == f->copy.n) return f;
  frames_restart();
  return frames_on(f->up, f->copy.steps, k + 1);
}

OrdValBound OrdVal_bound(const OrdFrame* ctx, OrdVal lower) {
  TermRegion_release(&bound_region);
  uint32_t top = lower.ctx ? lower.ctx->depth : 0;
  below_a.clear();
  below_depth.clear();
  const OrdFrame* f = ctx;
  const OrdFrame* x = lower.ctx;
  // Up to the frame ctx's chain shares with lower's.
  while (f != x) {
    const uint32_t df = f ? f->depth : 0, dx = x ? x->depth : 0;
    if (df >= dx) {
      push_steps_depth(f);
      f = f->up;
    }
    if (dx >= df) x = x->up;
  }
  Ord L = lower.inner;
  if (f != lower.ctx) {
    // lower stands in another branch (an expansion made again since): from
    // the frame the two chains share, lower is built as a plain ordinal.
    MemStack* arena = current_memstack;
    TermRegion* outer = current_region;
    current_memstack = nullptr;
    current_region = &bound_region;
    L = wrap_until(lower.ctx, f, lower.inner);
    current_region = outer;
    current_memstack = arena;
    top = f ? f->depth : 0;
  }
  OrdValBound b{ctx, lower, top, top, 0};
  // Down the frames from the outermost below the shared ones, with lower's
  // plain part beside them: C[x] against L level by level, as Ord_compare goes.
  int32_t tie = 0;
  if (bound_steps.size() < below_a.size() + 1) bound_steps.resize(below_a.size() + 1);
  OrdValStep* step = bound_steps.data();
  *step++ = OrdValStep{L, 0};
  for (size_t k = below_a.size(); k-- > 0;) {
    const OrdFrame* g = below_a[k];
    int32_t decided = 0;
    if (g->kind == FRAME_AFTER) {
      const Ord h = g->part;
      for (uint32_t i = 0; i < h.count && !decided; i++) {
        if (i == L.count) {
          decided = 1;
          break;
        }
        const OrdTerm &s = h.terms[i], &t = L.terms[i];
        int32_t r = Ord_compareterm(s, t);
        if (r == 0 && s.coef != t.coef) r = s.coef < t.coef ? -1 : 1;
        decided = r;
      }
      if (!decided) L = Ord{L.count - h.count, L.terms + h.count};
    } else if (L.count == 0) {
      // One term of coefficient 1 around x: psi_part(x) or psi_x(0).
      decided = 1;
    } else {
      const OrdTerm& t = L.terms[0];
      int32_t level_tie = (t.coef > 1 || L.count > 1) ? -1 : 0;
      if (OrdTerm_isI(t)) {
        decided = -1;
      } else if (g->kind == FRAME_ARG) {
        decided = Ord_compare(g->part, t.sub);
        L = t.arg;
      } else {
        if (t.arg.count != 0) level_tie = -1;
        L = t.sub;
      }
      if (level_tie != 0) tie = level_tie;
    }
    if (decided) {
      b.decided = decided;
      return b;
    }
    b.reached = below_depth[k];
    *step++ = OrdValStep{L, tie};
  }
  return b;
}

int32_t OrdVal_compare_bound(const OrdValBound& b, OrdVal a) {
  const uint32_t d = a.ctx ? a.ctx->depth : 0;
  // a must stand in a frame of the walked chain: the one at its depth.
  if (d < b.top || d > (b.ctx ? b.ctx->depth : 0)) return OrdVal_compare(a, b.lower);
  const OrdFrame* on = b.ctx;
  if (a.ctx != on) {
    on = d ? below_on_chain(b.ctx, d) : nullptr;
    if (a.ctx != on) return OrdVal_compare(a, b.lower);
  }
  if (d > b.reached) return b.decided;
  const OrdValStep& st = bound_steps[d - b.top];
  int32_t r = Ord_compare(a.inner, st.rest);
  return r != 0 ? r : st.tie;
}

namespace {
// The top frames of the last deep chain whose category was read, down to its
// anchor, and what they decided (0: the reading went below them).
const OrdFrame* anchor_last = nullptr;
uint64_t anchor_serial = 0;
uint32_t anchor_category = 0;
const OrdFrame* anchor_top[ORDFRAME_ANCHOR_DEPTH];
}  // namespace

uint32_t OrdVal_category(OrdVal v) {
  if (!v.ctx) return Ord_category(v.inner);
  // A deep chain: the frames down to the anchor mostly decide, the same for
  // every value below it.
  const OrdFrame* a = v.ctx->anchor;
  if (v.ctx->depth > ORDFRAME_ANCHOR_DEPTH) {
    if (a != anchor_last || a->serial != anchor_serial) {
      const OrdFrame* f = a;
      for (uint32_t k = ORDFRAME_ANCHOR_DEPTH; k-- > 0; f = f->up) anchor_top[k] = f;
      cut_read = false;
      const uint32_t c = view_category(View{anchor_top, ORDFRAME_ANCHOR_DEPTH, CUT_INNER});
      anchor_last = a;
      anchor_serial = a->serial;
      anchor_category = cut_read ? 0 : c;
      cut_read = false;
    }
    if (anchor_category) return anchor_category;
  }
  return view_category(View{top_down(leaf_paths, v.ctx), v.ctx->depth, v.inner});
}

void OrdVal_fundseq_start(OrdVal alpha, OrdValSeq* st) { OrdVal_fundseq_start_in(alpha, st, nullptr, nullptr); }

void OrdVal_fundseq_start_in(OrdVal alpha, OrdValSeq* st, OrdValSeq* parent, TermRegion* parent_region) {
  frames_restart();
  // x1 inside a whole copy of the parent's steps: the expansion the parent
  // keeps for every such element, made once in the parent's region.
  const OrdFrame* c = alpha.ctx;
  if (parent && parent_region && parent->kind == ORDSEQ_HOLE && parent->copy_steps && c && c->kind == FRAME_COPY &&
      c->copy.steps == parent->copy_steps && c->copy.n == parent->nsteps && alpha.inner.terms == parent->x1.terms &&
      alpha.inner.count == parent->x1.count) {
    if (!parent->shared) {
      MemStack* arena = current_memstack;
      TermRegion* outer = current_region;
      current_memstack = nullptr;
      current_region = parent_region;
      parent->shared = make_shared(parent->x1);
      current_region = outer;
      current_memstack = arena;
    }
    const OrdValShared* sh = parent->shared;
    if (sh->within) {
      *st = sh->end;
      st->ctx = frames_on(c, sh->walk, sh->nwalk);
      return;
    }
  }
  levels.clear();
  *st = OrdValSeq{};
  expand(alpha.ctx, alpha.inner, st);
  levels.clear();
}

void OrdVal_fundseq_more(OrdValSeq* st, uint32_t n, OrdVal* elems) {
  // The spine's frames (and those of canonical elements standing inside a
  // copy) come from the current region, a new block per call.
  frames_restart();
  if (st->kind == ORDSEQ_HOLE) {
    for (uint32_t i = st->length; i < n; i++) elems[i] = next_hole(*st, i);
  } else {
    for (uint32_t i = st->length; i < n; i++) {
      st->last = next_inner(*st, i, st->last);
      elems[i] = canonical(st->ctx, st->last);
    }
  }
  if (n > st->length) st->length = n;
}

void OrdVal_fundseq(OrdVal alpha, uint32_t n, OrdVal* elems) {
  OrdValSeq st;
  OrdVal_fundseq_start(alpha, &st);
  OrdVal_fundseq_more(&st, n, elems);
}
