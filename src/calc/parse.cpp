// Sections: scanning (words, Greek letters, numbers); values built while
// parsing; the viewer's forms (what each notation writes for psi_nu(beta));
// reading the forms back; normal form; atoms, terms and sums; compact texts;
// calc_parse.
#include "calc/parse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/bigstack.h"
#include "core/limits.h"
#include "core/memstack.h"
#include "ordinal/arith.h"
#include "ordinal/brief.h"
#include "ordinal/markup.h"
#include "ordinal/normal_form.h"
#include "ordinal/veblen.h"

uint32_t calc_group_stride = CALC_GROUP_STRIDE;

namespace {

// Texts nested deeper than this are parsed on a stack of their own.
constexpr uint32_t CALC_SMALL_STACK_LEVELS = 256;
// Longest piece of the text or of an ordinal's text quoted in a message.
constexpr size_t CALC_QUOTE_BYTES = 48;
// The row in which messages write ordinals: psi form, as ordline-calc reads it.
const uint32_t PSI_ROW[ROW_FLAGS] = {1, 1, 0, 0, 0, 1};

// ---- scanning ------------------------------------------------------------

enum class Word { none, psi, Omega, omega, epsilon, varphi, I };

struct Spelling {
  const char* text;
  Word word;
};
// ASCII names as the viewer writes them, and their Greek letters in UTF-8.
const Spelling SPELLINGS[] = {
    {"psi", Word::psi},         {"\xCF\x88", Word::psi},      // ψ
    {"Omega", Word::Omega},     {"\xCE\xA9", Word::Omega},    // Ω
    {"omega", Word::omega},     {"\xCF\x89", Word::omega},    // ω
    {"epsilon", Word::epsilon}, {"\xCE\xB5", Word::epsilon},  // ε
    {"\xCF\xB5", Word::epsilon},                              // ϵ
    {"varphi", Word::varphi},   {"\xCF\x86", Word::varphi},   // φ
    {"\xCF\x95", Word::varphi},                               // ϕ
    {"I", Word::I},
};

struct Parser {
  const char* s;
  size_t len;
  size_t pos = 0;
  uint32_t depth = 0;
  bool failed = false;
  size_t err_at = 0;
  std::string msg;
  std::vector<Ord> made;  // every array built while parsing; released once the result is copied
  // Arrays (by first term, with the longest count seen) and terms (by their
  // parts) known to be in normal form, so that a form's check looks only at
  // what the form itself built.
  std::map<const OrdTerm*, uint32_t> normal_arrays;
  OrdCompareMemo normal_terms;  // by the term's subscript and argument arrays; the result unused
  OrdCompareMemo compared;  // for the checks of normal form, over the whole text
  // Groups read ahead, by the position after their opening bracket and the
  // reading (see read_groups_ahead); null when the text is shallow.
  struct Groups* groups = nullptr;

  char peek() const { return pos < len ? s[pos] : 0; }
  bool at_end() const { return pos >= len; }
  bool fail(size_t at, const std::string& m) {
    if (!failed) {
      failed = true;
      err_at = at;
      msg = m;
    }
    return false;
  }
  Word eat_word() {
    for (const Spelling& sp : SPELLINGS) {
      size_t n = std::strlen(sp.text);
      if (len - pos >= n && std::memcmp(s + pos, sp.text, n) == 0) {
        pos += n;
        return sp.word;
      }
    }
    return Word::none;
  }
  // The source text from..to, cut short for a message.
  std::string quote(size_t from, size_t to) const {
    if (to - from <= CALC_QUOTE_BYTES) return std::string(s + from, to - from);
    size_t n = CALC_QUOTE_BYTES - 3;
    while (n > 0 && (uint8_t(s[from + n]) & 0xC0) == 0x80) n--;  // not inside a letter
    return std::string(s + from, n) + "...";
  }

