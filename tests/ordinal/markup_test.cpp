#include "ordinal/markup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ord_helpers.h"
#include "ordinal/category.h"
#include "text/markup_text.h"
#include "text/text_state.h"

namespace {

struct TextCase {
  const char* ordinal;  // parser form
  const char* row;
  const char* text;
};

const TextCase TEXTS[] = {
    {"0", "111111", "0"},
    {"7", "111111", "7"},
    {"omega", "111111", "omega"},
    {"omega.2+3", "111111", "omega.2+3"},
    {"psi_{0}(omega)", "111111", "omega^{omega}"},
    {"psi_{0}(Omega)", "111111", "epsilon_{0}"},
    {"psi_{0}(Omega+psi_{0}(Omega))", "111111", "omega^{epsilon_{0}.2}"},
    {"psi_{0}(psi_{1}(Omega)+Omega)", "111111", "epsilon_{varphi_{2}(0)+1}"},
    {"psi_{0}(psi_{1}(Omega+2))", "111111", "varphi_{2}(omega^{2})"},
    {"psi_{0}(psi_{1}(Omega.2)+psi_{1}(Omega))", "111111", "varphi_{2}(varphi_{3}(0)+1)"},
    {"psi_{0}(psi_{1}(psi_{1}(Omega)))", "111111", "psi_{0}(omega^{omega^{Omega.2}})"},
    {"psi_{0}(psi_{1}(psi_{1}(Omega.2)))", "111111", "psi_{0}(omega^{omega^{Omega.3}})"},
    {"psi_{0}(psi_{1}(psi_{1}(psi_{1}(1))))", "111111", "psi_{0}(omega^{omega^{omega^{Omega+1}}})"},
    {"psi_{0}(psi_{1}(psi_{1}(psi_{1}(Omega))))", "111111", "psi_{0}(omega^{omega^{omega^{Omega.2}}})"},
    {"psi_{0}(Omega_{2})", "111111", "psi_{0}(Omega_{2})"},
    {"psi_{0}(Omega_{omega})", "111111", "psi_{0}(Omega_{omega})"},
    {"psi_{0}(Omega_{omega+1})", "111111", "psi_{0}(Omega_{omega+1})"},
    {"psi_{0}(I)", "111111", "psi_{0}(I)"},
    {"I", "111111", "I"},
    {"Omega", "111111", "Omega"},
    {"Omega_{2}", "111111", "Omega_{2}"},
    {"psi_{1}(1)", "111111", "omega^{Omega+1}"},
    {"psi_{1}(Omega)", "111111", "omega^{Omega.2}"},
    {"psi_{1}(psi_{2}(Omega_{2}))", "111111", "varphi_{2}(Omega+1)"},
    {"psi_{0}(2)", "111111", "omega^{2}"},
    {"psi_{0}(Omega.2)", "111111", "epsilon_{1}"},
    {"psi_{0}(psi_{1}(1))", "111111", "epsilon_{omega}"},
    {"psi_{1}(Omega_{2})", "111111", "epsilon_{Omega+1}"},
    {"psi_{0}(psi_{1}(Omega).2)", "111111", "varphi_{2}(1)"},
    {"psi_{0}(psi_{1}(Omega+1))", "111111", "varphi_{2}(omega)"},
    {"psi_{0}(psi_{1}(Omega.2))", "111111", "varphi_{3}(0)"},
    {"psi_{0}(psi_{1}(psi_{1}(1)))", "111111", "varphi_{omega}(0)"},
    {"4294967294", "111111", "4294967294"},
    // Other rows.
    {"1", "000000", "psi_{0}(0)"},
    {"2", "000000", "psi_{0}(0)+psi_{0}(0)"},
    {"omega", "000000", "psi_{0}(psi_{0}(0))"},
    {"Omega", "000000", "psi_{psi_{0}(0)}(0)"},
    {"psi_{0}(I)", "000000", "psi_{0}(I)"},
    {"3", "011111", "psi_{0}(0).3"},
    {"3", "001111", "psi_{0}(0)+psi_{0}(0)+psi_{0}(0)"},
    {"omega.2+3", "101111", "omega+omega+3"},
    {"omega", "110111", "psi_{0}(1)"},
    {"psi_{0}(2)", "110111", "psi_{0}(2)"},
    {"psi_{0}(Omega)", "110111", "epsilon_{0}"},
    {"psi_{0}(Omega+1)", "110111", "psi_{0}(Omega+1)"},
    {"psi_{0}(Omega)", "111011", "psi_{0}(Omega)"},
    {"psi_{0}(Omega+1)", "111011", "omega^{psi_{0}(Omega)+1}"},
    {"psi_{0}(psi_{1}(Omega))", "111101", "psi_{0}(omega^{Omega.2})"},
    {"Omega", "111110", "psi_{1}(0)"},
    {"psi_{0}(Omega_{2})", "111110", "psi_{0}(psi_{2}(0))"},
};

TEST(OrdMarkup, TextsUnderRows) {
  OrdPool P;
  for (const TextCase& c : TEXTS) {
    Row row(c.row);
    EXPECT_EQ(ord_text(P(c.ordinal), row.f), c.text) << c.ordinal << " under " << c.row;
  }
}

// The epsilon and Veblen forms write a term psi_m(b) of the argument as the
// index term psi_0(b), read as omega^b: only for a countable b whose text means
// omega^b. Elsewhere the term keeps the psi form, whose parts still take their
// forms. (Written before as: epsilon_{Omega+epsilon_{0}} for the first two,
// epsilon_{Omega_{3}+psi_{0}(epsilon_{Omega_{3}+1})}, epsilon_{psi_{0}(epsilon_{0}+1)},
// varphi_{2}(Omega+1) as for psi_1(psi_2(Omega_2)), varphi_{epsilon_{0}}(Omega+1)
// for both psi_2 arguments, varphi_{2}(psi_{0}(epsilon_{0}+1)).)
const TextCase EXACT_FORMS[] = {
    {"psi_{1}(psi_{2}(Omega))", "111111", "psi_{1}(omega^{Omega_{2}+Omega})"},
    {"psi_{1}(psi_{2}(Omega))", "110111", "psi_{1}(psi_{2}(Omega))"},
    {"psi_{1}(psi_{2}(psi_{0}(Omega)))", "111111", "epsilon_{Omega+epsilon_{0}}"},
    {"psi_{3}(psi_{4}(psi_{3}(Omega_{4})))", "111111", "psi_{3}(omega^{Omega_{4}+epsilon_{Omega_{3}+1}})"},
    {"psi_{3}(psi_{4}(psi_{3}(Omega_{4})))", "110111", "psi_{3}(psi_{4}(epsilon_{Omega_{3}+1}))"},
    // Countable from epsilon_0 up: omega^{b} with omega^alpha on, else psi form.
    {"psi_{0}(psi_{1}(psi_{0}(Omega)+1))", "111111", "epsilon_{omega^{epsilon_{0}+1}}"},
    {"psi_{0}(psi_{1}(psi_{0}(Omega)+1))", "110111", "psi_{0}(psi_{1}(epsilon_{0}+1))"},
    // An epsilon number, and a b below epsilon_0, keep the form with omega^alpha off.
    {"psi_{0}(psi_{1}(psi_{0}(Omega)))", "110111", "epsilon_{epsilon_{0}}"},
    {"psi_{0}(psi_{1}(psi_{0}(1)))", "110111", "epsilon_{psi_{0}(psi_{0}(1))}"},
    // Veblen: a term of subscript between 0 and m in the run, the index j of
    // an uncountable argument, a countable tail from epsilon_0 up.
    {"psi_{1}(psi_{2}(Omega_{2}+Omega))", "111111", "psi_{1}(omega^{Omega_{2}.2+Omega})"},
    {"psi_{1}(psi_{2}(psi_{2}(Omega)))", "111111", "psi_{1}(omega^{omega^{Omega_{2}+Omega}})"},
    {"psi_{1}(psi_{2}(psi_{2}(psi_{0}(Omega))))", "111111", "varphi_{epsilon_{0}}(Omega+1)"},
    {"psi_{0}(psi_{1}(Omega+psi_{0}(Omega)+1))", "111111", "varphi_{2}(omega^{epsilon_{0}+1})"},
    {"psi_{0}(psi_{1}(Omega+psi_{0}(Omega)+1))", "110111", "psi_{0}(psi_{1}(Omega+epsilon_{0}+1))"},
};

TEST(OrdMarkup, EpsilonAndVeblenFormsOnlyWhereTheyNameTheOrdinal) {
  OrdPool P;
  for (const TextCase& c : EXACT_FORMS) {
    Row row(c.row);
    EXPECT_EQ(ord_text(P(c.ordinal), row.f), c.text) << c.ordinal << " under " << c.row;
  }
}

TEST(OrdMarkup, HoleFunctionText) {
  OrdPool P;
  OrdTerm raw[2] = {{2, P("1"), Ord{}}, {ORD_HOLE, Ord{}, Ord{}}};
  EXPECT_EQ(ord_text(Ord{2, raw}), "Omega.2+x");
}

TEST(OrdMarkup, BoundedTextStopsAtTheLimit) {
  OrdPool P;
  Row no_multiples("101111");
  Ord a = P("omega.4294967294");
  size_t len = 0;
  EXPECT_EQ(Ord_markup_bounded(a, no_multiples.f, 1000, &len), nullptr);
  char* t = Ord_markup_bounded(P("omega.100"), no_multiples.f, 1000, &len);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(len, 100 * 5 + 99u);
  std::free(t);
}

TEST(OrdDisplay, RunsBothPasses) {
  OrdPool P;
  font_line_height = 25;
  // psi_{0}(Omega_{omega}) through both passes, as the markup passes lay it out.
  char* d = Ord_display(P("psi_{0}(Omega_{omega})"), ORD_DEFAULT_ROW);
  const unsigned char want[] = {2, 1, 22, 5, 2, 179, 0, 141, 255, '0', 5, 2, 0, 1, 0, 0, '(', 2, 1, 47,
                                5, 2, 179, 0, 141, 255, 2, 1, 23, 5, 2, 0, 1, 0, 0, ')', 0};
  ASSERT_EQ(markup_length(d) + 1, sizeof want);
  EXPECT_EQ(std::memcmp(d, want, sizeof want), 0);
  std::free(d);

  // The longest text that is still converted fits display_scratch: 9999 chars.
  Row no_multiples("101111");
  char* edge = Ord_display(P("omega.1666+111"), no_multiples.f);  // 1666*6 - 1 + 4 = 9999
  EXPECT_EQ(uint8_t(edge[0]), TEXT_GLYPH);
  EXPECT_EQ(std::string(edge, markup_length(edge)).find('\x85'), std::string::npos) << "whole, not cut";
  std::free(edge);
}


// Parts markup_native_levels deep are written afterwards and spliced in. With
// the level at 1 every part is: texts under every row, bounded texts and
// prefixes at several limits must be those the plain recursion writes.
TEST(OrdMarkup, SplicedDeepPartsWriteTheTextsOfTheRecursion) {
  OrdPool P;
  const std::vector<Ord> ords = descent_ordinals(P, 3, 60);
  size_t longest = 0, repeats = 0;
  for (uint32_t bits = 0; bits < 64; bits += 5) {
    uint32_t row[ROW_FLAGS];
    for (uint32_t f = 0; f < ROW_FLAGS; f++) row[f] = (bits >> f) & 1;
    for (Ord a : ords) {
      markup_native_levels = MARKUP_NATIVE_LEVELS;
      const std::string whole = ord_text(a, row);
      markup_native_levels = 1;
      SCOPED_TRACE(whole.substr(0, 200));
      ASSERT_EQ(ord_text(a, row), whole);
      longest = std::max(longest, whole.size());
      repeats += !row[ROW_MULTIPLE] && whole.find('+') != std::string::npos;
      for (size_t limit : {size_t(0), whole.size() / 3, whole.size() - 1, whole.size()}) {
        size_t n = 0;
        char* t = Ord_markup_bounded(a, row, limit, &n);
        if (limit < whole.size()) {
          EXPECT_EQ(t, nullptr) << limit;
        } else {
          ASSERT_NE(t, nullptr);
          EXPECT_EQ(std::string(t, n), whole);
        }
        std::free(t);
        bool cut = false;
        char* p = Ord_markup_prefix(a, row, limit, &n, &cut);
        EXPECT_EQ(std::string(p, n), whole.substr(0, limit)) << limit;
        EXPECT_EQ(cut, limit < whole.size());
        std::free(p);
      }
    }
  }
  markup_native_levels = MARKUP_NATIVE_LEVELS;
  EXPECT_GT(longest, 5000u) << "the towers are among the texts";
  EXPECT_GT(repeats, 20u);
}

}  // namespace
