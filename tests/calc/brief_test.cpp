// The compact spelling read back: maps read as their full texts, a broken
// spelling or a full text the viewer never writes is refused at a column of
// the compact text, and along descents to the soft wall every compact text
// reads back as its ordinal, under several rows, with the lengths it reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/arith.h"
#include "ordinal/brief.h"
#include "ordinal/fundseq.h"
#include "ordinal/ord_helpers.h"

namespace {

CalcParse parse(const std::string& t) { return calc_parse(t.data(), t.size()); }

std::string nest(const std::string& pre, const std::string& inner, const std::string& post, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += pre;
  r += inner;
  for (int i = 0; i < n; i++) r += post;
  return r;
}

TEST(CalcParseBrief, MapsReadAsTheirFullTexts) {
  const struct {
    std::string compact, full;
  } cases[] = {
      {"{psi_{0}(Omega_{Omega_{x}})}^{[237]}(epsilon_{0})", nest("psi_{0}(Omega_{Omega_{", "epsilon_{0}", "}})", 237)},
      {"{omega^{x}}^{[3]}(Omega.2)", "omega^{omega^{omega^{Omega.2}}}"},
      {"psi_{0}({Omega_{x}}^{[2]}(omega))", "psi_{0}(Omega_{Omega_{omega}})"},
      {"{psi_{0}({Omega_{x}}^{[5]}(x))}^{[4]}(2)", nest("psi_{0}(Omega_{Omega_{Omega_{Omega_{Omega_{", "2", "}}}}})", 4)},
      {"{varphi_{{omega^{x}}^{[6]}(2)}(x)}^{[3]}(0)", nest("varphi_{" + nest("omega^{", "2", "}", 6) + "}(", "0", ")", 3)},
      // Typed as the viewer never writes it, yet the same texts: a sum around
      // the hole, Greek letters in UTF-8, a map in a script.
      {"psi_{0}({Omega_{2}+psi_{1}(x)}^{[3]}(1))", "psi_{0}(" + nest("Omega_{2}+psi_{1}(", "1", ")", 3) + ")"},
      {"{\xCF\x88_{0}(\xCE\xA9_{\xCE\xA9_{x}})}^{[2]}(2)", "psi_{0}(Omega_{Omega_{psi_{0}(Omega_{Omega_{2}})}})"},
      {"omega^{{omega^{x}}^{[2]}(2)}+1", "omega^{omega^{omega^{2}}}+1"},
      // A name defined with the hole, applied as NAME(X), in a map's chain
      // too, and applied inside another's definition.
      {"psi_{0}(b(b(Omega_{2}))) where b = Omega_{x}", "psi_{0}(Omega_{Omega_{Omega_{2}}})"},
      {"{b(Omega_{x})}^{[2]}(2) where b = psi_{0}(x)", nest("psi_{0}(Omega_{", "2", "})", 2)},
      {"psi_{0}(c(2)) where c = b(Omega_{x}), b = Omega_{x}", "psi_{0}(Omega_{Omega_{2}})"},
      // A list of counts, level by level, its chain's counts a,b,... at a,
      // b, 2b-a, ...; with names in the chain, as the writer spells it.
      {"{{Omega_{x}}^{[5,3,...]}(psi_{0}(x))}^{[2,1]}(2)",
       nest("Omega_{Omega_{Omega_{Omega_{Omega_{psi_{0}(", nest("Omega_{", "psi_{0}(2)", "}", 3), ")}}}}}", 2)},
      {"{{c}^{[5,3,...]}(b)}^{[2,1]}(2) where b = psi_{0}(x), c = Omega_{x}",
       nest("Omega_{Omega_{Omega_{Omega_{Omega_{psi_{0}(", nest("Omega_{", "psi_{0}(2)", "}", 3), ")}}}}}", 2)},
  };
  for (const auto& c : cases) {
    CalcParse a = parse(c.compact), b = parse(c.full);
    ASSERT_TRUE(a.ok) << c.compact << ": column " << a.column << ": " << a.message;
    ASSERT_TRUE(b.ok) << c.full << ": " << b.message;
    EXPECT_EQ(Ord_compare(a.value, b.value), 0) << c.compact;
    Ord_free(a.value);
    Ord_free(b.value);
  }
}

TEST(CalcParseBrief, RefusalsNameAColumnOfTheCompactText) {
  const struct {
    std::string text;
    size_t column;
    const char* message_part;
  } cases[] = {
      // The spelling.
      {"psi_{0}({Omega_{x}}^{[1]}(2))", 23, "at least 2"},
      {"psi_{0}({Omega_{x}}^{[02]}(2))", 23, "leading zeros"},
      {"psi_{0}({Omega_{x}}^{[2](2))", 24, "']}'"},
      {"psi_{0}({Omega_{x}}(2))", 20, "^{[k]}(X)"},
      {"psi_{0}({Omega_{2}}^{[2]}(2))", 9, "no hole"},
      {"{x}^{[2]}(omega)", 2, "inside braces or parentheses"},
      {"{omega^{x}+x}^{[2]}(1)", 12, "once"},
      {"Omega.2+x", 9, "only as the hole"},
      {"omega^{[2]}", 8, "around a map's count"},
      // The bounds: on the whole written-out text, at the map that passes it
      // (each map alone within it), and on a count, read with saturation.
      {"{Omega_{x}}^{[300000]}(2)", 1, "would pass 2097152 bytes"},
      {"{Omega_{x}}^{[99999999]}(2)", 15, "count passes 2097152"},
      {"{Omega_{x}}^{[18446744073709551620]}(2)", 15, "count passes 2097152"},
      {"{Omega_{x}}^{[999999999999999999999999999999999999999]}(2)", 15, "count passes 2097152"},
      {"{omega^{x}}^{[150000]}(2)+{omega^{x}}^{[150000]}(2)", 27, "would pass 2097152 bytes"},
      {"psi_{0}({omega^{x}}^{[150000]}(2)+{omega^{x}}^{[150000]}(2))", 35, "would pass 2097152 bytes"},
      {"{Omega_{x}}^{[30000]}(2)", 8, "nesting deeper than 20000 levels"},
      // Control characters, a NUL above all, end no text early.
      {std::string("omega\0x]]]garbage", 17), 6, "unexpected byte 0x00"},
      {"{omega^{x}}^{[2]}(\x7f)", 19, "unexpected byte 0x7f"},
      {"psi_{0}(\tOmega)", 9, "unexpected byte 0x09"},
      // Written out, a text that the viewer does not write: the column is that
      // of the byte the wrong part was copied from.
      {"{omega^{x}}^{[2]}(1)", 2, "is written omega"},
      {"psi_{0}({psi_{0}(x)}^{[2]}(Omega))", 10, "not in normal form"},
      {"omega+{omega^{x}}^{[2]}(2)", 1, "absorbed"},
      // Named sub-texts: the column is that of the definition's byte.
      {"b where b = omega^{epsilon_{0}}", 13, "is epsilon_{0} itself"},
      {"b+omega where b = 1", 19, "absorbed"},
      {"psi_{0}(b) where b = c+1, c = psi_{0}(Omega)", 1, "not in normal form"},
      {"omega^{b} where b = 1, b = 2", 24, "defined twice"},
      {"omega^{b}", 8, "b is not defined"},
      {"omega^{b} where b = 1, c = 2", 24, "never used"},
      {"b+b where b = c+c, c = {x}^{[2]}(Omega_{2})", 25, "inside braces or parentheses"},
      {"psi_{0}(b(omega)) where b = Omega.2", 10, "has no hole"},
      {"psi_{0}(b(1).2) where b = Omega_{x}+1", 13, "coefficient"},
      {"psi_{0}(b(Omega)) where b = psi_{0}(x)", 1, "not in normal form"},
      // Lists of counts: the counts a,b,... only in a listed chain, a list
      // only for a chain holding them; the bound on the levels' copies and on
      // the whole text, checked before anything is built.
      {"{Omega_{x}}^{[5,3,...]}(2)", 15, "stand in the chain of a map with a list of counts"},
      {"{psi_{0}(x)}^{[2,3]}(2)", 16, "holding counts a,b,..."},
      {"{{Omega_{x}}^{[5,3,...]}(psi_{0}(x))}^{[2,2,1,1]}(2)", 16, "fall below 1 at level 4"},
      {"{{Omega_{x}}^{[5,3,...]}(psi_{0}(x))}^{[2000000,200000]}(2)", 41, "counts pass 2097152"},
      {"{{Omega_{x}}^{[5,3,...]}(psi_{0}(x))}^{[100000,100000]}(2)", 1, "would pass 2097152 bytes"},
      // Written out, the level the wrong part was copied from is named by its chain.
      {"{{Omega_{x}}^{[5,4,...]}(psi_{0}(x))}^{[2,1]}(omega+{omega^{x}}^{[2]}(2))", 47, "absorbed"},
  };
  for (const auto& c : cases) {
    CalcParse p = parse(c.text);
    ASSERT_FALSE(p.ok) << c.text;
    EXPECT_EQ(p.column, c.column) << c.text << ": " << p.message;
    EXPECT_NE(std::string(p.message).find(c.message_part), std::string::npos) << c.text << ": " << p.message;
  }
  // Columns in characters count a Greek letter typed in UTF-8 as one.
  CalcParse greek = parse("{\xCF\x89^{x}}^{[1]}(2)");
  ASSERT_FALSE(greek.ok);
  EXPECT_EQ(greek.column, 12u);
  EXPECT_EQ(greek.char_column, 11u);
}

// ---- descents to the soft wall ----------------------------------------------------
// A zoom reaches the soft wall at about 10^150. On its way each level lies in
// one piece [E_j, E_j+1) of the fundamental sequence of the piece above,
// which zooms by 1 / (0.2983 * 0.7017^j) (the plotter's cut ratios), at most
// 1000 cuts deep. Two kinds of descent spend the 150 decades:
//  - views: a target reached from the top by a random descent of 1 to 30
//    short steps (as the other property tests take them), seen at the wall
//    with the target on the centre line, as --goto and the deep views show
//    it: its elements E_n just left of it, n as deep as the zoom allows, and
//    the first elements of the piece beside it;
//  - zooms: at each level j drawn log-uniformly up to what is left of the 150
//    decades, mixing levels crossed in one cut with zooms far towards a limit;
//    the texts of E_{j/2}, E_j and E_{j+1} of every level.

constexpr double WALL_DECADES = 150;
constexpr uint32_t MOST_CUTS = 1000;  // the plotter's bound on cut points
const double NEAR_DECADES = -std::log10(0.29829617100000005);
const double FAR_DECADES = -std::log10(0.701703829);

uint32_t ord_depth(Ord a) {
  uint32_t d = 0;
  for (uint32_t i = 0; i < a.count; i++) d = std::max({d, ord_depth(a.terms[i].sub), ord_depth(a.terms[i].arg)});
  return a.count ? d + 1 : 0;
}

// The first n elements of alpha's fundamental sequence, or none for 0 and successors.
std::vector<Ord> elements(Ord alpha, uint32_t n) {
  std::vector<Ord> r;
  if (!Ord_islimit(alpha) && !Ord_isI(alpha)) return r;
  GrowArray_create(&ord_worklist, sizeof(Ord));
  FundSeq s = Ord_fundseq(alpha, n);
  GrowArray_release(&ord_worklist);
  for (uint32_t i = 0; i < n; i++) r.push_back(Ord_copy(s.elems[i]));
  FundSeq_free(s);
  return r;
}

// Continues from an element: a successor from its limit part.
Ord next_from(Ord e) {
  if (Ord_issucc(e)) return Ord_copy(Ord{e.count - 1, e.terms});
  return Ord_copy(e);
}

void free_all(std::vector<Ord>* v) {
  for (Ord a : *v) Ord_free(a);
  v->clear();
}

void wall_view(Ord top, uint32_t seed, std::vector<Ord>* out) {
  std::mt19937 rng(seed);
  Ord target = Ord_copy(top);
  double decades = 0;
  for (uint32_t steps = 1 + rng() % 30; steps > 0 && target.count; steps--) {
    uint32_t n = 2 + rng() % 4, j = rng() % n;
    std::vector<Ord> e = elements(target, n);
    if (e.empty()) break;
    if (e[j].count == 0) j = 1;
    Ord_free(target);
    target = next_from(e[j]);
    free_all(&e);
    decades += NEAR_DECADES + (j ? j - 1 : 0) * FAR_DECADES;
  }
  uint32_t deepest = uint32_t(std::min<double>(MOST_CUTS, (WALL_DECADES - decades - NEAR_DECADES) / FAR_DECADES));
  std::vector<Ord> e = elements(target, deepest + 2);
  if (!e.empty()) {
    for (uint32_t back : {20u, 2u, 1u, 0u}) out->push_back(Ord_copy(e[deepest - std::min(back, deepest)]));
    std::vector<Ord> beside = elements(e[deepest + 1], 5);
    out->insert(out->end(), beside.begin(), beside.end());
  }
  free_all(&e);
  Ord_free(target);
}

void wall_zoom(Ord top, uint32_t seed, std::vector<Ord>* out) {
  std::mt19937 rng(seed);
  Ord current = Ord_copy(top);
  for (double decades = 0; decades + NEAR_DECADES < WALL_DECADES;) {
    double most = std::min<double>(MOST_CUTS, (WALL_DECADES - decades - NEAR_DECADES) / FAR_DECADES);
    double u = std::uniform_real_distribution<double>(0, std::log(most + 1))(rng);
    uint32_t j = std::min(uint32_t(most), uint32_t(std::exp(u)) - 1);
    std::vector<Ord> e = elements(current, j + 2);
    if (e.empty()) break;
    for (uint32_t i : {j / 2, j, j + 1}) out->push_back(Ord_copy(e[i]));
    Ord_free(current);
    current = next_from(e[j + 1]);
    free_all(&e);
    decades += NEAR_DECADES + j * FAR_DECADES;
  }
  Ord_free(current);
}

struct Lengths {
  std::vector<double> brief, ratio;  // of the texts of more than 1000 characters
  size_t texts = 0, read_back = 0, alike = 0;
  size_t short_ones() const {
    return size_t(std::count_if(brief.begin(), brief.end(), [](double n) { return n <= 200; }));
  }
};

// Long texts whose compact form is at most a tenth of them.
size_t within_a_tenth(const Lengths& len) {
  return size_t(std::count_if(len.ratio.begin(), len.ratio.end(), [](double q) { return q <= 0.1; }));
}

void percentiles(const char* what, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  std::printf("    %s: min %.4g, median %.4g, p90 %.4g, max %.4g\n", what, v.front(), v[v.size() / 2],
              v[v.size() * 9 / 10], v.back());
}

// Every compact text is no longer than its full text, its own compact form,
// and reads back as its ordinal (where the full text does: nested at most
// CALC_MAX_DEPTH levels).
void check_texts(const std::vector<Ord>& ordinals, const char* digits, Lengths* len) {
  Row row(digits);
  for (Ord a : ordinals) {
    std::string full = ord_text(a, row.f);
    std::string b = markup_brief(full);
    len->texts++;
    ASSERT_LE(b.size(), full.size());
    ASSERT_EQ(markup_brief(b), b) << "not idempotent: " << b.substr(0, 200);
    if (full.size() > 1000) {
      len->brief.push_back(double(b.size()));
      len->ratio.push_back(double(b.size()) / double(full.size()));
    }
    if (ord_depth(a) * 2 > CALC_MAX_DEPTH || full.size() > CALC_MAX_EXPANDED) continue;
    CalcParse p = parse(b);
    ASSERT_TRUE(p.ok) << digits << ": " << b.substr(0, 300) << ": column " << p.column << ": " << p.message;
    if (Ord_compare(p.value, a) != 0) {
      // The full text names another ordinal too (two ordinals written alike):
      // the compact text reads as the full one.
      CalcParse q = parse(full);
      ASSERT_TRUE(q.ok);
      EXPECT_EQ(Ord_compare(p.value, q.value), 0) << digits << ": " << b.substr(0, 300);
      Ord_free(q.value);
      len->alike++;
    }
    else {
      // Read back, it prints as the same compact text.
      ASSERT_EQ(markup_brief(ord_text(p.value, row.f)), b) << digits << ": " << b.substr(0, 300);
    }
    Ord_free(p.value);
    len->read_back++;
  }
}

void report(const char* kind, const char* digits, const Lengths& len) {
  std::printf("  %s, row %s: %zu texts (%zu read back, %zu of them written alike for two ordinals), %zu of more than 1000\n"
              "    characters, %zu of those compact in at most 200, %zu in at most a tenth\n",
              kind, digits, len.texts, len.read_back, len.alike, len.brief.size(), len.short_ones(), within_a_tenth(len));
  percentiles("compact length", len.brief);
  percentiles("compact / full", len.ratio);
}

struct WallJob {
  void (*descend)(Ord top, uint32_t seed, std::vector<Ord>* out);
  uint32_t seeds;
  std::vector<const char*> rows;
  std::vector<Lengths> lengths;
};

void run_wall(void* arg) {
  WallJob* job = static_cast<WallJob*>(arg);
  std::vector<Ord> ordinals;
  Ord tops[] = {Ord_maketop(), Ord_makeI()};
  for (uint32_t seed = 1; seed <= job->seeds; seed++) {
    for (Ord top : tops) job->descend(top, seed * 2 + (top.count && Ord_isI(top)), &ordinals);
  }
  for (Ord top : tops) Ord_free(top);
  for (const char* digits : job->rows) {
    job->lengths.emplace_back();
    check_texts(ordinals, digits, &job->lengths.back());
    if (::testing::Test::HasFatalFailure()) break;
  }
  free_all(&ordinals);
}

// Descents of 40 to 150 steps, each to a random one of the first 2 to 9
// elements (the first excepted), on from the limit part of a successor and
// from the top again at 0; every element reached is kept.
void step_descent(Ord top, uint32_t seed, std::vector<Ord>* out) {
  std::mt19937 rng(seed);
  Ord current = Ord_copy(top);
  for (uint32_t steps = 40 + rng() % 111; steps > 0; steps--) {
    std::vector<Ord> e = elements(current, 2 + rng() % 8);
    if (e.empty()) break;
    Ord_free(current);
    current = next_from(e[1 + rng() % (e.size() - 1)]);
    out->push_back(Ord_copy(current));
    free_all(&e);
    if (current.count == 0) {
      Ord_free(current);
      current = Ord_copy(top);
    }
  }
  Ord_free(current);
}

// How many descents from each top: the test's own, or more to measure
// (BRIEF_DESCENTS=300 for the figures of bench/README.md).
uint32_t descents(uint32_t own) {
  const char* e = std::getenv("BRIEF_DESCENTS");
  return e && std::atoi(e) > 0 ? uint32_t(std::atoi(e)) : own;
}

// The deep views: under every row that writes coefficients (.k) the compact
// form of nearly every long text is at most a tenth of it (all but about one
// in sixty, whose targets' own texts hold little to compress); where they are
// off, a coefficient is a sum of equal terms, which the compact form leaves as
// it is. The share compact in at most 200 characters is reported.
TEST(CalcParseBrief, DeepViewsAtTheSoftWallReadBackShort) {
  WallJob job{wall_view, descents(100), {"111111", "110001", "000000"}, {}};
  run_with_big_stack(run_wall, &job);
  ASSERT_EQ(job.lengths.size(), job.rows.size());
  for (size_t r = 0; r < job.rows.size(); r++) {
    const Lengths& len = job.lengths[r];
    report("views", job.rows[r], len);
    EXPECT_GT(len.brief.size(), 100u) << "the views hold long texts";
    EXPECT_GT(len.read_back * 10, len.texts * 9);
    if (job.rows[r][1] == '0') continue;
    EXPECT_GE(within_a_tenth(len) * 100, len.ratio.size() * 95) << job.rows[r];
  }
}

// The zooms reach texts longer and less regular (every level adds a map of its
// own count), two descents' worth of them alike: exact, idempotent and never
// longer; their lengths are reported.
TEST(CalcParseBrief, ZoomsToTheSoftWallReadBack) {
  WallJob job{wall_zoom, descents(1), {"111111", "110001"}, {}};
  run_with_big_stack(run_wall, &job);
  ASSERT_EQ(job.lengths.size(), job.rows.size());
  for (size_t r = 0; r < job.rows.size(); r++) {
    const Lengths& len = job.lengths[r];
    report("zooms", job.rows[r], len);
    EXPECT_GT(len.brief.size(), 50u);
    EXPECT_GT(len.read_back * 10, len.texts * 6);
  }
}

}  // namespace

