/*
 * Checks comparison, copying, release and substitution of ordinals, mostly on values parsed
 * through an OrdPool, which frees them when the test ends. The OrdDeep tests do the same work
 * twice, once with ord_native_levels at its default and once at 0, and expect equal results. That
 * level is a global, as are memstack_heap_frees, current_memstack and ord_worklist, so each test
 * puts back what it changes before it ends.
 */
#include "ordinal/ord.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memstack.h"
#include "ord_helpers.h"

namespace {

TEST(OrdCompare, OrderOfTheOrdinals) {
  OrdPool P;
  // Each row: a < b.
  const char* less[][2] = {
      {"0", "1"},
      {"2", "3"},
      {"4294967294", "omega"},
      {"omega+5", "omega.2"},
      {"omega", "omega+1"},
      {"psi_{0}(Omega_{5}+psi_{0}(Omega_{5}))", "Omega"},
      {"psi_{0}(Omega_{2})", "psi_{0}(Omega_{omega})"},
      {"Omega_{omega}", "Omega_{omega+1}"},
      {"Omega_{4294967294}", "I"},
      {"Omega_{omega}", "I"},
      {"Omega_{Omega_{Omega}}", "I"},
      {"psi_{0}(Omega_{Omega})", "psi_{0}(I)"},
      {"psi_{0}(Omega_{4294967294})", "psi_{0}(I)"},
      {"psi_{0}(I)", "Omega"},
  };
  for (auto& row : less) {
    Ord a = P(row[0]), b = P(row[1]);
    EXPECT_EQ(Ord_compare(a, b), -1) << row[0] << " < " << row[1];
    EXPECT_EQ(Ord_compare(b, a), 1) << row[1] << " > " << row[0];
    EXPECT_EQ(Ord_compare(a, a), 0) << row[0];
  }
  EXPECT_EQ(Ord_compare(Ord{}, Ord{}), 0);
  EXPECT_EQ(Ord_compare(P("I"), P("I")), 0);
}

TEST(OrdCopy, DeepCopyHasNewArraysAndCopytermsSharesParts) {
  OrdPool P;
  Ord a = P("psi_{0}(psi_{1}(Omega.2)+Omega)+omega.3+4");
  // The copy owns its arrays, so the pool has to release it as well as a.
  Ord c = P.adopt(Ord_copy(a));
  EXPECT_EQ(Ord_compare(a, c), 0);
  std::set<const void*> in_a, in_c;
  ord_arrays(a, &in_a);
  ord_arrays(c, &in_c);
  EXPECT_EQ(in_a.size(), in_c.size());
  for (const void* p : in_c) EXPECT_EQ(in_a.count(p), 0u);

  Ord t = Ord_copyterms(a);
  EXPECT_NE(t.terms, a.terms);
  for (uint32_t i = 0; i < a.count; i++) {
    EXPECT_EQ(t.terms[i].sub.terms, a.terms[i].sub.terms);
    EXPECT_EQ(t.terms[i].arg.terms, a.terms[i].arg.terms);
  }
  // Only the top array of t is its own; the parts still belong to a, which the pool frees later,
  // so a full Ord_free here would release them twice.
  Ord_freetop(t);
  Ord z = Ord_copyterms(Ord{});
  EXPECT_EQ(z.count, 0u);
  EXPECT_EQ(z.terms, nullptr);
}

TEST(OrdFree, ReleasesEveryArrayOnceInHeapModeAndNothingUnderAnArena) {
  OrdPool P;
  Ord a = P("psi_{0}(psi_{1}(Omega.2)+Omega)+omega.3+4");
  std::set<const void*> arrays;
  ord_arrays(a, &arrays);
  Ord c = Ord_copy(a);

  MemStack arena;
  MemStack_create(&arena);
  current_memstack = &arena;
  uint64_t frees = memstack_heap_frees;
  // With an arena current this call must leave c intact, because the same c is released for real
  // once current_memstack is null again.
  Ord_free(c);
  EXPECT_EQ(memstack_heap_frees, frees);
  current_memstack = nullptr;
  MemStack_release(&arena);

  Ord_free(c);
  EXPECT_EQ(memstack_heap_frees - frees, arrays.size());
}


// Below ORD_NATIVE_LEVELS comparison, copy and release recurse; with the
// level set to 0 they take their explicit stacks from the first level. Both
// must agree on every pair, and a copy must equal its source and release
// exactly its own arrays.
TEST(OrdDeep, ExplicitStacksAgreeWithTheRecursionOnDescents) {
  OrdPool P;
  const std::vector<Ord> ords = descent_ordinals(P, 7, 150);
  std::vector<int32_t> native;
  for (Ord a : ords) {
    // Results are stored flat, one for every seventh ordinal per a; the second pass must walk the
    // pairs in the same order for its running index to match.
    for (size_t k = 0; k < ords.size(); k += 7) native.push_back(Ord_compare(a, ords[k]));
  }
  ord_native_levels = 0;
  size_t at = 0;
  int less = 0, more = 0;
  for (Ord a : ords) {
    for (size_t k = 0; k < ords.size(); k += 7, at++) {
      const int32_t r = Ord_compare(a, ords[k]);
      ASSERT_EQ(r, native[at]) << ord_text(a) << " against " << ord_text(ords[k]);
      EXPECT_EQ(Ord_compare(ords[k], a), -r);
      less += r < 0;
      more += r > 0;
    }
    std::set<const void*> arrays;
    ord_arrays(a, &arrays);
    // Read before the copy, so the final difference would also show heap frees made by copying or
    // comparing.
    const uint64_t frees = memstack_heap_frees;
    Ord c = Ord_copy(a);
    // The copy made on the explicit stack is checked by the recursive comparison, then the level
    // returns to 0 so that the release uses the explicit stack too.
    ord_native_levels = ORD_NATIVE_LEVELS;
    EXPECT_EQ(Ord_compare(a, c), 0);
    std::set<const void*> copied;
    ord_arrays(c, &copied);
    EXPECT_EQ(copied.size(), arrays.size());
    ord_native_levels = 0;
    Ord_free(c);
    EXPECT_EQ(memstack_heap_frees - frees, arrays.size());
  }
  ord_native_levels = ORD_NATIVE_LEVELS;
  EXPECT_GT(less, 100);
  EXPECT_GT(more, 100);
}

// Fundamental sequences substitute into hole functions (Ord_subst) on the
// explicit stack with the level at 0: the same elements as the recursion's.
TEST(OrdDeep, SubstitutionOnTheExplicitStackMakesTheSameElements) {
  OrdPool P;
  int compared = 0;
  for (Ord a : descent_ordinals(P, 5, 120)) {
    if (!Ord_islimit(a)) continue;
    FundSeq s[2];
    for (int deep = 0; deep < 2; deep++) {
      ord_native_levels = deep ? 0 : ORD_NATIVE_LEVELS;
      // Ord_fundseq works with the global ord_worklist, so it is created before and released after
      // each call.
      GrowArray_create(&ord_worklist, sizeof(Ord));
      s[deep] = Ord_fundseq(a, 6);
      GrowArray_release(&ord_worklist);
    }
    ord_native_levels = ORD_NATIVE_LEVELS;
    for (uint32_t i = 0; i < 6; i++, compared++) EXPECT_EQ(Ord_compare(s[1].elems[i], s[0].elems[i]), 0) << ord_text(a);
    // Every array of the elements is released once through the sequence.
    EXPECT_EQ(s[1].owned.count, s[0].owned.count);
    for (FundSeq& x : s) FundSeq_free(x);
  }
  // Each limit ordinal adds 6 comparisons, so passing takes at least 84 of them (84 * 6 = 504).
  EXPECT_GT(compared, 500);
}

}  // namespace
