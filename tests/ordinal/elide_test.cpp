// Texts cut around an ellipsis: the cut lies at a term boundary, what stays is
// the text's own beginning and end, every group stays closed, and the markup
// passes lay the result out with no script mark left over.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "ord_helpers.h"
#include "ordinal/brief.h"
#include "ordinal/elide.h"
#include "ordinal/fundseq.h"
#include "text/markup_text.h"
#include "text/text_state.h"

namespace {

const std::string E(1, ELIDE_MARK);

bool balanced(const std::string& t) {
  std::string open;
  for (char c : t) {
    if (c == '{' || c == '(' || c == '[') open += c;
    if (c == '}' || c == ')' || c == ']') {
      if (open.empty()) return false;
      const char o = open.back();
      open.pop_back();
      if ((c == '}') != (o == '{') || (c == ')') != (o == '(')) return false;
    }
  }
  return open.empty();
}

// The marked-up text has no script mark and no brace of a script at a record
// boundary: every ^{ } and _{ } became size records.
bool scripts_laid_out(const std::string& plain) {
  std::vector<char> buf(plain.size() * 7 + 16);
  std::memcpy(buf.data(), plain.c_str(), plain.size() + 1);
  markup_greek(buf.data());
  markup_scripts(buf.data(), 0xFFFFFFFFu, 0, 256);
  for (const char* p = buf.data(); *p; p += markup_step(p))
    if (*p == '^' || *p == '_') return false;
  return true;
}

TEST(Elide, CutsAtTheTermBoundaryOfTheInnermostGroup) {
  const std::string nest = "psi_{0}(Omega_{Omega_{psi_{0}(1)}})+1";
  struct Case {
    std::string text;
    size_t head;
    std::string want;
  } cases[] = {
      // Deep in the spine: the rest of the innermost group goes, its end stays.
      {nest, 24, "psi_{0}(Omega_{Omega_{" + E + "}})+1"},
      {nest, 29, "psi_{0}(Omega_{Omega_{" + E + "}})+1"},
      {nest, 30, "psi_{0}(Omega_{Omega_{psi_{0}(" + E + ")}})+1"},
      {nest, 10, "psi_{0}(" + E + ")+1"},
      // Inside a word: back to the start of its term.
      {"omega^{omega}+epsilon_{0}+5", 17, "omega^{omega}+" + E},
      {"omega^{omega+epsilon_{0}.2}+1", 20, "omega^{omega+" + E + "}+1"},
      {nest, 0, E},
      {nest, 3, E},
      {nest, nest.size(), nest},
      {nest, nest.size() + 9, nest},
  };
  for (const Case& c : cases) {
    const std::string got = elide_cut(c.text, c.head);
    EXPECT_EQ(got, c.want) << c.text << " head " << c.head;
    EXPECT_TRUE(balanced(got)) << got;
  }
  // Only the beginning known: the groups open at the cut are closed after it.
  EXPECT_EQ(elide_cut("psi_{0}(Omega_{Omega_{psi_{0}(Ome", 24, false), "psi_{0}(Omega_{Omega_{" + E + "}})");
  EXPECT_EQ(elide_cut("omega^{omega^{omega", 100, false), "omega^{omega^{" + E + "}}");
}

struct Budget {
  size_t bytes;
  int calls = 0;
};
bool within(const std::string& t, void* ctx) {
  Budget* b = static_cast<Budget*>(ctx);
  b->calls++;
  return t.size() <= b->bytes;
}

// Texts of deep elements under several rows, from random descents.
std::vector<std::string> deep_texts() {
  std::vector<std::string> out;
  const char* tops[] = {"psi_{0}(Omega_{2})", "psi_{0}(I)", "psi_{0}(Omega)", "psi_{0}(psi_{1}(psi_{1}(Omega)))"};
  const char* rows[] = {"111111", "110001", "011110"};
  std::mt19937 rng(16);
  OrdPool P;
  for (const char* top : tops) {
    Ord a = P(top);
    for (int step = 0; step < 6 && a.count; step++) {
      GrowArray_create(&ord_worklist, sizeof(Ord));
      FundSeq s = Ord_fundseq(a, 40);
      GrowArray_release(&ord_worklist);
      a = P.adopt(Ord_copy(s.elems[20 + rng() % 20]));
      FundSeq_free(s);
      for (const char* r : rows) out.push_back(ord_text(a, Row(r).f));
    }
  }
  return out;
}

TEST(Elide, FitKeepsTheLongestCutWithinTheBudgetAndStaysWellFormed) {
  font_line_height = 25;
  const std::vector<std::string> texts = deep_texts();
  size_t longest = 0;
  for (const std::string& t : texts) {
    longest = std::max(longest, t.size());
    std::string before;
    std::vector<size_t> budgets = {1, 12, 40, 150, t.size() / 2};
    std::sort(budgets.begin(), budgets.end());
    for (size_t bytes : budgets) {
      Budget b{bytes};
      const std::string got = elide_fit(t, within, &b);
      ASSERT_FALSE(got.empty()) << "the ellipsis alone fits";
      EXPECT_LE(got.size(), bytes);
      EXPECT_LE(b.calls, 40) << "a few dozen tries at most";
      EXPECT_TRUE(balanced(got)) << got;
      EXPECT_TRUE(scripts_laid_out(got)) << got;
      // Its own beginning, one ellipsis, its own end.
      const size_t m = got.find(ELIDE_MARK);
      ASSERT_NE(m, std::string::npos);
      EXPECT_EQ(got.find(ELIDE_MARK, m + 1), std::string::npos);
      EXPECT_EQ(t.compare(0, m, got, 0, m), 0) << got;
      const size_t tail = got.size() - m - 1;
      EXPECT_EQ(t.compare(t.size() - tail, tail, got, m + 1, tail), 0) << got;
      // A larger budget keeps at least as much.
      EXPECT_GE(got.size(), before.size());
      before = got;
    }
  }
  EXPECT_GT(longest, 2000u) << "the descents reach long texts";
  Budget none{0};
  EXPECT_EQ(elide_fit("omega", within, &none), "");
}

TEST(OrdDisplay, TextsPastTheLimitAreLaidOutShortened) {
  OrdPool P;
  font_line_height = 25;
  // omega.2000 with multiples off is 11999 characters: no longer left raw.
  Row no_multiples("101111");
  char* d = Ord_display(P("omega.2000"), no_multiples.f);
  EXPECT_EQ(uint8_t(d[0]), TEXT_GLYPH) << "omega as its glyph";
  const size_t n = markup_length(d);
  EXPECT_LE(n, DISPLAY_SCRATCH_SIZE);
  size_t marks = 0;
  for (const char* p = d; *p; p += markup_step(p)) {
    EXPECT_FALSE(*p == '^' || *p == '_' || *p == '{');
    marks += *p == ELIDE_MARK;
  }
  EXPECT_EQ(marks, 1u);
  std::free(d);
  // A deep nest past the limit is laid out in its compact form, one map.
  std::string nest = "omega";
  for (int k = 0; k < 1500; k++) nest = "omega^{" + nest + "}";
  Ord tower = P(nest.c_str());
  const std::string compact = markup_brief(nest);
  EXPECT_LT(compact.size(), 100u) << compact;
  char* t = Ord_display(tower, ORD_DEFAULT_ROW);
  for (const char* p = t; *p; p += markup_step(p)) EXPECT_FALSE(*p == '^' || *p == '_');
  std::free(t);
}

}  // namespace

