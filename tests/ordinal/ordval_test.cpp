// Values that share their context against the engine: along random descents
// from psi_0(I), I and the named ordinals down to the depths of 10^150-fold
// zooms, every element built as a plain ordinal is the engine's, and compares
// (with its neighbours, the interval's lower end and values met anywhere
// earlier on the descent), categories and texts under every notation row are
// those of the engine's element.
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
#include "ordinal/category.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"
#include "ordinal/ordval.h"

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

// Term for term: the same coefficients and the same shape at every level.
bool same_terms(Ord a, Ord b) {
  if (a.count != b.count) return false;
  for (uint32_t i = 0; i < a.count; i++) {
    const OrdTerm &s = a.terms[i], &t = b.terms[i];
    if (s.coef != t.coef || !same_terms(s.sub, t.sub) || !same_terms(s.arg, t.arg)) return false;
  }
  return true;
}

struct Descent {
  const char* source;
  uint32_t steps;
  uint32_t first_index;  // the first step goes this far out (a 10^150 zoom reaches ~975)
  uint32_t later = 12;   // later steps pick below this: far out, deep inside the elements' shared spines
  bool copies = true;    // its chains reach below the anchor through hole sequences
};

class OrdValDescent : public ::testing::TestWithParam<Descent> {};

struct Met {
  OrdVal mine;
  Ord ref;
};

// Copy frames met on the chains of the descents' elements.
uint32_t copies_met = 0;
uint32_t copies_on(const OrdFrame* f) {
  uint32_t c = 0;
  for (; f; f = f->up) c += f->kind == FRAME_COPY;
  return c;
}

