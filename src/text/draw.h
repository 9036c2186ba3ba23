// Text measuring and drawing: marked-up text (text/markup_text.h) in the
// current font, one textured quad per glyph in window pixels, y down, the pen
// at the top of the line. Owns the batch of quads of the open text_begin ..
// text_end bracket; nothing lasts past text_end.
#pragma once
#include <cstdint>
#include <vector>

// Brackets drawing: pushes the GL state, sets the pixel projection, blending
// and the current font's atlas, and opens the batch of quads; text_end draws
// the batch as one vertex array and restores the state. Brackets nest: only
// the outermost pair touches GL, so a run of texts with nothing else drawn
// between them (a frame's labels, the overlay) is one array whatever its
// parts bracket themselves. Inside one draw call GL blends the quads in
// order, so the pixels are those of drawing each text on its own (a text
// crossing the window's edge keeps an array of its own: see draw.cpp);
// nothing but texts may be drawn inside a bracket.
void text_begin();
void text_end();

// Width in pixels of a marked-up text (null measures "NULL?"). No GL calls.
float text_width(const char* text);

// Draws text with the pen at (x, y) in colour 0xRRGGBB (null draws "NULL?");
// outside a bracket it brackets itself.
void text_draw(const char* text, uint32_t colour, float x, float y);

// One text on its own: text_begin, text_draw, text_end.
void text_draw_alone(const char* text, uint32_t colour, float x, float y);

// A box in window pixels, [x0, x1) x [y0, y1); empty when x0 >= x1.
struct TextBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Whether text drawn at (x, y) by text_draw would have every glyph end at or
// left of `right` and none overlap the keep_outs boxes keep_out[]: the same
// walk as the drawing, with nothing drawn, so a text that fits is drawn
// exactly where tried.
bool text_fits(const char* text, float x, float y, float right, const TextBox* keep_out, int keep_outs);
// Whether text_draw_wrapped(text, colour, x, y, right, bottom) would draw the
// whole text, not stopping at bottom, with every glyph's rows inside keep_in
// (an empty box: anywhere).
bool text_fits_wrapped(const char* text, float x, float y, float right, float bottom, const TextBox& keep_in);

// The lines text_draw_wrapped(text, colour, x, y, right, 0) draws, as the
// boxes of their glyphs' ink (and the pixel that filtering lights around
// it), whole pixels: x in pixels, y relative to each line's pen y
// (a raised script reaches above 0). Fills lines[0 .. max_lines) and returns
// the number of lines (which may be more); *min_cell, where given, is the
// smallest glyph cell height drawn (infinite when none).
// Linear filtering lights about a pixel around the ink: the extents take it in.
constexpr float TEXT_INK_BLEED = 1.0f;
int text_line_extents(const char* text, float x, float right, TextBox* lines, int max_lines, float* min_cell);
// The ink box of every glyph text_draw(text, colour, x, y) draws, as
// text_line_extents measures it but in window pixels, appended to boxes.
void text_ink_boxes(const char* text, float x, float y, std::vector<TextBox>* boxes);
// As text_draw_wrapped with no bottom, but line k's pen at line_y[k] (one for
// every line text_line_extents counts), so that a caller spaces lines by what
// their scripts take.
void text_draw_lines(const char* text, uint32_t colour, float x, const float* line_y, float right);

// While false (tests), every text is drawn as an array of its own, as each
// was before texts shared arrays: the pictures must be the same either way.
extern bool text_batching;

// Glyphs drawn since the start of the run (quads put in a batch), for the
// benchmarks' per-frame figure.
extern uint64_t text_glyphs_drawn;

// As text_draw, breaking lines at words past right and stopping below bottom
// (a limit of 0 is none). Returns the final pen y.
float text_draw_wrapped(const char* text, uint32_t colour, float x, float y, float right, float bottom);
