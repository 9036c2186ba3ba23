#include "ordinal/arith.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/memstack.h"
#include "diag/report.h"

Ord Ord_succ(Ord a) {
  if (Ord_issucc(a)) {
    Ord r = Ord_copyterms(a);
    r.terms[r.count - 1].coef++;
    return r;
  }
  Ord r = MemStack_alloc(a.count + 1);
  if (a.count) std::memcpy(r.terms, a.terms, sizeof(OrdTerm) * a.count);
  r.terms[a.count] = OrdTerm{1, Ord{}, Ord{}};
  return r;
}

Ord Ord_pred(Ord a) {
  if (a.count == 0) return Ord{};
  if (!Ord_issucc(a)) return Ord_copyterms(a);
  if (Ord_last(a).coef < 2) return Ord_copyterms(Ord{a.count - 1, a.terms});
  Ord r = Ord_copyterms(a);
  r.terms[r.count - 1].coef--;
  return r;
}

Ord Ord_add(Ord a, Ord b) {
  if (a.count == 0) return Ord_copyterms(b);
  if (b.count == 0) return Ord_copyterms(a);
  const OrdTerm& h = b.terms[0];
  // a-terms below b's leading term are absorbed; an equal one merges into it.
  uint32_t kept = a.count;
  int merge = 0;
  while (kept > 0) {
    int32_t r = Ord_compareterm(a.terms[kept - 1], h);
    if (r > 0) break;
    if (r == 0) merge = 1;
    kept--;
  }
  Ord res = MemStack_alloc(kept + b.count);
  if (kept) std::memcpy(res.terms, a.terms, sizeof(OrdTerm) * kept);
  std::memcpy(res.terms + kept, b.terms, sizeof(OrdTerm) * b.count);
  if (merge) res.terms[kept].coef += a.terms[kept].coef;
  return res;
}

// Source and line under which the one fatal error of this module is reported.
static const char* const ORD_REPORT_SOURCE = "OrdBuchholz";
static const int32_t ORD_MAKEIMPREDFN_LINE = 379;

// The hole lies at the end of a's spine, as deep as a: one array per level,
// built top down in a loop, each level's last term pointing at the next.
Ord Ord_makeimpredfn(Ord a) {
  Ord result{};
  Ord* into = &result;
  for (;;) {
    const OrdTerm& t = Ord_last(a);
    uint32_t before = a.count - 1;
    Ord res = MemStack_alloc(a.count + (t.coef > 1 ? 1 : 0));
    *into = res;
    for (uint32_t i = 0; i < before; i++) {
      res.terms[i] = OrdTerm{a.terms[i].coef, Ord_copy(a.terms[i].sub), Ord_copy(a.terms[i].arg)};
    }
    uint32_t at = before;
    if (t.coef > 1) res.terms[at++] = OrdTerm{t.coef - 1, Ord_copy(t.sub), Ord_copy(t.arg)};
    OrdTerm& last = res.terms[at];
    if (t.arg.count != 0) {
      if (Ord_issucc(t.arg)) {
        report_inner(ORD_REPORT_SOURCE, ORD_MAKEIMPREDFN_LINE, REPORT_FATAL,
                     "Successor ordinal argument given to Ord_makeimpredfn", 0);
      }
      // psi_nu(beta) with beta a limit: the hole lies inside beta.
      last = OrdTerm{1, Ord_copy(t.sub), Ord{}};
      into = &last.arg;
      a = t.arg;
    } else if (Ord_islimit(t.sub)) {
      // Omega_nu with nu a limit: the hole lies inside the subscript.
      last = OrdTerm{1, Ord{}, Ord{}};
      into = &last.sub;
      a = t.sub;
    } else {
      // Omega_(mu+1), or the finite term 1.
      last = OrdTerm{ORD_HOLE, Ord{}, Ord{}};
      return result;
    }
  }
}

namespace {

Ord subst_deep(Ord f, Ord g, GrowArray* owned);

Ord subst_at(Ord f, Ord g, GrowArray* owned, uint32_t level) {
  if (f.count == 0) return Ord{};
  if (level >= ord_native_levels) return subst_deep(f, g, owned);
  uint32_t n = 0;
  for (uint32_t i = 0; i < f.count; i++) n += f.terms[i].coef == ORD_HOLE ? g.count : 1;
  Ord res = MemStack_alloc(n);
  uint32_t at = 0;
  for (uint32_t i = 0; i < f.count; i++) {
    const OrdTerm& t = f.terms[i];
    if (t.coef == ORD_HOLE) {
      if (g.count) std::memcpy(res.terms + at, g.terms, sizeof(OrdTerm) * g.count);
      at += g.count;
      continue;
    }
    OrdTerm& r = res.terms[at++];
    r.coef = t.coef;
    r.sub = subst_at(t.sub, g, owned, level + 1);
    GrowArray_append(owned, &r.sub);
    r.arg = subst_at(t.arg, g, owned, level + 1);
    GrowArray_append(owned, &r.arg);
  }
  return res;
}

// subst_at on an explicit stack of the parts still to substitute in and where
// each result goes; each result is owned as the recursion owns it.
Ord subst_deep(Ord f, Ord g, GrowArray* owned) {
  Ord result{};
  std::vector<std::pair<Ord, Ord*>> todo{{f, &result}};
  while (!todo.empty()) {
    auto [from, to] = todo.back();
    todo.pop_back();
    *to = Ord{};
    if (from.count) {
      uint32_t n = 0;
      for (uint32_t i = 0; i < from.count; i++) n += from.terms[i].coef == ORD_HOLE ? g.count : 1;
      Ord res = MemStack_alloc(n);
      *to = res;
      uint32_t at = 0;
      for (uint32_t i = 0; i < from.count; i++) {
        const OrdTerm& t = from.terms[i];
        if (t.coef == ORD_HOLE) {
          if (g.count) std::memcpy(res.terms + at, g.terms, sizeof(OrdTerm) * g.count);
          at += g.count;
          continue;
        }
        OrdTerm& r = res.terms[at++];
        r.coef = t.coef;
        todo.push_back({t.arg, &r.arg});
        todo.push_back({t.sub, &r.sub});
      }
    }
    if (to != &result) GrowArray_append(owned, to);
  }
  return result;
}

}  // namespace

Ord Ord_subst(Ord f, Ord g, GrowArray* owned) { return subst_at(f, g, owned, 0); }
