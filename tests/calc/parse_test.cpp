// The parser against the viewer's own texts: every form reads as the ordinal
// the viewer writes so, texts under all 128 rows read back along random
// descents (deep ones included), and terms outside Buchholz's normal form are
// refused while every element of a fundamental sequence passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "core/limits.h"
#include "ordinal/arith.h"
#include "ordinal/fundseq.h"
#include "ordinal/normal_form.h"
#include "ordinal/ord_helpers.h"
#include "support/descent.h"

namespace {

const Row PSI_FORM("110001");

std::string psi_text(Ord a) { return ord_text(a, PSI_FORM.f); }

CalcParse parse(const std::string& t) { return calc_parse(t.data(), t.size()); }

TEST(CalcParseForms, EveryFormReadsAsTheOrdinalTheViewerWritesSo) {
  const struct {
    const char* text;
    const char* psi;  // the same ordinal in psi form
  } cases[] = {
      {"omega", "psi_{0}(1)"},
      {"omega^{omega}", "psi_{0}(psi_{0}(1))"},
      {"omega^2", "psi_{0}(2)"},
      {"omega^omega", "psi_{0}(psi_{0}(1))"},
      {"\xCF\x89^\xCF\x89", "psi_{0}(psi_{0}(1))"},  // ω^ω
      {"epsilon_{0}", "psi_{0}(Omega)"},
      {"\xCE\xB5_0", "psi_{0}(Omega)"},                       // ε_0
      {"\xCF\xB5_{1}", "psi_{0}(Omega.2)"},                   // ϵ_{1}
      {"\xCF\x86_{2}(0)", "psi_{0}(psi_{1}(Omega))"},         // φ_{2}(0)
      {"\xCF\x95_2(0)", "psi_{0}(psi_{1}(Omega))"},           // ϕ_2(0)
      {"\xCF\x88_0(\xCE\xA9_2)", "psi_{0}(Omega_{2})"},       // ψ_0(Ω_2)
      {"varphi_{2}(omega)", "psi_{0}(psi_{1}(Omega+1))"},
      {"varphi_{2}(omega^{2})", "psi_{0}(psi_{1}(Omega+2))"},
      {"varphi_{3}(0)", "psi_{0}(psi_{1}(Omega.2))"},
      {"varphi_{omega}(0)", "psi_{0}(psi_{1}(psi_{1}(1)))"},
      {"varphi_{2}(varphi_{3}(0)+1)", "psi_{0}(psi_{1}(Omega.2)+psi_{1}(Omega))"},
      {"varphi(1,0,0)", "psi_{0}(psi_{1}(psi_{1}(Omega)))"},
      {"\xCF\x86(1,0,0,0)", "psi_{0}(psi_{1}(psi_{1}(Omega.2)))"},  // φ(1,0,0,0)
      {"\xCF\x95(1,0,1)", "psi_{0}(psi_{1}(psi_{1}(Omega)).2)"},    // ϕ(1,0,1)
      {"varphi(1,0,omega)", "psi_{0}(psi_{1}(psi_{1}(Omega)+1))"},
      {"varphi(1,1,0)", "psi_{0}(psi_{1}(psi_{1}(Omega)+Omega))"},
      {"varphi(omega,0,0)", "psi_{0}(psi_{1}(psi_{1}(Omega+1)))"},
      {"varphi(1,1,omega^{2},0)", "psi_{0}(psi_{1}(psi_{1}(Omega.2)+psi_{1}(Omega)+psi_{1}(2)))"},
      {"varphi(1,0,varphi(1,0,0)+1)", "psi_{0}(psi_{1}(psi_{1}(Omega)+psi_{0}(psi_{1}(psi_{1}(Omega))))+psi_{1}(psi_{1}(Omega)))"},
      {"varphi(1,0,omega^{epsilon_{0}+1})", "psi_{0}(psi_{1}(psi_{1}(Omega)+psi_{0}(Omega)+1))"},
      {"epsilon_{varphi(1,0,0)+1}", "psi_{0}(psi_{1}(psi_{1}(Omega))+Omega)"},
      {"varphi_{2}(varphi(1,0,0)+1)", "psi_{0}(psi_{1}(psi_{1}(Omega))+psi_{1}(Omega))"},
      {"varphi(1,0,0,0)+varphi(1,0,0).2+3", "psi_{0}(psi_{1}(psi_{1}(Omega.2)))+psi_{0}(psi_{1}(psi_{1}(Omega))).2+3"},
      {"omega^{epsilon_{0}.2}", "psi_{0}(Omega+psi_{0}(Omega))"},
      {"epsilon_{varphi_{2}(0)+1}", "psi_{0}(psi_{1}(Omega)+Omega)"},
      {"epsilon_{omega}", "psi_{0}(psi_{1}(1))"},
      {"omega^{omega^{epsilon_{0}+1}}", "psi_{0}(Omega+psi_{0}(Omega+1))"},
      {"psi_{0}(omega^{omega^{Omega.2}})", "psi_{0}(psi_{1}(psi_{1}(Omega)))"},
      {"epsilon_{Omega+1}", "psi_{1}(Omega_{2})"},
      {"epsilon_{Omega+epsilon_{0}}", "psi_{1}(psi_{2}(psi_{0}(Omega)))"},
      {"psi_{1}(omega^{Omega_{2}+Omega})", "psi_{1}(psi_{2}(Omega))"},
      {"psi_{3}(omega^{Omega_{4}+epsilon_{Omega_{3}+1}})", "psi_{3}(psi_{4}(psi_{3}(Omega_{4})))"},
      {"epsilon_{omega^{epsilon_{0}+1}}", "psi_{0}(psi_{1}(psi_{0}(Omega)+1))"},
      {"epsilon_{psi_{0}(psi_{0}(1))}", "psi_{0}(psi_{1}(psi_{0}(1)))"},
      {"varphi_{epsilon_{0}}(Omega+1)", "psi_{1}(psi_{2}(psi_{2}(psi_{0}(Omega))))"},
      {"omega^{Omega+1}", "psi_{1}(1)"},
      {"omega^{Omega.2}", "psi_{1}(Omega)"},
      {"varphi_{2}(Omega+1)", "psi_{1}(psi_{2}(Omega_{2}))"},
      {"Omega_{omega}", "psi_{psi_{0}(1)}(0)"},
      {"psi_{psi_{0}(0)}(0)", "Omega"},
      {"psi_{0}(0)+psi_{0}(0)", "2"},
      {"psi_{0}(0).3", "3"},
      {"omega+omega+3", "psi_{0}(1).2+3"},
      {"omega.2+3", "psi_{0}(1).2+3"},
      {"Omega.3+7", "Omega.3+7"},
      {"(omega).2", "psi_{0}(1).2"},
      {"psi_{0}(I)", "psi_{0}(I)"},
      {"I", "I"},
      {"0", "0"},
  };
  for (const auto& c : cases) {
    CalcParse p = parse(c.text), q = parse(c.psi);
    ASSERT_TRUE(p.ok) << c.text << ": column " << p.column << ": " << p.message;
    ASSERT_TRUE(q.ok) << c.psi << ": " << q.message;
    EXPECT_EQ(Ord_compare(p.value, q.value), 0) << c.text << " read as " << psi_text(p.value);
    Ord_free(p.value);
    Ord_free(q.value);
  }
}

TEST(CalcParseForms, FormsTheViewerNeverWritesAreRefusedWithWhatToWrite) {
  const struct {
    const char* text;
    size_t column;
    const char* message;  // the start of the message
  } cases[] = {
      {"omega^{epsilon_{0}}", 1, "omega^{epsilon_{0}} is epsilon_{0} itself: write epsilon_{0}"},
      {"omega^{Omega}", 1, "omega^{Omega} is Omega itself: write Omega"},
      {"omega^{0}", 1, "omega^{0} is 1: write 1"},
      {"omega^{1}", 1, "omega^{1} is written omega"},
      {"epsilon_{Omega}", 1, "epsilon_{Omega} is Omega itself: write Omega"},
      {"epsilon_{omega^{Omega+1}}", 1, "the viewer writes no ordinal as epsilon_{omega^{Omega+1}}"},
      {"varphi_{0}(omega)", 1, "varphi_{0}(omega) is omega^{B}: write omega^{omega}"},
      {"varphi_{1}(2)", 1, "varphi_{1}(2) is epsilon_{B}: write epsilon_{2}"},
      {"varphi_{Omega}(0)", 1, "the viewer writes no ordinal as varphi_{Omega}(0)"},
      // Index terms that would not name their terms psi_m(b).
      {"epsilon_{Omega_{3}+psi_{0}(epsilon_{Omega_{3}+1})}", 1,
       "epsilon_{Omega_{3}+psi_{0}(epsilon_{Omega_{3}... is not psi_{3}(psi_{4}(psi_{3}(Omega_{4}))): the form stands for terms psi_{4}(b) of a countable b only; write psi_{3}(psi_{4}(psi_{3}(Omega_{4})))"},
      {"varphi_{psi_{0}(psi_{1}(Omega_{2}))}(Omega+1)", 1,
       "varphi_{psi_{0}(psi_{1}(Omega_{2}))}(Omega+1) is not psi_{1}(psi_{2}(psi_{2}(psi_{1}(Omega_{2})))): the form stands for terms psi_{2}(b)"},
      {"epsilon_{psi_{0}(epsilon_{0}+1)}", 10, "psi_{0}(epsilon_{0}+1) is omega^{B} only for B below epsilon_0: write omega^{epsilon_{0}+1}"},
      {"varphi(0,1,0)", 8, "varphi(0,1,0) begins with 0: leave out the leading zeros"},
      {"varphi(1,0)", 1, "varphi(1,0) is written varphi_{1}(0)"},
      {"varphi(omega)", 1, "varphi(omega) is omega^{A}: write omega^{omega}"},
      {"varphi(1,0,varphi(1,1,0))", 1, "varphi(1,0,varphi(1,1,0)) would be psi_{0}("},  // a fixed point of Gamma
      {"varphi(Omega,0,0)", 8, "varphi(Omega,0,0): Omega is not below the small Veblen ordinal"},
      {"varphi(1,0,psi_{0}(psi_{1}(psi_{1}(psi_{1}(1))))+1)", 12,
       "varphi(1,0,psi_{0}(psi_{1}(psi_{1}(psi_{1}(1)...: psi_{0}(psi_{1}(psi_{1}(psi_{1}(1))))+1 is not below the small Veblen ordinal"},
      {"varphi(1,0,psi_{0}(epsilon_{0}+1))", 12, "psi_{0}(epsilon_{0}+1) is omega^{B} only for B below epsilon_0"},
      {"varphi(1,0,0", 13, "unbalanced parentheses: '(' is never closed"},
      {"varphi(1,,0)", 10, "unexpected character ','"},
      {"varphi^{2}", 7, "expected '_' or '(' after varphi"},
      {"Omega_{1}", 1, "Omega_{1} is written Omega"},
      {"Omega_0", 1, "Omega_0 is 1: write 1"},
      {"epsilon_{0}^{2}", 12, "unexpected '^'"},
      {"omega^omega^2", 12, "unexpected '^': a script of more than one token goes in braces"},
      {"1+omega", 1, "1 is absorbed by the larger omega after it"},
      {"omega+Omega", 1, "omega is absorbed by the larger Omega after it"},
      {"omega+0", 7, "0 stands only alone"},
      {"omega.2+omega", 9, "an equal term is repeated only when written once each, without coefficient: write omega.3"},
      {"1+1", 3, "an equal term is repeated only when written once each, without coefficient: write 2"},
      {"omega.1", 6, "a coefficient 1 is not written: write omega"},
      {"omega.0", 6, "a coefficient 0 is not written"},
      {"3.2", 2, "a number takes no coefficient"},
      {"(omega+1).2", 10, "a coefficient .k follows a single term written once"},
      {"omega.2.3", 8, "a term takes one coefficient"},
      {"psi_{0}(psi_{0}(Omega))", 1, "not in normal form: in psi_{0}(psi_{0}(Omega)), Omega (inside the argument) is not below the argument psi_{0}(Omega)"},
      {"psi_{0}(psi_{1}(Omega_{2}))", 1, "not in normal form: in psi_{0}(psi_{1}(Omega_{2})), Omega_{2}"},
      {"psi_{1}(psi_{2}(Omega_{3}))", 1, "not in normal form: in psi_{1}(psi_{2}(Omega_{3})), Omega_{3}"},
      {"omega+psi_{1}(psi_{2}(Omega_{3}))", 7, "not in normal form"},
      {"psi_{1}(I)", 9, "I may stand only alone or as the argument of psi_0"},
      {"\xCF\x89+\xCF\x89.", 7, "expected a number"},
  };
  for (const auto& c : cases) {
    CalcParse p = parse(c.text);
    ASSERT_FALSE(p.ok) << c.text << " read as " << psi_text(p.value);
    EXPECT_EQ(p.column, c.column) << c.text << ": " << p.message;
    EXPECT_EQ(std::string(p.message).rfind(c.message, 0), 0u) << c.text << ": " << p.message;
  }
  // Columns count bytes; char_column counts a Greek letter once.
  CalcParse greek = parse("\xCF\x89+\xCF\x89.");
  EXPECT_EQ(greek.char_column, 5u);
}

// varphi(1,0,...,0) with ORD_VEBLEN_MAX_ARGUMENTS arguments reads as the term
// the viewer writes so; one argument more is refused where it begins.
TEST(CalcParseForms, VeblenListsEndAtTheBound) {
  auto list = [](uint32_t n) {
    std::string s = "varphi(1";
    for (uint32_t i = 1; i < n; i++) s += ",0";
    return s + ")";
  };
  CalcParse at = parse(list(ORD_VEBLEN_MAX_ARGUMENTS));
  ASSERT_TRUE(at.ok) << at.message;
  EXPECT_EQ(psi_text(at.value), "psi_{0}(psi_{1}(psi_{1}(Omega." + std::to_string(ORD_VEBLEN_MAX_ARGUMENTS - 2) + ")))");
  Ord_free(at.value);
  const std::string past = list(ORD_VEBLEN_MAX_ARGUMENTS + 1);
  CalcParse q = parse(past);
  ASSERT_FALSE(q.ok);
  EXPECT_EQ(q.column, past.size() - 1);
  EXPECT_EQ(std::string(q.message), "more than ORD_VEBLEN_MAX_ARGUMENTS = " + std::to_string(ORD_VEBLEN_MAX_ARGUMENTS) + " arguments of varphi");
}

uint32_t ord_depth(Ord a) {
  uint32_t d = 0;
  for (uint32_t i = 0; i < a.count; i++) d = std::max({d, ord_depth(a.terms[i].sub), ord_depth(a.terms[i].arg)});
  return a.count ? d + 1 : 0;
}

// Ordinals reached from top by random descents through fundamental sequences:
// every element of every sequence expanded on the way (fixed seed).
struct Descent {
  std::vector<Ord> elements;
  uint32_t deepest = 0;
  ~Descent() {
    for (Ord a : elements) Ord_free(a);
  }
};
void descend(const char* top_text, uint32_t seed, int ordinals, int restart, Descent* out,
             uint32_t stop_depth = UINT32_MAX) {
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
    for (uint32_t i = 0; i < n; i++) out->elements.push_back(Ord_copy(s.elems[i]));
    Ord next = Ord_copy(s.elems[rng() % n]);
    FundSeq_free(s);
    Ord_free(current);
    if (Ord_issucc(next)) {
      Ord limit = Ord_copy(Ord{next.count - 1, next.terms});
      Ord_free(next);
      next = limit;
    }
    if (next.count == 0 || ++steps > restart) {
      Ord_free(next);
      next = Ord_copy(top.value);
      steps = 0;
    }
    current = next;
    out->deepest = std::max(out->deepest, ord_depth(current));
    if (out->deepest >= stop_depth) break;
  }
  Ord_free(current);
  Ord_free(top.value);
}

