// The compact form of texts: exact spellings, what is left alone, and the
// written-out form of a compact text (brief_expand) giving back the text,
// with the errors of a broken spelling.
#include "ordinal/brief.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// inner wrapped in n copies of pre ... post.
std::string nest(const std::string& pre, const std::string& inner, const std::string& post, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += pre;
  r += inner;
  for (int i = 0; i < n; i++) r += post;
  return r;
}

std::string expand(const std::string& compact) {
  BriefExpansion e = brief_expand(compact, 1u << 26, 100000);
  EXPECT_TRUE(e.ok) << compact << ": byte " << e.error_at << ": " << e.message;
  return e.text;
}

TEST(MarkupBrief, Spellings) {
  const struct {
    std::string full, brief;
  } cases[] = {
      // The map, its count and its start.
      {nest("psi_{0}(Omega_{Omega_{", "epsilon_{0}", "}})", 237), "{psi_{0}(Omega_{Omega_{x}})}^{[237]}(epsilon_{0})"},
      {nest("omega^{", "Omega.2", "}", 50), "{omega^{x}}^{[50]}(Omega.2)"},
      // A run inside the text: only the chain's part is written as a map.
      {"varphi_{2}(" + nest("epsilon_{Omega_{2}+psi_{0}(", "1", ")}", 9) + ")+omega",
       "varphi_{2}({epsilon_{Omega_{2}+psi_{0}(x)}}^{[9]}(1))+omega"},
      // Runs nest: a repeated chain holding a run of its own.
      {nest("psi_{0}(Omega_{Omega_{Omega_{Omega_{Omega_{", "1", "}}}}})", 4), "{psi_{0}({Omega_{x}}^{[5]}(x))}^{[4]}(1)"},
      // Side texts are compressed on their own, and equal ones make equal steps.
      {nest("varphi_{" + nest("omega^{", "2", "}", 6) + "}(", "0", ")", 3),
       "{varphi_{{omega^{x}}^{[6]}(2)}(x)}^{[3]}(0)"},
      // A run is written only where that is shorter: two Omega steps stay.
      {"psi_{0}(Omega_{Omega_{2}})", "psi_{0}(Omega_{Omega_{2}})"},
      {"psi_{0}(Omega_{Omega_{Omega_{2}}})", "psi_{0}({Omega_{x}}^{[3]}(2))"},
      // Nothing to compress.
      {"0", "0"},
      {"omega.2+3", "omega.2+3"},
      {"psi_{0}(omega^{omega^{Omega.2}})", "psi_{0}(omega^{omega^{Omega.2}})"},
      {"psi_{0}(psi_{0}(0)+psi_{0}(0))", "psi_{0}(psi_{0}(0)+psi_{0}(0))"},
      // Texts holding the hole letter are hole functions: left alone.
      {"Omega.2+x", "Omega.2+x"},
      {nest("Omega_{", "x", "}", 9), nest("Omega_{", "x", "}", 9)},
  };
  for (const auto& c : cases) {
    std::string b = markup_brief(c.full);
    EXPECT_EQ(b, c.brief) << c.full;
    EXPECT_EQ(markup_brief(b), b) << "not idempotent: " << b;
    EXPECT_LE(b.size(), c.full.size());
    if (b.find('x') != std::string::npos && c.full.find('x') == std::string::npos) {
      EXPECT_EQ(expand(b), c.full) << b;
    }
  }
}

// The longest chain the viewer shows, and a deeper one, in time linear in the
// length (checked for correctness here; its speed is a benchmark's).
TEST(MarkupBrief, LongSpinesAndPeriodsOfManySteps) {
  std::string block = "psi_{0}(Omega_{psi_{1}(Omega_{Omega_{2}+psi_{1}(omega^{";
  std::string close = "})})})";
  std::string spine = nest(block, "1", close, 2000);
  std::string b = markup_brief(spine);
  EXPECT_EQ(b, "{psi_{0}(Omega_{psi_{1}(Omega_{Omega_{2}+psi_{1}(omega^{x})})})}^{[2000]}(1)");
  EXPECT_EQ(expand(b), spine);
  // A period of 40 different steps.
  std::string pre, post;
  for (int i = 0; i < 40; i++) {
    pre += "psi_{" + std::to_string(i) + "}(";
    post += ")";
  }
  std::string wide = nest(pre, "0", post, 3);
  b = markup_brief(wide);
  EXPECT_EQ(expand(b), wide);
  EXPECT_LT(b.size() * 2, wide.size());
}

