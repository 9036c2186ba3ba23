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

// ---- Labels (the label pass and the read-out)

// Times a label is fitted again, each time short of the texts placed right
// of it, before it is left out.
constexpr int LABELS_MAX_REFITS = 3;
// Texts fitted beside their neighbours kept from frame to frame; past this
// many the kept ones are dropped.
constexpr size_t LABELS_KEPT_FITS = 512;

// ---- Pictures (--size, --png)

// Widest side accepted before the GL limits are asked: guards the arithmetic.
constexpr int32_t OPTIONS_MAX_SIDE = 1000000;
