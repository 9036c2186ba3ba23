// labels.cpp
//   [gather]      labelleaf: each leaf's lines and names, fitted alone
//   [neighbours]  the cut labels of a row: the shared part, what differs
//   [place]       no overlaps: right to left, each text short of those placed
//   [draw]        in plot order
#include "plot/labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/limits.h"
#include "longreal/longreal.h"
#include "ordinal/brief.h"
#include "ordinal/elide.h"
#include "ordinal/markup.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/notation.h"
#include "text/describe.h"
#include "text/draw.h"
#include "text/markup_text.h"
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
// Context lines: lighter than the names, darker than the labels.
constexpr uint32_t CONTEXT_COLOUR = 0xB0B0B0;
// Labels whose start lies this many line heights off screen may still reach in.
constexpr uint32_t CULL_MARGIN_LINES = 10;
// A name that would run past the right edge ends this many pixels inside it.
constexpr float NAME_FIT_MARGIN = 4.0f;
// A steady view fits nothing again: what was fitted is kept (core/limits.h).
constexpr size_t KEPT_FITS = LABELS_KEPT_FITS;
constexpr int REFITS = LABELS_MAX_REFITS;

const std::string ELLIPSIS(1, ELIDE_MARK);

std::vector<LabelText> texts;
int leaf_count = 0;
// What labels_share found: each row's context line (empty: none) and the
// shared beginning and end of its cut labels.
struct RowShare {
  std::string context;
  std::string head, tail;
};
std::vector<RowShare> shares;
bool shared_made = false;
// What labels_fit_differing found for a text and place, kept across frames.
struct KeptFit {
  std::string shown;
  FitPlace place;  // the place it was fitted for
};
std::unordered_map<std::string, KeptFit> kept_fits;
// While the view moves, a kept fit serves while it fits and its place has not
// grown by more than this many pixels: no search each frame, and no flicker
// between cuts. A view that stays fits each text once more for its own place
// (and keeps that): what it shows is what a fresh picture of it shows, not a
// cut made for a place it passed on the way.
constexpr float REFIT_GROWTH = 24.0f;

// Marks t up as shown (in the current font); plain has at most
// DISPLAY_MAX_PLAIN bytes.
void set_shown(LabelText& t, const std::string& plain) {
  t.shown = plain;
  char* m = fit_marked(plain);
  t.marked.assign(m, markup_length(m));
  std::free(m);
}

void measure(LabelText& t) {
  TextBox line;
  float min_cell = 0;
  const int n = text_line_extents(t.marked.c_str(), t.x, 0.0f, &line, 1, &min_cell);
  t.box = n ? TextBox{line.x0, line.y0 + t.y, line.x1, line.y1 + t.y} : TextBox{};
  t.min_cell = n ? min_cell : 0.0f;
  t.ink.clear();
  text_ink_boxes(t.marked.c_str(), t.x, t.y, &t.ink);
}

// What a text must stay clear of: a box (the overlay's), or a text placed
// before, glyph by glyph (a tower's scripts climb past texts its box covers).
struct Placed {
  TextBox box;
  const std::vector<TextBox>* ink = nullptr;
};

// Whether t's ink meets p; *x0 is then the left edge of what it meets.
bool hits(const Placed& p, const LabelText& t, float* x0) {
  if (!p.ink) {
    // The overlay's boxes are exact: only the text's own bleed is spared.
    const float m = TEXT_INK_BLEED;
    const TextBox& a = p.box;
    const TextBox& b = t.box;
    if (!(a.x0 < a.x1 && b.x0 < b.x1 && a.x0 < b.x1 - m && b.x0 + m < a.x1 && a.y0 < b.y1 - m && b.y0 + m < a.y1))
      return false;
    *x0 = p.box.x0;
    return true;
  }
  // A text's line is read as its box: where two boxes meet, less the pixel
  // of bleed on each side, neither text's ink may be (a tower's scripts and
  // the low glyphs of the text beside it, though apart, would read as one).
  const float m = TEXT_INK_BLEED;
  const TextBox both{std::max(p.box.x0, t.box.x0) + m, std::max(p.box.y0, t.box.y0) + m,
                     std::min(p.box.x1, t.box.x1) - m, std::min(p.box.y1, t.box.y1) - m};
  if (!(both.x0 < both.x1 && both.y0 < both.y1)) return false;
  auto meets = [&](const TextBox& g) {
    return g.x0 < g.x1 && g.x0 < both.x1 && both.x0 < g.x1 && g.y0 < both.y1 && both.y0 < g.y1;
  };
  bool any = false;
  for (const std::vector<TextBox>* inks : {p.ink, &t.ink})
    for (const TextBox& g : *inks)
      if (meets(g)) {
        *x0 = any ? std::min(*x0, g.x0) : g.x0;
        any = true;
      }
  return any;
}

