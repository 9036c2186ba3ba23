// Where the notation switches of a row lie, measured the way a reader of the
// screen would: with the current font and the same markup as the switch labels.
#pragma once

// x0[j] .. x1[j]: the extent of switch j, after "Notation: " at x = 0.
void notation_switch_spans(int x0[7], int x1[7]);

#include <string>
#include <string_view>

// Whether a shown text is faithful to a text it was taken from: its pieces
// between the marks (each byte of `marks` ends a piece) appear in text in
// their order.
bool layout_pieces_in_order(std::string_view shown, std::string_view text, std::string_view marks);
