// Sections: text buffer; term forms (power, epsilon, Veblen, psi); Ord_markup;
// Ord_display.
#include "ordinal/markup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/memstack.h"
#include "ordinal/brief.h"
#include "ordinal/elide.h"
#include "ordinal/arith.h"
#include "ordinal/veblen.h"
#include "text/markup_text.h"

const uint32_t ORD_DEFAULT_ROW[ROW_FLAGS] = {1, 1, 1, 1, 1, 1, 0};
uint32_t markup_native_levels = MARKUP_NATIVE_LEVELS;
char display_scratch[DISPLAY_SCRATCH_SIZE];

namespace {

// ---- text buffer ---------------------------------------------------------

// An ordinal met markup_native_levels deep: its text is written after the
// text around it and spliced in at `at` (see write_text).
struct Later {
  size_t at;
  Ord a;
  bool owned;  // a's array is a copy of its own (not a repeat of an earlier one's)
};

struct TextOut {
  uint32_t level = 0;              // open text_of calls
  std::vector<Later>* later = nullptr;
  std::string s;
  size_t limit;
  bool over = false;
  // Keep what fits when the limit is passed: s then holds the text's first limit bytes.
  bool keep_prefix = false;
  const uint32_t* row;
  void put(const char* t) { put(t, std::strlen(t)); }
  void put(const char* t, size_t n) {
    if (over) return;
    if (s.size() + n > limit) {
      if (keep_prefix) s.append(t, limit - s.size());
      over = true;
      return;
    }
    s.append(t, n);
  }
  void put_number(uint32_t k) {
    char b[16];
    std::snprintf(b, sizeof b, "%u", k);
    put(b);
  }
  bool on(uint32_t flag) const { return row[flag] != 0; }
};

void text_of(TextOut& o, Ord a);

// ---- term forms ------------------------------------------------------------


void psi_form(TextOut& o, Ord nu, Ord beta) {
  o.put("psi_{");
  text_of(o, nu);
  o.put("}(");
  text_of(o, beta);
  o.put(")");
}

// Writes head + tail where head is the one-term psi_nu(h) (h nonzero), else
// Omega_nu (nu nonzero), else nothing. With no head and a single finite tail,
// the index is its predecessor (psi_0(Omega.(1+b)) = epsilon_b).
void write_index(TextOut& o, Ord nu, Ord h, Ord tail, bool pred_if_alone) {
  OrdTerm head{1, nu, h};
  bool has_head = h.count != 0 || nu.count != 0;
  Ord sum;
  if (!has_head && pred_if_alone && tail.count == 1 && OrdTerm_isfinite(tail.terms[0])) {
    sum = Ord_pred(tail);
  } else {
    sum = Ord_add(has_head ? Ord{1, &head} : Ord{}, tail);
  }
  text_of(o, sum);
  Ord_freetop(sum);
}

// psi_nu(beta) = omega^e below the next epsilon number of level nu.
void power_form(TextOut& o, Ord nu, Ord beta) {
  uint32_t p = 0;
  while (p < beta.count && Ord_compare(beta.terms[p].sub, nu) > 0) p++;
  OrdTerm head{1, nu, Ord{p, beta.terms}};
  bool has_head = p > 0 || nu.count != 0;
  if (p == 0) head.arg = Ord{};
  Ord rest{beta.count - p, beta.count - p ? beta.terms + p : nullptr};
  Ord e = Ord_add(has_head ? Ord{1, &head} : Ord{}, rest);
  if (Ord_isnatural(e, 1)) {
    o.put("omega");
  } else {
    o.put("omega^{");
    text_of(o, e);
    o.put("}");
  }
  Ord_freetop(e);
}


// psi_nu(beta) = epsilon_i: the last run of beta whose terms psi_m(b) lie below
// Omega_m carries the index.
void epsilon_form(TextOut& o, Ord nu, Ord beta, Ord m, Ord omega_m) {
  uint32_t h = Ord_tail_run(beta, m, omega_m);
  Ord r = MemStack_alloc(beta.count - h);
  for (uint32_t i = h; i < beta.count; i++) {
    r.terms[i - h] = Ord_normterm(OrdTerm{beta.terms[i].coef, Ord{}, beta.terms[i].arg});
  }
  o.put("epsilon_{");
  write_index(o, nu, Ord{h, h ? beta.terms : nullptr}, r, true);
  o.put("}");
  Ord_freetop(r);
}

// psi_nu(beta) = varphi_j(i) with L = psi_m(x) the last term of beta,
// Omega_m <= x < psi_m(Omega_m).
void veblen_form(TextOut& o, Ord nu, Ord beta, Ord m, Ord omega_m) {
  const Ord x = Ord_last(beta).arg;
  uint32_t nj = 0;
  while (nj < x.count && Ord_compare(x.terms[nj].sub, m) == 0) nj++;
  Ord j = MemStack_alloc(nj);
  for (uint32_t i = 0; i < nj; i++) j.terms[i] = Ord_normterm(OrdTerm{x.terms[i].coef, Ord{}, x.terms[i].arg});
  if (nj == 1 && OrdTerm_isfinite(j.terms[0])) j.terms[0].coef++;

  Ord bound = Ord_add(x, omega_m);
  uint32_t h = Ord_tail_run(beta, m, bound);
  Ord r = MemStack_alloc(beta.count - h);
  for (uint32_t i = h; i < beta.count; i++) {
    const Ord b = beta.terms[i].arg;
    uint32_t z = b.count;
    while (z > 0 && b.terms[z - 1].sub.count == 0) z--;
    Ord tail{b.count - z, b.count - z ? b.terms + z : nullptr};
    r.terms[i - h] = Ord_normterm(OrdTerm{beta.terms[i].coef, Ord{}, tail});
  }
  o.put("varphi_{");
  text_of(o, j);
  o.put("}(");
  write_index(o, nu, Ord{h, h ? beta.terms : nullptr}, r, true);
  o.put(")");
  Ord_freetop(r);
  Ord_freetop(bound);
  Ord_freetop(j);
}

// psi_0(beta) = phi(a_n, ..., a_0), n >= 2 (ordinal/veblen.h): varphi(a_n,...,a_0).
void veblen_n_form(TextOut& o, Ord beta) {
  o.put("varphi(");
  for (uint32_t k = Ord_veblen_n_count(beta); k-- > 0 && !o.over;) {
    Ord a = Ord_veblen_n_arg(beta, k);
    text_of(o, a);
    Ord_freetop(a);
    if (k) o.put(",");
  }
  o.put(")");
}

void term_text(TextOut& o, Ord nu, Ord beta) {
  if (beta.count == 0) {
    if (nu.count != 0 && o.on(ROW_OMEGA)) {
      if (Ord_isnatural(nu, 1)) {
        o.put("Omega");
      } else {
        o.put("Omega_{");
        text_of(o, nu);
        o.put("}");
      }
    } else {
      psi_form(o, nu, beta);
    }
    return;
  }
  const OrdTerm& l = Ord_last(beta);
  if (o.on(ROW_POWER) && Ord_compare(l.sub, nu) <= 0) {
    power_form(o, nu, beta);
    return;
  }
  if (nu.count == 0 && o.on(ROW_VEBLEN_N) && Ord_veblen_n_applies(beta) && Ord_veblen_n_exact(beta, o.on(ROW_POWER))) {
    veblen_n_form(o, beta);
    return;
  }
  Ord m = Ord_succ(nu);
  OrdTerm omega_m_term{1, m, Ord{}};
  Ord omega_m{1, &omega_m_term};
  OrdTerm psi_m_term{1, m, omega_m};
  Ord psi_m_omega_m{1, &psi_m_term};
  // The forms hold only where their index terms name what they stand for;
  // elsewhere the psi form keeps the text exact.
  if (Ord_compare(l.sub, m) == 0 && Ord_compare(l.arg, omega_m) < 0 && o.on(ROW_EPSILON) &&
      Ord_epsilon_exact(beta, m, o.on(ROW_POWER))) {
    epsilon_form(o, nu, beta, m, omega_m);
  } else if (Ord_compare(l.sub, m) == 0 && Ord_compare(l.arg, omega_m) >= 0 &&
             Ord_compare(l.arg, psi_m_omega_m) < 0 && o.on(ROW_VEBLEN) && Ord_veblen_exact(beta, m, o.on(ROW_POWER))) {
    veblen_form(o, nu, beta, m, omega_m);
  } else {
    psi_form(o, nu, beta);
  }
  Ord_freetop(m);
}

// ---- Ord_markup ------------------------------------------------------------

void terms_text(TextOut& o, Ord a);

void text_of(TextOut& o, Ord a) {
  if (a.count == 0) {
    o.put("0");
    return;
  }
  if (o.level >= markup_native_levels && o.later) {
    // Only a's own array may be a writer's temporary: the arrays below it
    // belong to the ordinal written (the writer builds top arrays only).
    if (!o.over) o.later->push_back(Later{o.s.size(), Ord_copyterms(a), true});
    return;
  }
  o.level++;
  terms_text(o, a);
  o.level--;
}

void terms_text(TextOut& o, Ord a) {
  for (uint32_t i = 0; i < a.count && !o.over; i++) {
    const OrdTerm& t = a.terms[i];
    if (i) o.put("+");
    if (t.coef == ORD_HOLE) {
      o.put("x");
      continue;
    }
    if (t.coef == ORD_I) {
      o.put("I");
      continue;
    }
    if (o.on(ROW_NATURAL) && OrdTerm_isfinite(t)) {
      o.put_number(t.coef);
      continue;
    }
    size_t start = o.s.size();
    const size_t later_from = o.later ? o.later->size() : 0;
    term_text(o, t.sub, t.arg);
    const size_t later_to = o.later ? o.later->size() : 0;
    if (t.coef == 1) continue;
    if (o.on(ROW_MULTIPLE)) {
      o.put(".");
      o.put_number(t.coef);
      continue;
    }
    // Written k times, joined by +; the copies come from the text already made.
    size_t len = o.s.size() - start;
    for (uint32_t k = 1; k < t.coef && !o.over; k++) {
      o.put("+");
      if (o.over) break;
      if (o.s.size() + len > o.limit) {
        if (o.keep_prefix) o.s.append(o.s, start, o.limit - o.s.size());
        o.over = true;
        break;
      }
      for (size_t e = later_from; e < later_to; e++) {
        const Later l = (*o.later)[e];
        o.later->push_back(Later{l.at - start + o.s.size(), l.a, false});
      }
      o.s.append(o.s, start, len);
    }
  }
}

// s with the texts of the ordinals in later spliced in, each written the same
// way (its own deep parts later still): the recursion here goes one level per
// markup_native_levels levels of the ordinal. Past limit bytes o.over is set,
// and with keep_prefix o.s keeps the first limit bytes.
void splice(TextOut& o, std::vector<Later>& later) {
  std::string s;
  s.swap(o.s);
  size_t from = 0;
  bool over = o.over;
  o.over = false;
  for (Later& l : later) {
    if (o.s.size() + (l.at - from) > o.limit) break;
    o.s.append(s, from, l.at - from);
    from = l.at;
    TextOut sub;
    sub.limit = o.limit - o.s.size();
    sub.keep_prefix = o.keep_prefix;
    sub.row = o.row;
    std::vector<Later> deeper;
    sub.later = &deeper;
    text_of(sub, l.a);
    if (!deeper.empty()) splice(sub, deeper);
    o.s += sub.s;
    if (sub.over) {
      o.over = true;
      break;
    }
  }
  if (!o.over) {
    if (o.s.size() + (s.size() - from) > o.limit) {
      if (o.keep_prefix) o.s.append(s, from, o.limit - o.s.size());
      o.over = true;
    } else {
      o.s.append(s, from, s.size() - from);
      o.over = over;
    }
  }
  for (Later& l : later) {
    if (l.owned) Ord_freetop(l.a);
  }
}

// text_of, with whatever lies markup_native_levels deep written afterwards.
void write_text(TextOut& o, Ord a) {
  std::vector<Later> later;
  o.later = &later;
  text_of(o, a);
  if (!later.empty()) splice(o, later);
  o.later = nullptr;
}

char* heap_copy(const char* s, size_t n) {
  char* r = static_cast<char*>(mem_alloc(n + 1));
  std::memcpy(r, s, n);
  r[n] = 0;
  return r;
}

}  // namespace

