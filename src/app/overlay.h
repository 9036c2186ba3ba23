// The texts drawn over the number line each frame: the frame rate, the arena
// read-out while M is held, the legend of categories and the editable notation
// rows with their Add and Remove buttons, and a status line for a few seconds.
// Owns scratch text and the status line.
#pragma once
#include <cstdint>

#include "core/memstack.h"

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

void overlay_fps(double dt);
// A status line (where the last picture went, or why it did not), shown for
// OVERLAY_STATUS_SECONDS from now; failed ones in another colour.
void overlay_status_show(const char* text, bool failed);
void overlay_status();
constexpr double OVERLAY_STATUS_SECONDS = 2.0;
void overlay_arena(const MemStack* arena);
void overlay_legend();
// Draws the rows and handles this frame's clicks on switches, Add and Remove.
void overlay_notation_rows();

// Notation rows table: created with one default row, released at the end.
void notation_rows_create();
void notation_rows_release();