void run_descent(const Descent& d) {
  CalcParse p = calc_parse(d.source, std::strlen(d.source));
  ASSERT_TRUE(p.ok) << p.message;
  std::mt19937 rng(20261218u + d.steps * 37u + d.first_index);
  TermRegion region, scratch;
  std::vector<FundSeq> engine;  // kept until the end: later uppers share their arrays
  std::vector<Met> met;
  Ord upper = p.value, lower{};
  OrdVal my_upper = OrdVal_plain(p.value), my_lower{};
  OrdValSeq parent;  // the sequence my_upper is an element of
  uint32_t checked_texts = 0;
  for (uint32_t step = 0; step < d.steps && Ord_islimit(upper); step++) {
    const uint32_t pick = step == 0 ? d.first_index : uint32_t(rng() % d.later);
    const uint32_t n = pick + 3;
    FundSeq ref = engine_seq(upper, n);
    engine.push_back(ref);
    // Expanded as the plotter expands a child: an element of the last
    // sequence, whose one expansion of x1 serves every element inside a copy.
    std::vector<OrdVal> mine(n);
    OrdValSeq st;
    current_region = &region;
    OrdVal_fundseq_start_in(my_upper, &st, step ? &parent : nullptr, &region);
    OrdVal_fundseq_more(&st, n, mine.data());
    current_region = nullptr;
    for (uint32_t i = 0; i < n; i++) {
      current_region = &scratch;
      Ord built = OrdVal_materialize(mine[i]);
      current_region = nullptr;
      ASSERT_TRUE(same_terms(built, ref.elems[i])) << d.source << " step " << step << " element " << i;
      ASSERT_EQ(OrdVal_category(mine[i]), Ord_category(ref.elems[i])) << d.source << " step " << step << " element " << i;
      ASSERT_EQ(OrdVal_compare(mine[i], my_lower), Ord_compare(ref.elems[i], lower)) << "step " << step << " element " << i;
      ASSERT_EQ(OrdVal_compare(my_lower, mine[i]), Ord_compare(lower, ref.elems[i]));
      ASSERT_EQ(OrdVal_compare(mine[i], my_upper), -1) << "below the limit";
      ASSERT_EQ(OrdVal_compare(mine[i], mine[i]), 0);
      if (i) {
        ASSERT_EQ(OrdVal_compare(mine[i - 1], mine[i]), Ord_compare(ref.elems[i - 1], ref.elems[i]));
        ASSERT_EQ(OrdVal_compare(mine[i], mine[i - 1]), Ord_compare(ref.elems[i], ref.elems[i - 1]));
      }
      // Values met earlier: other branches of the frame tree, other depths.
      for (int k = 0; k < 4 && !met.empty(); k++) {
        const Met& m = met[rng() % met.size()];
        ASSERT_EQ(OrdVal_compare(mine[i], m.mine), Ord_compare(ref.elems[i], m.ref)) << "step " << step;
        ASSERT_EQ(OrdVal_compare(m.mine, mine[i]), Ord_compare(m.ref, ref.elems[i]));
      }
      TermRegion_release(&scratch);
    }
    // Siblings expanded from the same sequence (the first one makes the
    // shared expansion, the others read it): the engine's elements.
    for (uint32_t q : {n - 1, n / 2 + 1, pick}) {
      if (q < 2 || q >= n || !Ord_islimit(ref.elems[q])) continue;
      constexpr uint32_t m = 4;
      FundSeq r = engine_seq(ref.elems[q], m);
      engine.push_back(r);
      OrdValSeq sib;
      std::vector<OrdVal> e(m);
      current_region = &region;
      OrdVal_fundseq_start_in(mine[q], &sib, &st, &region);
      OrdVal_fundseq_more(&sib, m, e.data());
      current_region = &scratch;
      for (uint32_t k = 0; k < m; k++) {
        ASSERT_TRUE(same_terms(OrdVal_materialize(e[k]), r.elems[k])) << "sibling " << q << ", step " << step << " element " << k;
        ASSERT_EQ(OrdVal_category(e[k]), Ord_category(r.elems[k])) << "sibling " << q << " element " << k;
        ASSERT_EQ(OrdVal_compare(e[k], mine[q - 1]), Ord_compare(r.elems[k], ref.elems[q - 1]));
        ASSERT_EQ(OrdVal_compare(mine[q - 1], e[k]), Ord_compare(ref.elems[q - 1], r.elems[k]));
        if (k) {
          ASSERT_EQ(OrdVal_compare(e[k - 1], e[k]), Ord_compare(r.elems[k - 1], r.elems[k]));
        }
      }
      current_region = nullptr;
      TermRegion_release(&scratch);
    }
    // Made in two steps (as a kept expansion grows), the elements are the same.
    {
      std::vector<OrdVal> grown(n);
      OrdValSeq st;
      current_region = &region;
      OrdVal_fundseq_start(my_upper, &st);
      OrdVal_fundseq_more(&st, n / 2 + 1, grown.data());
      OrdVal_fundseq_more(&st, n, grown.data());
      current_region = &scratch;
      for (uint32_t i = 0; i < n; i++)
        ASSERT_TRUE(same_terms(OrdVal_materialize(grown[i]), ref.elems[i])) << "grown, step " << step << " element " << i;
      current_region = nullptr;
      TermRegion_release(&scratch);
    }
    // One walk down the shared chain beside a lower end serves every element.
    {
      std::vector<Met> lowers{Met{my_lower, lower}};
      for (int k = 0; k < 3 && !met.empty(); k++) lowers.push_back(met[rng() % met.size()]);
      for (const Met& l : lowers) {
        const OrdValBound b = OrdVal_bound(mine[n > 1 ? 1 : 0].ctx, l.mine);
        for (uint32_t i = 0; i < n; i++)
          ASSERT_EQ(OrdVal_compare_bound(b, mine[i]), Ord_compare(ref.elems[i], l.ref)) << "step " << step << " element " << i;
      }
    }
    // Texts under all 128 rows for the first, one middle and the last element.
    for (uint32_t i : {0u, n / 2, n - 1}) {
      current_region = &scratch;
      Ord built = OrdVal_materialize(mine[i]);
      current_region = nullptr;
      for (uint32_t bits = 0; bits < 128; bits++) {
        ASSERT_EQ(text(built, bits), text(ref.elems[i], bits))
            << d.source << " step " << step << " element " << i << " row " << bits;
        checked_texts++;
      }
      TermRegion_release(&scratch);
    }
    copies_met += copies_on(mine[n - 1].ctx);
    for (uint32_t i = 0; i < n; i++)
      if (rng() % 4 == 0) met.push_back(Met{mine[i], ref.elems[i]});
    if (pick) {
      lower = ref.elems[pick - 1];
      my_lower = mine[pick - 1];
    }
    upper = ref.elems[pick];
    my_upper = mine[pick];
    parent = st;
  }
  EXPECT_GT(checked_texts, 0u);
  TermRegion_release(&region);
  for (size_t k = engine.size(); k-- > 0;) FundSeq_free(engine[k]);
  Ord_free(p.value);
}

