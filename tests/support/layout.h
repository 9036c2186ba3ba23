// Where the notation switches of a row lie, measured the way a reader of the
// screen would: with the current font and the same markup as the switch labels.
#pragma once

// x0[j] .. x1[j]: the extent of switch j, after "Notation: " at x = 0.
void notation_switch_spans(int x0[7], int x1[7]);