  // ---- values built while parsing --------------------------------------
  Ord keep(Ord a) {
    if (a.count) made.push_back(a);
    return a;
  }
  Ord alloc(uint32_t n) { return keep(MemStack_alloc(n)); }
  Ord one(uint32_t coef, Ord sub, Ord arg) {
    Ord a = keep(MemStack_alloc1());
    a.terms[0] = OrdTerm{coef, sub, arg};
    return a;
  }
  Ord concat(Ord a, Ord b) {
    Ord r = alloc(a.count + b.count);
    if (a.count) std::memcpy(static_cast<void*>(r.terms), a.terms, sizeof(OrdTerm) * a.count);
    if (b.count) std::memcpy(static_cast<void*>(r.terms + a.count), b.terms, sizeof(OrdTerm) * b.count);
    return r;
  }
  Ord add(Ord a, Ord b) { return keep(Ord_add(a, b)); }
};

Ord prefix(Ord a, uint32_t k) { return Ord{k, k ? a.terms : nullptr}; }
Ord suffix(Ord a, uint32_t k) { return Ord{a.count - k, a.count > k ? a.terms + k : nullptr}; }
bool is_natural(Ord a) { return a.count == 0 || (a.count == 1 && OrdTerm_isfinite(a.terms[0])); }
uint32_t natural_of(Ord a) { return a.count ? a.terms[0].coef : 0; }

// An ordinal's text for a message, in psi form and cut short.
std::string ord_quote(Ord a) {
  size_t n = 0;
  char* t = Ord_markup_bounded(a, PSI_ROW, 1u << 20, &n);
  if (!t) return "(a term of more than 1 MiB of text)";
  std::string r(t, n);
  std::free(t);
  if (r.size() > CALC_QUOTE_BYTES) r = r.substr(0, CALC_QUOTE_BYTES - 3) + "...";
  return r;
}
std::string term_quote(const OrdTerm& t) {
  OrdTerm one{1, t.sub, t.arg};
  return ord_quote(Ord{1, &one});
}

// ---- the viewer's forms ----------------------------------------------------
// What the viewer's text of psi_nu(beta) is under each notation: these mirror
// the term texts of Ord_markup, computing the ordinals a form's text shows.

// Omega_m with m = nu + 1, and psi_m(Omega_m), the bounds of the forms.
struct Level {
  Ord nu, m, omega_m, psi_m_omega_m;
};
Level level_of(Parser& p, Ord nu) {
  Level l;
  l.nu = nu;
  l.m = p.keep(Ord_succ(nu));
  l.omega_m = p.one(1, l.m, Ord{});
  l.psi_m_omega_m = p.one(1, l.m, l.omega_m);
  return l;
}

enum class Form { natural, omega_big, power, epsilon, veblen, psi };

// The form in which the viewer writes psi_nu(beta) when that form's notation
// is on (every notation tried before it being off or not applying).
Form form_of(const Level& l, Ord beta) {
  if (beta.count == 0) return l.nu.count ? Form::omega_big : Form::natural;
  const OrdTerm& last = Ord_last(beta);
  if (Ord_compare(last.sub, l.nu) <= 0) return Form::power;
  if (Ord_compare(last.sub, l.m) != 0) return Form::psi;
  if (Ord_compare(last.arg, l.omega_m) < 0) return Form::epsilon;
  if (Ord_compare(last.arg, l.psi_m_omega_m) < 0) return Form::veblen;
  return Form::psi;
}

// The argument b of beta's term psi_m(b) that an index term (k, 0, b'')
// stands for. The forms write only exact index terms (Ord_index_exact): b''
// itself when countable, or b = psi_0(b'') when Ord_normterm wrote the epsilon
// number b as b'' (b'' ending in a term of nonzero subscript); those are
// returned first. An uncountable b'' is also returned as b itself, which no
// form writes so, marked inexact: such a reading only names, in a refusal,
// the ordinal a text taken for omega^{b''} would mean.
struct Unnorm {
  Ord b;
  bool exact;
};
void unnorm(Parser& p, Ord b, std::vector<Unnorm>* out) {
  out->clear();
  bool countable = true;
  for (uint32_t k = 0; k < b.count; k++) countable = countable && b.terms[k].sub.count == 0;
  if (countable) {
    out->push_back(Unnorm{b, true});
    return;
  }
  if (Ord_last(b).sub.count != 0) out->push_back(Unnorm{p.one(1, Ord{}, b), true});
  out->push_back(Unnorm{b, false});
}

// Every run of terms (k, m, front + b) for the index terms of tail, b from
// unnorm, up to CALC_MAX_RUNS of them; exact is false where one b is inexact.
constexpr size_t CALC_MAX_RUNS = 16;
struct Run {
  Ord terms;
  bool exact;
};
std::vector<Run> runs_of(Parser& p, Ord tail, Ord m, Ord front) {
  std::vector<std::vector<Unnorm>> options(tail.count);
  for (uint32_t k = 0; k < tail.count; k++) unnorm(p, tail.terms[k].arg, &options[k]);
  std::vector<Run> runs;
  std::vector<size_t> pick(tail.count, 0);
  for (;;) {
    Ord r = p.alloc(tail.count);
    bool exact = true;
    for (uint32_t k = 0; k < tail.count; k++) {
      const Unnorm& u = options[k][pick[k]];
      exact = exact && u.exact;
      r.terms[k] = OrdTerm{tail.terms[k].coef, m, front.count ? p.concat(front, u.b) : u.b};
    }
    runs.push_back(Run{r, exact});
    size_t k = 0;
    while (k < tail.count && ++pick[k] == options[k].size()) pick[k++] = 0;
    if (k == tail.count || runs.size() >= CALC_MAX_RUNS) break;
  }
  return runs;
}

// psi_nu(beta) = omega^e.
Ord power_exponent(Parser& p, const Level& l, Ord beta) {
  uint32_t k = 0;
  while (k < beta.count && Ord_compare(beta.terms[k].sub, l.nu) > 0) k++;
  Ord head = k ? p.one(1, l.nu, prefix(beta, k)) : l.nu.count ? p.one(1, l.nu, Ord{}) : Ord{};
  return p.add(head, suffix(beta, k));
}

// The index of the epsilon and Veblen forms: psi_nu(h) (or Omega_nu) + tail,
// or with neither a single finite tail's predecessor.
Ord form_index(Parser& p, Ord nu, Ord h, Ord tail) {
  bool has_head = h.count != 0 || nu.count != 0;
  if (!has_head && tail.count == 1 && OrdTerm_isfinite(tail.terms[0])) return p.keep(Ord_pred(tail));
  return p.add(has_head ? p.one(1, nu, h) : Ord{}, tail);
}


// psi_nu(beta) = epsilon_i.
Ord epsilon_index(Parser& p, const Level& l, Ord beta) {
  uint32_t h = Ord_tail_run(beta, l.m, l.omega_m);
  Ord r = p.alloc(beta.count - h);
  for (uint32_t i = h; i < beta.count; i++) r.terms[i - h] = Ord_normterm(OrdTerm{beta.terms[i].coef, Ord{}, beta.terms[i].arg});
  return form_index(p, l.nu, prefix(beta, h), r);
}

// The index j and the bound of the Veblen form of psi_nu(beta): from the
// terms of subscript m of x, the argument of beta's last term psi_m(x).
Ord veblen_j(Parser& p, const Level& l, Ord x) {
  uint32_t nj = 0;
  while (nj < x.count && Ord_compare(x.terms[nj].sub, l.m) == 0) nj++;
  Ord j = p.alloc(nj);
  for (uint32_t i = 0; i < nj; i++) j.terms[i] = Ord_normterm(OrdTerm{x.terms[i].coef, Ord{}, x.terms[i].arg});
  if (nj == 1 && OrdTerm_isfinite(j.terms[0])) j.terms[0].coef++;
  return j;
}

// psi_nu(beta) = varphi_j(i); the argument i.
Ord veblen_i(Parser& p, const Level& l, Ord beta) {
  Ord bound = p.add(Ord_last(beta).arg, l.omega_m);
  uint32_t h = Ord_tail_run(beta, l.m, bound);
  Ord r = p.alloc(beta.count - h);
  for (uint32_t i = h; i < beta.count; i++) {
    const Ord b = beta.terms[i].arg;
    uint32_t z = b.count;
    while (z > 0 && b.terms[z - 1].sub.count == 0) z--;
    r.terms[i - h] = Ord_normterm(OrdTerm{beta.terms[i].coef, Ord{}, suffix(b, z)});
  }
  return form_index(p, l.nu, prefix(beta, h), r);
}

// ---- normal form -------------------------------------------------------------

OrdCompareMemo::Key term_key(const OrdTerm& t) {
  return OrdCompareMemo::Key{t.sub.terms, t.arg.terms, uint64_t(t.sub.count) << 32 | t.arg.count};
}

bool known_array(const Parser& p, Ord a) {
  auto it = p.normal_arrays.upper_bound(a.terms);
  if (it == p.normal_arrays.begin()) return false;
  --it;
  // a is a view (a prefix, a suffix or both) of an array known to be normal.
  return a.terms >= it->first && a.terms + a.count <= it->first + it->second;
}

void know_array(Parser& p, Ord a) {
  if (a.count == 0) return;
  uint32_t& n = p.normal_arrays[a.terms];
  if (a.count > n) n = a.count;
}

// Ord_isnormal on what is not known yet; sums are checked in order, I as the
// parser placed it.
bool normal_value(Parser& p, Ord a, OrdNormalFault* f) {
  if (a.count == 0 || known_array(p, a)) return true;
  for (uint32_t i = 0; i < a.count; i++) {
    const OrdTerm& t = a.terms[i];
    if (OrdTerm_isI(t)) continue;
    if (i + 1 < a.count && Ord_compareterm(t, a.terms[i + 1]) <= 0) {
      *f = OrdNormalFault{&t, Ord{}, OrdNormalFault::ORD_FAULT_ORDER};
      return false;
    }
    const OrdCompareMemo::Key key = term_key(t);
    if (p.normal_terms.find(key)) continue;
    if (!normal_value(p, t.sub, f) || !normal_value(p, t.arg, f)) return false;
    Ord offender;
    if (!Ord_psi_isnormal(t.sub, t.arg, &offender, &p.compared)) {
      *f = OrdNormalFault{&t, offender, OrdNormalFault::ORD_FAULT_COLLAPSE};
      return false;
    }
    p.normal_terms.put(key, 0);
  }
  know_array(p, a);
  return true;
}

std::string fault_text(const OrdNormalFault& f) {
  if (f.kind == OrdNormalFault::ORD_FAULT_COLLAPSE) {
    return "not in normal form: in " + term_quote(*f.term) + ", " + ord_quote(f.offender) +
           " (inside the argument) is not below the argument " + ord_quote(f.term->arg);
  }
  return "not in normal form: the terms after " + term_quote(*f.term) + " do not decrease";
}

// ---- reading the forms back ------------------------------------------------
// The exponent of omega^{e} and the indices of epsilon_{i} and varphi_{j}(i)
// are sums the viewer derives from psi_nu(beta): their terms (k, 0, b) write
// beta's terms psi_m(b) as psi_0(b), and their head psi_nu(h) stands for
// beta's leading part, neither in normal form as a term of its own. Inside
// such a script every term is therefore read in every way the viewer writes
// it ("raw"), and the form keeps the reading whose psi_nu(beta) gives back
// exactly the script's value and is in normal form.

// A candidate reading psi_nu(beta) of a form.
struct Reading {
  Ord nu, beta;
};

// The readings the viewer writes so, normal ones first. Inexact: a reading in
// normal form that the form's index would give, but for which the viewer
// writes another form, one of its index terms not naming its term; it names
// the ordinal in the refusal.
struct Choice {
  std::vector<Reading> normal, other;
  OrdNormalFault fault;  // of other[0]
  std::vector<Reading> inexact;
  bool any() const { return !normal.empty() || !other.empty(); }
};
void consider_inexact(Parser& p, const Reading& r, Choice* c) {
  OrdNormalFault f;
  if (c->inexact.empty() && normal_value(p, p.one(1, r.nu, r.beta), &f)) c->inexact.push_back(r);
}
void consider(Parser& p, const Reading& r, Choice* c) {
  for (const Reading& q : c->normal) {
    if (Ord_compare(q.nu, r.nu) == 0 && Ord_compare(q.beta, r.beta) == 0) return;
  }
  OrdNormalFault f;
  Ord v = p.one(1, r.nu, r.beta);
  if (normal_value(p, v, &f)) {
    c->normal.push_back(r);
  } else {
    if (c->other.empty()) c->fault = f;
    c->other.push_back(r);
  }
}

// omega^e: e's leading term has the subscript nu; beta is e itself (no head),
// e's terms after the head (its argument's terms above nu, or Omega_nu) when
// the head stands in e, or those terms followed by e (the head absorbed).
void read_power(Parser& p, Ord e, Choice* c) {
  if (e.count == 0) return;
  const OrdTerm& t = e.terms[0];
  Ord nu = t.sub, y = t.arg;
  uint32_t k = 0;
  while (k < y.count && Ord_compare(y.terms[k].sub, nu) > 0) k++;
  Ord betas[2];
  uint32_t n = 0;
  if (nu.count == 0) betas[n++] = e;
  if (k < y.count && (k > 0 || nu.count != 0)) {
    betas[n++] = p.concat(prefix(y, k), e);
  } else if (k == y.count && (k > 0 || nu.count != 0)) {
    Ord rest = suffix(e, 1);
    if (t.coef > 1) {
      rest = p.concat(prefix(e, 1), suffix(e, 1));
      rest.terms[0].coef--;
    }
    betas[n++] = p.concat(y, rest);
  }
  Level l = level_of(p, nu);
  for (uint32_t i = 0; i < n; i++) {
    if (form_of(l, betas[i]) != Form::power || Ord_compare(power_exponent(p, l, betas[i]), e) != 0) continue;
    consider(p, Reading{nu, betas[i]}, c);
  }
}

// Ways an index i = head + tail (or a finite tail's predecessor) can split:
// the head's argument h and the tail of index terms (k, 0, b'').
struct Split {
  Ord h, tail;
};

// run(t): whether beta's term t belongs to the form's run at the end of beta.
template <class Run>
void index_splits(Parser& p, Ord i, Run run, std::vector<Split>* out) {
  if (is_natural(i)) {
    uint32_t n = natural_of(i);
    if (n < CALC_MAX_NATURAL) out->push_back(Split{Ord{}, p.one(n + 1, Ord{}, Ord{})});
    return;
  }
  const OrdTerm& t = i.terms[0];
  if (t.sub.count != 0) {
    // The head psi_nu(h) or Omega_nu, then index terms of subscript 0.
    if (t.coef == 1 && i.count >= 2) out->push_back(Split{t.arg, suffix(i, 1)});
    return;
  }
  // nu = 0: no head; the head psi_0(h) before the tail, merged into its first
  // term, or absorbed by it (h is then the part of that term's argument
  // outside the run).
  out->push_back(Split{Ord{}, i});
  if (t.coef == 1 && i.count >= 2) out->push_back(Split{t.arg, suffix(i, 1)});
  if (t.coef >= 2) {
    Ord tail = p.concat(prefix(i, 1), suffix(i, 1));
    tail.terms[0].coef--;
    out->push_back(Split{t.arg, tail});
  }
  Ord x = t.arg;
  uint32_t k = 0;
  while (k < x.count && !run(x.terms[k])) k++;
  if (k > 0 && k < x.count) out->push_back(Split{prefix(x, k), i});
}

bool tail_of_index_terms(Ord tail) {
  for (uint32_t k = 0; k < tail.count; k++) {
    if (tail.terms[k].sub.count != 0) return false;
  }
  return true;
}

// epsilon_i: the index's leading term gives nu; the run's terms psi_m(b) come
// back from the index terms (k, 0, b'').
void read_epsilon(Parser& p, Ord i, Choice* c) {
  Ord nu = is_natural(i) ? Ord{} : i.terms[0].sub;
  Level l = level_of(p, nu);
  auto run = [&](const OrdTerm& t) { return Ord_compare(t.sub, l.m) == 0 && Ord_compare(t.arg, l.omega_m) < 0; };
  std::vector<Split> splits;
  index_splits(p, i, run, &splits);
  for (const Split& s : splits) {
    if (!tail_of_index_terms(s.tail)) continue;
    for (const Run& r : runs_of(p, s.tail, l.m, Ord{})) {
      Ord beta = p.concat(s.h, r.terms);
      if (form_of(l, beta) != Form::epsilon || Ord_compare(epsilon_index(p, l, beta), i) != 0) continue;
      if (r.exact && Ord_epsilon_exact(beta, l.m, true)) {
        consider(p, Reading{nu, beta}, c);
      } else {
        consider_inexact(p, Reading{nu, beta}, c);
      }
    }
  }
}

void read_veblen_from(Parser& p, const Level& l, Ord xhi, bool exact, Ord j, Ord i, Choice* c);

// varphi_j(i): i gives nu and the run as for epsilon; j gives the terms of
// subscript m that every argument of the run begins with.
void read_veblen(Parser& p, Ord j, Ord i, Choice* c) {
  Ord nu = is_natural(i) ? Ord{} : i.terms[0].sub;
  Level l = level_of(p, nu);
  Ord xhi;
  if (is_natural(j)) {
    uint32_t n = natural_of(j);
    if (n < 2) return;
    xhi = p.one(n - 1, l.m, Ord{});
  } else {
    if (!tail_of_index_terms(j)) return;
    for (const Run& x : runs_of(p, j, l.m, Ord{})) read_veblen_from(p, l, x.terms, x.exact, j, i, c);
    return;
  }
  read_veblen_from(p, l, xhi, true, j, i, c);
}

// Every beta = head + run for the index i of a form whose run's terms are
// psi_m(xhi + b) with b below Omega_m; take(beta, exact) checks the form,
// exact telling whether every index term of the run is.
template <class Take>
void index_readings(Parser& p, const Level& l, Ord xhi, Ord i, Take take) {
  Ord bound = p.add(xhi, l.omega_m);
  auto run = [&](const OrdTerm& t) { return Ord_compare(t.sub, l.m) == 0 && Ord_compare(t.arg, bound) < 0; };
  std::vector<Split> splits;
  index_splits(p, i, run, &splits);
  for (const Split& s : splits) {
    if (!tail_of_index_terms(s.tail)) continue;
    for (const Run& r : runs_of(p, s.tail, l.m, xhi)) take(p.concat(s.h, r.terms), r.exact);
  }
}

void read_veblen_from(Parser& p, const Level& l, Ord xhi, bool exact, Ord j, Ord i, Choice* c) {
  index_readings(p, l, xhi, i, [&](Ord beta, bool run_exact) {
    if (form_of(l, beta) != Form::veblen) return;
    if (Ord_compare(veblen_j(p, l, Ord_last(beta).arg), j) != 0 || Ord_compare(veblen_i(p, l, beta), i) != 0) return;
    if (exact && run_exact && Ord_veblen_exact(beta, l.m, true)) {
      consider(p, Reading{l.nu, beta}, c);
    } else {
      consider_inexact(p, Reading{l.nu, beta}, c);
    }
  });
}

// ---- the finitary Veblen form -------------------------------------------------
// varphi(a_n,...,a_0) is psi_0(beta) with beta's last terms psi_1(x) sharing
// x's leading part x_hi (ordinal/veblen.h): the place a_{d+1} gives x_hi's
// terms psi_1(Omega.d + b).c, one per index term (c, 0, b'') of a_{d+1} (b from
// b'' as for the Veblen form), and a_0 gives the run and the head as the
// index of the epsilon and Veblen forms does.

void read_veblen_n_from(Parser& p, const Level& l, Ord xhi, bool exact, const std::vector<Ord>& places, Ord i, Choice* c) {
  const uint32_t count = uint32_t(places.size()) + 1;
  index_readings(p, l, xhi, i, [&](Ord beta, bool run_exact) {
    if (!Ord_veblen_n_applies(beta) || Ord_veblen_n_count(beta) != count) return;
    bool same = Ord_compare(p.keep(Ord_veblen_n_arg(beta, 0)), i) == 0;
    for (uint32_t k = 0; k < places.size() && same; k++) {
      same = Ord_compare(p.keep(Ord_veblen_n_arg(beta, count - 1 - k)), places[k]) == 0;
    }
    if (!same) return;
    if (exact && run_exact && Ord_veblen_n_exact(beta, true)) {
      consider(p, Reading{Ord{}, beta}, c);
    } else {
      consider_inexact(p, Reading{Ord{}, beta}, c);
    }
  });
}

// places: a_n, ..., a_1 as read; i: a_0.
void read_veblen_n(Parser& p, const std::vector<Ord>& places, Ord i, Choice* c) {
  Level l = level_of(p, Ord{});
  std::vector<std::vector<Run>> options(places.size());
  for (size_t k = 0; k < places.size(); k++) {
    const Ord a = places[k];
    if (a.count == 0) {
      options[k].push_back(Run{Ord{}, true});
      continue;
    }
    if (!tail_of_index_terms(a)) return;
    const uint32_t d = uint32_t(places.size() - 1 - k);
    options[k] = runs_of(p, a, l.m, d ? p.one(d, l.m, Ord{}) : Ord{});
  }
  std::vector<size_t> pick(places.size(), 0);
  for (size_t tried = 0; tried < CALC_MAX_RUNS; tried++) {
    Ord xhi;
    bool exact = true;
    for (size_t k = 0; k < places.size(); k++) {
      const Run& r = options[k][pick[k]];
      xhi = p.concat(xhi, r.terms);
      exact = exact && r.exact;
    }
    read_veblen_n_from(p, l, xhi, exact, places, i, c);
    size_t k = 0;
    while (k < places.size() && ++pick[k] == options[k].size()) pick[k++] = 0;
    if (k == places.size()) break;
  }
}

// ---- atoms, terms and sums ---------------------------------------------------

// Most readings kept for one raw term or script, and most combinations of its
// terms' readings tried for one raw sum: terms with two readings are rare, and
// the bound keeps a long sum of them from taking exponential time.
constexpr size_t CALC_MAX_READINGS = 16;
constexpr size_t CALC_MAX_COMBINATIONS = 256;

// A parsed piece: its value and how it was written.
struct Piece {
  Ord value;
  // Raw: every value the viewer writes so (value among them); else empty.
  std::vector<Ord> readings;
  size_t start = 0, end = 0;  // bytes of the text it came from
  size_t atom_end = 0;        // end of the term before its coefficient
  bool bare_i = false;        // the term I standing on its own
  size_t i_at = 0;            // where that I is written
  bool number = false;        // a decimal number
  bool coef = false;          // written with a coefficient .k
  // Whether the first and the last term were written once, without a
  // coefficient and not as a number: equal such terms may stand side by side.
  bool plain_first = true, plain_last = true;
  const std::vector<Ord>& all() {
    if (readings.empty()) readings.push_back(value);
    return readings;
  }
};

bool parse_sum(Parser& p, Piece& out, bool raw);

// The sum read from one position inside a group (raw or not): how the reading
// ended, kept so that the parse takes it as it would have read it. A group's
// reading depends only on the text, its position, its nesting and raw: the
// parser keeps no other state that changes what it reads.
struct GroupRead {
  bool ok = false;
  Piece piece;
  size_t end = 0;  // position after the sum
  size_t err_at = 0;
  std::string msg;
};
struct Groups {
  std::map<size_t, GroupRead> read;  // by position * 2 + raw
};

// A group read ahead: the reading taken as if parsed here.
bool replay_group(Parser& p, const GroupRead& g, Piece& out) {
  if (!g.ok) return p.fail(g.err_at, g.msg);
  out = g.piece;
  p.pos = g.end;
  return true;
}

// Reads ahead, deepest first, the groups opening at every calc_group_stride
// levels (so that the parser's recursion goes at most that deep however deep
// the text), both ways (raw or not: the text before the bracket decides which
// the parse asks for); each reading meets the deeper ones already read.
void read_groups_ahead(Parser& p, Groups* groups) {
  std::vector<std::pair<uint32_t, size_t>> starts;  // (nesting inside, position after the bracket)
  uint32_t d = 0;
  for (size_t i = 0; i < p.len; i++) {
    if (p.s[i] == '(' || p.s[i] == '{') {
      if (++d % calc_group_stride == 0 && d <= CALC_MAX_DEPTH) starts.push_back({d, i + 1});
    } else if ((p.s[i] == ')' || p.s[i] == '}') && d > 0) {
      d--;
    }
  }
  std::stable_sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, at] : starts) {
    for (int raw = 0; raw < 2; raw++) {
      p.groups = groups;
      p.pos = at;
      p.depth = depth;
      p.failed = false;
      GroupRead g;
      g.ok = parse_sum(p, g.piece, raw != 0);
      g.end = p.pos;
      g.err_at = p.err_at;
      g.msg = p.msg;
      groups->read[at * 2 + size_t(raw)] = std::move(g);
    }
  }
  p.pos = 0;
  p.depth = 0;
  p.failed = false;
  p.err_at = 0;
  p.msg.clear();
}

