#include "ordinal/normal_form.h"

#include <cstddef>
#include <vector>

uint32_t normal_walk_native_levels = NORMAL_WALK_NATIVE_LEVELS;

namespace {

struct GWalk {
  Ord nu;
  Ord alpha;
  Ord* offender;
  OrdCompareMemo* memo;
};

// Ord_compare, each pair of arrays compared once per memo. Values that share
// an array are decided at once, as Ord_compare does. Whether a and b are
// decided without looking inside their terms: *r then holds the answer.
bool compare_known(Ord a, Ord b, const OrdCompareMemo* m, int32_t* r) {
  if (a.terms == b.terms) return *r = a.count == b.count ? 0 : (a.count < b.count ? -1 : 1), true;
  if (a.count == 0 || b.count == 0) return *r = a.count == b.count ? 0 : (a.count == 0 ? -1 : 1), true;
  const OrdCompareMemo::Key key{a.terms, b.terms, uint64_t(a.count) << 32 | b.count};
  if (const int8_t* known = m->find(key)) return *r = *known, true;
  return false;
}

// The comparison term by term (subscripts, then arguments, then coefficients)
// on an explicit stack in heap memory, so that it goes as deep as the values
// whatever the native stack holds.
int32_t compare_memo(Ord a, Ord b, OrdCompareMemo* m) {
  int32_t r;
  if (compare_known(a, b, m, &r)) return r;
  struct Open {
    Ord a, b;
    uint32_t i;
    uint32_t stage;  // 0: the terms i are next; 1: their subscripts compared; 2: their arguments
  };
  std::vector<Open> open{{a, b, 0, 0}};
  int32_t result = 0;
  bool returned = false;  // result holds the answer of the pair popped last
  auto finish = [&](int32_t c) {
    const Open& o = open.back();
    m->put(OrdCompareMemo::Key{o.a.terms, o.b.terms, uint64_t(o.a.count) << 32 | o.b.count}, int8_t(c));
    open.pop_back();
    result = c;
    returned = true;
  };
  // Compares x with y: decided at once, or opened above the pair on top.
  auto descend = [&](Ord x, Ord y) {
    int32_t c;
    if (compare_known(x, y, m, &c)) {
      result = c;
      returned = true;
    } else {
      open.push_back(Open{x, y, 0, 0});
    }
  };
  while (!open.empty()) {
    const size_t top = open.size() - 1;
    if (returned) {
      returned = false;
      int32_t c = result;
      if (open[top].stage == 1) {
        if (c != 0) {
          finish(c);
          continue;
        }
        open[top].stage = 2;
        descend(open[top].a.terms[open[top].i].arg, open[top].b.terms[open[top].i].arg);
        continue;
      }
      const OrdTerm& s = open[top].a.terms[open[top].i];
      const OrdTerm& t = open[top].b.terms[open[top].i];
      if (c == 0 && s.coef != t.coef) c = s.coef < t.coef ? -1 : 1;
      if (c != 0) {
        finish(c);
        continue;
      }
      open[top].i++;
      open[top].stage = 0;
      continue;
    }
    Open o = open[top];
    if (o.i == o.a.count) {
      finish(o.a.count < o.b.count ? -1 : 0);
      continue;
    }
    if (o.i == o.b.count) {
      finish(1);
      continue;
    }
    const OrdTerm& s = o.a.terms[o.i];
    const OrdTerm& t = o.b.terms[o.i];
    const int si = OrdTerm_isI(s), ti = OrdTerm_isI(t);
    if (si != ti) {
      finish(si ? 1 : -1);
      continue;
    }
    open[top].stage = 1;
    descend(s.sub, t.sub);
  }
  return result;
}

int32_t compare(const GWalk& w, Ord a, Ord b) { return w.memo ? compare_memo(a, b, w.memo) : Ord_compare(a, b); }

bool walk_deep(const GWalk& w, Ord node, const Ord* covered);

// Checks the elements of G_nu reached from node. covered, when set, is the
// subscript v of a term psi_v(zeta) above node with zeta < alpha already shown
// and every link from zeta down to node at least v: what G_v(zeta) holds lies
// below zeta (psi_v(zeta) is in normal form), so only elements reached through
// a term whose subscript is below v are left to compare.
bool walk(const GWalk& w, Ord node, const Ord* covered, uint32_t level = 0) {
  // No link in [nu, v) can exist below: everything left is covered.
  if (covered && Ord_compare(*covered, w.nu) <= 0) return true;
  if (level >= normal_walk_native_levels) return walk_deep(w, node, covered);
  for (uint32_t i = 0; i < node.count; i++) {
    const OrdTerm& t = node.terms[i];
    // I (only ever psi_0's argument) and finite terms add nothing.
    if (OrdTerm_isI(t) || OrdTerm_isfinite(t)) continue;
    if (Ord_compare(t.sub, w.nu) < 0) continue;
    bool known = covered && Ord_compare(t.sub, *covered) >= 0;
    if (known) {
      if (!walk(w, t.arg, covered, level + 1)) return false;
    } else {
      if (compare(w, t.arg, w.alpha) >= 0) {
        *w.offender = t.arg;
        return false;
      }
      if (!walk(w, t.arg, &t.sub, level + 1)) return false;
    }
    // The subscript's elements are covered only along links at least v.
    if (!walk(w, t.sub, known ? covered : nullptr, level + 1)) return false;
  }
  return true;
}

// walk on an explicit stack, in the same order: per open node its term and
// whether its argument (stage 1) or its subscript (stage 2) is walked next.
bool walk_deep(const GWalk& w, Ord node, const Ord* covered) {
  struct Open {
    Ord node;
    const Ord* covered;
    uint32_t i;
    uint32_t stage;
    bool known;
  };
  std::vector<Open> open{{node, covered, 0, 0, false}};
  auto enter = [&](Ord n, const Ord* c) {
    if (!(c && Ord_compare(*c, w.nu) <= 0)) open.push_back(Open{n, c, 0, 0, false});
  };
  while (!open.empty()) {
    const size_t top = open.size() - 1;
    Open o = open[top];
    if (o.i == o.node.count) {
      open.pop_back();
      continue;
    }
    const OrdTerm& t = o.node.terms[o.i];
    if (o.stage == 0) {
      if (OrdTerm_isI(t) || OrdTerm_isfinite(t) || Ord_compare(t.sub, w.nu) < 0) {
        open[top].i++;
        continue;
      }
      const bool known = o.covered && Ord_compare(t.sub, *o.covered) >= 0;
      if (!known && compare(w, t.arg, w.alpha) >= 0) {
        *w.offender = t.arg;
        return false;
      }
      open[top].known = known;
      open[top].stage = 1;
      enter(t.arg, known ? o.covered : &t.sub);
    } else if (o.stage == 1) {
      open[top].stage = 2;
      enter(t.sub, o.known ? o.covered : nullptr);
    } else {
      open[top].i++;
      open[top].stage = 0;
    }
  }
  return true;
}

bool normal(Ord a, bool i_allowed, OrdNormalFault* f) {
  for (uint32_t i = 0; i < a.count; i++) {
    const OrdTerm& t = a.terms[i];
    if (t.coef == ORD_HOLE) {
      *f = OrdNormalFault{&t, Ord{}, OrdNormalFault::ORD_FAULT_HOLE};
      return false;
    }
    if (OrdTerm_isI(t)) {
      if (!i_allowed || a.count != 1) {
        *f = OrdNormalFault{&t, Ord{}, OrdNormalFault::ORD_FAULT_I};
        return false;
      }
      continue;
    }
    if (i + 1 < a.count && Ord_compareterm(t, a.terms[i + 1]) <= 0) {
      *f = OrdNormalFault{&t, Ord{}, OrdNormalFault::ORD_FAULT_ORDER};
      return false;
    }
    if (!normal(t.sub, false, f)) return false;
    bool top = Ord_isI(t.arg) && t.sub.count == 0;
    if (!normal(t.arg, top, f)) return false;
    Ord offender;
    if (!top && !Ord_psi_isnormal(t.sub, t.arg, &offender)) {
      *f = OrdNormalFault{&t, offender, OrdNormalFault::ORD_FAULT_COLLAPSE};
      return false;
    }
  }
  return true;
}

}  // namespace

int Ord_psi_isnormal(Ord nu, Ord alpha, Ord* offender, OrdCompareMemo* memo) {
  if (Ord_isI(alpha)) {
    *offender = alpha;
    return nu.count == 0;
  }
  GWalk w{nu, alpha, offender, memo};
  return walk(w, alpha, nullptr) ? 1 : 0;
}

int Ord_isnormal(Ord a, OrdNormalFault* fault) {
  OrdNormalFault f;
  if (normal(a, true, &f)) return 1;
  if (fault) *fault = f;
  return 0;
}