namespace {

// A budget in bytes, counting nothing.
bool shorter_than_20(const std::string& t, void*) { return t.size() <= 20; }

TEST(Elide, SumsLoseTheirMiddleTermsBeforeATermIsCutInto) {
  // The last term stays: t1+t2+…+tk fits where the cut into t3 would be longer.
  const std::string sum = "omega^{9}.5+omega^{8}.4+omega^{7}+omega^{6}+omega^{5}+omega";
  const std::string got = elide_fit(sum, [](const std::string& t, void*) { return t.size() <= 31; }, nullptr);
  EXPECT_EQ(got, "omega^{9}.5+omega^{8}.4+" + E + "+omega");
  // Keeping a byte: only cuts whose beginning reaches it; none when none fits.
  const std::string t = "omega^{omega^{3}.2+omega+7}+omega^{5}";
  const size_t seven = t.find('7');
  const std::string kept = elide_fit_from(t, seven, shorter_than_20, nullptr);
  EXPECT_EQ(kept, "");
  const std::string wide = elide_fit_from(t, seven, [](const std::string& c, void*) { return c.size() <= 33; }, nullptr);
  EXPECT_NE(wide.find('7'), std::string::npos) << wide;
  EXPECT_TRUE(balanced(wide)) << wide;
}

TEST(Elide, SpansWidenToWholeTermsAndSpinesKeepTheWayDown) {
  struct Span {
    std::string text;
    size_t a, b;
    std::string want;  // text[a', b')
  } spans[] = {
      // Inside an exponent's coefficient: the term of the exponent's sum.
      {"omega^{omega^{5}.2+omega+3}", 14, 15, "5"},
      {"omega^{omega^{5}.2+omega+3}", 16, 17, "omega^{5}.2"},
      {"omega^{omega^{5}.2+omega+3}", 19, 26, "omega+3"},
      // Across a closer: the group around both ends.
      {"psi_{0}(omega^{2}+1)+5", 15, 19, "omega^{2}+1"},
      {"psi_{0}(omega^{2}+1)+5", 16, 22, "psi_{0}(omega^{2}+1)+5"},
      {"omega+7", 6, 7, "7"},
  };
  for (const Span& s : spans) {
    size_t a = s.a, b = s.b;
    elide_term_span(s.text, &a, &b);
    EXPECT_EQ(s.text.substr(a, b - a), s.want) << s.text << " [" << s.a << ", " << s.b << ")";
    EXPECT_TRUE(balanced(s.text.substr(a, b - a)));
  }
  struct Spine {
    std::string text;
    std::string want;  // x marks the place
  } spines[] = {
      {"omega^{omega^{3}+omega.2+x+1}+5", "omega^{" + E + "+x+" + E + "}+" + E},
      {"psi_{0}(x)", "psi_{0}(x)"},
      {"omega^{3}+omega^{2}+x", E + "+x"},
      {"{omega^{x}}^{[7]}(omega^{9}+omega^{8}.4+x)", "{omega^{x}}^{[7]}(" + E + "+x)"},
  };
  for (const Spine& s : spines) {
    const std::string got = elide_spine(s.text, s.text.rfind('x'));
    EXPECT_EQ(got, s.want) << s.text;
    EXPECT_TRUE(balanced(got)) << got;
  }
}

}  // namespace
