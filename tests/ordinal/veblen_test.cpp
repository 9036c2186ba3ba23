// The varphi(a_n,...,a_0) texts of the seventh switch against the textbook
// finitary Veblen function: the texts are read into Veblen terms here, without
// the engine, compared by the textbook rule and checked for Veblen normal form,
// along random descents from the Ackermann and the small Veblen ordinal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/limits.h"
#include "ordinal/markup.h"
#include "ordinal/ord_helpers.h"
#include "support/descent.h"

namespace {

// ---- the textbook side -------------------------------------------------------

// An ordinal below the small Veblen ordinal as a sum of Veblen terms
// phi(a_k, ..., a_0), largest first; phi(a) = omega^a, 1 = phi(0).
struct VOrd;
struct VTerm {
  std::vector<VOrd> args;  // a_k first; at least one
};
struct VOrd {
  std::vector<VTerm> terms;
};

int vcompare(const VOrd& a, const VOrd& b);
int vcompare_term(const VTerm& s, const VTerm& t);

// a against the one-term sum t.
int vcompare_with(const VOrd& a, const VTerm& t) {
  if (a.terms.empty()) return -1;
  if (int c = vcompare_term(a.terms[0], t)) return c;
  return a.terms.size() > 1 ? 1 : 0;
}

// The argument at place j (0 the last), 0 beyond the term's own places.
const VOrd& place(const VTerm& t, size_t j) {
  static const VOrd zero;
  return j < t.args.size() ? t.args[t.args.size() - 1 - j] : zero;
}

// At the most significant place k where s and t differ, the side with the
// smaller argument there is below the other iff all of its arguments at the
// places below k are below the other term. Otherwise it is above, unless it
// only reaches the other term as a fixed point: the other term at a place p
// below k, zeros below p and arguments below the other term between p and k
// (phi(..., a_k, ..., x, 0, ..., 0) = x for x with a larger k-th argument),
// which no term in normal form does.
int vcompare_term(const VTerm& s, const VTerm& t) {
  size_t k = std::max(s.args.size(), t.args.size());
  int c = 0;
  while (k-- > 0 && (c = vcompare(place(s, k), place(t, k))) == 0) {
  }
  if (c == 0) return 0;
  const VTerm& small = c < 0 ? s : t;
  const VTerm& big = c < 0 ? t : s;
  const int above = c < 0 ? 1 : -1;  // s above t
  size_t equal_at = k;
  for (size_t j = 0; j < k; j++) {
    int d = vcompare_with(place(small, j), big);
    if (d > 0) return above;
    if (d == 0 && equal_at == k) equal_at = j;
  }
  if (equal_at == k) return -above;
  for (size_t j = 0; j < equal_at; j++) {
    if (!place(small, j).terms.empty()) return above;
  }
  return 0;
}

int vcompare(const VOrd& a, const VOrd& b) {
  for (size_t i = 0; i < a.terms.size() && i < b.terms.size(); i++) {
    if (int c = vcompare_term(a.terms[i], b.terms[i])) return c;
  }
  return a.terms.size() < b.terms.size() ? -1 : a.terms.size() > b.terms.size() ? 1 : 0;
}

// Veblen normal form: sums do not increase, a term of two or more arguments
// does not begin with 0, and every argument lies below its term.
bool vnormal(const VOrd& a, std::string* why) {
  for (size_t i = 0; i < a.terms.size(); i++) {
    const VTerm& t = a.terms[i];
    if (i + 1 < a.terms.size() && vcompare_term(t, a.terms[i + 1]) < 0) return *why = "a sum increases", false;
    if (t.args.size() > 1 && t.args[0].terms.empty()) return *why = "a leading argument 0", false;
    for (const VOrd& x : t.args) {
      if (!vnormal(x, why)) return false;
      if (vcompare_with(x, t) >= 0) return *why = "an argument not below its term", false;
    }
  }
  return true;
}

// Reads the texts the viewer writes below the small Veblen ordinal: numbers,
// omega, omega^{A}, epsilon_{A}, varphi_{A}(B), varphi(A,...), psi_{0}(0)
// for 1, sums and coefficients. Anything else (another psi form) fails.
struct TextReader {
  const std::string& s;
  size_t pos = 0;
  bool eat(const char* w) {
    size_t n = std::strlen(w);
    if (s.compare(pos, n, w) != 0) return false;
    pos += n;
    return true;
  }
  bool number(uint64_t* k) {
    if (pos >= s.size() || !std::isdigit(uint8_t(s[pos]))) return false;
    *k = 0;
    while (pos < s.size() && std::isdigit(uint8_t(s[pos]))) *k = *k * 10 + uint64_t(s[pos++] - '0');
    return true;
  }
  static VTerm one() { return VTerm{{VOrd{}}}; }
  bool atom(std::vector<VTerm>* out) {
    uint64_t k;
    if (number(&k)) {
      if (k > 10000) return false;
      out->assign(k, one());
      return true;
    }
    VTerm t;
    if (eat("psi_{0}(0)")) {
      t = one();
    } else if (eat("omega^{")) {
      t.args.resize(1);
      if (!sum(&t.args[0]) || !eat("}")) return false;
    } else if (eat("omega")) {
      t.args = {VOrd{{one()}}};
    } else if (eat("epsilon_{")) {
      t.args.resize(2);
      t.args[0] = VOrd{{one()}};
      if (!sum(&t.args[1]) || !eat("}")) return false;
    } else if (eat("varphi_{")) {
      t.args.resize(2);
      if (!sum(&t.args[0]) || !eat("}(") || !sum(&t.args[1]) || !eat(")")) return false;
    } else if (eat("varphi(")) {
      do {
        t.args.emplace_back();
        if (!sum(&t.args.back())) return false;
      } while (eat(","));
      if (!eat(")")) return false;
    } else {
      return false;
    }
    out->assign(1, t);
    return true;
  }
  bool sum(VOrd* out) {
    do {
      std::vector<VTerm> ts;
      if (!atom(&ts)) return false;
      uint64_t k = 1;
      if (eat(".") && (!number(&k) || k > 10000)) return false;
      for (uint64_t i = 0; i < k; i++) out->terms.insert(out->terms.end(), ts.begin(), ts.end());
    } while (eat("+"));
    return true;
  }
};

bool read_text(const std::string& s, VOrd* out) {
  if (s == "0") return true;
  TextReader r{s};
  return r.sum(out) && r.pos == s.size();
}

TEST(VeblenTextbook, ComparisonAndNormalFormFollowTheDefinition) {
  // Each ordinal is below the next; all are in normal form.
  const char* const ascending[] = {
      "0",
      "1",
      "omega",
      "epsilon_{0}",
      "varphi_{2}(0)",
      "varphi_{omega}(1)",
      "varphi(1,0,0)",
      "varphi(1,0,0)+1",
      "epsilon_{varphi(1,0,0)+1}",
      "varphi_{varphi(1,0,0)}(1)",
      "varphi(1,0,1)",
      "varphi(1,0,varphi(1,0,0)+1)",
      "varphi(1,1,0)",
      "varphi(1,2,0)",
      "varphi(2,0,0)",
      "varphi(varphi(1,0,0),0,0)",
      "varphi(1,0,0,0)",
      "varphi(1,0,0,0)+varphi(2,0,0)",
      "varphi(1,0,0,1)",
      "varphi(1,0,omega,0)",
      "varphi(1,0,0,0,0)",
  };
  std::vector<VOrd> v(std::size(ascending));
  for (size_t i = 0; i < v.size(); i++) {
    ASSERT_TRUE(read_text(ascending[i], &v[i])) << ascending[i];
    std::string why;
    EXPECT_TRUE(vnormal(v[i], &why)) << ascending[i] << ": " << why;
  }
  for (size_t i = 0; i < v.size(); i++) {
    for (size_t j = 0; j < v.size(); j++) {
      EXPECT_EQ(vcompare(v[i], v[j]), i < j ? -1 : i > j ? 1 : 0) << ascending[i] << " vs " << ascending[j];
    }
  }
  // Fixed points and misplaced sums are not normal.
  const struct {
    const char* text;
    const char* why;
  } faults[] = {
      {"varphi_{2}(varphi(1,0,0))", "an argument not below its term"},         // Gamma_0 itself
      {"varphi(1,0,varphi(1,1,0))", "an argument not below its term"},         // phi(1,1,0) itself
      {"omega^{epsilon_{0}}", "an argument not below its term"},               // epsilon_0 itself
      {"varphi(0,1,0)", "a leading argument 0"},
      {"varphi(1,0,0)+varphi(1,0,0,0)", "a sum increases"},
      {"epsilon_{varphi(1,0,0)+varphi(2,0,0)}", "a sum increases"},
  };
  for (const auto& f : faults) {
    VOrd a;
    ASSERT_TRUE(read_text(f.text, &a)) << f.text;
    std::string why;
    EXPECT_FALSE(vnormal(a, &why)) << f.text;
    EXPECT_EQ(why, f.why) << f.text;
  }
}

// ---- the engine's texts --------------------------------------------------------

const Row SEVENTH("1111111");

TEST(VeblenTexts, TermsFromGammaZeroToTheSmallVeblenOrdinal) {
  OrdPool P;
  const struct {
    const char* psi;
    const char* row;
    const char* text;
  } cases[] = {
      {"psi_{0}(psi_{1}(psi_{1}(psi_{1}(0))))", "1111111", "varphi(1,0,0)"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega.2)))", "1111111", "varphi(1,0,0,0)"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega)).2)", "1111111", "varphi(1,0,1)"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega)+1))", "1111111", "varphi(1,0,omega)"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega)+Omega))", "1111111", "varphi(1,1,0)"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega+1)))", "1111111", "varphi(omega,0,0)"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega.2)+psi_{1}(Omega)+psi_{1}(2)))", "1111111", "varphi(1,1,omega^{2},0)"},
      // Gamma_{Gamma_0 + 1}: the head psi_0(Omega^Omega) stands in the index.
      {"psi_{0}(psi_{1}(psi_{1}(Omega)+psi_{0}(psi_{1}(psi_{1}(Omega))))+psi_{1}(psi_{1}(Omega)))", "1111111",
       "varphi(1,0,varphi(1,0,0)+1)"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega))+Omega)", "1111111", "epsilon_{varphi(1,0,0)+1}"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega.2)))+psi_{0}(psi_{1}(psi_{1}(Omega))).2+3", "1111111",
       "varphi(1,0,0,0)+varphi(1,0,0).2+3"},
      // Arguments written by the same row.
      {"psi_{0}(psi_{1}(psi_{1}(Omega)+1))", "0111111", "varphi(psi_{0}(0),0,omega)"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega.2)+psi_{1}(Omega+1).2).2)", "1011111",
       "varphi(1,omega+omega,0,1)"},
      // An index term that would not name its term without omega^alpha.
      {"psi_{0}(psi_{1}(psi_{1}(Omega)+psi_{0}(Omega)+1))", "1111111", "varphi(1,0,omega^{epsilon_{0}+1})"},
      {"psi_{0}(psi_{1}(psi_{1}(Omega)+psi_{0}(Omega)+1))", "1101111", "psi_{0}(psi_{1}(psi_{1}(Omega)+epsilon_{0}+1))"},
      // Off, and at or above the small Veblen ordinal: the other forms.
      {"psi_{0}(psi_{1}(psi_{1}(Omega)))", "1111110", "psi_{0}(omega^{omega^{Omega.2}})"},
      {"psi_{0}(psi_{1}(psi_{1}(psi_{1}(1))))", "1111111", "psi_{0}(omega^{omega^{omega^{Omega+1}}})"},
      {"psi_{0}(psi_{1}(psi_{1}(psi_{1}(1)))+psi_{1}(psi_{1}(Omega)))", "1111111",
       "psi_{0}(omega^{omega^{omega^{Omega+1}}}+omega^{omega^{Omega.2}})"},
      {"psi_{1}(psi_{2}(psi_{2}(Omega_{2})))", "1111111", "psi_{1}(omega^{omega^{Omega_{2}.2}})"},
  };
  for (const auto& c : cases) {
    Row row(c.row);
    EXPECT_EQ(ord_text(P(c.psi), row.f), c.text) << c.psi << " under " << c.row;
  }
}

