// The compact form of ordinal texts: a run of k >= 2 copies of one chain of
// nesting steps around an inner text X is written once, as the map with its
// hole x, its count and its start,
//     {psi_{0}(Omega_{Omega_{x}})}^{[237]}(epsilon_{0})
// (x -> psi_0(Omega_{Omega_x}) applied 237 times to epsilon_0), a part that
// occurs several times is written once under a name,
//     omega^{b+7}+omega^{b+6}.7 where b = omega^{7}.8+omega^{6}
// and the whole is read back by writing it out again. No state.
//
// Grammar of the spelling, on top of the texts Ord_markup writes:
//     map   := '{' C '}' '^{[' k ']}' '(' X ')'
// C is a text with exactly one hole x (not counting the holes of maps inside
// it), nested inside at least one brace or parenthesis pair of C; k is a
// decimal >= 2 without leading zeros; X is a text, which may hold the hole of
// an enclosing map. The map stands for C[C[...C[X]...]] with k copies of C.
// A '{' right after '^' or '_' opens a script; every other '{' opens a map.
//     named := T ' where ' name ' = ' D { ', ' name ' = ' D }
// T with every name replaced by its text D. A name is a lowercase letter other
// than x with no letter beside it, digits after it if need be (b, c, b2); a
// definition may hold maps, a map's hole and the names defined after it, and
// ends at a ',' outside brackets; spaces around where, '=' and ',' are free.
// A name right after '^' or '_', or before a coefficient where it stands for
// more than one term or a term with a coefficient, is refused.
//     apply := name '(' X ')'
// A name whose definition holds the hole x (a context), applied to X: its
// text with X in place of x. X may hold maps and the hole of an enclosing
// map; a map's chain may be a context's name alone ({b}^{[3]}(2)).
//     levels := '{' C '}' '^{[' k1 ',' ... ',' km ']}' '(' X ')'
// m >= 2 levels, each k >= 1: C applied k1 times around C applied k2 times
// ... around X, where C holds a map counted a,b,... (a, b >= 1, a != b): a at
// the first level, b at the second, 2b-a at the third, ..., each at least 1.
// Such a count is read only in its listed map's chain (never in a definition
// or in X). The labels' form (markup_brief_maps) writes one map per level.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The compact form of a plain text that Ord_markup wrote (any row): every run of k >= 2
// consecutive copies of one chain of nesting steps around an inner text written once with its count,
// and what repeats named once where that is shorter still. One text per plain text, never longer.
std::string markup_brief(std::string_view plain);
// The compact form with maps alone, for the texts the viewer lays out: a label
// or read-out cut short to fit would lose the definitions its names need.
std::string markup_brief_maps(std::string_view plain);

// ---- writing a compact text out again ----------------------------------------

// One piece of a written-out text: bytes of the compact text, or another
// piece list repeated.
struct BriefItem {
  size_t src = 0;      // literal: first byte in the compact text
  size_t len = 0;      // literal: byte count (0 for a repetition)
  uint32_t doc = 0;    // repetition: the repeated list
  uint64_t count = 0;  // repetition: how often (0 for a literal)
};
struct BriefDoc {
  std::vector<BriefItem> items;
  uint64_t length = 0;  // bytes written out, saturated above the bound
};

struct BriefExpansion {
  int ok = 0;
  std::string text;          // on success: the full text
  size_t error_at = 0;       // on failure: 0-based byte of the compact text
  std::string message;       // on failure: the problem
  size_t compact_length = 0;
  std::vector<BriefDoc> docs;  // how text was made, for brief_origin
  uint32_t top = 0;
};

// Writes a compact text out in full; refused (with the byte it concerns) when
// the spelling is broken, the compact text nests brackets deeper than
// max_depth or the full text would pass limit bytes. Reading recurses once per
// map level: deep ones need a big stack (core/bigstack.h).
BriefExpansion brief_expand(std::string_view compact, size_t limit, uint32_t max_depth);
// The byte of the compact text from which byte `offset` of e.text was copied
// (offset = e.text.size() gives the compact text's length).
size_t brief_origin(const BriefExpansion& e, size_t offset);
// The bytes of t that the word where at its start and the definitions after
// it take on a command line, where words are separated by spaces: a text after
// '=' ends at a space or a ',' outside brackets, and a ',' leads to the next
// definition.
size_t brief_where_length(std::string_view t);
// Whether a text uses the compact spelling: a map's brace, its count's
// brackets or a hole letter x.
bool brief_spelled(std::string_view text);
