// The plotter's region-built fundamental sequences against the engine's own:
// along random descents from psi_0(I), I and the named ordinals down to the
// depths of 10^150-fold zooms, every element is term for term the engine's,
// compares the same with its neighbours and the interval's lower end, and has
// the same category and the same texts under every notation row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "core/growarray.h"
#include "core/memstack.h"
#include "ord_helpers.h"
#include "ordinal/arith.h"
#include "ordinal/category.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"
#include "ordinal/regionseq.h"

namespace {

// Texts are compared on their first bytes: deep elements have texts of
// millions of characters under some rows.
constexpr size_t TEXT_PREFIX = 3000;

FundSeq engine_seq(Ord upper, uint32_t n) {
  GrowArray_create(&ord_worklist, sizeof(Ord));
  FundSeq s = Ord_fundseq(upper, n);
  GrowArray_release(&ord_worklist);
  return s;
}

std::string text(Ord a, uint32_t bits) {
  uint32_t row[ROW_FLAGS];
  for (uint32_t k = 0; k < ROW_FLAGS; k++) row[k] = (bits >> k) & 1;
  bool cut = false;
  char* t = Ord_markup_prefix(a, row, TEXT_PREFIX, nullptr, &cut);
  std::string s(t);
  std::free(t);
  return s + (cut ? "..." : "");
}

// One descent: at every step the engine's and the region-built elements of
// upper, checked against each other, then one of them as the next upper.
class RegionSeqDescent : public ::testing::TestWithParam<Descent> {};

void run_descent(const Descent& d) {
  CalcParse p = calc_parse(d.source, std::strlen(d.source));
  ASSERT_TRUE(p.ok) << p.message;
  std::mt19937 rng(20261218u + d.steps * 31u + d.first_index);
  TermRegion region;
  std::vector<FundSeq> engine;  // kept until the end: later uppers share their arrays
  // Each side descends along its own elements.
  Ord upper = p.value, lower{}, my_upper = p.value, my_lower{};
  uint32_t checked_texts = 0;
  for (uint32_t step = 0; step < d.steps && Ord_islimit(upper); step++) {
    const uint32_t pick = step == 0 ? d.first_index : uint32_t(rng() % 12);
    const uint32_t n = pick + 3;
    FundSeq ref = engine_seq(upper, n);
    engine.push_back(ref);
    std::vector<Ord> mine(n);
    current_region = &region;
    Ord_fundseq_region(my_upper, n, mine.data());
    current_region = nullptr;
    for (uint32_t i = 0; i < n; i++) {
      ASSERT_EQ(Ord_compare(mine[i], ref.elems[i]), 0) << d.source << " step " << step << " element " << i;
      EXPECT_EQ(Ord_category(mine[i]), Ord_category(ref.elems[i]));
      EXPECT_EQ(Ord_compare(mine[i], my_lower), Ord_compare(ref.elems[i], lower));
      if (i) {
        EXPECT_EQ(Ord_compare(mine[i - 1], mine[i]), -1) << "a fundamental sequence increases";
      }
    }
    // Texts under all 64 rows for the first, one middle and the last element.
    for (uint32_t i : {0u, n / 2, n - 1}) {
      for (uint32_t bits = 0; bits < 64; bits++) {
        ASSERT_EQ(text(mine[i], bits), text(ref.elems[i], bits))
            << d.source << " step " << step << " element " << i << " row " << bits;
        checked_texts++;
      }
    }
    if (pick) {
      lower = ref.elems[pick - 1];
      my_lower = mine[pick - 1];
    }
    upper = ref.elems[pick];
    my_upper = mine[pick];
  }
  EXPECT_GT(checked_texts, 0u);
  TermRegion_release(&region);
  for (size_t k = engine.size(); k-- > 0;) FundSeq_free(engine[k]);
  Ord_free(p.value);
}

// Deep elements nest thousands of levels: the engine recurses once per level.
TEST_P(RegionSeqDescent, SameElementsComparisonsCategoriesAndTexts) {
  Descent d = GetParam();
  run_with_big_stack([](void* p) { run_descent(*static_cast<Descent*>(p)); }, &d);
}

INSTANTIATE_TEST_SUITE_P(Sources, RegionSeqDescent, ::testing::ValuesIn(DEEP_DESCENTS));

// The hole function and its filling are Ord_makeimpredfn and Ord_subst.
TEST(RegionSeqHole, HoleFunctionAndFillAreTheEngines) {
  const char* cases[] = {"Omega.3", "Omega_{2}", "psi_{1}(Omega_{2})", "Omega_{Omega_{2}}",
                         "psi_{0}(psi_{1}(Omega.2)+Omega)", "Omega_{omega}.2+Omega_{3}"};
  const char* fills[] = {"0", "1", "omega", "Omega+5", "psi_{1}(Omega_{2}.3)"};
  TermRegion region;
  for (const char* src : cases) {
    CalcParse a = calc_parse(src, std::strlen(src));
    ASSERT_TRUE(a.ok) << src;
    Ord ref = Ord_makeimpredfn(a.value);
    current_region = &region;
    Ord mine = Ord_holefn_shared(a.value);
    current_region = nullptr;
    EXPECT_EQ(text(mine, 63), text(ref, 63)) << src;
    for (const char* g : fills) {
      CalcParse b = calc_parse(g, std::strlen(g));
      ASSERT_TRUE(b.ok) << g;
      GrowArray owned;
      GrowArray_create(&owned, sizeof(Ord));
      Ord want = Ord_subst(ref, b.value, &owned);
      current_region = &region;
      Ord got = Ord_fill_shared(mine, b.value);
      current_region = nullptr;
      EXPECT_EQ(Ord_compare(got, want), 0) << src << " filled with " << g;
      EXPECT_EQ(text(got, 0), text(want, 0));
      for (uint32_t i = owned.count; i-- > 0;) Ord_freetop(GrowArray_at<Ord>(&owned, i));
      GrowArray_release(&owned);
      Ord_freetop(want);
      Ord_free(b.value);
    }
    Ord_free(ref);
    Ord_free(a.value);
  }
  TermRegion_release(&region);
}

}  // namespace