// The longest list written is ORD_VEBLEN_MAX_ARGUMENTS arguments; a longer one
// keeps the psi form (psi_0(psi_1(psi_1(Omega.k))) has k + 2 arguments).
TEST(VeblenTexts, ArgumentListsEndAtTheBound) {
  OrdPool P;
  const uint32_t k = ORD_VEBLEN_MAX_ARGUMENTS - 2;
  const std::string at = ord_text(P(("psi_{0}(psi_{1}(psi_{1}(Omega." + std::to_string(k) + ")))").c_str()), SEVENTH.f);
  EXPECT_EQ(at.rfind("varphi(1,0,", 0), 0u) << at.substr(0, 40);
  EXPECT_EQ(std::count(at.begin(), at.end(), ','), ptrdiff_t(ORD_VEBLEN_MAX_ARGUMENTS - 1));
  const std::string past = ord_text(P(("psi_{0}(psi_{1}(psi_{1}(Omega." + std::to_string(k + 1) + ")))").c_str()), SEVENTH.f);
  EXPECT_EQ(past, "psi_{0}(omega^{omega^{Omega." + std::to_string(k + 2) + "}})");
}

// Ordinals met on random descents from top, restarting every 30 steps.
std::vector<Ord> descend_from(const char* top_text, uint32_t seed, int steps) {
  OrdPool P;
  Ord top = Ord_copy(P(top_text));
  std::mt19937 rng(seed);
  std::vector<Ord> met;
  Ord cur = Ord_copy(top);
  for (int i = 0; i < steps; i++) {
    if (i % 30 == 29) {
      Ord_free(cur);
      cur = Ord_copy(top);
    }
    cur = descent_step_engine(cur, top, rng);
    met.push_back(Ord_copy(cur));
  }
  Ord_free(cur);
  Ord_free(top);
  return met;
}