namespace {

// Descents by random elements, every text under one of all the rows in turn:
// each compact text is exact (read back and printed again, the same) and
// never longer than the full text; how much shorter is bounded below.
void run_steps(void* arg) {
  Lengths* len = static_cast<Lengths*>(arg);
  Ord tops[] = {Ord_maketop(), Ord_makeI()};
  size_t k = 0;
  for (uint32_t seed = 1; seed <= descents(2); seed++) {
    for (Ord top : tops) {
      std::vector<Ord> ordinals;
      step_descent(top, 7919 * seed + (Ord_isI(top) ? 1 : 0), &ordinals);
      for (Ord a : ordinals) {
        // The six switches of the psi-based forms in turn, the seventh off:
        // the lengths below were measured over these; the finitary Veblen
        // forms have round trips of their own.
        const size_t r = k++ % (size_t(1) << (ROW_FLAGS - 1));
        char digits[ROW_FLAGS + 1] = {0};
        for (uint32_t i = 0; i + 1 < ROW_FLAGS; i++) digits[i] = char('0' + ((r >> (ROW_FLAGS - 2 - i)) & 1));
        digits[ROW_FLAGS - 1] = '0';
        check_texts({a}, digits, len);
        if (::testing::Test::HasFatalFailure()) break;
      }
      free_all(&ordinals);
    }
  }
  for (Ord top : tops) Ord_free(top);
}

TEST(CalcParseBrief, StepDescentsUnderEveryRowAreExactAndShort) {
  Lengths len;
  run_with_big_stack(run_steps, &len);
  report("steps", "all", len);
  EXPECT_GT(len.brief.size(), 50u) << "the descents reach long texts";
  EXPECT_GT(len.read_back * 10, len.texts * 7);
  // These descents record every random choice in the text: far from 200
  // characters, the compact form still takes off most of each long text.
  std::vector<double> ratio = len.ratio;
  std::sort(ratio.begin(), ratio.end());
  ASSERT_FALSE(ratio.empty());
  EXPECT_LE(ratio[ratio.size() / 2], 0.1);
  EXPECT_LE(ratio[ratio.size() * 9 / 10], 0.3);
  EXPECT_LE(ratio.back(), 0.7);
}

}  // namespace
