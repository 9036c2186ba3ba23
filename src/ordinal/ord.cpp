#include "ordinal/ord.h"

#include <cstring>

#include "core/memstack.h"

int32_t Ord_compareterm(const OrdTerm& a, const OrdTerm& b) {
  int ai = OrdTerm_isI(a), bi = OrdTerm_isI(b);
  if (ai != bi) return ai ? 1 : -1;
  int32_t r = Ord_compare(a.sub, b.sub);
  if (r != 0) return r;
  return Ord_compare(a.arg, b.arg);
}

int32_t Ord_compare(Ord a, Ord b) {
  // Expansions share subtrees by pointer: one array is one value, and a shorter
  // view of the same array is a proper prefix of the longer one.
  if (a.terms == b.terms) return a.count == b.count ? 0 : (a.count < b.count ? -1 : 1);
  for (uint32_t i = 0; i < a.count; i++) {
    if (i == b.count) return 1;  // b is a proper prefix of a
    const OrdTerm& s = a.terms[i];
    const OrdTerm& t = b.terms[i];
    int32_t r = Ord_compareterm(s, t);
    if (r != 0) return r;
    if (s.coef != t.coef) return s.coef < t.coef ? -1 : 1;
  }
  return a.count < b.count ? -1 : 0;
}

Ord Ord_copy(Ord a) {
  if (a.count == 0) return Ord{};
  Ord r = MemStack_alloc(a.count);
  for (uint32_t i = 0; i < a.count; i++) {
    r.terms[i].coef = a.terms[i].coef;
    r.terms[i].sub = Ord_copy(a.terms[i].sub);
    r.terms[i].arg = Ord_copy(a.terms[i].arg);
  }
  return r;
}

Ord Ord_copyterms(Ord a) {
  Ord r = MemStack_alloc(a.count);
  if (a.count) std::memcpy(r.terms, a.terms, sizeof(OrdTerm) * a.count);
  return r;
}

void Ord_free(Ord a) {
  if (current_memstack || a.count == 0) return;
  for (uint32_t i = a.count; i-- > 0;) {
    Ord_free(a.terms[i].sub);
    Ord_free(a.terms[i].arg);
  }
  MemStack_release_block(a.terms);
}

void Ord_freetop(Ord a) {
  if (a.count) MemStack_release_block(a.terms);
}

Ord Ord_oneterm(uint32_t coef, Ord sub, Ord arg) {
  Ord r = MemStack_alloc1();
  r.terms[0].coef = coef;
  r.terms[0].sub = sub;
  r.terms[0].arg = arg;
  return r;
}

Ord Ord_natural(uint32_t n) {
  if (n == 0) return Ord{};
  return Ord_oneterm(n, Ord{}, Ord{});
}

Ord Ord_makeI() { return Ord_oneterm(ORD_I, Ord_oneterm(ORD_I, Ord{}, Ord{}), Ord{}); }

Ord Ord_maketop() { return Ord_oneterm(1, Ord{}, Ord_makeI()); }