std::string middle(const LabelText& t) {
  if (t.kind_fit == FitKind::whole || t.kind_fit == FitKind::compact) return t.source;
  return t.source.substr(t.vary_from, t.vary_to - t.vary_from);
}

bool is_cut(const LabelText& t) { return t.kind == LabelKind::label && (t.kind_fit == FitKind::cut || t.kind_fit == FitKind::none); }

}  // namespace

TextBox labels_keep_out[FIT_KEEP_OUTS];
TextBox labels_avoid[LABELS_AVOID];

void labels_begin() {
  texts.clear();
  leaf_count = 0;
  shares.clear();
  shared_made = false;
}

const std::vector<LabelText>& labels_frame() { return texts; }

// ---- [gather] ----

void labelleaf(Segment seg) {
  uint32_t L = font_line_height;
  float margin = float(CULL_MARGIN_LINES * L);
  if (LongReal_ltd(seg.lo, double(seg.left - margin)) || LongReal_ged(seg.lo, double(seg.right + margin))) return;

  const int leaf = leaf_count++;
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
    LabelText t;
    t.row = r;
    t.leaf = leaf;
    t.memo = segment_leaf_memo;
    t.x = pen;
    t.y = y;
    t.place.x = pen;
    t.place.y = y;
    t.place.right = W;
    t.place.whole_only = true;
    for (int k = 0; k < FIT_KEEP_OUTS; k++) t.place.keep_out[k] = labels_keep_out[k];
    bool kept = false;
    FitInfo info;
    char* text = segment_leaf_display(row.flag, t.place, &kept, &info);
    t.kind_fit = info.kind;
    t.source = std::move(info.source);
    t.complete = info.complete;
    t.vary_to = t.source.size();
    if (text) t.marked.assign(text, markup_length(text));
    if (t.kind_fit == FitKind::whole || t.kind_fit == FitKind::compact) t.shown = t.source;
    if (named) t.described_ordinal = named;
    t.has_described_ordinal = named != nullptr;
    if (describe_frame) t.described_row = notation_switches(row);
    if (!kept) std::free(text);
    texts.push_back(std::move(t));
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
    LabelText t;
    t.kind = LabelKind::name;
    t.leaf = leaf;
    t.x = nx;
    t.y = y;
    t.shown = namedordinals[k].name;
    if (named) t.described_ordinal = named;
    t.has_described_ordinal = named != nullptr;
    t.marked = t.shown;
    measure(t);
    t.drawn = true;
    texts.push_back(std::move(t));
    font_select_named("normal");
  }
  if (!kept) std::free(plain);
}

// ---- [neighbours] ----

size_t labels_first_difference(const std::string& text, const std::string* left, const std::string* right) {
  size_t k = 0;
  for (const std::string* n : {left, right}) {
    if (!n) continue;
    size_t i = 0;
    while (i < text.size() && i < n->size() && text[i] == (*n)[i]) i++;
    k = std::max(k, i);
  }
  return std::min(k, text.empty() ? 0 : text.size() - 1);
}