bool fail_unexpected(Parser& p) {
  char c = p.peek();
  if (c == '}') return p.fail(p.pos, "unbalanced braces: unexpected '}'");
  if (c == ')') return p.fail(p.pos, "unbalanced parentheses: unexpected ')'");
  if (c == '^' || c == '_') {
    return p.fail(p.pos, std::string("unexpected '") + c + "': a script of more than one token goes in braces, as omega^{omega^{2}}");
  }
  char m[80];
  if (uint8_t(c) > 32 && uint8_t(c) < 127) {
    std::snprintf(m, sizeof m, "unexpected character '%c'", c);
  } else {
    std::snprintf(m, sizeof m, "unexpected byte 0x%02x", unsigned(uint8_t(c)));
  }
  return p.fail(p.pos, m);
}

bool parse_number(Parser& p, uint32_t& out) {
  size_t start = p.pos;
  uint64_t v = 0;
  if (!(p.peek() >= '0' && p.peek() <= '9')) return p.fail(p.pos, "expected a number");
  while (p.peek() >= '0' && p.peek() <= '9') {
    v = v * 10 + uint64_t(p.peek() - '0');
    if (v > CALC_MAX_NATURAL) return p.fail(start, "number above 4294967294");
    p.pos++;
  }
  out = uint32_t(v);
  return true;
}

