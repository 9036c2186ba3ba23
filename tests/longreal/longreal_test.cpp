// LongReal against its documented examples and against exact GMP arithmetic.
#include "longreal/longreal.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Limbs = std::vector<uint16_t>;

Limbs limbs_of(LongReal a) { return Limbs(a.limbs, a.limbs + a.count); }

// A LongReal over a vector's storage (borrowed; never freed).
LongReal view_of(Limbs& v) { return LongReal{uint32_t(v.size()), v.data()}; }

// Exact value in units of 0.0001.
mpz_class units(LongReal a) {
  mpz_class v = 0, w = 1;
  for (uint32_t i = 0; i < a.count; i++) {
    long digit = a.limbs[i] - (i + 1 == a.count ? 5000 : 0);
    v += w * digit;
    w *= 10000;
  }
  return v;
}

std::string dump(LongReal a) {
  std::string s = "(";
  for (uint32_t i = 0; i < a.count; i++) s += std::to_string(a.limbs[i]) + (i + 1 < a.count ? "," : ")");
  return s;
}

bool canonical(LongReal a) {
  if (a.count == 1) return true;
  uint16_t top = a.limbs[a.count - 1], below = a.limbs[a.count - 2];
  return !(top == 5000 && below <= 4999) && !(top == 4999 && below >= 5000);
}

// Within two units of 0.0001 of x, or the double's own rounding beyond ~15 digits.
bool close_to(LongReal r, double x) {
  mpq_class diff = mpq_class(units(r)) - mpq_class(x) * 10000;
  return abs(diff) <= 2 + std::fabs(x) * 1e4 * 1e-14;
}

bool limbs_in_range(LongReal a) {
  for (uint32_t i = 0; i < a.count; i++)
    if (a.limbs[i] > 9999) return false;
  return true;
}

TEST(LongRealFromDouble, DocumentedExamples) {
  struct Case {
    double x;
    Limbs limbs;
  } cases[] = {
      {0.0, {0, 5000}},           {1.0, {0, 5001}},          {-0.25, {7500, 4999}},
      {5000.0, {0, 5000, 5000}},  {-5000.0, {0, 0}},         {5040.0, {9999, 5039, 5000}},
      {123.4567, {4566, 5123}},
  };
  for (const Case& c : cases) {
    LongReal r = LongReal_fromdouble(c.x);
    EXPECT_EQ(limbs_of(r), c.limbs) << c.x;
    LongReal_free(r);
  }
}

// Around +-5000 * 10000^n the limb count is taken from a logarithm that can
// fall on the wrong side of an integer; every result must still be a valid
// number close to x.
TEST(LongRealFromDouble, LimbBoundariesStayValid) {
  for (double edge : {5000.0, -5000.0, 5e7, -5e7, 5e11, -5e11}) {
    double x = edge;
    for (int step = 0; step < 40; step++) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 80; step++, x = std::nextafter(x, edge * 2)) {
      LongReal r = LongReal_fromdouble(x);
      ASSERT_TRUE(limbs_in_range(r)) << x;
      EXPECT_TRUE(close_to(r, x)) << x;
      LongReal_free(r);
    }
  }
  // The few doubles just below -5000 once floored the top limb to -1.
  LongReal r = LongReal_fromdouble(-5000.000000000008);
  EXPECT_TRUE(limbs_in_range(r));
  EXPECT_EQ(r.count, 3u);
  EXPECT_NEAR(LongReal_asdouble(r), -5000.0, 1e-3);
  LongReal_free(r);
}

TEST(LongRealFromDouble, RandomDoublesWithinOneUnitBelowOrAbove) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mag(-4, 11), sign(-1, 1);
  for (int k = 0; k < 20000; k++) {
    double x = std::pow(10.0, mag(rng)) * (sign(rng) < 0 ? -1 : 1);
    LongReal r = LongReal_fromdouble(x);
    ASSERT_TRUE(limbs_in_range(r)) << x;
    ASSERT_TRUE(close_to(r, x)) << x;
    LongReal_free(r);
  }
}