namespace {

// What fitting a text found, kept by the text and how it was asked for (not
// by its place: a label moves every frame of a zoom).
std::string fit_key(const std::string& text, size_t differ, bool before, bool after, bool complete,
                    const FitPlace& p) {
  std::string key;
  key.reserve(text.size() + 48);
  char head[48];
  const int n = std::snprintf(head, sizeof head, "%zu %d%d%d%d %u|", differ, before, after, complete, p.wrapped,
                              font_line_height);
  key.append(head, size_t(n));
  key += text;
  return key;
}

float room_of(const FitPlace& p) { return p.wrapped ? p.right * float(p.max_lines) : p.right - p.x; }

std::string fit_differing(const std::string& text, size_t differ, bool before, bool after, bool complete,
                          const FitPlace& place) {
  const std::string& b = before ? ELLIPSIS : std::string();
  const std::string& a = after ? ELLIPSIS : std::string();
  if (text.empty()) return std::string();
  // Whole between its ellipses.
  const std::string whole = b + text + a;
  if (whole.size() <= DISPLAY_MAX_PLAIN) {
    char* m = fit_marked(whole);
    const bool ok = fit_fits(m, place);
    std::free(m);
    if (ok) return whole;
  }
  // Cut after its beginning, keeping where it differs.
  std::string cut = fit_cut_between(b, text, a, differ, complete, place);
  if (!cut.empty()) return cut;
  // From the term that differs: the rest of its group, cut after its beginning.
  size_t from = differ, to = differ + 1;
  elide_term_span(text, &from, &to);
  const size_t end = elide_group_end(text, from);
  const std::string part = text.substr(from, end - from);
  const bool more_after = after || end < text.size() || !complete;
  return fit_cut_between(from > 0 || before ? ELLIPSIS : std::string(), part,
                         more_after ? ELLIPSIS : std::string(), 0, true, place);
}

}  // namespace

std::string labels_fit_differing(const std::string& text, size_t differ, bool before, bool after, bool complete,
                                 const FitPlace& place) {
  std::string key = fit_key(text, differ, before, after, complete, place);
  auto it = kept_fits.find(key);
  if (it != kept_fits.end()) {
    const KeptFit& k = it->second;
    // The same place: the same fit.
    if (fit_same_place(k.place, place)) return k.shown;
    if (segment_view_moving && !k.shown.empty() && room_of(place) <= room_of(k.place) + REFIT_GROWTH) {
      char* m = fit_marked(k.shown);
      const bool ok = fit_fits(m, place);
      std::free(m);
      if (ok) return k.shown;
    }
  }
  if (kept_fits.size() >= KEPT_FITS) kept_fits.clear();
  std::string shown = fit_differing(text, differ, before, after, complete, place);
  kept_fits[key] = KeptFit{shown, place};
  return shown;
}

void labels_neighbours(float x, const std::string& self, std::string* left, std::string* right) {
  left->clear();
  right->clear();
  float lx = -INFINITY, rx = INFINITY;
  for (const LabelText& t : texts) {
    if (t.kind != LabelKind::label || t.row != 0 || t.source.empty() || t.source == self) continue;
    if (t.x <= x && t.x > lx) {
      lx = t.x;
      *left = t.source;
    } else if (t.x > x && t.x < rx) {
      rx = t.x;
      *right = t.source;
    }
  }
}