bool no_bare_i(Parser& p, const Piece& x) {
  if (x.bare_i) return p.fail(x.i_at, "I may stand only alone or as the argument of psi_0");
  return true;
}

bool enter(Parser& p) {
  // Called just after the opening brace or parenthesis, which the column names.
  if (++p.depth > CALC_MAX_DEPTH) return p.fail(p.pos - 1, "nesting deeper than " + std::to_string(CALC_MAX_DEPTH) + " levels");
  return true;
}

bool close(Parser& p, char c) {
  if (p.peek() == c) {
    p.pos++;
    p.depth--;
    return true;
  }
  if (c == '}') return p.fail(p.pos, p.at_end() ? "unbalanced braces: '{' is never closed" : "unbalanced braces: expected '}'");
  return p.fail(p.pos, p.at_end() ? "unbalanced parentheses: '(' is never closed" : "unbalanced parentheses: expected ')'");
}

// A script after '_' or '^': {A}, or one token: a number, omega or Omega.
bool parse_script(Parser& p, char mark, Piece& out, bool raw) {
  size_t start = p.pos;
  out.start = start;
  if (p.peek() == '{') {
    p.pos++;
    if (!enter(p) || !parse_sum(p, out, raw) || !close(p, '}')) return false;
    out.start = start;
    out.end = p.pos;
    return true;
  }
  if (p.peek() >= '0' && p.peek() <= '9') {
    uint32_t k;
    if (!parse_number(p, k)) return false;
    out.value = k ? p.one(k, Ord{}, Ord{}) : Ord{};
    out.end = p.pos;
    return true;
  }
  size_t at = p.pos;
  Word w = p.eat_word();
  if (w == Word::omega) {
    out.value = p.one(1, Ord{}, p.one(1, Ord{}, Ord{}));
  } else if (w == Word::Omega) {
    out.value = p.one(1, p.one(1, Ord{}, Ord{}), Ord{});
  } else if (w == Word::I) {
    out.bare_i = true;
    out.i_at = at;
  } else {
    p.pos = at;
    return p.fail(at, std::string("expected '{' or one token (a number, omega, Omega) after '") + mark + "'");
  }
  out.end = p.pos;
  return true;
}

