// Ordinals as TeX-like text under a notation row (seven on/off flags choosing the
// classical notations that may replace bare psi terms), plain or marked up for
// drawing. Owns display_scratch, the buffer the markup passes run in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ordinal/ord.h"

// Flag indexes of a notation row.
enum : uint32_t {
  ROW_NATURAL = 0,   // "n"
  ROW_MULTIPLE = 1,  // "alpha.n"
  ROW_POWER = 2,     // "omega^alpha"
  ROW_EPSILON = 3,   // "epsilon_alpha"
  ROW_VEBLEN = 4,    // "varphi_alpha(beta)"
  ROW_OMEGA = 5,     // "Omega_alpha"
  ROW_VEBLEN_N = 6,  // "varphi(alpha,beta,gamma)": phi(a_n,...,a_0), n >= 2
  ROW_FLAGS = 7,
};
// Rows written with the first six digits only keep this column off.
constexpr uint32_t ROW_FLAGS_SHORT = 6;
// The default row: the six classical notations on, varphi(a_n,...,a_0) off.
extern const uint32_t ORD_DEFAULT_ROW[ROW_FLAGS];

// Longest plain text that Ord_display runs the markup passes over.
constexpr size_t DISPLAY_MAX_PLAIN = 9999;
// A script without braces ("^a", 2 bytes) grows by 11 bytes, the most any
// source byte grows: 6.5 bytes per byte, plus the terminating 0.
constexpr size_t DISPLAY_SCRATCH_SIZE = DISPLAY_MAX_PLAIN * 13 / 2 + 8;
extern char display_scratch[DISPLAY_SCRATCH_SIZE];

// The writer recurses this many levels of an ordinal deep on the native stack;
// deeper parts are written afterwards and spliced in, a level of recursion
// per this many levels (the browser's native stack is about 1 MB).
constexpr uint32_t MARKUP_NATIVE_LEVELS = 96;
// MARKUP_NATIVE_LEVELS; a test sets 1 to splice from the first level on.
extern uint32_t markup_native_levels;

// The plain text of a under row, a new heap block (free()).
char* Ord_markup(Ord a, const uint32_t* row);
// As Ord_markup, but null (and nothing kept) once the text would pass limit
// bytes; *length, if given, receives the text's length.
char* Ord_markup_bounded(Ord a, const uint32_t* row, size_t limit, size_t* length);
// The first limit bytes of Ord_markup's text (all of it when shorter), built no
// further than that; *cut tells whether more would follow. New heap block.
char* Ord_markup_prefix(Ord a, const uint32_t* row, size_t limit, size_t* length, bool* cut);
// The text in marked-up form (Greek glyphs, script records), a new heap block.
// A plain text longer than DISPLAY_MAX_PLAIN is laid out in its compact form
// (ordinal/elide.h), cut to its beginning and end around an ellipsis where
// even that is longer.
char* Ord_display(Ord a, const uint32_t* row);
// Ord_display of a plain text that Ord_markup made: takes t over and returns
// the marked-up text.
char* Ord_display_plain(char* t);

// The pieces of the epsilon and Veblen forms that reading a text back needs too.
// The normalised term: (k, 0, psi_0(X)) with X nonzero ending in a term of
// nonzero subscript (an epsilon number, which psi_0 maps to itself) reads as
// (k, 0, X); every other term is itself.
OrdTerm Ord_normterm(const OrdTerm& t);
// Start of the longest run at the end of beta of terms psi_m(b) with b < bound.
uint32_t Ord_tail_run(Ord beta, Ord m, Ord bound);
// Whether an index term (k, 0, b), which the epsilon and Veblen forms write in
// place of a term psi_m(b) of beta, names omega^b·k as those forms need: b is
// countable (every term of subscript 0) and its text means omega^b, because
// the omega^alpha switch is on (power: the text is omega^{b}), or b is below
// epsilon_0 (no nonzero subscript at any depth, psi_0(b) = omega^b), or b is
// an epsilon number psi_0(X) that Ord_normterm writes as itself.
bool Ord_index_exact(Ord b, bool power);
// Whether the epsilon form of psi_nu(beta), m = nu + 1, names it: every term
// of the run R at the end of beta has an exact argument.
bool Ord_epsilon_exact(Ord beta, Ord m, bool power);
// Whether the Veblen form of psi_nu(beta) names it: with L = psi_m(x) beta's
// last term, the terms of subscript m of x have exact arguments, and every
// argument in the run R has no term of a subscript strictly between 0 and m
// (the form would drop it) and an exact run of subscript-0 terms at its end.
bool Ord_veblen_exact(Ord beta, Ord m, bool power);
