/*
 * Measures the notation switches with the drawing code's own markup and text widths, and checks by
 * forward search that displayed fragments keep their source order.
 */
#include "support/layout.h"

#include <cstdio>

#include "app/overlay.h"
#include "text/draw.h"
#include "text/markup_text.h"

void notation_switch_spans(int x0[7], int x1[7]) {
  int x = int(text_width("Notation: "));
  for (int j = 0; j < 7; j++) {
    char buf[64];
    // The trailing space counts towards the switch, so x1[j] equals x0[j + 1].
    std::snprintf(buf, sizeof buf, "%s ", notation_forms[j]);
    markup_greek(buf);
    markup_scripts(buf, 0xFFFFFFFFu, 0, 256);
    int w = int(text_width(buf));
    x0[j] = x;
    x1[j] = x + w;
    x += w;
  }
}

bool layout_pieces_in_order(std::string_view shown, std::string_view text, std::string_view marks) {
  size_t at = 0, from = 0;
  // The extra step at shown.size() checks the last piece, which needs no closing mark.
  for (size_t i = 0; i <= shown.size(); i++) {
    if (i < shown.size() && marks.find(shown[i]) == std::string_view::npos) continue;
    const std::string_view piece = shown.substr(from, i - from);
    from = i + 1;
    if (piece.empty()) continue;
    const size_t found = text.find(piece, at);
    if (found == std::string_view::npos) return false;
    at = found + piece.size();
  }
  return true;
}