char* Ord_markup_bounded(Ord a, const uint32_t* row, size_t limit, size_t* length) {
  TextOut o;
  o.limit = limit;
  o.row = row;
  write_text(o, a);
  if (o.over) return nullptr;
  if (length) *length = o.s.size();
  return heap_copy(o.s.data(), o.s.size());
}

char* Ord_markup(Ord a, const uint32_t* row) { return Ord_markup_bounded(a, row, SIZE_MAX, nullptr); }

char* Ord_markup_prefix(Ord a, const uint32_t* row, size_t limit, size_t* length, bool* cut) {
  TextOut o;
  o.limit = limit;
  o.row = row;
  o.keep_prefix = true;
  write_text(o, a);
  if (length) *length = o.s.size();
  *cut = o.over;
  return heap_copy(o.s.data(), o.s.size());
}

// ---- Ord_display -----------------------------------------------------------

char* Ord_display(Ord a, const uint32_t* row) { return Ord_display_plain(Ord_markup(a, row)); }

namespace {
bool within_display_limit(const std::string& t, void*) { return t.size() <= DISPLAY_MAX_PLAIN; }
}  // namespace

char* Ord_display_plain(char* t) {
  size_t n = std::strlen(t);
  if (n > DISPLAY_MAX_PLAIN) {
    // Too long to lay out: the compact form, cut short where even that is.
    std::string s = markup_brief_maps(std::string_view(t, n));
    if (s.size() > DISPLAY_MAX_PLAIN) s = elide_fit(s, within_display_limit, nullptr);
    std::free(t);
    std::memcpy(display_scratch, s.c_str(), s.size() + 1);
  } else {
    std::memcpy(display_scratch, t, n + 1);
    std::free(t);
  }
  markup_greek(display_scratch);
  markup_scripts(display_scratch, 0xFFFFFFFFu, 0, 256);
  size_t len = markup_length(display_scratch);
  return heap_copy(display_scratch, len);
}