TEST(LongRealLincomb, DocumentedExamples) {
  Limbs one{0, 5001}, tiny{1, 5000}, big{0, 9999};
  LongReal d = LongReal_lincomb(view_of(one), view_of(tiny), 1.0, -1.0);
  EXPECT_EQ(limbs_of(d), (Limbs{9999, 5000}));
  LongReal_free(d);
  LongReal s = LongReal_lincomb(view_of(big), view_of(big), 1.0, 1.0);
  EXPECT_EQ(limbs_of(s), (Limbs{0, 9998, 5000}));
  LongReal_free(s);
  for (Limbs a : {Limbs{1234, 5678, 4321, 7777}, Limbs{42}, Limbs{0, 5000}}) {
    LongReal z = LongReal_lincomb(view_of(a), view_of(a), 1.0, -1.0);
    EXPECT_EQ(limbs_of(z), (Limbs{5000}));
    LongReal_free(z);
  }
  // The cut coefficients arrive as 2983/10000 and 7017/10000 of 10000 and 0.
  Limbs ten_thousand{0, 0, 5001}, zero{5000};
  LongReal c = LongReal_lincomb(view_of(ten_thousand), view_of(zero), 0.29829617100000005, 0.701703829);
  EXPECT_EQ(units(c), 2983 * 10000);
  LongReal_free(c);
  LongReal c2 = LongReal_lincomb(view_of(zero), view_of(ten_thousand), 0.0, 0.701703829);
  EXPECT_EQ(units(c2), 7017 * 10000);
  LongReal_free(c2);
}

// Coefficient to four decimals, as the combination applies it: (integer, ten-thousandths).
std::pair<long, long> quantise(double s) {
  long si = long(std::floor(s + 0.00005));
  long sf = long(std::floor((s - si) * 10000 + 0.5));
  return {si, sf};
}

long trunc_div(long a, long b) { return a / b; }

Limbs random_limbs(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> len(1, 9), digit(0, 9999), pick(0, 9);
  Limbs v(size_t(len(rng)));
  for (uint16_t& d : v) d = uint16_t(digit(rng));
  // Tops next to the sign boundary exercise the carries and the folding.
  int p = pick(rng);
  if (p < 3) v.back() = uint16_t(p == 0 ? 4999 : p == 1 ? 5000 : 5001);
  return v;
}

double random_coef(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(-1, 1), zoom(-0.3, 9.2);
  std::uniform_int_distribution<int> kind(0, 3);
  switch (kind(rng)) {
    case 0: return unit(rng);
    case 1: return std::exp(zoom(rng)) * (unit(rng) < 0 ? -1 : 1);  // up to ~9900
    case 2: return double(std::uniform_int_distribution<int>(-3, 3)(rng));
    default: return std::round(unit(rng) * 10000) / 10000;
  }
}

TEST(LongRealLincomb, MatchesExactArithmetic) {
  std::mt19937_64 rng(2026);
  int checked = 0;
  while (checked < 50000) {
    Limbs a = random_limbs(rng), b = random_limbs(rng);
    double s = random_coef(rng), t = random_coef(rng);
    if (std::fabs(s) + std::fabs(t) >= 9999.0) continue;
    LongReal la = view_of(a), lb = view_of(b);
    auto [si, sf] = quantise(s);
    auto [ti, tf] = quantise(t);
    // Exact s*A + t*B in units of 1e-8; the part below 0.0001 is rounded as
    // "(L + 5000) / 10000 truncated", L being the sub-unit products.
    mpz_class exact = (si * 10000 + sf) * units(la) + (ti * 10000 + tf) * units(lb);
    long a0 = long(a[0]) - (a.size() == 1 ? 5000 : 0), b0 = long(b[0]) - (b.size() == 1 ? 5000 : 0);
    long below = a0 * sf + b0 * tf;
    mpz_class rest = exact - below;
    ASSERT_TRUE(mpz_divisible_ui_p(rest.get_mpz_t(), 10000));
    mpz_class expected = rest / 10000 + trunc_div(below + 5000, 10000);

    LongReal r = LongReal_lincomb(la, lb, s, t);
    ASSERT_TRUE(limbs_in_range(r));
    ASSERT_TRUE(canonical(r)) << r.count;
    ASSERT_LE(r.count, std::max(a.size(), b.size()) + 1);
    ASSERT_EQ(units(r), expected) << "s=" << s << " t=" << t << " la=" << a.size() << " lb=" << b.size();
    LongReal_free(r);
    checked++;
  }
}

