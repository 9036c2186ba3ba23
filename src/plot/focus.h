// The focus read-out: one more plot run over the single pixel column under the
// centre line finds the ordinal nearest to it, which is written large in the
// lower part of the window. focusdist and focusord live for one drawfocus call.
#pragma once
#include "ordinal/ord.h"
#include "plot/segment.h"

extern float focusdist;  // 1e20: no candidate yet
extern Ord focusord;     // the best candidate: borrowed from the kept expansions, else a deep copy

void focusleaf(Segment seg);
void drawfocus(float cx, Segment view);