namespace {

// Whether b is psi_0(X) with coefficient 1 and X nonzero ending in a term of
// nonzero subscript: an epsilon number, which psi_0 maps to itself.
bool normalised_arg(Ord b) {
  if (b.count != 1 || b.terms[0].coef != 1 || b.terms[0].sub.count != 0) return false;
  const Ord x = b.terms[0].arg;
  return x.count != 0 && Ord_last(x).sub.count != 0;
}

}  // namespace

OrdTerm Ord_normterm(const OrdTerm& t) {
  if (t.sub.count == 0 && normalised_arg(t.arg)) return OrdTerm{t.coef, Ord{}, t.arg.terms[0].arg};
  return t;
}

uint32_t Ord_tail_run(Ord beta, Ord m, Ord bound) {
  uint32_t h = beta.count;
  while (h > 0 && Ord_compare(beta.terms[h - 1].sub, m) == 0 && Ord_compare(beta.terms[h - 1].arg, bound) < 0) h--;
  return h;
}

namespace {

// Whether a has a nonzero subscript anywhere, the mark of every ordinal from
// epsilon_0 up.
bool reaches_epsilon_0(Ord a) {
  for (uint32_t i = 0; i < a.count; i++) {
    const OrdTerm& t = a.terms[i];
    if (t.sub.count != 0 || reaches_epsilon_0(t.arg)) return true;
  }
  return false;
}

// The run of subscript-0 terms at the end of b.
Ord countable_tail(Ord b) {
  uint32_t z = b.count;
  while (z > 0 && b.terms[z - 1].sub.count == 0) z--;
  return Ord{b.count - z, b.count - z ? b.terms + z : nullptr};
}

}  // namespace

