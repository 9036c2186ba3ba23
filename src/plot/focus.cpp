#include "plot/focus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/memstack.h"
#include "longreal/longreal.h"
#include "ordinal/markup.h"
#include "plot/notation.h"
#include "platform/window.h"
#include "text/draw.h"
#include "text/font.h"

float focusdist = 1e20f;
Ord focusord;

namespace {
// What the plot keeps beside the best candidate's ordinal (null without the
// cache); valid until the frame's sweep, which comes after drawfocus.
LeafMemo* focus_memo = nullptr;
// A kept ordinal (one with a memo) stays alive until that sweep too, so the
// candidate is borrowed instead of deep-copied; only copies are released.
bool focus_borrowed = false;
// A borrowed candidate as the plot holds it, built as a plain ordinal in
// focus_region once the run is over.
OrdVal focus_value;
TermRegion focus_region;

void release_candidate() {
  if (!focus_borrowed) Ord_free(focusord);
  TermRegion_release(&focus_region);
  focusord = Ord{};
  focus_value = OrdVal{};
  focus_borrowed = false;
}

Ord build_borrowed(OrdVal v) {
  MemStack* arena = current_memstack;
  TermRegion* outer = current_region;
  current_memstack = nullptr;
  current_region = &focus_region;
  Ord a = OrdVal_materialize(v);
  current_region = outer;
  current_memstack = arena;
  return a;
}
}  // namespace

namespace {
constexpr float NO_CANDIDATE = 1e20f;
constexpr uint32_t FOCUS_COLOUR = 0xFFFFFF;
// Distances needing more than 5 limbs (beyond about 5e15 pixels) never win.
constexpr uint32_t MAX_DISTANCE_LIMBS = 5;
// The read-out's top, as a share of the window height.
constexpr double FOCUS_Y = 0.78;
// A bound on the wrapped lines counted for a read-out's prefix (a font a pixel high).
constexpr uint32_t MAX_WRAP_LINES = 100000;
}  // namespace

namespace {
// Characters of plain ordinal texts, the widest of which bounds how far one
// glyph can carry the pen past the wrap edge.
const char* const PLAIN_TEXT_CHARS =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ^_{}()+.";

// How wide a prefix of a plain read-out must be so that the read-out, written
// from x = 0 and wrapped at the window's right edge, is cut at its bottom
// before the prefix ends: each line takes at most W plus one glyph, and the
// lines are as many as the wrap fits between the read-out's y and H.
float wrapped_reach(int32_t W, int32_t H) {
  float widest = 0.0f;
  char one[2] = {0, 0};
  for (const char* c = PLAIN_TEXT_CHARS; *c; c++) {
    one[0] = *c;
    widest = std::max(widest, text_width(one));
  }
  float step = current_font ? float(current_font->spec.base->max_height) * current_font->spec.height : 0.0f;
  uint32_t lines = 1;
  for (float y = float(H * FOCUS_Y); lines < MAX_WRAP_LINES;) {
    y = (y + 1.0f) + step;
    if (y > float(H)) break;
    lines++;
  }
  return float(lines + 1) * (float(W) + widest) + widest;
}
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
    release_candidate();
    focus_memo = segment_leaf_memo;
    focus_borrowed = focus_memo != nullptr;
    if (focus_borrowed) {
      focus_value = segment_leaf_value();
    } else {
      focusord = Ord_copy(segment_leaf_lower());
    }
  }
}

void drawfocus(float cx, Segment view) {
  focusdist = NO_CANDIDATE;
  focusord = Ord{};
  focus_memo = nullptr;
  focus_borrowed = false;
  Segment column = view;
  column.minwidth = 1.0f;
  column.left = cx;
  column.right = cx + 1.0f;
  plotline(focusleaf, column);
  if (focus_borrowed) focusord = build_borrowed(focus_value);
  if (double(focusdist) < 1e20) {
    const int32_t W = window_width, H = window_height;
    font_select_named("bigger");
    const NotationRow& row = GrowArray_at<NotationRow>(&notation_rows, 0);
    bool kept = false;
    char* text = segment_memo_display(focus_memo, focusord, row.flag, wrapped_reach(W, H), &kept);
    float x = (2.0f - float((3 * W) / 8)) + cx;
    float tw = text_width(text);
    text_begin();
    x = std::max(0.0f, std::min(float(W - 1) - tw, x));
    float y = float(H * FOCUS_Y);
    text_draw_wrapped(text, FOCUS_COLOUR, x, y, float(W), float(H));
    text_end();
    font_select_named("normal");
    if (!kept) std::free(text);
  }
  release_candidate();
  focus_memo = nullptr;
}