// A script as typed without its braces, as it would be written alone.
std::string script_inner(const Parser& p, const Piece& x) {
  if (x.end - x.start >= 2 && p.s[x.start] == '{') return p.quote(x.start + 1, x.end - 1);
  return p.quote(x.start, x.end);
}

bool open_paren(Parser& p, const char* after) {
  if (p.peek() != '(') return p.fail(p.pos, std::string("expected '(' after ") + after);
  p.pos++;
  return enter(p);
}

// Finishes an atom read as psi_nu(beta). Its normal form is checked here, where
// the text that wrote it is known; a raw term is taken as written, except
// psi_0(b) with b countable from epsilon_0 up: as an index term the viewer
// writes it omega^{b} (it is not omega^b), and as a term of its own it is not
// in normal form. arg_text is beta as typed.
bool psi_atom(Parser& p, Piece& out, Ord nu, Ord beta, bool raw, const std::string& arg_text = "") {
  Ord v = p.one(1, nu, beta);
  OrdNormalFault f;
  if (!raw && !(Ord_isI(beta) && nu.count == 0) && !normal_value(p, v, &f)) return p.fail(out.start, fault_text(f));
  if (raw && nu.count == 0 && Ord_index_exact(beta, true) && !Ord_index_exact(beta, false)) {
    return p.fail(out.start, p.quote(out.start, p.pos) + " is omega^{B} only for B below epsilon_0: write omega^{" +
                                 arg_text + "}");
  }
  out.value = v;
  return true;
}

