// Labels of the label run: every leaf gets its ordinal written once per notation
// row above the strip, and the eight named large ordinals also get their names.
#pragma once
#include "plot/segment.h"
#include "plot/fit.h"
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

void labelleaf(Segment seg);
