#include "plot/labels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "longreal/longreal.h"
#include "ordinal/markup.h"
#include "platform/window.h"
#include "plot/notation.h"
#include "text/describe.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/text_state.h"

const NamedOrdinal namedordinals[8] = {
    {"psi_{0}(omega^{omega^{Omega.2}})", "Feferman-Schutte ordinal"},
    {"psi_{0}(omega^{omega^{Omega.3}})", "Ackermann ordinal"},
    {"psi_{0}(omega^{omega^{omega^{Omega+1}}})", "Small Veblen ordinal"},
    {"psi_{0}(omega^{omega^{omega^{Omega.2}}})", "Large Veblen ordinal"},
    {"psi_{0}(Omega_{2})", "Bachmann-Howard ordinal"},
    {"psi_{0}(Omega_{omega})", "Buchholz's ordinal"},
    {"psi_{0}(Omega_{omega+1})", "Takeuti-Feferman-Buchholz ordinal"},
    {"psi_{0}(I)", "Extended Buchholz ordinal"},
};

namespace {

constexpr uint32_t LABEL_COLOUR = 0xFFFFFF;
constexpr uint32_t NAME_COLOUR = 0x808080;
// Labels whose start lies this many line heights off screen may still reach in.
constexpr uint32_t CULL_MARGIN_LINES = 10;
// A name that would run past the right edge ends this many pixels inside it.
constexpr float NAME_FIT_MARGIN = 4.0f;

}  // namespace

TextBox labels_keep_out[FIT_KEEP_OUTS];

void labelleaf(Segment seg) {
  uint32_t L = font_line_height;
  float margin = float(CULL_MARGIN_LINES * L);
  if (LongReal_ltd(seg.lo, double(seg.left - margin)) || LongReal_ged(seg.lo, double(seg.right + margin))) return;

  float x = float(LongReal_asdouble(seg.lo));
  // The upper end of the strip stroke at x; each text line stands 1.5 line heights higher.
  float y = (seg.ybottom - seg.ytop) * (x - seg.left) / (seg.right - seg.left) + (seg.ytop - seg.ticklen);
  const float W = float(window_width);
  // What the frame's description says the texts name, built only for it.
  std::string ordinal;
  const char* named = nullptr;
  if (describe_frame && notation_ordinal_text(segment_leaf_lower(), &ordinal)) named = ordinal.c_str();
  for (uint32_t r = 0; r < notation_rows.count; r++) {
    const NotationRow& row = GrowArray_at<NotationRow>(&notation_rows, r);
    L = font_line_height;
    const float pen = x - float(L / 4);
    y -= float((3 * L) / 2);
    // A text starting right of the window shows nothing.
    if (pen >= W) continue;
    FitPlace place;
    place.x = pen;
    place.y = y;
    place.right = W;
    for (int k = 0; k < FIT_KEEP_OUTS; k++) place.keep_out[k] = labels_keep_out[k];
    bool kept = false;
    char* text = segment_leaf_display(row.flag, place, &kept);
    if (text && describe_frame) describe_as(DescribeKind::label, named, notation_switches(row).c_str());
    if (text) text_draw(text, LABEL_COLOUR, pen, y);
    if (!kept) std::free(text);
  }
  bool kept = false;
  char* plain = segment_leaf_markup(&kept);
  for (int k = 7; k >= 0; k--) {
    if (std::strcmp(plain, namedordinals[k].notation) != 0) continue;
    font_select_named("legend");
    L = font_line_height;
    y -= float((3 * L) / 2);
    float nx = x - float(L / 4);
    const float w = std::floor(text_width(namedordinals[k].name));
    // Moved left to end inside the window, or short of the legend where the
    // name's line would run into it.
    float end = W - NAME_FIT_MARGIN;
    const TextBox& box = labels_keep_out[0];
    if (box.x0 < box.x1 && y < box.y1 && y + float(L) > box.y0 && nx + w > box.x0) end = std::min(end, box.x0 - NAME_FIT_MARGIN);
    if (nx < W && nx + w > end) nx = std::fmax(0.0f, end - w);
    if (describe_frame) describe_as(DescribeKind::name, named);
    text_draw(namedordinals[k].name, NAME_COLOUR, nx, y);
    font_select_named("normal");
  }
  if (!kept) std::free(plain);
}