// Finishes an atom from the readings of its form: the normal one, or in a raw
// script every one.
bool chosen(Parser& p, Piece& out, const Choice& c, bool raw, const std::string& refusal) {
  if (c.normal.empty() && (!raw || c.other.empty()) && !c.inexact.empty()) {
    const Reading& r = c.inexact[0];
    std::string q = ord_quote(p.one(1, r.nu, r.beta));
    return p.fail(out.start, p.quote(out.start, p.pos) + " is not " + q + ": the form stands for terms psi_{" + ord_quote(p.keep(Ord_succ(r.nu))) +
                                 "}(b) of a countable b only; write " + q);
  }
  if (!c.any()) return p.fail(out.start, refusal);
  if (raw) {
    for (const std::vector<Reading>* list : {&c.normal, &c.other}) {
      for (const Reading& r : *list) {
        if (out.readings.size() < CALC_MAX_READINGS) out.readings.push_back(p.one(1, r.nu, r.beta));
      }
    }
    out.value = out.readings[0];
    return true;
  }
  if (c.normal.empty()) {
    return p.fail(out.start, p.quote(out.start, p.pos) + " would be " + ord_quote(p.one(1, c.other[0].nu, c.other[0].beta)) + ", " +
                                 fault_text(c.fault));
  }
  return psi_atom(p, out, c.normal[0].nu, c.normal[0].beta, false);
}


// varphi(a_n,...,a_0) after the word varphi: at least three arguments, the
// first nonzero (a list that begins with 0 is written without it).
bool parse_veblen_n(Parser& p, Piece& out, bool raw) {
  if (!open_paren(p, "varphi")) return false;
  std::vector<Piece> args;
  for (;;) {
    if (args.size() == ORD_VEBLEN_MAX_ARGUMENTS) {
      return p.fail(p.pos, "more than ORD_VEBLEN_MAX_ARGUMENTS = " + std::to_string(ORD_VEBLEN_MAX_ARGUMENTS) + " arguments of varphi");
    }
    args.emplace_back();
    Piece& a = args.back();
    if (!parse_sum(p, a, true) || !no_bare_i(p, a)) return false;
    if (p.peek() != ',') break;
    p.pos++;
  }
  if (!close(p, ')')) return false;
  const std::string form = p.quote(out.start, p.pos);
  auto text = [&](const Piece& a) { return p.quote(a.start, a.end); };
  if (args.size() == 1) return p.fail(out.start, form + " is omega^{A}: write omega^{" + text(args[0]) + "}");
  if (args.size() == 2) return p.fail(out.start, form + " is written varphi_{" + text(args[0]) + "}(" + text(args[1]) + ")");
  if (args[0].value.count == 0) return p.fail(args[0].start, form + " begins with 0: leave out the leading zeros");
  // A term lies above its arguments: one from the small Veblen ordinal up
  // makes the term one the viewer writes in psi form.
  Ord small_veblen = p.one(1, Ord{}, p.one(1, p.one(1, Ord{}, Ord{}), p.one(1, p.one(1, Ord{}, Ord{}), p.one(1, p.one(1, Ord{}, Ord{}), p.one(1, Ord{}, Ord{})))));
  for (const Piece& a : args) {
    if (Ord_compare(a.value, small_veblen) >= 0) {
      return p.fail(a.start, form + ": " + text(a) + " is not below the small Veblen ordinal psi_{0}(psi_{1}(psi_{1}(psi_{1}(1)))), above which the viewer writes no varphi(A,B,C,...): write the term in psi form, psi_{A}(B)");
    }
  }
  Choice ch;
  std::vector<size_t> pick(args.size(), 0);
  for (Piece& a : args) a.all();
  std::vector<Ord> places(args.size() - 1);
  for (size_t tried = 0; tried < CALC_MAX_COMBINATIONS; tried++) {
    for (size_t k = 0; k + 1 < args.size(); k++) places[k] = args[k].readings[pick[k]];
    read_veblen_n(p, places, args.back().readings[pick.back()], &ch);
    size_t k = 0;
    while (k < args.size() && ++pick[k] == args[k].readings.size()) pick[k++] = 0;
    if (k == args.size()) break;
  }
  return chosen(p, out, ch, raw,
                "the viewer writes no ordinal as " + form +
                    ": varphi(A,B,C,...) stands for the terms from varphi(1,0,0) up to the small Veblen ordinal; write it in psi form, psi_{A}(B)");
}

