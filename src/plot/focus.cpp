#include "plot/focus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "longreal/longreal.h"
#include "ordinal/markup.h"
#include "platform/window.h"
#include "text/draw.h"
#include "text/font.h"

float focusdist = 1e20f;
Ord focusord;

namespace {
// What the plot keeps beside the best candidate's ordinal (null without the
// cache); valid until the frame's sweep, which comes after drawfocus.
LeafMemo* focus_memo = nullptr;
}  // namespace

namespace {
constexpr float NO_CANDIDATE = 1e20f;
constexpr uint32_t FOCUS_COLOUR = 0xFFFFFF;
// Distances needing more than 5 limbs (beyond about 5e15 pixels) never win.
constexpr uint32_t MAX_DISTANCE_LIMBS = 5;
}  // namespace

void focusleaf(Segment seg) {
  double m = double(seg.left + seg.right) * 0.5;
  LongReal mid = LongReal_fromdouble(m);
  LongReal d = LongReal_lincomb(seg.lo, mid, 1.0, -1.0);
  LongReal_free(mid);
  float dist = d.count > MAX_DISTANCE_LIMBS ? NO_CANDIDATE : float(std::fabs(LongReal_asdouble(d)));
  LongReal_free(d);
  if (dist < focusdist) {
    focusdist = dist;
    Ord_free(focusord);
    focusord = Ord_copy(seg.lower);
    focus_memo = segment_leaf_memo;
  }
}

void drawfocus(float cx, Segment view) {
  focusdist = NO_CANDIDATE;
  focusord = Ord{};
  focus_memo = nullptr;
  Segment column = view;
  column.minwidth = 1.0f;
  column.left = cx;
  column.right = cx + 1.0f;
  plotline(focusleaf, column);
  if (double(focusdist) < 1e20) {
    const int32_t W = window_width, H = window_height;
    font_select_named("bigger");
    const NotationRow& row = GrowArray_at<NotationRow>(&notation_rows, 0);
    bool kept = false;
    char* text = segment_memo_display(focus_memo, focusord, row.flag, &kept);
    float x = (2.0f - float((3 * W) / 8)) + cx;
    float tw = text_width(text);
    text_begin();
    x = std::max(0.0f, std::min(float(W - 1) - tw, x));
    float y = float(H * 0.78);
    text_draw_wrapped(text, FOCUS_COLOUR, x, y, float(W), float(H));
    text_end();
    font_select_named("normal");
    if (!kept) std::free(text);
  }
  Ord_free(focusord);
  focusord = Ord{};
  focus_memo = nullptr;
}