// Levels of maps whose counts step by a fixed difference, each level
// repeated a number of times of its own (the descents' choices), are one map
// with a list of counts: exact, and shorter than a map per level; the texts
// the viewer lays out keep a map per level.
TEST(MarkupBrief, LevelsWhoseCountsStep) {
  // Level by level from the outside: (pre^n mid)^k for each (n, k).
  auto levels = [](const std::string& pre, const std::string& mid_pre, const std::string& mid_post,
                   const std::string& post, std::initializer_list<std::pair<int, int>> nk, std::string inner) {
    std::vector<std::pair<int, int>> v(nk);
    for (size_t l = v.size(); l-- > 0;) {
      for (int c = 0; c < v[l].second; c++) inner = nest(pre, mid_pre + inner + mid_post, post, v[l].first);
    }
    return inner;
  };
  const struct {
    std::string full, brief;
  } cases[] = {
      // Counts running down, one level written once.
      {levels("Omega_{", "psi_{0}(", ")", "}", {{9, 3}, {8, 1}, {7, 4}, {6, 2}}, "1"),
       "{{Omega_{x}}^{[9,8,...]}(psi_{0}(x))}^{[3,1,4,2]}(1)"},
      // Down to 1: the last level writes its chain's step once.
      {levels("Omega_{", "psi_{0}(", ")", "}", {{9, 3}, {7, 1}, {5, 4}, {3, 2}, {1, 5}}, "1"),
       "{{Omega_{x}}^{[9,7,...]}(psi_{0}(x))}^{[3,1,4,2,5]}(1)"},
      // The levels end where the next one would count below 1, whatever follows.
      {"psi_{0}(" + levels("Omega_{", "psi_{0}(", ")", "}", {{3, 2}, {1, 1}}, "epsilon_{0}") + ")",
       "{psi_{0}({Omega_{x}}^{[3,1,...]}(x))}^{[2,1]}(psi_{0}(epsilon_{0}))"},
      // Running up by two, inside a script and a sum.
      {"omega^{" + levels("psi_{0}(", "omega^{", "}", ")", {{12, 2}, {14, 3}, {16, 5}}, "1") + "}+1",
       "omega^{{{psi_{0}(x)}^{[12,14,...]}(omega^{x})}^{[2,3,5]}(1)}+1"},
  };
  for (const auto& c : cases) {
    const std::string b = markup_brief(c.full);
    EXPECT_EQ(b, c.brief) << c.full;
    EXPECT_EQ(markup_brief(b), b) << "not idempotent: " << b;
    EXPECT_EQ(expand(b), c.full) << b;
    const std::string maps = markup_brief_maps(c.full);
    EXPECT_EQ(maps.find("..."), std::string::npos) << maps;
    EXPECT_EQ(expand(maps), c.full) << maps;
    EXPECT_LT(b.size(), maps.size());
  }
  // Two levels whose counts are equal are one run, not levels.
  EXPECT_EQ(markup_brief(levels("Omega_{", "psi_{0}(", ")", "}", {{5, 2}, {5, 3}}, "1")),
            "{{Omega_{x}}^{[5]}(psi_{0}(x))}^{[5]}(1)");
}

