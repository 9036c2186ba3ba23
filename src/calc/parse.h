// Parser of ordinal texts: every text the viewer writes, under any notation
// row, read back to the ordinal it stands for; shared by ordline-calc and the
// viewer's go-to box. Stateless.
//
// Forms: 0 and naturals; sums A+B whose terms do not increase (equal terms
// repeated stand for a coefficient); coefficients A.k; psi_{A}(B); Omega and
// Omega_{A}; omega and omega^{A}; epsilon_{A}; varphi_{A}(B); I alone or as
// psi_{0}(I); parentheses group. A script is {...} or one token (a number,
// omega, Omega), as in omega^2 or psi_0(1). A run of one chain of nesting
// steps may be written once with its count, {C}^{[k]}(X) (ordinal/brief.h).
// The Greek letters may be typed in UTF-8: ω omega, Ω Omega, ε or ϵ epsilon,
// φ or ϕ varphi, ψ psi. A form reads as the ordinal the viewer writes that
// way, and only such an ordinal: a form the notation never writes for the
// value it would stand for, a term not in Buchholz normal form, or a sum not
// already combined is refused with one line, never read as another ordinal.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ordinal/ord.h"

// Largest natural number or coefficient accepted: 4294967295 is the marker ORD_I.
constexpr uint32_t CALC_MAX_NATURAL = 4294967294u;
// Deepest nesting of braces and parentheses accepted. The viewer's deepest
// views show ordinals nested some 1,600 levels, their texts at most twice as
// deep; checking a chain of psi_0 terms costs time quadratic in its depth
// (about 1.5 s at this bound), which keeps a bound of its own worth having.
constexpr uint32_t CALC_MAX_DEPTH = 20000;
// A text in the compact spelling of ordinal/brief.h, {C}^{[k]}(X) for C applied
// k times to X, reads as its full text, which may have at most this many
// bytes (the longest answer of ordline-calc) and nest at most CALC_MAX_DEPTH
// levels.
constexpr size_t CALC_MAX_EXPANDED = size_t(16) << 20;

struct CalcParse {
  Ord value;               // on success: a fresh deep tree, released with Ord_free
  int ok = 0;
  size_t column = 0;       // on failure: 1-based byte column of the problem in the text
  size_t char_column = 0;  // the same column counted in characters (a Greek letter is one)
  char message[256] = {0};
};

// Parses text[0..len). Deeply nested texts are parsed on a stack of their own,
// so any caller's stack will do; the value is as deep as the text, and what
// the caller does with it recursively needs a stack to match.
CalcParse calc_parse(const char* text, size_t len);
