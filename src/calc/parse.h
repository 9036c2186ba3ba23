// Parser of ordinal texts: every text the viewer writes, under any notation
// row, read back to the ordinal it stands for; shared by ordline-calc and the
// viewer's go-to box. Stateless.
//
// Forms: 0 and naturals; sums A+B whose terms do not increase (equal terms
// repeated stand for a coefficient); coefficients A.k; psi_{A}(B); Omega and
// Omega_{A}; omega and omega^{A}; epsilon_{A}; varphi_{A}(B); I alone or as
// psi_{0}(I); parentheses group. A script is {...} or one token (a number,
// omega, Omega), as in omega^2 or psi_0(1). A run of one chain of nesting
// steps may be written once with its count, {C}^{[k]}(X), and a part that
// repeats once under a name, T where b = D (ordinal/brief.h).
// The Greek letters may be typed in UTF-8: ω omega, Ω Omega, ε or ϵ epsilon,
// φ or ϕ varphi, ψ psi. A form reads as the ordinal the viewer writes that
// way, and only such an ordinal: a form the notation never writes for the
// value it would stand for, a term not in Buchholz normal form, or a sum not
// already combined is refused with one line, never read as another ordinal.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/limits.h"
#include "ordinal/ord.h"

struct CalcParse {
  Ord value;               // on success: a fresh deep tree, released with Ord_free
  int ok = 0;
  size_t column = 0;       // on failure: 1-based byte column of the problem in the text
  size_t char_column = 0;  // the same column counted in characters (a Greek letter is one)
  char message[256] = {0};
};

// Texts nested deeper than 256 levels are read in groups ahead of the parse,
// one every this many levels, so that the parser's recursion stays this deep
// (the browser's native stack is about 1 MB); 0 reads no group ahead (tests).
constexpr uint32_t CALC_GROUP_STRIDE = 64;
extern uint32_t calc_group_stride;

// Parses text[0..len). Deeply nested texts are parsed on a stack of their own,
// so any caller's stack will do; the value is as deep as the text, and what
// the caller does with it recursively needs a stack to match.
CalcParse calc_parse(const char* text, size_t len);