TEST(BriefExpand, WritesMapsOut) {
  const struct {
    const char* compact;
    const char* full;
  } cases[] = {
      {"{omega^{x}}^{[3]}(2)", "omega^{omega^{omega^{2}}}"},
      {"psi_{0}({Omega_{x}}^{[2]}(Omega_{2}))", "psi_{0}(Omega_{Omega_{Omega_{2}}})"},
      // The hole of the outer map inside the start of the inner one.
      {"{psi_{0}({Omega_{x}}^{[2]}(x))}^{[2]}(1)", "psi_{0}(Omega_{Omega_{psi_{0}(Omega_{Omega_{1}})}})"},
      // A map in the chain of another.
      {"{varphi_{{omega^{x}}^{[2]}(2)}(x)}^{[2]}(0)", "varphi_{omega^{omega^{2}}}(varphi_{omega^{omega^{2}}}(0))"},
      // Scripts keep their braces; Greek letters typed in UTF-8 pass.
      {"{\xCF\x89^{x}}^{[2]}(1)", "\xCF\x89^{\xCF\x89^{1}}"},
      {"omega^{omega}", "omega^{omega}"},
      // A list of counts: level l's chain with the counts a,b,... at a + l (b - a).
      {"{{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[1,2]}(1)",
       "omega^{omega^{psi_{0}(omega^{omega^{omega^{psi_{0}(omega^{omega^{omega^{psi_{0}(1)}}})}}})}}"},
      // The counts a,b,... in a map inside the listed chain, and an outer
      // map's hole in the list's start.
      {"{psi_{1}({{omega^{x}}^{[3,2,...]}(x+1)}^{[2]}(x))}^{[1,1]}(0)",
       "psi_{1}(omega^{omega^{omega^{omega^{omega^{omega^{psi_{1}(omega^{omega^{omega^{omega^{0+1}}+1}})+1}}}+1}}})"},
      // A level's count 1: its chain's map once.
      {"{{omega^{x}}^{[3,1,...]}(psi_{0}(x))}^{[2,1]}(1)",
       "omega^{omega^{omega^{psi_{0}(omega^{omega^{omega^{psi_{0}(omega^{psi_{0}(1)})}}})}}}"},
      {"{psi_{0}({{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[1,2]}(x))}^{[2]}(0)",
       "psi_{0}(omega^{omega^{psi_{0}(omega^{omega^{omega^{psi_{0}(omega^{omega^{omega^{psi_{0}(psi_{0}(omega^{omega^{psi_{0}("
       "omega^{omega^{omega^{psi_{0}(omega^{omega^{omega^{psi_{0}(0)}}})}}})}}))}}})}}})}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.compact), c.full) << c.compact;
}

// Named sub-texts: what repeats is written once after where, and the text
// with every name replaced by its definition is the full text.
TEST(MarkupBrief, NamedSubTexts) {
  const std::string b = "omega^{7}.8+omega^{6}+omega^{5}.4";
  const struct {
    std::string full, brief;
  } cases[] = {
      // A common part of the exponents of a sum.
      {"omega^{" + b + "+7}+omega^{" + b + "+6}.7+omega^{" + b + "+5}",
       "omega^{b+7}+omega^{b+6}.7+omega^{b+5} where b = " + b},
      // A repeated argument, as terms of a sum and in a script; a definition
      // uses only the names after it.
      {"psi_{0}(psi_{1}(" + b + "+1)+psi_{1}(" + b + "+1)+" + b + ")",
       "psi_{0}(b+b+c) where b = psi_{1}(c+1), c = " + b},
      // A term's base before its coefficients.
      {"epsilon_{Omega_{2}+1}.5+epsilon_{Omega_{2}+1}.3+epsilon_{Omega_{2}+1}", "b.5+b.3+b where b = epsilon_{Omega_{2}+1}"},
      // A run of equal terms (coefficients off) with names that double.
      {"omega+omega+omega+omega+omega+omega+omega+omega+omega+omega+omega",
       "b+b+c+d where b = c+c, c = d+d, d = omega"},
      // Too short to name: as before.
      {"omega^{omega^{2}+1}+omega^{omega^{2}}", "omega^{omega^{2}+1}+omega^{omega^{2}}"},
      // A repeated context (a bracket's text with a hole, what fills it
      // differing) is named with the hole x and applied.
      {"psi_{0}(Omega_{psi_{1}(epsilon_{3}+1)}+Omega_{psi_{1}(epsilon_{5}+1)}+Omega_{psi_{1}(epsilon_{7}+1)})",
       "psi_{0}(Omega_{b(3)}+Omega_{b(5)}+Omega_{b(7)}) where b = psi_{1}(epsilon_{x}+1)"},
      // Contexts inside contexts: the outer one is written with the inner's name.
      {"psi_{0}(psi_{2}(Omega_{psi_{13}(epsilon_{3})}+1)+psi_{2}(Omega_{psi_{13}(epsilon_{2})}+1)+psi_{2}(Omega_{psi_{"
       "13}(epsilon_{1})}+1))+psi_{13}(epsilon_{5})+psi_{13}(epsilon_{4})",
       "psi_{0}(psi_{2}(b(3))+psi_{2}(b(2))+psi_{2}(b(1)))+psi_{13}(c(5))+psi_{13}(c(4)) where b = Omega_{psi_{13}(c(x))}+1, "
       "c = epsilon_{x}"},
      // A context whose text holds a map: the map's chain keeps its own hole,
      // the context's hole is the one in the map's start.
      {"psi_{0}(" + [] {
         std::string s;
         for (int k = 7; k >= 2; k--) s += nest("omega^{", "psi_{1}(Omega." + std::to_string(k) + ")", "}", 4) + "+";
         return s;
       }() + "omega^{omega^{2}}+omega^{omega})",
       "psi_{0}(omega^{c(b.7)}+omega^{c(b.6)}+omega^{c(b.5)}+omega^{c(b.4)}+omega^{c(b.3)}+omega^{c(b.2)}+omega^{omega^{2}}+"
       "omega^{omega}) where b = Omega, c = {omega^{x}}^{[3]}(psi_{1}(x))"},
      // Maps inside a definition, where naming is shorter than the maps alone.
      {"omega^{" + nest("Omega_{", "2", "}", 9) + "+1}+omega^{" + nest("Omega_{", "2", "}", 9) + "}",
       "omega^{b+1}+omega^{b} where b = {Omega_{x}}^{[9]}(2)"},
  };
  for (const auto& c : cases) {
    std::string r = markup_brief(c.full);
    EXPECT_EQ(r, c.brief) << c.full;
    EXPECT_EQ(markup_brief(r), r) << "not idempotent: " << r;
    EXPECT_LE(r.size(), c.full.size());
    EXPECT_EQ(expand(r), c.full) << r;
    // The texts the viewer lays out (and may cut) keep the maps alone.
    EXPECT_EQ(markup_brief_maps(c.full).find(" where "), std::string::npos) << c.full;
  }
}

TEST(BriefExpand, WritesNamesOut) {
  const struct {
    const char* compact;
    const char* full;
  } cases[] = {
      {"omega^{b+1}+omega^{b} where b = omega.2", "omega^{omega.2+1}+omega^{omega.2}"},
      // Spaces around where, = and , are free; a definition may use a map,
      // a map a name, and a name the names after it.
      {"psi_{0}(b)  where  b=c+c ,c = {omega^{x}}^{[2]}(1)", "psi_{0}(omega^{omega^{1}}+omega^{omega^{1}})"},
      {"{psi_{0}(b+x)}^{[2]}(1) where b = Omega", "psi_{0}(Omega+psi_{0}(Omega+1))"},
      {"b2+b2 where b2 = omega", "omega+omega"},
      // A name for one term takes a coefficient.
      {"omega^{b.2} where b = psi_{1}(Omega_{2})", "omega^{psi_{1}(Omega_{2}).2}"},
      // Commas inside brackets belong to the text.
      {"b where b = psi_{0}(1)", "psi_{0}(1)"},
      // A name defined with the hole x, applied: NAME(X) is its text with X
      // in place of x; applications nest, and a context may use another.
      {"b(b(omega))+b(1) where b = psi_{0}(Omega_{x})", "psi_{0}(Omega_{psi_{0}(Omega_{omega})})+psi_{0}(Omega_{1})"},
      {"c(2)+c(c(0)) where c = b(Omega_{x}), b = psi_{1}(x)",
       "psi_{1}(Omega_{2})+psi_{1}(Omega_{psi_{1}(Omega_{0})})"},
      // An application in a map's chain, the map's hole in its argument, and
      // a map in an application's argument.
      {"{b(omega^{x})}^{[2]}(1) where b = psi_{0}(x)", "psi_{0}(omega^{psi_{0}(omega^{1})})"},
      {"b({omega^{x}}^{[3]}(2)) where b = epsilon_{x}", "epsilon_{omega^{omega^{omega^{2}}}}"},
      // A context holding a map whose chain is a name with a hole (the map
      // uses that hole up), and a context's name as a map's whole chain.
      {"c(0)+c(1) where c = psi_{0}({b}^{[2]}(x)), b = Omega_{x}",
       "psi_{0}(Omega_{Omega_{0}})+psi_{0}(Omega_{Omega_{1}})"},
      {"{c}^{[3]}(2) where c = Omega_{x}+1", "Omega_{Omega_{Omega_{2}+1}+1}+1"},
      // A name holding a hole brought in by another one, applied.
      {"c(0)+c(1) where c = omega^{b}, b = psi_{0}(x)", "omega^{psi_{0}(0)}+omega^{psi_{0}(1)}"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.compact), c.full) << c.compact;
}

TEST(BriefExpand, BrokenDefinitionsNameTheirByte) {
  const struct {
    const char* compact;
    size_t at;
    const char* message_part;
  } cases[] = {
      {"omega^{b}", 7, "b is not defined"},
      {"omega^{c} where b = 1", 7, "c is not defined"},
      {"omega^{b} where b = 1, b = 2", 23, "defined twice"},
      {"omega^{b} where b = 1, c = 2", 23, "never used"},
      {"omega^{b} where b = c, c = b", 27, "defined after it"},
      {"omega^{b} where b = b+1", 20, "its own definition"},
      {"omega^{b} where", 15, "expected a definition"},
      {"omega^{b} where B = 1", 16, "expected a definition"},
      {"omega^{b} where b 1", 18, "expected '='"},
      {"omega^{b} where b = ", 20, "expected the text"},
      {"omega^{b} where b = 1,", 22, "expected a name"},
      {"omega^b where b = 1", 6, "stands in braces"},
      {"omega^{b.2} where b = omega+1", 8, "coefficient"},
      {"omega^{b.2} where b = omega.3", 8, "coefficient"},
      {"omega^{b} where b = omega^{x}", 27, "only as the hole"},
      {"omega^{b} where b = omega^{[2]}", 27, "around a map's count"},
      // Applications: only a name with a hole takes an argument, once filled
      // it holds none, and a coefficient stands inside a sum's argument.
      {"b(1)+b(2) where b = omega.2", 1, "has no hole"},
      {"b(x)+1 where b = omega^{x}", 2, "only as the hole"},
      {"b(omega)+b(x+x) where b = psi_{0}(x)", 13, "once"},
      {"b(1).2 where b = omega^{x}+1", 4, "coefficient"},
      {"omega^{b(1)} where b = c(x), c = b(x)", 33, "defined after it"},
  };
  for (const auto& c : cases) {
    BriefExpansion e = brief_expand(c.compact, 1u << 20, 100000);
    ASSERT_FALSE(e.ok) << c.compact;
    EXPECT_EQ(e.error_at, c.at) << c.compact << ": " << e.message;
    EXPECT_NE(e.message.find(c.message_part), std::string::npos) << c.compact << ": " << e.message;
  }
  // Names that double 40 times stand for 2^40 copies: refused before any is
  // written, at the name whose text passes the bound.
  std::string doubling = "b0 where";
  for (int i = 0; i < 40; i++) doubling += " b" + std::to_string(i) + " = b" + std::to_string(i + 1) + "+b" + std::to_string(i + 1) + ",";
  doubling += " b40 = omega";
  BriefExpansion e = brief_expand(doubling, 1u << 20, 100000);
  ASSERT_FALSE(e.ok);
  EXPECT_NE(e.message.find("would pass 1048576 bytes"), std::string::npos) << e.message;
  EXPECT_EQ(doubling.substr(e.error_at, 4), "b22 ") << e.message;
}

TEST(BriefExpand, BrokenSpellingsNameTheirByte) {
  const struct {
    const char* compact;
    size_t at;
    const char* message_part;
  } cases[] = {
      {"{omega^{x}}^{[1]}(2)", 14, "at least 2"},
      {"{omega^{x}}^{[0]}(2)", 14, "leading zeros"},
      {"{omega^{x}}^{[03]}(2)", 14, "leading zeros"},
      {"{omega^{x}}^{[]}(2)", 14, "decimal number"},
      {"{omega^{x}}^{[3}(2)", 15, "']}'"},
      {"{omega^{x}}^{3}(2)", 11, "^{[k]}(X)"},
      {"{omega^{x}}(2)", 11, "^{[k]}(X)"},
      {"{omega^{x}}^{[3]}2", 17, "'('"},
      {"{omega^{x}}^{[3]}(2", 17, "never closed"},
      {"{omega^{2}}^{[3]}(2)", 0, "no hole"},
      {"{omega^{x}+x}^{[3]}(2)", 11, "once"},
      {"{x}^{[3]}(2)", 1, "inside braces or parentheses"},
      {"{x+1}^{[3]}(2)", 1, "inside braces or parentheses"},
      {"omega^{x}", 7, "only as the hole"},
      {"{omega^{x}}^{[3]}(x)", 18, "only as the hole"},
      {"omega[2]", 5, "around a map's count"},
      {"{omega^{x)}^{[3]}(2)", 9, "expected '}'"},
      // The bound: a count passing it (read with saturation, never wrapping),
      // and the whole text passing it at the map that takes it over.
      {"{omega^{x}}^{[99999999999]}(2)", 14, "count passes 1048576"},
      {"{omega^{x}}^{[18446744073709551620]}(2)", 14, "count passes 1048576"},
      {"{omega^{x}}^{[200000]}(2)", 0, "would pass 1048576 bytes"},
      {"{omega^{x}}^{[100000]}(2)+{omega^{x}}^{[100000]}(2)", 26, "would pass 1048576 bytes"},
      {"omega^{{psi_{0}(x)}^{[60000]}(2)+{psi_{0}(x)}^{[60000]}(2)}", 33, "would pass 1048576 bytes"},
      // Lists of counts and the counts a,b,... that step with their levels.
      {"{omega^{x}}^{[2,3,...]}(1)", 14, "stand in the chain of a map with a list of counts"},
      {"{psi_{0}(x)}^{[1,2]}(1)", 15, "holding counts a,b,..."},
      {"{{omega^{x}}^{[2,3]}(psi_{0}(x))}^{[1,1]}(1)", 15, "holding counts a,b,..."},
      {"{{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[1,0]}(1)", 42, "leading zeros"},
      {"{{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[1,,2]}(1)", 42, "decimal number"},
      {"{{omega^{x}}^{[3,2,...]}(psi_{0}(x))}^{[1,1,1,1]}(1)", 15, "fall below 1 at level 4"},
      {"{{omega^{x}}^{[3,3,...]}(psi_{0}(x))}^{[1,1]}(1)", 15, "a and b differ"},
      {"{{omega^{x}}^{[2,3,4,...]}(psi_{0}(x))}^{[1,1]}(1)", 15, "follows two counts"},
      {"{{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[1,1,...]}(1)", 15, "stand in the chain"},
      // Counts a,b,... are read in their listed chain, not in a name's text
      // or the list's start.
      {"{b}^{[1,1]}(1) where b = {omega^{x}}^{[2,3,...]}(psi_{0}(x))", 39, "stand in the chain"},
      {"{{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[1,1]}({omega^{x}}^{[2,3,...]}(1))", 60, "stand in the chain"},
      // The bound, before anything is built: the levels' copies, each count
      // read with saturation, and the whole written-out text.
      {"{{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[600000,600000]}(1)", 40, "counts pass 1048576"},
      {"{{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[2,18446744073709551620]}(1)", 40, "counts pass 1048576"},
      {"{{omega^{x}}^{[2,999999999999,...]}(psi_{0}(x))}^{[1,1]}(1)", 15, "count passes 1048576"},
      {"{{omega^{x}}^{[2,3,...]}(psi_{0}(x))}^{[100000,100000]}(1)", 0, "would pass 1048576 bytes"},
  };
  for (const auto& c : cases) {
    BriefExpansion e = brief_expand(c.compact, 1u << 20, 100000);
    ASSERT_FALSE(e.ok) << c.compact;
    EXPECT_EQ(e.error_at, c.at) << c.compact << ": " << e.message;
    EXPECT_NE(e.message.find(c.message_part), std::string::npos) << c.compact << ": " << e.message;
  }
  BriefExpansion deep = brief_expand(nest("{", "x", "}", 30), 1u << 20, 20);
  ASSERT_FALSE(deep.ok);
  EXPECT_EQ(deep.error_at, 20u);
}

// A NUL byte is a byte of the text like any other, not its end: what follows
// it is written out too, for the reader of the full text to refuse.
TEST(BriefExpand, ANulEndsNoText) {
  const std::string compact("{omega^{x}}^{[2]}(2)\0{omega^{x}}^{[2]}(3)", 41);
  BriefExpansion e = brief_expand(compact, 1u << 20, 100);
  ASSERT_TRUE(e.ok) << e.message;
  EXPECT_EQ(e.text, std::string("omega^{omega^{2}}\0omega^{omega^{3}}", 35));
}

// Every byte of a written-out text comes from one byte of the compact text.
TEST(BriefExpand, OriginsOfTheBytes) {
  std::string compact = "psi_{0}({Omega_{x}}^{[3]}(Omega_{2}))";
  BriefExpansion e = brief_expand(compact, 1u << 20, 100);
  ASSERT_TRUE(e.ok);
  ASSERT_EQ(e.text, "psi_{0}(Omega_{Omega_{Omega_{Omega_{2}}}})");
  for (size_t i = 0; i < e.text.size(); i++) EXPECT_EQ(compact[brief_origin(e, i)], e.text[i]) << i;
  EXPECT_EQ(brief_origin(e, 8), 9u);    // the first copy of the chain
  EXPECT_EQ(brief_origin(e, 22), 9u);   // the third
  EXPECT_EQ(brief_origin(e, 29), 26u);  // the start
  EXPECT_EQ(brief_origin(e, e.text.size()), compact.size());
}

TEST(BriefSpelled, MarksOfTheSpelling) {
  EXPECT_FALSE(brief_spelled("psi_{0}(omega^{Omega_{2}})"));
  EXPECT_FALSE(brief_spelled("psi_0(omega^2)"));
  EXPECT_TRUE(brief_spelled("{omega^{x}}^{[2]}(1)"));
  EXPECT_TRUE(brief_spelled("psi_{0}({Omega_{x}}^{[2]}(1))"));
  EXPECT_TRUE(brief_spelled("omega+x"));
  EXPECT_TRUE(brief_spelled("omega]"));
  EXPECT_TRUE(brief_spelled("omega^{b} where b = 1"));
  EXPECT_TRUE(brief_spelled("omega+b"));
  EXPECT_FALSE(brief_spelled("varphi_{2}(epsilon_{0})+Omega"));
}

}  // namespace