namespace {

// The shared beginning and end of the cut labels' sources in a row, widened
// to whole terms so that every label's middle is well formed: false when
// they share nothing that can be said once.
bool shared_part(const std::vector<size_t>& cut, size_t* p, size_t* s) {
  if (cut.size() < 2) return false;
  const std::string& t0 = texts[cut[0]].source;
  size_t pre = t0.size(), suf = t0.size();
  bool complete = true;
  for (size_t i : cut) {
    const std::string& t = texts[i].source;
    complete = complete && texts[i].complete;
    size_t k = 0;
    while (k < pre && k < t.size() && t[k] == t0[k]) k++;
    pre = k;
    k = 0;
    while (k < suf && k < t.size() && t[t.size() - 1 - k] == t0[t0.size() - 1 - k]) k++;
    suf = k;
  }
  if (!complete) suf = 0;
  for (size_t i : cut) suf = std::min(suf, texts[i].source.size() - std::min(pre, texts[i].source.size()));
  // Widening one label's middle may move the shared ends of all: a few rounds.
  for (int round = 0; round < 4; round++) {
    size_t np = pre, ns = suf;
    for (size_t i : cut) {
      const std::string& t = texts[i].source;
      size_t a = pre, b = t.size() - suf;
      elide_term_span(t, &a, &b);
      np = std::min(np, a);
      ns = std::min(ns, t.size() - b);
    }
    if (np == pre && ns == suf) {
      *p = pre;
      *s = suf;
      return pre > 0 || suf > 0;
    }
    pre = np;
    suf = ns;
  }
  return false;
}

// The context line of a row: the shared part with the varying place marked,
// or empty.
std::string context_of(const std::vector<size_t>& cut, size_t p, size_t s) {
  const std::string& t = texts[cut[0]].source;
  return t.substr(0, p) + LABELS_VARY_MARK + t.substr(t.size() - s);
}

// Labels whose sources are the same beginning of longer texts name ordinals
// that differ only past what was built: no cut of them tells them apart, so
// one of them is written, the one nearest the centre line (most likely the
// read-out's ordinal), and the others are left out.
void leave_out_alike(const std::vector<size_t>& line) {
  const float centre = float(window_width) * 0.5f;
  std::unordered_map<std::string_view, size_t> kept;
  for (size_t i : line) {
    LabelText& t = texts[i];
    if (t.complete || !is_cut(t) || t.source.empty()) continue;
    auto [it, fresh] = kept.emplace(std::string_view(t.source), i);
    if (fresh) continue;
    LabelText& k = texts[it->second];
    LabelText& out = std::fabs(t.x - centre) < std::fabs(k.x - centre) ? k : t;
    if (&out == &k) it->second = i;
    out.alike = true;
    out.shown.clear();
    out.marked.clear();
  }
}

void fit_row(uint32_t row, RowShare* share) {
  std::vector<size_t> all;
  for (size_t i = 0; i < texts.size(); i++)
    if (texts[i].kind == LabelKind::label && texts[i].row == row) all.push_back(i);
  leave_out_alike(all);
  std::vector<size_t> line, cut;
  for (size_t i : all) {
    // Left out above: neither shown nor anyone's neighbour.
    if (texts[i].alike) continue;
    line.push_back(i);
    if (is_cut(texts[i]) && !texts[i].source.empty()) cut.push_back(i);
  }
  if (cut.empty()) return;
  size_t p = 0, s = 0;
  if (shared_part(cut, &p, &s)) {
    for (size_t i : cut) {
      texts[i].vary_from = p;
      texts[i].vary_to = texts[i].source.size() - s;
    }
    share->context = context_of(cut, p, s);
    const std::string& t0 = texts[cut[0]].source;
    share->head = t0.substr(0, p);
    share->tail = t0.substr(t0.size() - s);
  }
  for (size_t k = 0; k < line.size(); k++) {
    LabelText& t = texts[line[k]];
    if (!is_cut(t) || t.source.empty()) continue;
    const std::string m = middle(t);
    std::string left, right;
    if (k > 0) left = middle(texts[line[k - 1]]);
    if (k + 1 < line.size()) right = middle(texts[line[k + 1]]);
    t.differ = labels_first_difference(m, k > 0 ? &left : nullptr, k + 1 < line.size() ? &right : nullptr);
    const std::string shown =
        labels_fit_differing(m, t.differ, t.vary_from > 0, t.vary_to < t.source.size(), t.complete, t.place);
    if (shown.empty()) {
      t.shown.clear();
      t.marked.clear();
    } else {
      set_shown(t, shown);
    }
  }
}

bool inside_window(const TextBox& b) {
  return b.x0 >= 0.0f && b.y0 >= 0.0f && b.x1 <= float(window_width) && b.y1 <= float(window_height);
}

// A label line fitted again into a narrower place, or one that left the
// window: the whole text, the compact form, then the part that differs.
void refit(LabelText& t) {
  std::string shown;
  auto fits = [&](const std::string& c) {
    if (c.size() > DISPLAY_MAX_PLAIN) return false;
    char* m = fit_marked(c);
    bool ok = fit_fits(m, t.place);
    if (ok) {
      TextBox line;
      ok = text_line_extents(m, t.x, 0.0f, &line, 1, nullptr) == 1 &&
           inside_window(TextBox{line.x0, line.y0 + t.y, line.x1, line.y1 + t.y});
    }
    std::free(m);
    return ok;
  };
  if (t.kind_fit == FitKind::whole || t.kind_fit == FitKind::compact) {
    std::vector<std::string> tries{t.source};
    if (t.kind_fit == FitKind::whole) tries.push_back(markup_brief(t.source));
    for (const std::string& c : tries)
      if (fits(c)) {
        shown = c;
        break;
      }
    if (shown.empty()) shown = labels_fit_differing(tries.back(), 0, false, false, t.complete, t.place);
  } else {
    shown = labels_fit_differing(middle(t), t.differ, t.vary_from > 0, t.vary_to < t.source.size(), t.complete,
                                 t.place);
  }
  if (shown.empty()) {
    t.shown.clear();
    t.marked.clear();
  } else {
    set_shown(t, shown);
  }
}


}  // namespace

