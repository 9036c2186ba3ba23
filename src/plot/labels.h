// Labels of the label run: every leaf gets its ordinal written once per notation
// row above the strip, and the eight named large ordinals also get their names.
// The leaves are gathered first and drawn together (labels_draw): a label whose
// text does not fit keeps what tells it from its neighbours, the part the cut
// labels of a row share is written once as that row's context line, and no
// text overlaps another, the overlay or the window's edge. Owns the frame's
// gathered texts.
#pragma once
#include <string>
#include <vector>

#include "plot/fit.h"
#include "plot/segment.h"
#include "text/draw.h"

struct NamedOrdinal {
  const char* notation;  // default-row text of the ordinal
  const char* name;
};
extern const NamedOrdinal namedordinals[8];

// The boxes no label may enter: the legend's and the notation rows', set by
// the frame loop before the label run (empty: none). A label line's place
// runs from its pen to the window's right edge and stops short of them.
extern TextBox labels_keep_out[FIT_KEEP_OUTS];
// More boxes no label text may overlap (the read-out's lines, the frame
// rate), set by the frame loop before labels_draw (empty: none).
constexpr int LABELS_AVOID = 4;
extern TextBox labels_avoid[LABELS_AVOID];

// The varying place in a context line: the bullet of the built-in font's
// Windows-1252 half, which neither markup pass treats as a letter or mark.
constexpr char LABELS_VARY_MARK = '\xB7';

enum class LabelKind { label, name, context };
struct LabelText {
  LabelKind kind = LabelKind::label;
  uint32_t row = 0;      // notation row (labels and context lines)
  int leaf = -1;         // the leaf it belongs to, in plot order (context lines: -1)
  std::string source;    // labels: the ordinal's whole plain text or its compact form
  bool complete = true;  // source is a whole text, not only its beginning
  std::string shown;     // the plain text drawn (names: the name)
  std::string marked;    // shown after both markup passes
  float x = 0, y = 0;    // the pen
  TextBox box;           // the ink drawn (text_line_extents)
  std::vector<TextBox> ink;  // each glyph's ink
  float min_cell = 0;    // the smallest glyph cell height drawn
  bool drawn = false;
  // Fitting (labels): the place, what the first fit chose, and the part of
  // source that the row's context line does not say.
  FitPlace place;
  FitKind kind_fit = FitKind::none;
  size_t vary_from = 0, vary_to = 0;
  size_t differ = 0;  // first byte of source[vary_from, vary_to) unlike a neighbour's
  // What the plot keeps beside the leaf's ordinal (null without the cache):
  // tells the read-out's label where sources are only beginnings.
  const LeafMemo* memo = nullptr;
  bool alike = false;  // left out: its source is the same beginning as another label's
  // For a frame's description only: the ordinal's text as ordline-calc reads
  // it (labels and names) and the row's switches (labels).
  bool has_described_ordinal = false;
  std::string described_ordinal;
  std::string described_row;
};

// Starts a frame's label run: drops what the last one gathered.
void labels_begin();
void labelleaf(Segment seg);
// Fits the gathered labels of each row beside their neighbours and finds
// what the cut ones share (labels_draw does it where it has not been done).
void labels_share();
// The shared beginning and end of a row's cut labels, said once by its
// context line: false when the row has none.
bool labels_row_share(uint32_t row, std::string* head, std::string* tail);
// Fits and draws what the run gathered (in the font "normal").
void labels_draw();
// Every text of the last labels_draw, drawn or left out, leaves in plot order
// and each leaf's lines then name, then the context lines.
const std::vector<LabelText>& labels_frame();
// The row-0 sources of the gathered labels next to x on either side that are
// not `self` (empty where there is none): the read-out's neighbours.
void labels_neighbours(float x, const std::string& self, std::string* left, std::string* right);
// The part of `text` that differs from its neighbours, fitted to place: text
// whole between the ellipses `before` and `after` (each empty or one), a cut
// of it that keeps byte `differ`, or the ellipsis and the terms from there of
// the innermost group holding it; empty when none fits.
std::string labels_fit_differing(const std::string& text, size_t differ, bool before, bool after, bool complete,
                                 const FitPlace& place);
// Byte where text first differs from the nearer of its neighbours (each may
// be null): the length of the longest common beginning with either.
size_t labels_first_difference(const std::string& text, const std::string* left, const std::string* right);