TEST(LongRealCompare, MatchesExactOrder) {
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> mag(-5, 14), unit(-1, 1);
  auto make = [&](int kind) {
    if (kind == 0) {
      double x = std::pow(10.0, mag(rng)) * (unit(rng) < 0 ? -1 : 1);
      return LongReal_fromdouble(unit(rng) < -0.8 ? 0.0 : x);
    }
    Limbs v = random_limbs(rng);
    Limbs z{5000};
    return LongReal_lincomb(view_of(v), view_of(z), 1.0, 0.0);  // canonical copy
  };
  for (int k = 0; k < 30000; k++) {
    LongReal a = make(k % 2), b = make((k / 2) % 2);
    if (k % 7 == 0) {  // equal values of different lengths and forms
      LongReal_free(b);
      b = LongReal_lincomb(a, a, 1.0, 0.0);
    }
    int exact = cmp(units(a), units(b));
    exact = exact < 0 ? -1 : exact > 0 ? 1 : 0;
    ASSERT_EQ(LongReal_lt(a, b), exact < 0 ? 1 : 0) << k << " " << dump(a) << " vs " << dump(b);
    ASSERT_EQ(LongReal_lt(b, a), exact > 0 ? 1 : 0) << k;
    LongReal_free(a);
    LongReal_free(b);
  }
}

TEST(LongRealCompare, AgainstDoubles) {
  Limbs hundredth{5100}, zero{5000};
  EXPECT_EQ(LongReal_ltd(view_of(hundredth), 1.0), 1);
  EXPECT_EQ(LongReal_led(view_of(zero), 0.0), 1);
  EXPECT_EQ(LongReal_ged(view_of(zero), 0.0), 1);
  EXPECT_EQ(LongReal_ltd(view_of(zero), 0.0), 0);
  EXPECT_EQ(LongReal_gtd(view_of(zero), 0.0), 0);
  // Doubles in (-0.5, 0.5) convert with a redundant top limb; the order must
  // still be the values' (-0.3 < -0.25, 0.2 > 0.1).
  Limbs minus_three_tenths{2000}, two_tenths{7000};
  EXPECT_EQ(LongReal_ltd(view_of(minus_three_tenths), -0.25), 1);
  EXPECT_EQ(LongReal_gtd(view_of(minus_three_tenths), -0.25), 0);
  EXPECT_EQ(LongReal_gtd(view_of(two_tenths), 0.1), 1);
  // Window edges and widths against positions around them.
  for (double edge : {0.0, 864.0, 1280.0, -3.5, 1e9}) {
    for (double x : {edge - 1.0, edge - 0.0001, edge, edge + 0.0001, edge + 1.0}) {
      LongReal a = LongReal_fromdouble(x);
      LongReal e = LongReal_fromdouble(edge);
      int c = cmp(units(a), units(e));
      EXPECT_EQ(LongReal_ltd(a, edge), c < 0) << x;
      EXPECT_EQ(LongReal_led(a, edge), c <= 0) << x;
      EXPECT_EQ(LongReal_gtd(a, edge), c > 0) << x;
      EXPECT_EQ(LongReal_ged(a, edge), c >= 0) << x;
      LongReal_free(a);
      LongReal_free(e);
    }
  }
}

TEST(LongRealAsDouble, ClampBeyondFiveLimbs) {
  Limbs five{1, 2, 3, 4, 5001}, six_pos{0, 0, 0, 0, 0, 5000}, six_neg{9999, 9999, 9999, 9999, 9999, 4999};
  EXPECT_DOUBLE_EQ(LongReal_asdouble(view_of(five)), 1e12 + 4e8 + 3e4 + 2 + 1e-4);
  EXPECT_EQ(LongReal_asdouble(view_of(six_pos)), 1e20);
  EXPECT_EQ(LongReal_asdouble(view_of(six_neg)), -1e20);
  Limbs quarter{7500, 4999};
  EXPECT_EQ(LongReal_asdouble(view_of(quarter)), -0.25);
}