// ---- [place] and [draw] ----

void labels_share() {
  if (shared_made) return;
  shared_made = true;
  shares.assign(notation_rows.count, RowShare{});
  for (uint32_t r = 0; r < notation_rows.count; r++) fit_row(r, &shares[r]);
}

bool labels_row_share(uint32_t row, std::string* head, std::string* tail) {
  labels_share();
  if (row >= shares.size() || shares[row].context.empty()) return false;
  *head = shares[row].head;
  *tail = shares[row].tail;
  return true;
}

void labels_draw() {
  const uint32_t L = font_line_height;
  // Each row's cut labels beside their neighbours; the context lines at the
  // top left, one under the other, short of the legend.
  labels_share();
  std::vector<std::string> contexts;
  for (const RowShare& r : shares)
    if (!r.context.empty()) contexts.push_back(r.context);
  std::vector<Placed> placed;
  for (const TextBox& b : labels_avoid)
    if (b.x0 < b.x1) placed.push_back(Placed{b, nullptr});
  // Two pixels down from the top edge: the atlas's blur lights a pixel beyond
  // a glyph's ink, which must stay inside the window too.
  float top = 2.0f;
  for (size_t k = 0; k < contexts.size(); k++) {
    LabelText c;
    c.kind = LabelKind::context;
    c.row = uint32_t(k);
    c.place.x = float(L / 4);
    c.place.right = float(window_width);
    for (int j = 0; j < FIT_KEEP_OUTS; j++) c.place.keep_out[j] = labels_keep_out[j];
    // The whole shared part, else the way down to the varying place with
    // the terms beside it elided; each lowered so that raised scripts stay
    // inside the window.
    const size_t mark = contexts[k].find(LABELS_VARY_MARK);
    std::string shown;
    for (const std::string& t : {contexts[k], elide_spine(contexts[k], mark)}) {
      if (t.size() > DISPLAY_MAX_PLAIN) continue;
      char* m = fit_marked(t);
      TextBox ext;
      text_line_extents(m, 0.0f, 0.0f, &ext, 1, nullptr);
      c.place.y = top - std::fmin(0.0f, ext.y0);
      const bool fits = fit_fits(m, c.place);
      std::free(m);
      if (fits) {
        shown = t;
        break;
      }
    }
    if (shown.empty()) continue;
    set_shown(c, shown);
    c.x = c.place.x;
    c.y = c.place.y;
    measure(c);
    c.drawn = inside_window(c.box);
    if (!c.drawn) continue;
    top = c.box.y1 + 1.0f;
    texts.push_back(std::move(c));
  }
  // The context lines' glyphs stay where they are in texts from here on.
  for (const LabelText& c : texts)
    if (c.kind == LabelKind::context) placed.push_back(Placed{c.box, &c.ink});

  // Right to left: a text is fitted again short of the texts placed right of
  // it, and left out where nothing fits or its start is covered.
  std::vector<size_t> order;
  for (size_t i = 0; i < texts.size(); i++)
    if (texts[i].kind != LabelKind::context) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return texts[a].x > texts[b].x; });
  for (size_t i : order) {
    LabelText& t = texts[i];
    t.drawn = false;
    if (t.marked.empty()) continue;
    if (t.kind == LabelKind::name) font_select_named("legend");
    measure(t);
    // A label that leaves the window (a tower's scripts past its top, or the
    // bleed of a glyph whose cell ends at the right edge) is written shorter
    // where that keeps it inside: short of the right edge by what its ink
    // passed it.
    for (int round = 0; round < 2 && t.kind == LabelKind::label && t.x >= 0.0f && !t.marked.empty() &&
                        !inside_window(t.box);
         round++) {
      const float past = t.box.x1 - float(window_width);
      if (past > 0.0f) t.place.right = std::min(t.place.right, float(window_width) - past);
      refit(t);
      if (!t.marked.empty()) measure(t);
    }
    for (int round = 0; t.kind == LabelKind::label && round < REFITS; round++) {
      float end = t.place.right;
      bool covered = false, any = false;
      for (const Placed& p : placed) {
        float x0 = 0;
        if (!hits(p, t, &x0)) continue;
        any = true;
        if (x0 <= t.x) covered = true;
        else end = std::min(end, x0);
      }
      if (!any || covered) break;
      t.place.right = end;
      refit(t);
      if (t.marked.empty()) break;
      measure(t);
    }
    bool clear = !t.marked.empty() && inside_window(t.box);
    float x0 = 0;
    for (const Placed& p : placed) clear = clear && !hits(p, t, &x0);
    if (t.kind == LabelKind::name) font_select_named("normal");
    if (!clear) continue;
    t.drawn = true;
    placed.push_back(Placed{t.box, &t.ink});
  }

  // Two distinct ordinals never show the same text: a later one that would
  // is left out, and so is a label that reads as the read-out but is not
  // the ordinal at the centre.
  constexpr int READOUT = -2;
  std::unordered_map<std::string, int> seen;
  if (!focus_readout_shown.empty()) seen.emplace(focus_readout_shown, READOUT);
  for (LabelText& t : texts) {
    if (t.kind != LabelKind::label || !t.drawn) continue;
    // A source that is only a beginning may be several ordinals': the
    // read-out's label is then the one the plot keeps beside its ordinal.
    const bool centre = t.row == 0 && t.source == focus_readout_source &&
                        (t.complete || (t.memo && t.memo == focus_readout_memo));
    auto [it, fresh] = seen.emplace(t.shown, t.leaf);
    if (!fresh && it->second != t.leaf && !(it->second == READOUT && centre)) t.drawn = false;
  }

  text_begin();
  for (const LabelText& t : texts) {
    if (!t.drawn) continue;
    if (describe_frame) {
      const char* ordinal = t.has_described_ordinal ? t.described_ordinal.c_str() : nullptr;
      if (t.kind == LabelKind::name) {
        describe_as(DescribeKind::name, ordinal);
      } else if (t.kind == LabelKind::context) {
        const std::string row = notation_switches(GrowArray_at<NotationRow>(&notation_rows, t.row));
        describe_as(DescribeKind::context, nullptr, row.c_str());
      } else {
        describe_as(DescribeKind::label, ordinal, t.described_row.c_str());
      }
      describe_source(t.marked.c_str(), t.shown);
    }
    if (t.kind == LabelKind::name) {
      font_select_named("legend");
      text_draw(t.marked.c_str(), NAME_COLOUR, t.x, t.y);
      font_select_named("normal");
    } else {
      text_draw(t.marked.c_str(), t.kind == LabelKind::context ? CONTEXT_COLOUR : LABEL_COLOUR, t.x, t.y);
    }
  }
  text_end();
}
