// The texts drawn over the number line each frame: the frame rate, the arena
// read-out while M is held, the legend of categories and the editable notation
// rows with their Add and Remove buttons, and a status line for a few seconds.
// Owns scratch text and the status line.
#pragma once
#include <cstdint>

#include "app/goto_box.h"
#include "core/memstack.h"
#include "text/draw.h"

// Legend row k: text and colour (the colour of category k + 1 on the strip).
struct LegendRow {
  const char* text;
  bool greek;  // passed through markup_greek before drawing
};
extern const LegendRow legend_rows[10];

// The six column forms of a notation row, as drawn on its switches.
extern const char* const notation_forms[6];

// Set while a frame is drawn for a picture: it leaves out the frame rate and
// the status line, which belong to the moment, not to the view.
extern bool overlay_picture_frame;

// Texts that would run past the right edge end this many pixels inside it.
constexpr int32_t OVERLAY_FIT_MARGIN = 4;
// x of a text of width w meant for x, moved left to end inside the window
// when it would be cut there (a text starting off screen stays where it is).
float overlay_fit_x(float x, float w, int32_t window_w);

void overlay_fps(double dt);
// The box the frame rate takes (empty in a picture's frame, which has none).
TextBox overlay_fps_box();
// A status line (where the last picture went, or why it did not), shown for
// OVERLAY_STATUS_SECONDS from now; failed ones in another colour.
void overlay_status_show(const char* text, bool failed);
void overlay_status();
constexpr double OVERLAY_STATUS_SECONDS = 2.0;
void overlay_arena(const MemStack* arena);
// Rows at x = 3W/4, each moved left just enough to end OVERLAY_FIT_MARGIN
// pixels inside the window where it would be cut.
void overlay_legend();
// The box the legend covers in the current font: from its leftmost row to the
// window's right edge, from the top down to the end of its tenth row.
TextBox overlay_legend_box();
// The band the notation rows and their Add line take at the bottom, across
// the window.
TextBox overlay_rows_box();
// The go-to box while it is open: one line above the notation rows with the
// prompt, the text and its caret, and a refusal in red below it.
void overlay_goto_box(const GotoBox* box);
// Draws the rows and handles this frame's clicks on switches, Add and Remove.
void overlay_notation_rows();

// Notation rows table: created with one default row, released at the end.
void notation_rows_create();
void notation_rows_release();
