// Labels of the label run: every leaf gets its ordinal written once per notation
// row above the strip, and the eight named large ordinals also get their names.
#pragma once
#include "plot/segment.h"

struct NamedOrdinal {
  const char* notation;  // default-row text of the ordinal
  const char* name;
};
extern const NamedOrdinal namedordinals[8];

void labelleaf(Segment seg);
