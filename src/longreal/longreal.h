// LongReal: signed fixed-point decimal of any length for positions on the line,
// exact to 0.0001 pixel at any zoom depth. Plain value: every operation
// returning one gives it a limb array of its own that the caller frees with
// LongReal_free. Owns the free lists that freed arrays are reused from.
#pragma once
#include <cstdint>

// Layout: limb i has weight 10000^(i-1), least significant first; limbs below
// the top hold 0..9999; the top limb is stored excess-5000 (0..9999 stands for
// -5000..4999) and carries the sign. count >= 1.
struct LongReal {
  uint32_t count;
  uint16_t* limbs;
};

// x truncated (floored) to the 0.0001 grid; may lie one unit below x.
[[nodiscard]] LongReal LongReal_fromdouble(double x);
// s*A + t*B, s and t rounded to four decimals; canonical. Requires |s|+|t| < 10000.
[[nodiscard]] LongReal LongReal_lincomb(LongReal a, LongReal b, double s, double t);
// The value as a double; +-1e20 by sign beyond five limbs.
double LongReal_asdouble(LongReal a);
// The coefficient LongReal_lincomb applies for s: s rounded to four decimals.
double LongReal_coef(double s);
int LongReal_lt(LongReal a, LongReal b);
int LongReal_ltd(LongReal a, double x);
int LongReal_led(LongReal a, double x);
int LongReal_gtd(LongReal a, double x);
int LongReal_ged(LongReal a, double x);
void LongReal_free(LongReal a);

// Limits of LongReal_lincomb's coefficients: beyond this sum the result may need
// more than one extra limb or overflow an accumulator.
constexpr double LONGREAL_COEF_LIMIT = 10000.0;
