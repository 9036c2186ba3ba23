#include "plot/focus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/memstack.h"
#include "longreal/longreal.h"
#include "ordinal/markup.h"
#include "plot/labels.h"
#include "plot/notation.h"
#include "platform/window.h"
#include "text/describe.h"
#include "text/draw.h"
#include "text/font.h"

float focusdist = 1e20f;
Ord focusord;
TextBox focus_keep_out;
TextBox focus_readout_box;
std::string focus_readout_shown;
std::string focus_readout_source;
const LeafMemo* focus_readout_memo = nullptr;
int focus_readout_line_count = 0;

namespace {
constexpr float NO_CANDIDATE = 1e20f;
// Distances needing more than 5 limbs (beyond about 5e15 pixels) never win.
constexpr uint32_t MAX_DISTANCE_LIMBS = 5;
// The read-out's top, as a share of the window height.
constexpr double FOCUS_Y = 0.78;
}  // namespace

FitPlace focus_readout_place(float cx, int32_t W, int32_t H, float rows_top) {
  FitPlace p;
  p.wrapped = true;
  p.x = (2.0f - float((3 * W) / 8)) + cx;
  p.right = float(W);
  p.end_x = float(W - 1);
  // A wrap moves one cell height plus a pixel.
  const float cell = current_font ? float(current_font->spec.base->max_height) * current_font->spec.height : 0.0f;
  p.step = cell + 1.0f;
  p.max_lines = FOCUS_MAX_LINES;
  p.keep_in = TextBox{0.0f, std::max(0.0f, rows_top - float(FOCUS_MAX_LINES) * p.step), float(W), rows_top};
  p.y = std::max(p.keep_in.y0, std::min(float(H * FOCUS_Y), rows_top - p.step + 1.0f));
  p.keep_out[0] = focus_keep_out;
  return p;
}

namespace {

// An ordinal kept from the run: what the plot keeps beside it (null without
// the cache; valid until the frame's sweep, which comes after drawfocus). A
// kept ordinal stays alive until that sweep too, so it is borrowed as the plot
// holds it and built as a plain ordinal in the record's own region once the
// run is over; without a memo it is deep-copied.
struct Kept {
  Ord ord;
  OrdVal value;
  LeafMemo* memo = nullptr;
  bool borrowed = false;
  bool any = false;
  TermRegion region;
};
Kept best;    // nearest start (focusord mirrors best.ord)
Kept holder;  // the leaf whose interval holds the centre

void release(Kept* k) {
  if (!k->borrowed) Ord_free(k->ord);
  TermRegion_release(&k->region);
  *k = Kept{};
}

// Takes the current leaf's lower end.
void keep(Kept* k) {
  release(k);
  k->memo = segment_leaf_memo;
  k->borrowed = k->memo != nullptr;
  if (k->borrowed)
    k->value = segment_leaf_value();
  else
    k->ord = Ord_copy(segment_leaf_lower());
  k->any = true;
}

// A borrowed value as a plain ordinal, its arrays in the record's region.
void build(Kept* k) {
  if (!k->any || !k->borrowed) return;
  MemStack* arena = current_memstack;
  TermRegion* outer = current_region;
  current_memstack = nullptr;
  current_region = &k->region;
  k->ord = OrdVal_materialize(k->value);
  current_region = outer;
  current_memstack = arena;
}

void run(float cx, Segment view) {
  focusdist = NO_CANDIDATE;
  release(&best);
  release(&holder);
  focusord = Ord{};
  Segment column = view;
  column.minwidth = 1.0f;
  column.left = cx;
  column.right = cx + 1.0f;
  plotline(focusleaf, column);
  build(&best);
  build(&holder);
  focusord = best.ord;
}

void finish() {
  release(&best);
  release(&holder);
  focusord = Ord{};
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
    keep(&best);
  }
  // The interval [lo, hi) holding the middle of the column; the right end of
  // the line holds everything after it.
  const bool end = !LongReal_lt(seg.lo, seg.hi) && !LongReal_lt(seg.hi, seg.lo);
  if (LongReal_led(seg.lo, m) && (end || LongReal_gtd(seg.hi, m))) keep(&holder);
}