// Deep elements nest thousands of levels: the engine recurses once per level.
TEST_P(OrdValDescent, SameElementsComparisonsCategoriesAndTexts) {
  Descent d = GetParam();
  run_with_big_stack([](void* p) { run_descent(*static_cast<Descent*>(p)); }, &d);
}

// The same with comparisons on their explicit stack from the first level.
TEST_P(OrdValDescent, TheSameOnTheExplicitStack) {
  Descent d = GetParam();
  ordval_native_levels = 0;
  run_with_big_stack([](void* p) { run_descent(*static_cast<Descent*>(p)); }, &d);
  ordval_native_levels = ORDVAL_NATIVE_LEVELS;
}

// Every repeated run of a hole function's steps, however short, as one copy
// frame: each reader (plain building, comparison, bound, category, expansion)
// walks into copies wherever the elements' chains hold them.
TEST_P(OrdValDescent, TheSameWithEveryRunACopy) {
  Descent d = GetParam();
  ordval_copy_min_steps = 1;
  copies_met = 0;
  run_with_big_stack([](void* p) { run_descent(*static_cast<Descent*>(p)); }, &d);
  const uint32_t met = copies_met;
  copies_met = 0;
  ordval_native_levels = 0;
  run_with_big_stack([](void* p) { run_descent(*static_cast<Descent*>(p)); }, &d);
  ordval_native_levels = ORDVAL_NATIVE_LEVELS;
  ordval_copy_min_steps = ORDVAL_COPY_MIN_STEPS;
  // Descents that reach below the anchor depth through hole sequences hold copies.
  if (d.copies) {
    EXPECT_GT(met, 0u) << d.source;
  }
}

const Descent descents[] = {
    {"psi_{0}(I)", 10, 975},
    {"I", 8, 40},
    {"psi_{0}(Omega_{2})", 9, 975},
    {"psi_{0}(Omega_{omega})", 9, 700, 12, false},
    {"psi_{0}(Omega_{omega+1})", 9, 300},
    {"psi_{0}(Omega)", 12, 975},
    {"psi_{0}(psi_{1}(psi_{1}(Omega)))", 9, 500},
    {"psi_{0}(psi_{1}(psi_{1}(Omega.2)))", 9, 200},
    {"psi_{0}(psi_{1}(psi_{1}(psi_{1}(1))))", 9, 200},
    {"psi_{0}(psi_{1}(psi_{1}(psi_{1}(Omega))))", 9, 400},
    {"psi_{0}(Omega_{2})", 25, 3},
    {"psi_{0}(I)", 25, 2},
    {"psi_{0}(Omega_{Omega_{omega}}.3+Omega_{2}.2)", 20, 5},
    {"psi_{0}(psi_{0}(psi_{0}(1))).5+psi_{0}(1).3", 12, 4, 12, false},
    // Far-out elements at every step: each expands an element whose spine
    // holds many copies of its hole function's steps.
    {"psi_{0}(Omega_{2})", 5, 300, 40},
    {"psi_{0}(I)", 6, 600, 120},
    {"psi_{0}(Omega)", 8, 975, 200},
    {"psi_{0}(psi_{1}(psi_{1}(Omega)))", 6, 300, 80},
};

INSTANTIATE_TEST_SUITE_P(Sources, OrdValDescent, ::testing::ValuesIn(descents));

}  // namespace
