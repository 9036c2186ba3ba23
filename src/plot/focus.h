// The focus read-out: one more plot run over the single pixel column under the
// centre line finds the ordinal nearest to it, which is written large in the
// lower part of the window; when no start lies near enough (deep in a gap),
// the ordinal whose interval holds the centre line is written in grey instead.
// focusdist, focusord and the holder live for one run.
#pragma once
#include <string>

#include "ordinal/ord.h"
#include "plot/segment.h"

extern float focusdist;  // 1e20: no candidate yet
extern Ord focusord;     // the best candidate: borrowed from the kept expansions, else a deep copy

constexpr uint32_t FOCUS_COLOUR = 0xFFFFFF;
constexpr uint32_t FOCUS_GAP_COLOUR = 0x808080;  // the read-out in a gap

// The read-out's place in the current font (drawfocus selects "bigger"): one
// line from the pen at about (W/8 + 2, 0.78 H), or a block of up to
// FOCUS_MAX_LINES lines, wrapped at the right edge, that ends where the
// notation rows begin (rows_top).
constexpr int32_t FOCUS_MAX_LINES = FIT_MAX_LINES;
FitPlace focus_readout_place(float cx, int32_t W, int32_t H, float rows_top);
// A box the read-out stays clear of (the frame rate's), set by the frame loop
// (empty: none); the glyph cells the last drawfocus drew (empty: none).
extern TextBox focus_keep_out;
extern TextBox focus_readout_box;
// What the last drawfocus wrote: the plain text shown, and the text it was
// fitted from (the ordinal's whole text or its compact form), row 0.
extern std::string focus_readout_shown;
extern std::string focus_readout_source;
// What the plot keeps beside the read-out's ordinal (null: nothing, or no
// cache), to tell its label by, where its text is too long to be built whole.
// Only compared, never read.
extern const LeafMemo* focus_readout_memo;
extern int focus_readout_line_count;

// The focus run's column is [cx, cx + 1]; focusleaf measures every start's
// distance from its middle, cx + FOCUS_MEASURE_OFFSET. A view meant to show an
// ordinal in the read-out puts its start there: at cx itself the start of the
// next leaf, when that leaf lies within the column, is the nearer one.
constexpr double FOCUS_MEASURE_OFFSET = 0.5;

void focusleaf(Segment seg);
void drawfocus(float cx, Segment view);
// The ordinal the read-out shows for this view and centre (nearest start, or
// the holder of the centre in a gap) as a fresh deep copy (Ord_free); *found
// is false when there is none.
Ord focus_readout_ordinal(float cx, Segment view, bool* found);
