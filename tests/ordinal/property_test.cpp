// Properties over ordinals reached from psi_0(I) and I by random descents
// through fundamental sequences (fixed seeds).
#include <gtest/gtest.h>

#include <random>

#include "calc/parse.h"
#include "ord_helpers.h"
#include "ordinal/arith.h"
#include "ordinal/category.h"
#include "ordinal/fundseq.h"

namespace {

// Rows whose texts are read back here; the parser's tests read back all 64.
const char* const PARSEABLE_ROWS[] = {"110001", "000000", "100001", "010000", "110000"};

struct Stats {
  int ordinals = 0, elements = 0;
  std::set<uint32_t> categories;
};

void check_sequence(Ord alpha, const FundSeq& s, Stats* st) {
  std::string at = ord_text(alpha);
  for (uint32_t i = 0; i < s.length; i++) {
    Ord e = s.elems[i];
    st->elements++;
    ASSERT_EQ(Ord_compare(e, alpha), -1) << at << "[" << i << "] = " << ord_text(e);
    if (i) {
      ASSERT_EQ(Ord_compare(s.elems[i - 1], e), -1) << at << "[" << i << "]";
    }
    std::string why;
    ASSERT_TRUE(ord_normal(e, &why)) << at << "[" << i << "] = " << ord_text(e) << ": " << why;
    for (const char* digits : PARSEABLE_ROWS) {
      Row row(digits);
      std::string t = ord_text(e, row.f);
      CalcParse p = calc_parse(t.data(), t.size());
      ASSERT_TRUE(p.ok) << t << ": column " << p.column << ": " << p.message;
      EXPECT_EQ(Ord_compare(p.value, e), 0) << t;
      Ord_free(p.value);
    }
    bool countable = e.count == 0 || e.terms[0].sub.count == 0;
    if (countable) {
      uint32_t c = Ord_category(e);
      EXPECT_TRUE(c >= 1 && c <= 10) << ord_text(e);
      st->categories.insert(c);
    }
  }
}

// Descends from top: expand, check, continue from a random element's limit part.
void descend(const char* top_text, uint32_t seed, int ordinals, Stats* st) {
  std::mt19937 rng(seed);
  CalcParse top = calc_parse(top_text, std::strlen(top_text));
  ASSERT_TRUE(top.ok);
  Ord current = Ord_copy(top.value);
  int steps = 0;
  for (int k = 0; k < ordinals; k++) {
    uint32_t n = 1 + rng() % 5;
    GrowArray_create(&ord_worklist, sizeof(Ord));
    FundSeq s = Ord_fundseq(current, n);
    GrowArray_release(&ord_worklist);
    st->ordinals++;
    check_sequence(current, s, st);
    Ord next = Ord_copy(s.elems[rng() % n]);
    FundSeq_free(s);
    Ord_free(current);
    // A successor continues from its limit part, 0 or a long walk from the top.
    if (Ord_issucc(next)) {
      Ord limit = Ord_copy(Ord{next.count - 1, next.terms});
      Ord_free(next);
      next = limit;
    }
    if (next.count == 0 || ++steps > 30) {
      Ord_free(next);
      next = Ord_copy(top.value);
      steps = 0;
    }
    current = next;
    if (::testing::Test::HasFatalFailure()) break;
  }
  Ord_free(current);
  Ord_free(top.value);
}

TEST(OrdProperties, DescentsFromTheTopOrdinal) {
  Stats st;
  for (uint32_t seed : {1u, 2u, 3u}) descend("psi_{0}(I)", seed, 700, &st);
  EXPECT_EQ(st.ordinals, 2100);
  EXPECT_GT(st.elements, 5000);
  // The walks reach every kind of ordinal, not one corner of the notation.
  EXPECT_EQ(st.categories, (std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(OrdProperties, DescentsFromI) {
  Stats st;
  for (uint32_t seed : {7u, 8u}) descend("I", seed, 500, &st);
  EXPECT_EQ(st.ordinals, 1000);
}

}  // namespace
