#include "ordinal/ord.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/memstack.h"

uint32_t ord_native_levels = ORD_NATIVE_LEVELS;

namespace {

int32_t compare_deep(Ord a, Ord b);

int32_t compare_at(Ord a, Ord b, uint32_t level);

int32_t compareterm_at(const OrdTerm& a, const OrdTerm& b, uint32_t level) {
  int ai = OrdTerm_isI(a), bi = OrdTerm_isI(b);
  if (ai != bi) return ai ? 1 : -1;
  int32_t r = compare_at(a.sub, b.sub, level);
  if (r != 0) return r;
  return compare_at(a.arg, b.arg, level);
}

int32_t compare_at(Ord a, Ord b, uint32_t level) {
  // Expansions share subtrees by pointer: one array is one value, and a shorter
  // view of the same array is a proper prefix of the longer one.
  if (a.terms == b.terms) return a.count == b.count ? 0 : (a.count < b.count ? -1 : 1);
  if (level >= ord_native_levels) return compare_deep(a, b);
  for (uint32_t i = 0; i < a.count; i++) {
    if (i == b.count) return 1;  // b is a proper prefix of a
    const OrdTerm& s = a.terms[i];
    const OrdTerm& t = b.terms[i];
    int32_t r = compareterm_at(s, t, level + 1);
    if (r != 0) return r;
    if (s.coef != t.coef) return s.coef < t.coef ? -1 : 1;
  }
  return a.count < b.count ? -1 : 0;
}

// compare_at on an explicit stack: one entry per open comparison of two
// arrays, at term i, having compared none, the subscripts, or both parts.
int32_t compare_deep(Ord a, Ord b) {
  struct Open {
    Ord a, b;
    uint32_t i;
    uint32_t stage;  // 0: next the subscripts, 1: the arguments, 2: the coefficients
  };
  std::vector<Open> open;
  int32_t r = 0;
  bool returned = false;  // r is the result of the entry just closed
  auto enter = [&](Ord x, Ord y) {
    if (x.terms == y.terms) {
      r = x.count == y.count ? 0 : (x.count < y.count ? -1 : 1);
      returned = true;
    } else {
      open.push_back(Open{x, y, 0, 0});
    }
  };
  enter(a, b);
  while (!open.empty()) {
    const size_t top = open.size() - 1;
    if (returned) {
      returned = false;
      if (r != 0) {  // a part differs: so does the enclosing pair
        open.pop_back();
        returned = true;
        continue;
      }
      open[top].stage++;
    }
    Open& o = open[top];
    if (o.stage == 0) {
      if (o.i == o.a.count || o.i == o.b.count) {
        r = o.i == o.a.count ? (o.a.count < o.b.count ? -1 : 0) : 1;
        open.pop_back();
        returned = true;
        continue;
      }
      const OrdTerm& s = o.a.terms[o.i];
      const OrdTerm& t = o.b.terms[o.i];
      int si = OrdTerm_isI(s), ti = OrdTerm_isI(t);
      if (si != ti) {
        r = si ? 1 : -1;
        open.pop_back();
        returned = true;
        continue;
      }
      enter(s.sub, t.sub);
    } else if (o.stage == 1) {
      enter(o.a.terms[o.i].arg, o.b.terms[o.i].arg);
    } else {
      const uint32_t sc = o.a.terms[o.i].coef, tc = o.b.terms[o.i].coef;
      if (sc != tc) {
        r = sc < tc ? -1 : 1;
        open.pop_back();
        returned = true;
        continue;
      }
      o.i++;
      o.stage = 0;
    }
  }
  return r;
}

Ord copy_deep(Ord a);

Ord copy_at(Ord a, uint32_t level) {
  if (a.count == 0) return Ord{};
  if (level >= ord_native_levels) return copy_deep(a);
  Ord r = MemStack_alloc(a.count);
  for (uint32_t i = 0; i < a.count; i++) {
    r.terms[i].coef = a.terms[i].coef;
    r.terms[i].sub = copy_at(a.terms[i].sub, level + 1);
    r.terms[i].arg = copy_at(a.terms[i].arg, level + 1);
  }
  return r;
}

// copy_at on an explicit stack of the arrays still to copy and where each goes.
Ord copy_deep(Ord a) {
  Ord r{};
  std::vector<std::pair<Ord, Ord*>> todo{{a, &r}};
  while (!todo.empty()) {
    auto [from, to] = todo.back();
    todo.pop_back();
    if (from.count == 0) {
      *to = Ord{};
      continue;
    }
    *to = MemStack_alloc(from.count);
    for (uint32_t i = 0; i < from.count; i++) {
      to->terms[i].coef = from.terms[i].coef;
      todo.push_back({from.terms[i].arg, &to->terms[i].arg});
      todo.push_back({from.terms[i].sub, &to->terms[i].sub});
    }
  }
  return r;
}

void free_deep(Ord a);

void free_at(Ord a, uint32_t level) {
  if (a.count == 0) return;
  if (level >= ord_native_levels) return free_deep(a);
  for (uint32_t i = a.count; i-- > 0;) {
    free_at(a.terms[i].sub, level + 1);
    free_at(a.terms[i].arg, level + 1);
  }
  MemStack_release_block(a.terms);
}

// free_at on an explicit stack: an array's parts are taken before it goes.
void free_deep(Ord a) {
  std::vector<Ord> todo{a};
  while (!todo.empty()) {
    Ord x = todo.back();
    todo.pop_back();
    for (uint32_t i = x.count; i-- > 0;) {
      if (x.terms[i].arg.count) todo.push_back(x.terms[i].arg);
      if (x.terms[i].sub.count) todo.push_back(x.terms[i].sub);
    }
    MemStack_release_block(x.terms);
  }
}

}  // namespace

int32_t Ord_compareterm(const OrdTerm& a, const OrdTerm& b) { return compareterm_at(a, b, 0); }

int32_t Ord_compare(Ord a, Ord b) { return compare_at(a, b, 0); }

Ord Ord_copy(Ord a) { return copy_at(a, 0); }

Ord Ord_copyterms(Ord a) {
  Ord r = MemStack_alloc(a.count);
  if (a.count) std::memcpy(r.terms, a.terms, sizeof(OrdTerm) * a.count);
  return r;
}

void Ord_free(Ord a) {
  if (current_memstack) return;
  free_at(a, 0);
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
