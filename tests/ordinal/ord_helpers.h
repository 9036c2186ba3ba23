// Test helpers: ordinals from their texts (the calculator's parser), texts of
// ordinals, and a pool that releases what a test parsed.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "calc/parse.h"
#include "core/growarray.h"
#include "ordinal/fundseq.h"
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

// Elements of random descents from psi_0(I) and towers nested past the
// native levels, the pool's own.
inline std::vector<Ord> descent_ordinals(OrdPool& P, uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::vector<Ord> out;
  Ord top = P("psi_{0}(I)");
  Ord cur = top;
  for (int k = 0; k < count; k++) {
    const uint32_t n = 2 + rng() % 6;
    GrowArray_create(&ord_worklist, sizeof(Ord));
    FundSeq s = Ord_fundseq(cur, n);
    GrowArray_release(&ord_worklist);
    for (uint32_t i = 0; i < n; i++) out.push_back(P.adopt(Ord_copy(s.elems[i])));
    Ord next = out[out.size() - n + 1 + rng() % (n - 1)];
    FundSeq_free(s);
    if (Ord_issucc(next)) next = Ord{next.count - 1, next.terms};
    cur = next.count && (k + 1) % 12 ? next : top;  // a walk of 12 steps, then the top again
  }
  for (int levels : {200, 1000}) {
    std::string t = "Omega";
    for (int i = 0; i < levels; i++) t = "Omega_{" + t + "}";
    out.push_back(P(("psi_{0}(" + t + ")").c_str()));
    out.push_back(P(("psi_{0}(" + t + "+1)+omega").c_str()));
  }
  return out;
}
