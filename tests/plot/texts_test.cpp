// Label and read-out texts fit their place: the plot hands to the drawing the
// whole text (Ord_display's) where that fits, otherwise the compact form or a
// cut of it around an ellipsis that fits, always laid out by the markup passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calc/parse.h"
#include "ordinal/fundseq.h"
#include "ordinal/elide.h"
#include "ordinal/markup.h"
#include "text/markup_text.h"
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
    // The line height of the current font, as drawing restores it.
    font_select(current_font->spec);
  }
};

// Elements deep enough that some texts pass DISPLAY_MAX_PLAIN under some rows
// and stay short under others.
std::vector<const char*> deep_sources() {
  return {"psi_{0}(Omega_{2})", "psi_{0}(Omega)", "psi_{0}(I)", "psi_{0}(Omega_{omega})"};
}

// No script mark or script brace left at a record boundary: the text went
// through both markup passes.
bool laid_out(const char* t) {
  for (const char* p = t; *p; p += markup_step(p))
    if (*p == '^' || *p == '_') return false;
  return true;
}

std::string plain_of(const char* marked) { return std::string(marked, markup_length(marked)); }

TEST_F(LazyTexts, DisplayTextIsTheWholeTextWhereItFitsAndFitsEverywhere) {
  int whole_seen = 0, cut_seen = 0, compact_or_cut = 0;
  TextBox legend{300.0f, 0.0f, 400.0f, 100.0f};
  for (const char* src : deep_sources()) {
    CalcParse p = calc_parse(src, std::strlen(src));
    ASSERT_TRUE(p.ok) << p.message;
    FundSeq s = segment_fetch(p.value, 1400);
    for (uint32_t i : {3u, 40u, 700u, 1399u}) {
      const Ord e = s.elems[i];
      for (uint32_t bits = 0; bits < 128; bits += 7) {
        const Row row = row_of(bits);
        char* full = Ord_display(e, row.f);
        char* plain = Ord_markup(e, row.f);
        const bool short_text = std::strlen(plain) <= DISPLAY_MAX_PLAIN;
        struct Try {
          float x, y, right;
          TextBox keep_out;
        } tries[] = {{10.0f, 200.0f, 1e9f, {}}, {10.0f, 200.0f, 260.0f, {}}, {-40.0f, 120.0f, 900.0f, legend},
                     {250.0f, 60.0f, 900.0f, legend}, {395.0f, 50.0f, 900.0f, legend}};
        for (const Try& t : tries) {
          FitPlace place;
          place.x = t.x;
          place.y = t.y;
          place.right = t.right;
          place.keep_out[0] = t.keep_out;
          bool kept = true;
          char* lazy = segment_memo_display(nullptr, e, row.f, place, &kept);
          EXPECT_FALSE(kept);
          const bool whole_fits = short_text && text_fits(full, t.x, t.y, t.right, place.keep_out, FIT_KEEP_OUTS);
          if (whole_fits) {
            whole_seen++;
            ASSERT_TRUE(lazy);
            EXPECT_EQ(plain_of(lazy), plain_of(full)) << src << " element " << i << " row " << bits;
          } else if (lazy) {
            compact_or_cut++;
            EXPECT_TRUE(text_fits(lazy, t.x, t.y, t.right, place.keep_out, FIT_KEEP_OUTS)) << src << " element " << i;
            EXPECT_TRUE(laid_out(lazy));
            cut_seen += plain_of(lazy).find(ELIDE_MARK) != std::string::npos;
          }
          std::free(lazy);
        }
        std::free(plain);
        std::free(full);
      }
    }
    FundSeq_free(s);
    Ord_free(p.value);
  }
  EXPECT_GT(whole_seen, 0);
  EXPECT_GT(compact_or_cut, 0);
  EXPECT_GT(cut_seen, 0) << "some texts are cut around the ellipsis";
}

// A place inside the legend's box, or too narrow for the ellipsis, gets nothing.
TEST_F(LazyTexts, NothingWhereNotEvenTheEllipsisFits) {
  CalcParse p = calc_parse("psi_{0}(Omega_{2})", 18);
  ASSERT_TRUE(p.ok);
  FitPlace place;
  place.x = 320.0f;
  place.y = 40.0f;
  place.right = 900.0f;
  place.keep_out[0] = TextBox{300.0f, 0.0f, 400.0f, 100.0f};
  bool kept = true;
  EXPECT_EQ(segment_memo_display(nullptr, p.value, ORD_DEFAULT_ROW, place, &kept), nullptr);
  place.keep_out[0] = TextBox{};
  place.right = 321.0f;
  EXPECT_EQ(segment_memo_display(nullptr, p.value, ORD_DEFAULT_ROW, place, &kept), nullptr);
  Ord_free(p.value);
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