void drawfocus(float cx, Segment view) {
  run(cx, view);
  focus_readout_box = TextBox{};
  focus_readout_shown.clear();
  focus_readout_source.clear();
  focus_readout_line_count = 0;
  const bool near = double(focusdist) < 1e20;
  const Kept& shown = near ? best : holder;
  focus_readout_memo = shown.any ? shown.memo : nullptr;
  if (shown.any) {
    const int32_t W = window_width, H = window_height;
    // The notation rows and their Add line, in the overlay's font.
    const float rows_top = float(H - int32_t(notation_rows.count + 1) * int32_t(font_line_height));
    font_select_named("bigger");
    const NotationRow& row = GrowArray_at<NotationRow>(&notation_rows, 0);
    const FitPlace place = focus_readout_place(cx, W, H, rows_top);
    bool kept = false;
    FitInfo info;
    // The whole text or its compact form: a cut of it would be replaced by
    // the one that differs from the neighbours, so none is searched for here.
    FitPlace whole_place = place;
    whole_place.whole_only = true;
    char* text = segment_memo_display(shown.memo, shown.ord, row.flag, whole_place, &kept, &info);
    const char* drawn = text;
    char* differing = nullptr;
    focus_readout_source = info.source;
    if (info.kind == FitKind::whole || info.kind == FitKind::compact) focus_readout_shown = info.source;
    if ((info.kind == FitKind::cut || info.kind == FitKind::none) && !info.source.empty()) {
      // The compact form cut where it differs from the labels beside the
      // centre; less what the row's context line says, where it says it.
      std::string left, right, head, tail;
      labels_neighbours(cx, info.source, &left, &right);
      const std::string& t = info.source;
      const bool shared = labels_row_share(0, &head, &tail) && t.size() >= head.size() + tail.size() &&
                          t.compare(0, head.size(), head) == 0 &&
                          t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
      if (!shared) head.clear(), tail.clear();
      auto middle = [&](const std::string& n) {
        if (n.size() < head.size() + tail.size() || n.compare(0, head.size(), head) != 0) return n;
        return n.substr(head.size(), n.size() - head.size() - tail.size());
      };
      const std::string m = middle(t), ml = middle(left), mr = middle(right);
      const size_t differ = labels_first_difference(m, left.empty() ? nullptr : &ml, right.empty() ? nullptr : &mr);
      focus_readout_shown = labels_fit_differing(m, differ, !head.empty(), !tail.empty(), info.complete, place);
      // Else its beginning, as long as it fits.
      if (focus_readout_shown.empty())
        focus_readout_shown = fit_cut_between(std::string(), info.source, std::string(), 0, info.complete, place);
      differing = focus_readout_shown.empty() ? nullptr : fit_marked(focus_readout_shown);
      drawn = differing;
    }
    FitLines lines;
    if (drawn && fit_wrapped_lines(place, drawn, &lines)) {
      const uint32_t colour = near ? FOCUS_COLOUR : FOCUS_GAP_COLOUR;
      if (describe_frame) {
        std::string ordinal;
        const bool named = notation_ordinal_text(shown.ord, &ordinal);
        describe_as(DescribeKind::readout, named ? ordinal.c_str() : nullptr, notation_switches(row).c_str());
        if (differing) describe_source(differing, focus_readout_shown);
      }
      text_begin();
      if (lines.count == 1) text_draw(drawn, colour, lines.x, lines.y[0]);
      else text_draw_lines(drawn, colour, lines.x, lines.y, lines.wrap_right);
      text_end();
      focus_readout_box = lines.box;
      focus_readout_line_count = lines.count;
    } else {
      focus_readout_shown.clear();
    }
    font_select_named("normal");
    std::free(differing);
    if (!kept) std::free(text);
  }
  finish();
}

Ord focus_readout_ordinal(float cx, Segment view, bool* found) {
  run(cx, view);
  const bool near = double(focusdist) < 1e20;
  const Kept& shown = near ? best : holder;
  *found = shown.any;
  Ord copy = shown.any ? Ord_copy(shown.ord) : Ord{};
  finish();
  return copy;
}