bool parse_atom(Parser& p, Piece& out, bool raw) {
  out.start = p.pos;
  char c = p.peek();
  if (c >= '0' && c <= '9') {
    uint32_t k;
    if (!parse_number(p, k)) return false;
    out.value = k ? p.one(k, Ord{}, Ord{}) : Ord{};
    out.number = true;
    out.plain_first = out.plain_last = false;
    return true;
  }
  if (c == '(') {
    p.pos++;
    if (!enter(p)) return false;
    Piece inner;
    if (!parse_sum(p, inner, false) || !close(p, ')')) return false;
    out.value = inner.value;
    out.bare_i = inner.bare_i;
    out.i_at = inner.i_at;
    out.coef = inner.coef;
    out.plain_first = inner.plain_first;
    out.plain_last = inner.plain_last;
    return true;
  }
  size_t word_at = p.pos;
  Word w = p.eat_word();
  switch (w) {
    case Word::psi: {
      if (p.peek() != '_') return p.fail(p.pos, "expected '_' after psi");
      p.pos++;
      Piece sub, arg;
      if (!parse_script(p, '_', sub, false) || !no_bare_i(p, sub) || !open_paren(p, "the subscript of psi")) return false;
      size_t arg_at = p.pos;
      if (!parse_sum(p, arg, false)) return false;
      if (arg.bare_i && sub.value.count != 0) return no_bare_i(p, arg);
      std::string arg_text = p.quote(arg_at, p.pos);
      if (!close(p, ')')) return false;
      return psi_atom(p, out, sub.value, arg.value, raw, arg_text);
    }
    case Word::Omega: {
      Piece sub;
      sub.value = p.one(1, Ord{}, Ord{});
      if (p.peek() == '_') {
        p.pos++;
        if (!parse_script(p, '_', sub, false) || !no_bare_i(p, sub)) return false;
        if (sub.value.count == 0) return p.fail(out.start, p.quote(out.start, p.pos) + " is 1: write 1");
        if (Ord_isnatural(sub.value, 1)) return p.fail(out.start, p.quote(out.start, p.pos) + " is written Omega");
      }
      return psi_atom(p, out, sub.value, Ord{}, raw);
    }
    case Word::omega: {
      Piece e;
      e.value = p.one(1, Ord{}, Ord{});
      if (p.peek() == '^') {
        p.pos++;
        if (!parse_script(p, '^', e, true) || !no_bare_i(p, e)) return false;
        std::string form = p.quote(out.start, p.pos);
        if (e.value.count == 0) return p.fail(out.start, form + " is 1: write 1");
        if (Ord_isnatural(e.value, 1)) return p.fail(out.start, form + " is written omega");
      }
      Choice ch;
      for (Ord v : e.all()) read_power(p, v, &ch);
      if (ch.normal.empty() && !raw) {
        const OrdTerm& t = e.value.terms[0];
        if (e.value.count == 1 && t.coef == 1) {
          Level l = level_of(p, t.sub);
          Form f = form_of(l, t.arg);
          if (f != Form::power && f != Form::natural) {
            std::string x = script_inner(p, e);
            return p.fail(out.start, p.quote(out.start, p.pos) + " is " + x + " itself: write " + x);
          }
        }
      }
      return chosen(p, out, ch, raw, "the viewer writes no ordinal as " + p.quote(out.start, p.pos) + ": write it in psi form, psi_{A}(B)");
    }
    case Word::epsilon: {
      if (p.peek() != '_') return p.fail(p.pos, "expected '_' after epsilon");
      p.pos++;
      Piece i;
      if (!parse_script(p, '_', i, true) || !no_bare_i(p, i)) return false;
      std::string x = script_inner(p, i);
      Choice ch;
      for (Ord v : i.all()) read_epsilon(p, v, &ch);
      const Ord iv = i.value;
      if (ch.normal.empty() && !raw && iv.count == 1 && iv.terms[0].sub.count != 0 && iv.terms[0].arg.count == 0 && iv.terms[0].coef == 1) {
        return p.fail(out.start, p.quote(out.start, p.pos) + " is " + x + " itself: write " + x);
      }
      return chosen(p, out, ch, raw, "the viewer writes no ordinal as " + p.quote(out.start, p.pos) + ": write it in psi form, psi_{A}(B)");
    }
    case Word::varphi: {
      if (p.peek() == '(') return parse_veblen_n(p, out, raw);
      if (p.peek() != '_') return p.fail(p.pos, "expected '_' or '(' after varphi");
      p.pos++;
      Piece j, i;
      if (!parse_script(p, '_', j, true) || !no_bare_i(p, j) || !open_paren(p, "the subscript of varphi")) return false;
      size_t arg_at = p.pos;
      if (!parse_sum(p, i, true) || !no_bare_i(p, i)) return false;
      std::string b = p.quote(arg_at, p.pos);
      if (!close(p, ')')) return false;
      std::string form = p.quote(out.start, p.pos);
      if (is_natural(j.value) && natural_of(j.value) == 0) return p.fail(out.start, form + " is omega^{B}: write omega^{" + b + "}");
      if (is_natural(j.value) && natural_of(j.value) == 1) return p.fail(out.start, form + " is epsilon_{B}: write epsilon_{" + b + "}");
      Choice ch;
      for (Ord jv : j.all()) {
        for (Ord iv : i.all()) read_veblen(p, jv, iv, &ch);
      }
      return chosen(p, out, ch, raw, "the viewer writes no ordinal as " + form + ": write it in psi form, psi_{A}(B)");
    }
    case Word::I: {
      Ord i = Ord_makeI();
      p.keep(i.terms[0].sub);
      out.value = p.keep(i);
      out.bare_i = true;
      out.i_at = out.start;
      return true;
    }
    case Word::none:
      break;
  }
  p.pos = word_at;
  if (p.at_end()) return p.fail(p.pos, "expected an ordinal, found the end of the text");
  return fail_unexpected(p);
}

// A term with its coefficient: t.k for a single term t written once.
bool parse_term(Parser& p, Piece& out, bool raw) {
  if (!parse_atom(p, out, raw)) return false;
  out.end = out.atom_end = p.pos;
  if (p.peek() != '.') return true;
  size_t at = p.pos++;
  if (!no_bare_i(p, out)) return false;
  uint32_t k;
  if (!parse_number(p, k)) return false;
  std::string t = p.quote(out.start, out.atom_end);
  Ord a = out.value;
  if (out.number) return p.fail(at, "a number takes no coefficient: write the product as one number");
  if (out.coef || a.count != 1 || a.terms[0].coef != 1) return p.fail(at, "a coefficient .k follows a single term written once, as omega.2");
  if (k == 0) return p.fail(at, "a coefficient 0 is not written: leave the term out");
  if (k == 1) return p.fail(at, "a coefficient 1 is not written: write " + t);
  for (Ord& v : out.readings) {
    Ord r = p.concat(v, Ord{});
    r.terms[0].coef = k;
    if (v.terms == out.value.terms) out.value = r;
    v = r;
  }
  if (out.readings.empty()) {
    Ord r = p.concat(a, Ord{});
    r.terms[0].coef = k;
    out.value = r;
  }
  out.coef = true;
  out.plain_first = out.plain_last = false;
  out.end = p.pos;
  if (p.peek() == '.') return p.fail(p.pos, "a term takes one coefficient");
  return true;
}

// Adds the terms of next to acc as the viewer writes sums: from the largest
// down; equal terms repeated (each written without coefficient) add up.
// Returns "" or the refusal.
std::string add_to_sum(Parser& p, std::vector<OrdTerm>* acc, const Piece& prev, const Piece& next, Ord b, size_t* at) {
  if (b.count == 0) return "";
  OrdTerm lead = b.terms[0];
  int32_t r = Ord_compareterm(acc->back(), lead);
  *at = next.start;
  if (r < 0) {
    *at = prev.start;
    return p.quote(prev.start, prev.end) + " is absorbed by the larger " + p.quote(next.start, next.end) +
           " after it: a sum's terms go from the largest down; leave it out";
  }
  if (r == 0) {
    uint64_t c = uint64_t(acc->back().coef) + lead.coef;
    *at = next.start - 1;  // the '+'
    if (c > CALC_MAX_NATURAL) return "sum whose coefficient passes 4294967294";
    *at = next.start;
    if (!prev.plain_last || !next.plain_first) {
      std::string instead = OrdTerm_isfinite(lead) ? std::to_string(c) : p.quote(next.start, next.atom_end) + "." + std::to_string(c);
      return "an equal term is repeated only when written once each, without coefficient: write " + instead;
    }
    acc->back().coef = uint32_t(c);
    acc->insert(acc->end(), b.terms + 1, b.terms + b.count);
  } else {
    acc->insert(acc->end(), b.terms, b.terms + b.count);
  }
  return "";
}