// Results reuse the limb arrays of freed numbers, by size class. Numbers of
// lengths on both sides of every class boundary, and beyond the recycled
// lengths, are made and freed in a shuffled order while others stay alive: a
// live number must keep its value (no array handed out twice, none too short),
// and every result must be right whatever array it got.
TEST(LongRealArrays, RecycledArraysNeverShareOrShrink) {
  std::mt19937_64 rng(1218);
  std::uniform_int_distribution<int> digit(0, 9999);
  const uint32_t lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 64, 127, 128, 129, 130, 300};
  // A canonical number of exactly n limbs: top 5001..9999 cannot fold.
  auto number_of = [&](uint32_t n) {
    Limbs v(n);
    for (uint16_t& d : v) d = uint16_t(digit(rng));
    v.back() = uint16_t(5001 + digit(rng) % 4999);
    if (n == 1) v[0] = uint16_t(digit(rng));
    Limbs zero{5000};
    return LongReal_lincomb(view_of(v), view_of(zero), 1.0, 0.0);
  };
  struct Live {
    LongReal r;
    mpz_class value;
  };
  std::vector<Live> live;
  for (int round = 0; round < 4000; round++) {
    if (live.size() > 40 || (!live.empty() && rng() % 3 == 0)) {
      size_t i = size_t(rng() % live.size());
      ASSERT_EQ(units(live[i].r), live[i].value) << "a live number was overwritten";
      LongReal_free(live[i].r);
      live[i] = live.back();
      live.pop_back();
      continue;
    }
    const uint32_t n = lengths[rng() % (sizeof lengths / sizeof lengths[0])];
    LongReal r = number_of(n);
    ASSERT_EQ(r.count, n);
    // Half of them are derived: a sum over a recycled array must be exact too.
    if (rng() % 2 && !live.empty()) {
      const Live& other = live[rng() % live.size()];
      LongReal sum = LongReal_lincomb(r, other.r, 1.0, 1.0);
      ASSERT_EQ(units(sum), units(r) + other.value);
      LongReal_free(r);
      r = sum;
    }
    for (const Live& l : live) ASSERT_NE(l.r.limbs, r.limbs) << "one array handed out twice";
    live.push_back({r, units(r)});
  }
  for (Live& l : live) {
    EXPECT_EQ(units(l.r), l.value);
    LongReal_free(l.r);
  }
}

// An operand may be combined with itself, and a copy of the value reads the
// same array as its owner until the owner frees it.
TEST(LongRealArrays, AliasedOperandsAndCopies) {
  Limbs v{1234, 5678, 9999, 5003};
  Limbs zero{5000};
  LongReal a = LongReal_lincomb(view_of(v), view_of(zero), 1.0, 0.0);
  const mpz_class va = units(a);
  LongReal copy = a;
  LongReal twice = LongReal_lincomb(a, copy, 1.0, 1.0);
  EXPECT_EQ(units(twice), 2 * va);
  LongReal none = LongReal_lincomb(a, a, 1.0, -1.0);
  EXPECT_EQ(limbs_of(none), (Limbs{5000}));
  EXPECT_EQ(units(copy), va) << "the operands are only read";
  LongReal_free(none);
  LongReal_free(twice);
  LongReal_free(a);
  LongReal_free(LongReal{});  // an empty value owns nothing
  // Freed numbers of every class and thousands of one class, beyond what the
  // free lists keep: the surplus returns to the heap and results stay exact.
  std::vector<LongReal> many;
  for (int i = 0; i < 3000; i++) many.push_back(LongReal_fromdouble(1e9 + i));
  for (LongReal r : many) LongReal_free(r);
  for (int i = 0; i < 3000; i++) {
    LongReal r = LongReal_fromdouble(2e9 + i);
    ASSERT_TRUE(close_to(r, 2e9 + i)) << i << " " << dump(r);
    many[size_t(i)] = r;
  }
  for (LongReal r : many) LongReal_free(r);
}

}  // namespace
