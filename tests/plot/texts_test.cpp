// Label and read-out texts are built no further than they can show: what the
// plot hands to the drawing is Ord_display's text, or, where that is the plain
// text of more than DISPLAY_MAX_PLAIN characters, a prefix of it wide enough.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calc/parse.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"
#include "plot/segment.h"
#include "text/draw.h"
#include "text/font_fixture.h"
#include "text/text_state.h"

namespace {

struct Row {
  uint32_t f[ROW_FLAGS];
};

Row row_of(uint32_t bits) {
  Row r{};
  for (uint32_t k = 0; k < ROW_FLAGS; k++) r.f[k] = (bits >> k) & 1;
  return r;
}

struct LazyTexts : ::testing::Test {
  void SetUp() override {
    if (!current_font) register_builtin_metrics();
    font_line_height = 16;
  }
};

// Elements deep enough that some texts pass DISPLAY_MAX_PLAIN under some rows
// and stay short under others.
std::vector<const char*> deep_sources() {
  return {"psi_{0}(Omega_{2})", "psi_{0}(Omega)", "psi_{0}(I)", "psi_{0}(Omega_{omega})"};
}

TEST_F(LazyTexts, DisplayTextIsOrdDisplayOrAWideEnoughPrefixOfIt) {
  int long_seen = 0, short_seen = 0;
  for (const char* src : deep_sources()) {
    CalcParse p = calc_parse(src, std::strlen(src));
    ASSERT_TRUE(p.ok) << p.message;
    FundSeq s = segment_fetch(p.value, 1400);
    for (uint32_t i : {3u, 40u, 700u, 1399u}) {
      const Ord e = s.elems[i];
      for (uint32_t bits = 0; bits < 64; bits += 7) {
        const Row row = row_of(bits);
        char* full = Ord_display(e, row.f);
        for (float reach : {1.0f, 900.0f, 40000.0f}) {
          bool kept = true;
          char* lazy = segment_memo_display(nullptr, e, row.f, reach, &kept);
          EXPECT_FALSE(kept);
          char* plain = Ord_markup(e, row.f);
          if (std::strlen(plain) <= DISPLAY_MAX_PLAIN) {
            short_seen++;
            EXPECT_EQ(std::string(lazy), std::string(full)) << src << " element " << i << " row " << bits;
          } else {
            long_seen++;
            const size_t n = std::strlen(lazy);
            ASSERT_LE(n, std::strlen(full));
            EXPECT_EQ(std::memcmp(lazy, full, n), 0) << "a prefix of the whole text";
            EXPECT_TRUE(n == std::strlen(full) || text_width(lazy) >= reach + 1.0f)
                << src << " element " << i << " row " << bits << " reach " << reach;
          }
          std::free(plain);
          std::free(lazy);
        }
        std::free(full);
      }
    }
    FundSeq_free(s);
    Ord_free(p.value);
  }
  EXPECT_GT(long_seen, 0) << "some texts pass the markup limit";
  EXPECT_GT(short_seen, 0);
}

TEST_F(LazyTexts, NameTextMatchesExactlyWhereTheWholeTextWould) {
  const char* cases[] = {"psi_{0}(Omega_{2})", "psi_{0}(I)", "psi_{0}(psi_{1}(psi_{1}(Omega)))",
                         "psi_{0}(Omega_{omega})+1", "omega"};
  for (const char* src : cases) {
    CalcParse p = calc_parse(src, std::strlen(src));
    ASSERT_TRUE(p.ok) << p.message;
    bool kept = true;
    char* name = segment_memo_markup(nullptr, p.value, &kept);
    char* whole = Ord_markup(p.value, ORD_DEFAULT_ROW);
    EXPECT_STREQ(name, whole);
    std::free(name);
    std::free(whole);
    Ord_free(p.value);
  }
  // A text longer than the prefix is cut and so equals no notation.
  CalcParse p = calc_parse("psi_{0}(Omega_{2})", 18);
  ASSERT_TRUE(p.ok);
  FundSeq s = segment_fetch(p.value, 60);
  bool kept = true;
  char* name = segment_memo_markup(nullptr, s.elems[59], &kept);
  char* whole = Ord_markup(s.elems[59], ORD_DEFAULT_ROW);
  ASSERT_GT(std::strlen(whole), std::strlen(name));
  EXPECT_EQ(std::strncmp(name, whole, std::strlen(name)), 0);
  std::free(name);
  std::free(whole);
  FundSeq_free(s);
  Ord_free(p.value);
}

}  // namespace