Ord sum_of(Parser& p, const std::vector<OrdTerm>& acc) {
  Ord sum = p.alloc(uint32_t(acc.size()));
  if (!acc.empty()) std::memcpy(static_cast<void*>(sum.terms), acc.data(), sizeof(OrdTerm) * acc.size());
  return sum;
}

bool parse_sum(Parser& p, Piece& out, bool raw) {
  if (p.groups) {
    auto g = p.groups->read.find(p.pos * 2 + size_t(raw));
    if (g != p.groups->read.end()) return replay_group(p, g->second, out);
  }
  if (!parse_term(p, out, raw)) return false;
  if (p.peek() != '+') return true;
  std::vector<Piece> pieces{out};
  while (p.peek() == '+') {
    p.pos++;
    Piece next;
    if (!parse_term(p, next, raw)) return false;
    if (!no_bare_i(p, pieces.back()) || !no_bare_i(p, next)) return false;
    if (pieces.back().value.count == 0) return p.fail(pieces.back().start, "0 stands only alone, not in a sum: leave it out");
    if (next.value.count == 0) return p.fail(next.start, "0 stands only alone, not in a sum: leave it out");
    pieces.push_back(next);
  }
  // The sum of the values as read (in a raw script, the first readings).
  std::vector<OrdTerm> acc(out.value.terms, out.value.terms + out.value.count);
  std::string why;
  size_t why_at = 0;
  for (size_t k = 1; k < pieces.size() && why.empty(); k++) why = add_to_sum(p, &acc, pieces[k - 1], pieces[k], pieces[k].value, &why_at);
  if (!why.empty() && !raw) return p.fail(why_at, why);
  Ord first = why.empty() ? sum_of(p, acc) : Ord{};
  if (raw) {
    // Every combination of readings that makes a sum, up to the bound.
    std::vector<size_t> pick(pieces.size(), 0);
    for (Piece& x : pieces) x.all();
    std::vector<Ord> sums;
    for (size_t tried = 1;; tried++) {
      std::vector<OrdTerm> a(pieces[0].readings[pick[0]].terms, pieces[0].readings[pick[0]].terms + pieces[0].readings[pick[0]].count);
      bool ok = true;
      size_t at;
      for (size_t k = 1; k < pieces.size() && ok; k++) ok = add_to_sum(p, &a, pieces[k - 1], pieces[k], pieces[k].readings[pick[k]], &at).empty();
      if (ok) sums.push_back(sum_of(p, a));
      size_t k = 0;
      while (k < pieces.size() && ++pick[k] == pieces[k].readings.size()) pick[k++] = 0;
      if (k == pieces.size() || sums.size() == CALC_MAX_READINGS || tried == CALC_MAX_COMBINATIONS) break;
    }
    if (sums.empty()) return p.fail(why.empty() ? out.start : why_at, why.empty() ? "no reading of this sum is one the viewer writes" : why);
    out.readings = sums;
    out.value = why.empty() ? first : sums[0];
  } else {
    know_array(p, first);
    out.value = first;
    out.readings.clear();
  }
  out.end = pieces.back().end;
  out.coef = false;
  out.number = false;
  out.plain_last = pieces.back().plain_last;
  return true;
}

// Deepest nesting of braces and parentheses, read without recursion.
uint32_t nesting(const char* s, size_t len) {
  int64_t d = 0, most = 0;
  for (size_t i = 0; i < len; i++) {
    if (s[i] == '(' || s[i] == '{') {
      if (++d > most) most = d;
    } else if (s[i] == ')' || s[i] == '}') {
      d--;
    }
  }
  return most > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(most);
}

size_t characters(const char* s, size_t n) {
  size_t c = 0;
  for (size_t i = 0; i < n; i++) c += (uint8_t(s[i]) & 0xC0) != 0x80;
  return c;
}

struct Job {
  const char* text;
  size_t len;
  CalcParse* result;
};

void parse_job(void* arg) {
  Job* j = static_cast<Job*>(arg);
  Parser p;
  p.s = j->text;
  p.len = j->len;
  Groups groups;
  if (calc_group_stride && nesting(j->text, j->len) > CALC_SMALL_STACK_LEVELS) read_groups_ahead(p, &groups);
  Piece top;
  CalcParse& r = *j->result;
  if (parse_sum(p, top, false) && !p.at_end()) fail_unexpected(p);
  if (!p.failed) {
    r.ok = 1;
    r.value = Ord_copy(top.value);
  } else {
    r.column = p.err_at + 1;
    r.char_column = characters(p.s, p.err_at) + 1;
    std::snprintf(r.message, sizeof r.message, "%s", p.msg.c_str());
  }
  for (size_t i = p.made.size(); i-- > 0;) Ord_freetop(p.made[i]);
}

// ---- compact texts ----------------------------------------------------------------
// A text in the compact spelling (ordinal/brief.h) is written out in full and
// the full text parsed; the columns of its errors are those of the compact
// text's bytes that the erring bytes were copied from.

void parse_brief_job(void* arg) {
  Job* j = static_cast<Job*>(arg);
  CalcParse& r = *j->result;
  BriefExpansion e = brief_expand(std::string_view(j->text, j->len), CALC_MAX_EXPANDED, CALC_MAX_DEPTH);
  size_t at = e.error_at;
  if (e.ok) {
    Job full{e.text.data(), e.text.size(), &r};
    parse_job(&full);
    if (r.ok) return;
    at = brief_origin(e, r.column - 1);
  } else {
    std::snprintf(r.message, sizeof r.message, "%s", e.message.c_str());
  }
  r.column = at + 1;
  r.char_column = characters(j->text, at) + 1;
}

}  // namespace

CalcParse calc_parse(const char* text, size_t len) {
  CalcParse r;
  // A control character stands in no ordinal; a NUL would end the text early
  // for whoever reads it as a C string, so none is read past.
  for (size_t i = 0; i < len; i++) {
    const uint8_t c = uint8_t(text[i]);
    if (c < 0x20 || c == 0x7F) {
      r.column = i + 1;
      r.char_column = characters(text, i) + 1;
      std::snprintf(r.message, sizeof r.message, "unexpected byte 0x%02x", unsigned(c));
      return r;
    }
  }
  Job job{text, len, &r};
  if (brief_spelled(std::string_view(text, len))) {
    // Written out, a compact text may nest deeply whatever its own nesting.
    run_with_big_stack(parse_brief_job, &job);
    return r;
  }
  if (nesting(text, len) > CALC_SMALL_STACK_LEVELS) {
    run_with_big_stack(parse_job, &job);
  } else {
    parse_job(&job);
  }
  return r;
}
