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
// k times to X and names defined after where, reads as its full text, which may have at most this many bytes
// in all (the whole text, however many maps it holds; checked before any of it
// is written out) and nest at most CALC_MAX_DEPTH levels. Reading a full text
// costs about 1.3 us and 90 bytes a byte (a sum of deep towers), so a cmp of
// two such texts stays within some 6 s and 400 MB; the deepest views' texts
// are below 200 KB. A map's count above this bound is refused as it is read.
constexpr size_t CALC_MAX_EXPANDED = size_t(2) << 20;

// Longest text the go-to box holds, typed or pasted: room for a full-form copy
// of the deepest ordinals the parser reads (CALC_MAX_DEPTH levels at about a
// dozen bytes each, with their sums). A paste that would not fit is refused
// whole, never cut.
constexpr size_t GOTO_BOX_CAPACITY = size_t(4) << 20;

// ---- Notation texts

// Most arguments of a term written varphi(a_n,...,a_0). Past it (psi_0 of
// Omega^{Omega^{k}} with k in the billions would be billions of zeros) the
// term keeps the row's other forms, and the parser refuses longer lists.
constexpr uint32_t ORD_VEBLEN_MAX_ARGUMENTS = 256;

// ---- ordline-calc commands

// Most elements fs gives, and the default count.
constexpr unsigned CALC_MAX_ELEMENTS = 100000;
constexpr unsigned CALC_DEFAULT_ELEMENTS = 5;
// Longest answer: texts of deep sequences grow fast.
constexpr size_t CALC_MAX_ANSWER = 16u << 20;
// Longest command line read from standard input: room for a command over two
// of the longest answers (cmp A B of two texts that fs or show wrote), so no
// text the calculator writes is too long to be fed back to it.
constexpr size_t CALC_MAX_LINE = 2 * CALC_MAX_ANSWER + 64;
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
// Smallest picture: below it the frame holds nothing readable (a frame one
// pixel high leaves GL errors behind its drawing).
constexpr int32_t OPTIONS_MIN_WIDTH = 64, OPTIONS_MIN_HEIGHT = 48;
// A picture's buffers (the offscreen surface with its depth buffer, the frame
// read back, the column statistics) take about this many bytes a pixel, on
// top of some 110 MB for the program (measured: 4096x4096 peaks at 277 MB)...
constexpr uint64_t OPTIONS_PICTURE_BYTES_PER_PIXEL = 11;
// ...and may take at most this much: about 48 million pixels, an 8K poster
// (7680x4320) and more; 16384x16384 would take 2.8 GB.
constexpr uint64_t OPTIONS_MAX_PICTURE_BYTES = uint64_t(512) << 20;
// Longest text of an ordinal a frame's description (--describe) names: the
// longest that its compact form may stand for and ordline-calc reads back. A
// text that would be longer is not built; the description names no ordinal.
constexpr size_t DESCRIBE_MAX_ORDINAL_TEXT = CALC_MAX_EXPANDED;
