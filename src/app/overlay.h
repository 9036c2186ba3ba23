// The texts drawn over the number line each frame: the frame rate, the arena
// read-out while M is held, the legend of categories and the editable notation
// rows with their Add and Remove buttons, a status line for a few seconds,
// the go-to box and the help panel. Owns scratch text, the status line and
// whether the help is open.
#pragma once
#include <cstddef>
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

// The seven column forms of a notation row, as drawn on its switches.
extern const char* const notation_forms[7];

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
// prompt, the text and its caret, and a refusal in red below it, wrapped to
// the window's width.
void overlay_goto_box(const GotoBox* box);

// The fonts of the legend and of the notation rows: "normal", or "legend"
// where "normal" would make the legend cross the strip or a row run past the
// window's right edge (tall, narrow windows).
void overlay_select_legend_font();
void overlay_select_rows_font();

// The help panel (F1, the page's ? button): the keys, the mouse and touch
// gestures and the go-to syntax, over the middle of the window while open.
extern bool overlay_help_open;
// Set by the page's entry: the help then lists the page's wheel and touch
// gestures and leaves out what only the desktop does.
extern bool overlay_on_page;
void overlay_help();
// The panel's lines for the desktop or the page (for tests).
struct HelpLine {
  const char* text;
  uint8_t where;  // HELP_BOTH, HELP_DESKTOP or HELP_PAGE
  bool heading;
};
constexpr uint8_t HELP_BOTH = 0, HELP_DESKTOP = 1, HELP_PAGE = 2;
extern const HelpLine help_lines[];
extern const size_t help_line_count;
// Draws the rows and handles this frame's clicks on switches, Add and Remove.
void overlay_notation_rows();

// Notation rows table: created with one default row, released at the end.
void notation_rows_create();
void notation_rows_release();
