// Labels of the label run: every leaf gets its ordinal written once per notation
// row above the strip, and the eight named large ordinals also get their names.
#pragma once
#include "plot/segment.h"
#include "text/draw.h"

struct NamedOrdinal {
  const char* notation;  // default-row text of the ordinal
  const char* name;
};
extern const NamedOrdinal namedordinals[8];

// The box no label may enter: the legend's, set by the frame loop before the
// label run (empty: none). A label line's place runs from its pen to the
// window's right edge and stops short of this box.
extern TextBox labels_keep_out;

void labelleaf(Segment seg);
