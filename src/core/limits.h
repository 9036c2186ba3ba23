// Every bound on input and on the work it causes, in one place: text lengths,
// nesting, compact expansion, counts, placement work and picture sizes. Each is
// checked before the work it bounds starts and is named, with its value, in the
// refusal it causes; the README lists them once ("Limits").
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Ordinal texts (the parser: ordline-calc, the go-to box, --goto, links)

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

// ---- ordline-calc commands

// Most elements fs gives, and the default count.
constexpr unsigned CALC_MAX_ELEMENTS = 100000;
constexpr unsigned CALC_DEFAULT_ELEMENTS = 5;
// Longest answer: texts of deep sequences grow fast.
constexpr size_t CALC_MAX_ANSWER = 16u << 20;
// Longest command line read from standard input.
constexpr size_t CALC_MAX_LINE = 1u << 20;
// Most arena bytes one command may use for its ordinals.
constexpr size_t CALC_MAX_ARENA = size_t(512) << 20;

// ---- Views (--zoom, --view, links)

// Deepest --zoom: far past the plotter's counting wall (about 10^154), beyond
// which nothing more unfolds.
constexpr double OPTIONS_MAX_DECADES = 1000.0;

// ---- Placement (--goto, the go-to box, links, flights)

// Most elements one request of the search for a placement asks of a
// fundamental sequence. Requests double from 8 while the target lies past the
// last element; this many reach past the plotter's counting wall (2 x 1000
// cuts into one interval), so a target still beyond them is beyond the wall.
constexpr uint32_t PLACE_MAX_REQUEST = 2048;
// Most elements of fundamental sequences the search for one placement may
// request in all, over every level of its descent. Random descents to texts
// of up to 100,000 characters ask for at most about 1,200 (141 levels); one
// level asks for at most 4,088 (8 + 16 + ... + PLACE_MAX_REQUEST), so this
// lets some 250 levels lie next to the counting wall.
constexpr uint64_t PLACE_MAX_WORK = 1000000;
// Deepest descent, in expansions from the whole line down to the target.
constexpr uint32_t PLACE_MAX_DEPTH = 1u << 16;

// ---- Pictures (--size, --png)

// Widest side accepted before the GL limits are asked: guards the arithmetic.
constexpr int32_t OPTIONS_MAX_SIDE = 1000000;