bool Ord_index_exact(Ord b, bool power) {
  if (countable_tail(b).count != b.count) return false;
  return power || !reaches_epsilon_0(b) || normalised_arg(b);
}

bool Ord_epsilon_exact(Ord beta, Ord m, bool power) {
  OrdTerm omega_m_term{1, m, Ord{}};
  for (uint32_t i = Ord_tail_run(beta, m, Ord{1, &omega_m_term}); i < beta.count; i++) {
    if (!Ord_index_exact(beta.terms[i].arg, power)) return false;
  }
  return true;
}

bool Ord_veblen_exact(Ord beta, Ord m, bool power) {
  const Ord x = Ord_last(beta).arg;
  for (uint32_t i = 0; i < x.count && Ord_compare(x.terms[i].sub, m) == 0; i++) {
    if (!Ord_index_exact(x.terms[i].arg, power)) return false;
  }
  OrdTerm omega_m_term{1, m, Ord{}};
  Ord bound = Ord_add(x, Ord{1, &omega_m_term});
  bool exact = true;
  for (uint32_t i = Ord_tail_run(beta, m, bound); i < beta.count && exact; i++) {
    const Ord b = beta.terms[i].arg;
    for (uint32_t k = 0; k < b.count && exact; k++) {
      const Ord u = b.terms[k].sub;
      exact = u.count == 0 || Ord_compare(u, m) >= 0;
    }
    exact = exact && Ord_index_exact(countable_tail(b), power);
  }
  Ord_freetop(bound);
  return exact;
}
