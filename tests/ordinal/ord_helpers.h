// Test helpers: ordinals from their texts (the calculator's parser), texts of
// ordinals, and a pool that releases what a test parsed.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "calc/parse.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"

// Rows by their digits, n alpha.n omega^alpha epsilon varphi Omega
// varphi(a,b,c); six digits leave the last off, as --rows reads them.
struct Row {
  uint32_t f[ROW_FLAGS] = {};
  explicit Row(const char* digits) {
    for (uint32_t i = 0; i < ROW_FLAGS && digits[i]; i++) f[i] = uint32_t(digits[i] - '0');
  }
};

inline std::string ord_text(Ord a, const uint32_t* row = ORD_DEFAULT_ROW) {
  char* t = Ord_markup(a, row);
  std::string s(t);
  std::free(t);
  return s;
}

struct OrdPool {
  std::vector<Ord> made;
  ~OrdPool() {
    for (Ord a : made) Ord_free(a);
  }
  Ord operator()(const char* text) {
    CalcParse p = calc_parse(text, std::strlen(text));
    EXPECT_TRUE(p.ok) << text << ": column " << p.column << ": " << p.message;
    made.push_back(p.value);
    return p.value;
  }
  Ord adopt(Ord a) {
    made.push_back(a);
    return a;
  }
};

// Every term array reachable from a.
inline void ord_arrays(Ord a, std::set<const void*>* out) {
  if (a.count == 0) return;
  out->insert(a.terms);
  for (uint32_t i = 0; i < a.count; i++) {
    ord_arrays(a.terms[i].sub, out);
    ord_arrays(a.terms[i].arg, out);
  }
}

// The raw tree: coefficients, counts and array addresses, to show an input untouched.
inline void ord_snapshot(Ord a, std::string* out) {
  *out += std::to_string(a.count) + "@" + std::to_string(reinterpret_cast<uintptr_t>(a.terms)) + "[";
  for (uint32_t i = 0; i < a.count; i++) {
    *out += std::to_string(a.terms[i].coef) + ":";
    ord_snapshot(a.terms[i].sub, out);
    ord_snapshot(a.terms[i].arg, out);
  }
  *out += "]";
}

// Invariants 1-3 of a normal form: strictly decreasing psi parts, a finite term
// only last, parts in normal form; no holes, I only as a lone term.
inline bool ord_normal(Ord a, std::string* why) {
  for (uint32_t i = 0; i < a.count; i++) {
    const OrdTerm& t = a.terms[i];
    if (t.coef == ORD_HOLE) return *why = "hole", false;
    if (OrdTerm_isI(t)) {
      if (a.count != 1) return *why = "I in a sum", false;
      continue;
    }
    if (OrdTerm_isfinite(t) && i + 1 != a.count) return *why = "finite term before the end", false;
    if (i + 1 < a.count && Ord_compareterm(t, a.terms[i + 1]) <= 0) return *why = "terms not decreasing", false;
    if (!ord_normal(t.sub, why) || !ord_normal(t.arg, why)) return false;
  }
  return true;
}