// Every text reads back as the ordinal it was written for, and the value read
// is written with the same text again.
struct RoundTrip {
  size_t texts = 0;
};
void round_trip(Ord e, const uint32_t* row, RoundTrip* rt) {
  std::string t = ord_text(e, row);
  CalcParse p = parse(t);
  rt->texts++;
  ASSERT_TRUE(p.ok) << t.substr(0, 300) << ": column " << p.column << ": " << p.message << "\n  psi form " << psi_text(e).substr(0, 300);
  EXPECT_EQ(Ord_compare(p.value, e), 0) << t.substr(0, 300) << "\n  read " << psi_text(p.value).substr(0, 300) << "\n  for "
                                        << psi_text(e).substr(0, 300);
  EXPECT_EQ(ord_text(p.value, row), t);
  Ord_free(p.value);
}

void row_of(uint32_t r, uint32_t* row) {
  for (uint32_t f = 0; f < ROW_FLAGS; f++) row[f] = (r >> (ROW_FLAGS - 1 - f)) & 1;
}

void all_rows(const Descent& d, size_t stride, RoundTrip* rt) {
  for (uint32_t r = 0; r < 128; r++) {
    uint32_t row[ROW_FLAGS];
    row_of(r, row);
    for (size_t i = r % stride; i < d.elements.size(); i += stride) {
      round_trip(d.elements[i], row, rt);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Descents with mixed element choices (tests/support/descent.h), restarting
// from top every 30 steps.
void descend_mixed(const char* top_text, uint32_t seed, int steps, Descent* out) {
  CalcParse top = calc_parse(top_text, std::strlen(top_text));
  ASSERT_TRUE(top.ok);
  std::mt19937 rng(seed);
  Ord cur = Ord_copy(top.value);
  for (int i = 0; i < steps; i++) {
    if (i % 30 == 29) {
      Ord_free(cur);
      cur = Ord_copy(top.value);
    }
    cur = descent_step_engine(cur, top.value, rng);
    out->elements.push_back(Ord_copy(cur));
  }
  Ord_free(cur);
  Ord_free(top.value);
}

TEST(CalcParseRoundTrip, TextsUnderAllRowsReadBackAlongDescents) {
  RoundTrip rt;
  // From the Ackermann and the small Veblen ordinal, where the seventh
  // switch writes most terms.
  for (const char* top : {"psi_{0}(psi_{1}(psi_{1}(Omega.2)))", "psi_{0}(psi_{1}(psi_{1}(psi_{1}(1))))"}) {
    Descent d;
    descend_mixed(top, 21, 150, &d);
    all_rows(d, 2, &rt);
  }
  for (uint32_t seed : {1u, 2u, 3u}) {
    Descent d;
    descend("psi_{0}(I)", seed, 300, 30, &d);
    all_rows(d, 2, &rt);
  }
  for (uint32_t seed : {7u, 8u}) {
    Descent d;
    descend("I", seed, 200, 30, &d);
    all_rows(d, 2, &rt);
  }
  EXPECT_GT(rt.texts, 70000u);
}

// Terms psi_nu(beta) where the epsilon or Veblen form would apply but an index
// term would not name its term: the viewer writes them in psi form.
struct Fallbacks {
  size_t uncountable = 0;  // an argument b of psi_m(b), m >= 2, with a nonzero subscript
  size_t countable = 0;    // omega^alpha off, b countable from epsilon_0 up
};
void find_fallbacks(Ord a, const uint32_t* row, Fallbacks* f) {
  for (uint32_t i = 0; i < a.count; i++) {
    const OrdTerm& t = a.terms[i];
    if (t.coef == ORD_I || t.coef == ORD_HOLE) continue;
    find_fallbacks(t.sub, row, f);
    find_fallbacks(t.arg, row, f);
    if (t.arg.count == 0) continue;
    const OrdTerm& l = Ord_last(t.arg);
    if (row[ROW_POWER] && Ord_compare(l.sub, t.sub) <= 0) continue;
    Ord m = Ord_succ(t.sub);
    OrdTerm omega_m_term{1, m, Ord{}};
    OrdTerm psi_m_term{1, m, Ord{1, &omega_m_term}};
    bool epsilon = Ord_compare(l.sub, m) == 0 && Ord_compare(l.arg, Ord{1, &omega_m_term}) < 0 && row[ROW_EPSILON];
    bool veblen = Ord_compare(l.sub, m) == 0 && Ord_compare(l.arg, Ord{1, &omega_m_term}) >= 0 &&
                  Ord_compare(l.arg, Ord{1, &psi_m_term}) < 0 && row[ROW_VEBLEN];
    if (epsilon || veblen) {
      auto exact = [&](bool power) { return epsilon ? Ord_epsilon_exact(t.arg, m, power) : Ord_veblen_exact(t.arg, m, power); };
      if (!exact(row[ROW_POWER] != 0)) {
        OrdTerm one{1, t.sub, t.arg};
        EXPECT_EQ(ord_text(Ord{1, &one}, row).rfind("psi_{", 0), 0u) << psi_text(Ord{1, &one}).substr(0, 200);
        if (!exact(true)) {
          EXPECT_FALSE(Ord_isnatural(m, 1)) << "a subscript below 1 is 0: only m >= 2 leaves room";
          f->uncountable++;
        } else {
          f->countable++;
        }
      }
    }
    Ord_freetop(m);
  }
}

// Descents from ordinals whose arguments hold the terms the epsilon and
// Veblen forms do not name (uncountable arguments of psi_m with m >= 2; with
// omega^alpha off, countable ones from epsilon_0 up), which descents from the
// top ordinal meet only deep inside: under every row those terms take the psi
// form, and every text still reads back as its ordinal.
TEST(CalcParseRoundTrip, TermsTheFormsDoNotNameReadBackUnderAllRows) {
  const char* const tops[] = {
      "psi_{0}(psi_{1}(Omega+psi_{0}(Omega)+psi_{0}(1)))",  // varphi_{2}(omega^{epsilon_{0}+omega})
      "psi_{0}(Omega_{psi_{1}(psi_{2}(psi_{0}(psi_{1}(Omega))+psi_{0}(1)))})",
      "psi_{0}(Omega_{psi_{1}(psi_{2}(psi_{1}(Omega_{2})+psi_{0}(1)))})",
      "psi_{0}(Omega_{psi_{2}(psi_{3}(psi_{2}(Omega_{3})+psi_{0}(1)))})",
      "psi_{0}(Omega_{psi_{1}(psi_{2}(psi_{2}(psi_{1}(Omega_{2}))))})",  // the Veblen index of an uncountable argument
  };
  RoundTrip rt;
  Fallbacks f;
  uint32_t seed = 11;
  for (const char* top : tops) {
    Descent d;
    descend(top, seed++, 60, 30, &d);
    for (uint32_t r = 0; r < 128; r++) {
      uint32_t row[ROW_FLAGS];
      row_of(r, row);
      for (size_t i = r % 2; i < d.elements.size(); i += 2) {
        find_fallbacks(d.elements[i], row, &f);
        round_trip(d.elements[i], row, &rt);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
  std::printf("  %zu texts; psi form for %zu uncountable and %zu countable arguments\n", rt.texts, f.uncountable, f.countable);
  EXPECT_GT(f.uncountable, 1000u);
  EXPECT_GT(f.countable, 100u);
}

// Greek letters typed in UTF-8 read as their names.
TEST(CalcParseRoundTrip, GreekLettersReadAsTheirNames) {
  Descent d;
  descend("psi_{0}(I)", 5, 200, 30, &d);
  const char* names[][2] = {{"epsilon", "\xCE\xB5"}, {"varphi", "\xCF\x86"}, {"Omega", "\xCE\xA9"},
                            {"omega", "\xCF\x89"},   {"psi", "\xCF\x88"}};
  size_t greek = 0;
  for (Ord e : d.elements) {
    std::string t = ord_text(e);
    for (auto& n : names) {
      for (size_t at; (at = t.find(n[0])) != std::string::npos;) t.replace(at, std::strlen(n[0]), n[1]);
    }
    CalcParse p = parse(t);
    ASSERT_TRUE(p.ok) << t << ": " << p.message;
    if (Ord_compare(p.value, e) == 0) greek++;
    Ord_free(p.value);
  }
  EXPECT_GT(greek * 100, d.elements.size() * 99);
}

// Deep descents, as deep as the viewer's deepest views, on the big stack the
// viewer and ordline-calc use; a sample of rows, the texts being long.
TEST(CalcParseRoundTrip, DeepOrdinalsReadBack) {
  struct Job {
    RoundTrip rt;
    uint32_t deepest = 0;
    bool failed = false;
  } job;
  run_with_big_stack(
      [](void* arg) {
        Job* j = static_cast<Job*>(arg);
        for (uint32_t seed : {2u}) {
          Descent d;
          descend("psi_{0}(I)", seed, 400, 1 << 30, &d, 1100);
          j->deepest = std::max(j->deepest, d.deepest);
          // The deepest elements only, under four rows.
          for (const char* digits : {"111111", "000000", "110001", "101010"}) {
            Row row(digits);
            for (size_t i = d.elements.size() > 20 ? d.elements.size() - 20 : 0; i < d.elements.size(); i++) {
              round_trip(d.elements[i], row.f, &j->rt);
              if (::testing::Test::HasFatalFailure()) {
                j->failed = true;
                return;
              }
            }
          }
        }
      },
      &job);
  EXPECT_FALSE(job.failed);
  EXPECT_GT(job.deepest, 1000u);
  EXPECT_EQ(job.rt.texts, 80u);
}

TEST(CalcParseNormalForm, EveryElementOfAFundamentalSequencePasses) {
  size_t checked = 0;
  for (auto [top, seed] : {std::pair{"psi_{0}(I)", 1u}, {"psi_{0}(I)", 2u}, {"psi_{0}(I)", 3u}, {"I", 7u}, {"I", 8u}}) {
    Descent d;
    descend(top, seed, 700, 30, &d);
    for (Ord e : d.elements) {
      OrdNormalFault f;
      ASSERT_TRUE(Ord_isnormal(e, &f)) << psi_text(e) << ": at " << psi_text(Ord{1, const_cast<OrdTerm*>(f.term)});
      checked++;
    }
  }
  EXPECT_GT(checked, 10000u);
}

TEST(CalcParseNormalForm, TermsOutsideTheNormalFormAreFound) {
  OrdPool P;
  const struct {
    const char* nu;
    const char* alpha;
    const char* offender;  // "" when psi_nu(alpha) is in normal form
  } cases[] = {
      {"0", "psi_{0}(Omega)", "Omega"},
      {"0", "psi_{1}(Omega_{2})", "Omega_{2}"},
      {"1", "psi_{2}(Omega_{3})", "Omega_{3}"},
      {"0", "Omega", ""},
      {"0", "Omega+psi_{0}(Omega+1)", ""},
      {"1", "psi_{0}(Omega_{5})", ""},            // psi_0 lies below the subscript 1: not collected
      {"0", "psi_{1}(psi_{0}(Omega_{5}))", "Omega_{5}"},  // but found through psi_1 from 0
      {"0", "Omega_{psi_{1}(Omega_{2})}", ""},
  };
  for (const auto& c : cases) {
    Ord offender;
    int normal = Ord_psi_isnormal(P(c.nu), P(c.alpha), &offender);
    EXPECT_EQ(normal, c.offender[0] == 0) << "psi_{" << c.nu << "}(" << c.alpha << ")";
    if (!normal) {
      EXPECT_EQ(psi_text(offender), c.offender);
    }
  }
  // Whole values: order of sums and the place of I.
  OrdTerm omega_twice[2] = {P("omega").terms[0], P("omega").terms[0]};
  OrdNormalFault f;
  EXPECT_FALSE(Ord_isnormal(Ord{2, omega_twice}, &f));
  EXPECT_EQ(f.kind, OrdNormalFault::ORD_FAULT_ORDER);
  Ord i = P("I");
  OrdTerm i_in_sub{1, i, Ord{}};
  EXPECT_FALSE(Ord_isnormal(Ord{1, &i_in_sub}, &f));
  EXPECT_EQ(f.kind, OrdNormalFault::ORD_FAULT_I);
  EXPECT_TRUE(Ord_isnormal(P("psi_{0}(I)"), &f));
}

// The walk of G_nu(alpha) past NORMAL_WALK_NATIVE_LEVELS goes on an explicit
// stack; from the first level so, it must find what the recursion finds (the
// same answer, the same offender) for psi_nu(alpha) with nu and alpha the
// subscripts and arguments met inside ordinals of random descents and deep
// towers, each nu beside the arguments of its own terms and of others.
TEST(CalcParseNormalForm, TheExplicitWalkFindsWhatTheRecursionFinds) {
  OrdPool P;
  std::vector<Ord> subs, args;
  for (Ord a : descent_ordinals(P, 11, 80)) {
    std::vector<Ord> todo{a};
    while (!todo.empty() && subs.size() < 4000) {
      Ord x = todo.back();
      todo.pop_back();
      for (uint32_t i = 0; i < x.count; i++) {
        if (OrdTerm_isI(x.terms[i]) || OrdTerm_isfinite(x.terms[i])) continue;
        subs.push_back(x.terms[i].sub);
        args.push_back(x.terms[i].arg);
        todo.push_back(x.terms[i].sub);
        todo.push_back(x.terms[i].arg);
      }
    }
  }
  int normal = 0, outside = 0;
  for (size_t i = 0; i < subs.size(); i++) {
    for (size_t j : {i, (i * 7 + 3) % args.size(), (i * 13 + 5) % args.size(), size_t(0)}) {
      // psi_0 of a subscript: mostly outside the normal form.
      const Ord nu = j ? subs[i] : Ord{};
      const Ord alpha = j ? args[j] : subs[i];
      if (Ord_isI(alpha)) continue;
      Ord o1{}, o2{};
      normal_walk_native_levels = NORMAL_WALK_NATIVE_LEVELS;
      const int r1 = Ord_psi_isnormal(nu, alpha, &o1);
      normal_walk_native_levels = 0;
      const int r2 = Ord_psi_isnormal(nu, alpha, &o2);
      normal_walk_native_levels = NORMAL_WALK_NATIVE_LEVELS;
      ASSERT_EQ(r2, r1) << ord_text(nu) << " / " << ord_text(alpha);
      if (!r1) {
        EXPECT_EQ(o2.terms, o1.terms);
        EXPECT_EQ(o2.count, o1.count);
      }
      (r1 ? normal : outside)++;
    }
  }
  EXPECT_GT(normal, 500);
  EXPECT_GT(outside, 100) << normal;
}

// Nesting up to the bound parses (on its own stack from any caller's); one
// level more is refused at the brace that passes it.
TEST(CalcParseDepth, TheBoundIsTwentyThousandLevels) {
  auto nested = [](uint32_t levels) {
    std::string s;
    for (uint32_t i = 0; i < levels; i++) s += "Omega_{";
    s += "2";
    for (uint32_t i = 0; i < levels; i++) s += "}";
    return s;
  };
  std::string deep = nested(CALC_MAX_DEPTH);
  CalcParse p = parse(deep);
  ASSERT_TRUE(p.ok) << p.message;
  run_with_big_stack([](void* v) { Ord_free(*static_cast<Ord*>(v)); }, &p.value);
  std::string deeper = nested(CALC_MAX_DEPTH + 1);
  CalcParse q = parse(deeper);
  ASSERT_FALSE(q.ok);
  EXPECT_EQ(q.column, 7u * CALC_MAX_DEPTH + 7);
  EXPECT_STREQ(q.message, "nesting deeper than 20000 levels");
}


// Deep texts are read in groups ahead of the parse (a group every few dozen
// levels, deepest first, both ways: raw script or plain). Read so or by the
// parser's recursion alone, a deep text gives the same value, or the same
// reason at the same column, also where its core opens a group read ahead.
TEST(CalcParseDepth, GroupsReadAheadReadAsTheRecursionDoes) {
  const char* wrappers[][2] = {
      {"Omega_{", "}"},                 // a plain script
      {"omega^{", "}"},                 // a raw script
      {"psi_{0}(Omega_{", "}+1)"},      // a psi argument, then a sum
      {"varphi_{omega^{", "}}(1)"},      // a raw subscript inside a raw script
  };
  const char* cores[] = {
      "psi_{0}(Omega_{2}+Omega_{3})",   // terms in the wrong order
      "omega^{x}",                      // an unknown character
      "Omega_{1}",                      // written Omega
      "varphi_{1}(omega)",              // written epsilon
      "omega+omega.2",                  // an equal term with a coefficient
      "psi_{0}(Omega_{2}",              // never closed
      "psi_{0}(Omega)",                 // refused in a raw script only
      "psi_{1}(1)+omega",               // read so both ways
      "epsilon_{Omega+1}",
  };
  int read = 0, refused = 0;
  for (auto& w : wrappers) {
    const std::string open = w[0];
    const int brackets = int(std::count(open.begin(), open.end(), '{') + std::count(open.begin(), open.end(), '('));
    for (const char* core : cores) {
      for (int levels : {int(CALC_GROUP_STRIDE) * 10 / brackets, 701}) {
        std::string text;
        for (int i = 0; i < levels; i++) text += w[0];
        text += core;
        for (int i = 0; i < levels; i++) text += w[1];
        CalcParse r[2];
        for (int ahead = 0; ahead < 2; ahead++) {
          calc_group_stride = ahead ? CALC_GROUP_STRIDE : 0;
          r[ahead] = parse(text);
        }
        calc_group_stride = CALC_GROUP_STRIDE;
        SCOPED_TRACE(open + core + " at " + std::to_string(levels));
        ASSERT_EQ(r[1].ok, r[0].ok) << r[0].message << r[1].message;
        if (r[0].ok) {
          read++;
          EXPECT_EQ(Ord_compare(r[1].value, r[0].value), 0);
        } else {
          refused++;
          EXPECT_STREQ(r[1].message, r[0].message);
          EXPECT_EQ(r[1].column, r[0].column);
        }
        for (CalcParse& x : r) run_with_big_stack([](void* v) { Ord_free(*static_cast<Ord*>(v)); }, &x.value);
      }
    }
  }
  EXPECT_GT(read, 8);
  EXPECT_GT(refused, 30);
}

}  // namespace
