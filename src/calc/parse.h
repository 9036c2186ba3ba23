// Parser of ordinal texts as the viewer writes them with the omega-power,
// epsilon and Veblen notations off: 0, naturals, psi_{A}(B), Omega, Omega_{A},
// omega, I, sums A+B (by Ord_add) and coefficients A.k. Stateless.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ordinal/ord.h"

// Largest natural number or coefficient accepted: 4294967295 is the marker ORD_I.
constexpr uint32_t CALC_MAX_NATURAL = 4294967294u;
// Deepest nesting of subscripts, arguments and parentheses accepted.
constexpr uint32_t CALC_MAX_DEPTH = 1000;

struct CalcParse {
  Ord value;            // on success: a fresh deep tree, released with Ord_free
  int ok = 0;
  size_t column = 0;    // on failure: 1-based column of the problem in the text
  char message[160] = {0};
};

// Parses text[0..len). I is accepted alone or as the argument of psi_0 only.
CalcParse calc_parse(const char* text, size_t len);