constexpr const char* ACKERMANN = "psi_{0}(psi_{1}(psi_{1}(Omega.2)))";
constexpr const char* SMALL_VEBLEN = "psi_{0}(psi_{1}(psi_{1}(psi_{1}(1))))";

// Under every row with the seventh switch on that writes countable terms
// below the small Veblen ordinal in classical forms (omega^alpha, epsilon,
// varphi_alpha(beta) on; n, alpha.n and Omega_alpha either way), every text
// reads as textbook Veblen terms in normal form, and those terms sort as the
// engine sorts the ordinals.
TEST(VeblenTexts, TextsSortAsTheEngineSortsAlongDescents) {
  size_t seventh_forms = 0, read = 0, pairs = 0;
  uint32_t longest = 0;
  for (const char* top : {ACKERMANN, SMALL_VEBLEN}) {
    for (uint32_t seed : {1u, 2u}) {
      std::vector<Ord> met = descend_from(top, seed, 150);
      std::sort(met.begin(), met.end(), [](Ord a, Ord b) { return Ord_compare(a, b) < 0; });
      for (uint32_t free_bits = 0; free_bits < 8; free_bits++) {
        std::string digits = "0011101";
        digits[0] = char('0' + (free_bits & 1));
        digits[1] = char('0' + ((free_bits >> 1) & 1));
        digits[5] = char('0' + ((free_bits >> 2) & 1));
        Row row(digits.c_str());
        std::vector<VOrd> v(met.size());
        std::vector<std::string> texts(met.size());
        for (size_t i = 0; i < met.size(); i++) {
          texts[i] = ord_text(met[i], row.f);
          ASSERT_TRUE(read_text(texts[i], &v[i])) << texts[i].substr(0, 300) << " under " << digits;
          std::string why;
          ASSERT_TRUE(vnormal(v[i], &why)) << texts[i].substr(0, 300) << ": " << why;
          read++;
          for (size_t at = 0; (at = texts[i].find("varphi(", at)) != std::string::npos; at++) seventh_forms++;
          for (const VTerm& t : v[i].terms) longest = std::max(longest, uint32_t(t.args.size()));
        }
        std::mt19937 rng(seed);
        // Each with its neighbour in the engine's order and with a random other.
        for (size_t i = 0; i + 1 < met.size(); i++) {
          for (size_t j : {i + 1, size_t(rng() % met.size())}) {
            int engine = Ord_compare(met[i], met[j]);
            ASSERT_EQ(vcompare(v[i], v[j]), engine) << texts[i].substr(0, 200) << "\n vs " << texts[j].substr(0, 200);
            EXPECT_EQ(texts[i] == texts[j], engine == 0) << texts[i].substr(0, 200);
            pairs++;
          }
        }
      }
      for (Ord a : met) Ord_free(a);
    }
  }
  std::printf("  %zu texts, %zu varphi(...) forms, %zu pairs, up to %u arguments\n", read, seventh_forms, pairs, longest);
  EXPECT_GT(seventh_forms, 5000u);
  EXPECT_GE(longest, 10u);
}

// Below Gamma_0 the seventh switch changes nothing, under every row.
TEST(VeblenTexts, BelowGammaZeroTheSeventhSwitchChangesNothing) {
  size_t compared = 0;
  for (uint32_t seed : {4u, 5u}) {
    std::vector<Ord> met = descend_from("psi_{0}(psi_{1}(psi_{1}(Omega)))", seed, 300);
    for (Ord a : met) {
      for (uint32_t bits = 0; bits < 64; bits++) {
        uint32_t off[ROW_FLAGS], on[ROW_FLAGS];
        for (uint32_t k = 0; k < ROW_FLAGS_SHORT; k++) off[k] = on[k] = (bits >> k) & 1;
        off[ROW_VEBLEN_N] = 0;
        on[ROW_VEBLEN_N] = 1;
        ASSERT_EQ(ord_text(a, on), ord_text(a, off)) << ord_text(a) << " row " << bits;
        compared++;
      }
      Ord_free(a);
    }
  }
  EXPECT_EQ(compared, 2u * 300 * 64);
}

}  // namespace
