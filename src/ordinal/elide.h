// Shortened ordinal texts: the compact form of a plain text, and texts cut to
// their beginning and end with an ellipsis between them, at a step boundary,
// so that what stays is well formed (every brace, bracket and parenthesis
// closed) and the markup passes lay it out as usual. Plain texts in, plain
// texts out; the callers decide what fits by measuring. Stateless.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The ellipsis in a plain text: the Windows-1252 byte of "…", which the
// built-in font draws as three dots low on the line (glyph 133). It is no
// letter, digit or script mark, so both markup passes pass it over.
constexpr char ELIDE_MARK = '\x85';

// The cut that keeps the text's beginning up to about `head` bytes: with G the
// innermost group (between braces, brackets or parentheses, or the whole text)
// holding byte position head, the ellipsis replaces the rest of G's content
// from the last term boundary ('+' at G's level, or G's start) at or before
// head. Everything after G stays: the text's end is kept whole. A cut after a
// term of a sum also comes keeping the sum's last term (t1+t2+…+tk): the
// middle terms go before any term is cut into. head >= the
// text's length gives the text itself; head = 0 the ellipsis alone.
//   psi_{0}(Omega_{Omega_{psi_{0}(1)}})+1, head 20 -> psi_{0}(Omega_{Omega_{…}})+1
// `complete` false says the text is only the beginning of a longer text: its
// end is then not known, and the groups still open at the cut are closed
// after the ellipsis in their order.
std::string elide_cut(std::string_view plain, size_t head, bool complete = true);

// The longest cut of `plain` that `fits` accepts, or the empty text when not
// even the ellipsis alone fits. Up to a few dozen cuts every one is tried;
// beyond, the cuts are searched by halving their length and a few longer
// ones tried past the one found, so the texts tried stay few. `fits` is
// called with a plain text and ctx.
using ElideFits = bool (*)(const std::string& text, void* ctx);
std::string elide_fit(std::string_view plain, ElideFits fits, void* ctx, bool complete = true);
// As elide_fit, but only cuts that keep byte `keep` of plain (the part that
// tells a text from its neighbours); the empty text when none fits.
std::string elide_fit_from(std::string_view plain, size_t keep, ElideFits fits, void* ctx, bool complete = true);

// Widens [*a, *b) to whole terms of the innermost group (brace, bracket or
// parenthesis pair, or the whole text) that holds it: what is left between
// the two is well formed, and what lies outside is the same text around it.
//   omega^{omega^{5}.2+omega+3}, [15, 16) -> [9, 19): omega^{5}.2
void elide_term_span(std::string_view t, size_t* a, size_t* b);
// The end of the group that position `at` lies in: its closer, or the text's
// length at the top level.
size_t elide_group_end(std::string_view t, size_t at);
// The path from the text's top level down to byte `at` and out again: of
// every group holding `at`, the term that holds it, its other terms each side
// one ellipsis ("+…" after, "…+" before).
//   omega^{omega^{3}+omega.2+x+1}+5, at the x -> omega^{…+x+…}+…
std::string elide_spine(std::string_view t, size_t at);
