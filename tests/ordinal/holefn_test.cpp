// The sharing hole functions against the engine's: Ord_holefn_shared is
// Ord_makeimpredfn and Ord_fill_shared is Ord_subst, for every kind of hole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "calc/parse.h"
#include "core/growarray.h"
#include "core/memstack.h"
#include "ordinal/arith.h"
#include "ordinal/holefn.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"

namespace {

// Texts are compared on their first bytes, as for deep elements.
constexpr size_t TEXT_PREFIX = 3000;

// Bit k of bits becomes row[k], so 5 would set flags 0 and 2, and 0 sets none. The dots mark a
// text cut at the prefix, which keeps it from equalling a complete text of the same bytes.
std::string text(Ord a, uint32_t bits) {
  uint32_t row[ROW_FLAGS];
  for (uint32_t k = 0; k < ROW_FLAGS; k++) row[k] = (bits >> k) & 1;
  bool cut = false;
  char* t = Ord_markup_prefix(a, row, TEXT_PREFIX, nullptr, &cut);
  std::string s(t);
  std::free(t);
  return s + (cut ? "..." : "");
}

TEST(SharedHoleFunction, HoleFunctionAndFillAreTheEngines) {
  const char* cases[] = {"Omega.3", "Omega_{2}", "psi_{1}(Omega_{2})", "Omega_{Omega_{2}}",
                         "psi_{0}(psi_{1}(Omega.2)+Omega)", "Omega_{omega}.2+Omega_{3}"};
  const char* fills[] = {"0", "1", "omega", "Omega+5", "psi_{1}(Omega_{2}.3)"};
  TermRegion region;
  for (const char* src : cases) {
    CalcParse a = calc_parse(src, std::strlen(src));
    ASSERT_TRUE(a.ok) << src;
    Ord ref = Ord_makeimpredfn(a.value);
    // The region is active just for the shared calls, so the engine's results and the parsed
    // values are made without it and freed one by one, while mine and got go with
    // TermRegion_release at the end.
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
      // The same mine is filled again for every g, so a fill must not change it.
      Ord got = Ord_fill_shared(mine, b.value);
      current_region = nullptr;
      EXPECT_EQ(Ord_compare(got, want), 0) << src << " filled with " << g;
      EXPECT_EQ(text(got, 0), text(want, 0));
      // The index walks down, 2, 1, 0 for a count of 3, and an empty list is skipped without
      // wrapping below zero; the top array of want is released separately.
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
