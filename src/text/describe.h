// The description of a frame (ordline --png ... --describe): every text the
// frame drew, with what it names and the pixel extent of its glyphs, and the
// strip's extent in each pixel column. It is recorded by the drawing itself:
// text_draw and text_draw_wrapped add the real extents of the glyph quads they
// emit to the text the caller last named (describe_as), and drawstrip its
// strokes, so the description is made by the walk that makes the pixels.
// While no frame is described (describe_frame null, the usual case) every hook
// is one test of that pointer. Owns the description being recorded.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a drawn text is. Adding a kind of text is one describe_as call at its
// drawing site (and a name below).
enum class DescribeKind : uint8_t { label, name, context, readout, legend, rows, goto_box, message };
// The kind's name in the description: "label", "name", ..., "goto", "message".
const char* describe_kind_name(DescribeKind kind);

// Pixels [x0, x1) x [y0, y1), window coordinates, y down. May reach past the
// window's edges: a label starting off screen keeps its whole extent.
struct DescribeBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct DescribedText {
  DescribeKind kind = DescribeKind::message;
  bool has_ordinal = false;
  std::string ordinal;  // the ordinal it names, as ordline-calc reads it
  bool has_row = false;
  std::string row;      // the switches of the row it is written under, "111111"
  std::string shown;    // what was drawn, in the plain spelling; an ellipsis as "..."
  std::vector<DescribeBox> lines;  // the glyphs' ink extent on each drawn line
  DescribeBox box;                 // all of them
  int32_t min_glyph_px = 0;        // fewest pixel rows a glyph cell of it covers
};

struct FrameDescription {
  int32_t width = 0, height = 0;
  std::vector<DescribedText> texts;
  // Per pixel column the rows [y0, y1) the strip's strokes take; y0 >= y1: none.
  std::vector<DescribeBox> strip;  // x0, x1 unused
  // The plain text each marked-up text of the run was made from, so that a
  // drawn text is written as its source; texts not noted are spelled back
  // from their records (markup_plain).
  std::unordered_map<std::string, std::string> sources;
  // The name the next drawn texts get.
  DescribedText next;
};

// The description being recorded, or null.
extern FrameDescription* describe_frame;

// Starts recording a frame of width x height into d (its texts and strip
// cleared, its sources kept: texts made before the frame are drawn in it).
void describe_start(FrameDescription* d, int32_t width, int32_t height);

// Names the texts drawn from now until the next call: their kind, the
// ordinal they name (null: none) and the switches of their row (null: none).
// Callers that must build the ordinal's text test describe_frame first.
void describe_as(DescribeKind kind, const char* ordinal = nullptr, const char* row = nullptr);

// Notes that the marked-up text `marked` was made from the plain text.
void describe_source_note(const char* marked, std::string_view plain);
inline void describe_source(const char* marked, std::string_view plain) {
  if (describe_frame) describe_source_note(marked, plain);
}

// The drawing's hooks (text/draw.cpp, plot/strip.cpp).
// A text starts: marked[0..length) is what it will draw.
void describe_text_begin(const char* marked, size_t length);
// Glyph `glyph` of the built-in font drawn with its pen at (x, y), its cell
// w x h pixels, texel_px pixels per atlas texel, on line `line` of the text.
// Its box is where its ink can light pixels; a glyph without ink has none.
void describe_glyph(int32_t line, uint32_t glyph, float x, float y, float w, float h, float texel_px);
// The text ends; drawn_length bytes of it were drawn (less when a wrapped
// text stopped at its bottom limit). Texts that drew no glyph are dropped.
void describe_text_end(size_t drawn_length);
// A stroke of the strip drawn down from (col + lean, top) to (col, bottom).
void describe_stroke(int32_t col, float top, float bottom);

// The description as JSON:
//   {"size": [W, H],
//    "texts": [{"kind": K, "ordinal": S|null, "row": S|null, "shown": S,
//               "box": [x0, y0, x1, y1], "lines": [[x0, y0, x1, y1], ...],
//               "min_glyph_px": N}, ...],
//    "strip": [[y0, y1] | null, ...]}   one entry per pixel column
// Strings are UTF-8; the texts' bytes above 127 are read as Windows-1252.
std::string describe_json(const FrameDescription& d);
