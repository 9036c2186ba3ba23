#include "plot/fit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "ordinal/brief.h"
#include "ordinal/elide.h"
#include "ordinal/markup.h"
#include "text/describe.h"
#include "text/markup_text.h"

namespace {

// Plain bytes per pixel of room that a text which fits can have at most.
constexpr size_t FIT_BYTES_PER_PIXEL = 8;
// Bytes of marked-up cuts an entry keeps.
constexpr size_t FIT_CUT_BYTES = size_t(1) << 16;
// Pixels of room a place may gain before a kept cut is searched for again.
constexpr float FIT_REFIT_GROWTH = 24.0f;

// How much room a place offers: to the right limit, or short of the first box
// the line would reach.
float room(const FitPlace& p) {
  float end = p.right;
  for (const TextBox& b : p.keep_out)
    if (b.x0 < b.x1 && b.x0 > p.x) end = std::min(end, b.x0);
  if (p.wrapped) return p.right * float(p.max_lines);
  return end - p.x;
}

// Both markup passes over a plain text of at most DISPLAY_MAX_PLAIN bytes, in
// display_scratch.
void markup_into_scratch(const std::string& plain) {
  std::memcpy(display_scratch, plain.c_str(), plain.size() + 1);
  markup_greek(display_scratch);
  markup_scripts(display_scratch, 0xFFFFFFFFu, 0, 256);
  describe_source(display_scratch, plain);
}

char* heap_marked(const std::string& plain) {
  markup_into_scratch(plain);
  const size_t n = markup_length(display_scratch);
  char* out = static_cast<char*>(mem_alloc(n + 1));
  std::memcpy(out, display_scratch, n + 1);
  return out;
}

bool fits_marked(const char* text, const FitPlace& p) {
  FitLines lines;
  if (p.wrapped) return fit_wrapped_lines(p, text, &lines);
  return text_fits(text, p.x, p.y, p.right, p.keep_out, FIT_KEEP_OUTS);
}

struct Trial {
  const FitPlace* place;
  FitEntry* entry;
  size_t most;  // longer plain texts cannot fit
};

// Whether a cut fits; the cuts tried are kept marked up in the entry (up to
// FIT_CUT_BYTES), as a label that moves tries the same cuts frame after frame.
bool fits_plain(const std::string& plain, void* ctx) {
  Trial* t = static_cast<Trial*>(ctx);
  if (plain.size() > DISPLAY_MAX_PLAIN || plain.size() > t->most) return false;
  auto& kept = t->entry->cuts;
  auto it = kept.find(plain);
  if (it != kept.end()) return fits_marked(it->second.c_str(), *t->place);
  markup_into_scratch(plain);
  const size_t n = markup_length(display_scratch);
  if (t->entry->cut_bytes + n + plain.size() > FIT_CUT_BYTES) {
    kept.clear();
    t->entry->cut_bytes = 0;
  }
  t->entry->cut_bytes += n + plain.size();
  const std::string& marked = kept.emplace(plain, std::string(display_scratch, n)).first->second;
  return fits_marked(marked.c_str(), *t->place);
}

void make(FitEntry* e, FitOrd lower, void* ctx, const uint32_t* row) {
  bool cut = false;
  size_t len = 0;
  char* t = Ord_markup_prefix(lower(ctx), row, FIT_MAX_PLAIN, &len, &cut);
  e->plain.assign(t, len);
  std::free(t);
  e->complete = !cut;
  if (e->complete && len <= DISPLAY_MAX_PLAIN) e->whole = heap_marked(e->plain);
  e->made = true;
}

void make_compact(FitEntry* e) {
  if (e->complete) {
    e->compact = markup_brief_maps(e->plain);
    // Where the compact form is the text itself, the whole text has been tried.
    if (e->compact != e->plain && e->compact.size() <= DISPLAY_MAX_PLAIN) e->compact_marked = heap_marked(e->compact);
  } else {
    e->compact = std::move(e->plain);
  }
  // The whole text, where it is kept marked up, is chosen again once its
  // place has room for it (a label that moves back), and then told by its
  // plain text: that stays. A longer one is not needed again.
  if (!e->whole) e->plain = std::string();
  e->compact_made = true;
}

char* choose(FitEntry* e, FitOrd lower, void* ctx, const uint32_t* row, const FitPlace& place) {
  if (!e->made) make(e, lower, ctx, row);
  if (e->whole && fits_marked(e->whole, place)) return e->whole;
  if (!e->compact_made) make_compact(e);
  if (e->compact_marked && fits_marked(e->compact_marked, place)) return e->compact_marked;
  if (place.whole_only) return nullptr;
  // A moving label keeps its cut while that fits and its room has not grown
  // much: no search each frame, and no flicker between cuts.
  if (e->shown && fits_marked(e->shown, place) && room(place) <= e->shown_room + FIT_REFIT_GROWTH) return e->shown;
  std::free(e->shown);
  e->shown = nullptr;
  // Every glyph advances the pen by a pixel at least and stands for at most
  // seven bytes of plain text ("epsilon").
  Trial trial{&place, e, size_t(std::max(0.0f, room(place))) * FIT_BYTES_PER_PIXEL + FIT_BYTES_PER_PIXEL};
  const std::string cut = elide_fit(e->compact, fits_plain, &trial, e->complete);
  if (cut.empty()) return nullptr;
  e->shown = heap_marked(cut);
  e->shown_room = room(place);
  return e->shown;
}

// The same place gets the same text: a steady view tries nothing again.
char* fitted(FitEntry* e, FitOrd lower, void* ctx, const uint32_t* row, const FitPlace& place) {
  if (e->chosen_made && fit_same_place(e->chosen_place, place)) return e->chosen;
  e->chosen = choose(e, lower, ctx, row, place);
  e->chosen_place = place;
  e->chosen_made = true;
  return e->chosen;
}

void describe_choice(const FitEntry* e, const char* chosen, FitInfo* info) {
  if (!info) return;
  info->complete = e->complete;
  if (chosen && chosen == e->whole) {
    info->kind = FitKind::whole;
    info->source = e->plain;
    return;
  }
  info->kind = !chosen ? FitKind::none : chosen == e->compact_marked ? FitKind::compact : FitKind::cut;
  info->source = e->compact_made ? e->compact : e->plain;
}

struct Between {
  const std::string* before;
  const std::string* after;
  const FitPlace* place;
  size_t most;
};

bool fits_between(const std::string& cut, void* ctx) {
  const Between* b = static_cast<const Between*>(ctx);
  const std::string t = *b->before + cut + *b->after;
  if (t.size() > DISPLAY_MAX_PLAIN || t.size() > b->most) return false;
  markup_into_scratch(t);
  return fits_marked(display_scratch, *b->place);
}

bool same_box(const TextBox& a, const TextBox& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

}  // namespace

bool fit_same_place(const FitPlace& a, const FitPlace& b) {
  for (int k = 0; k < FIT_KEEP_OUTS; k++)
    if (!same_box(a.keep_out[k], b.keep_out[k])) return false;
  return a.x == b.x && a.y == b.y && a.right == b.right && a.wrapped == b.wrapped && a.end_x == b.end_x &&
         same_box(a.keep_in, b.keep_in) && a.step == b.step && a.max_lines == b.max_lines &&
         a.whole_only == b.whole_only;
}

namespace {
TextBox box_union(const TextBox& a, const TextBox& b) {
  if (!(a.x0 < a.x1)) return b;
  return TextBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool clear_of(const FitPlace& p, const TextBox& b) {
  if (b.x1 > p.right) return false;
  if (p.keep_in.x0 < p.keep_in.x1 && (b.y0 < p.keep_in.y0 || b.y1 > p.keep_in.y1)) return false;
  for (const TextBox& k : p.keep_out)
    if (k.x0 < k.x1 && b.x0 < k.x1 && k.x0 < b.x1 && b.y0 < k.y1 && k.y0 < b.y1) return false;
  return true;
}
}  // namespace

bool fit_wrapped_lines(const FitPlace& p, const char* text, FitLines* out) {
  *out = FitLines{};
  TextBox ext[FIT_MAX_LINES];
  // One line where the read-out always starts.
  out->x = std::max(0.0f, std::min(p.end_x - text_width(text), p.x));
  if (text_line_extents(text, out->x, 0.0f, ext, 1, nullptr) == 1) {
    const TextBox b{ext[0].x0, ext[0].y0 + p.y, ext[0].x1, ext[0].y1 + p.y};
    if (clear_of(p, b)) {
      out->count = 1;
      out->y[0] = p.y;
      out->box = b;
      return true;
    }
  }
  // Else a block over the rows, from x, wrapped short of right by a cell so
  // that the glyph that crosses the wrap still ends inside.
  const int most = std::min(p.max_lines, FIT_MAX_LINES);
  out->x = p.x;
  out->wrap_right = p.right - p.step;
  const int n = text_line_extents(text, p.x, out->wrap_right, ext, FIT_MAX_LINES, nullptr);
  if (n < 2 || n > most) return false;
  float y = p.keep_in.y1 - ext[n - 1].y1;
  for (int k = n - 1; k >= 0; k--) {
    if (k < n - 1) y -= std::max(p.step, ext[k].y1 - ext[k + 1].y0 + 1.0f);
    out->y[k] = y;
  }
  for (int k = 0; k < n; k++) {
    const TextBox b{ext[k].x0, ext[k].y0 + out->y[k], ext[k].x1, ext[k].y1 + out->y[k]};
    if (!clear_of(p, b)) return false;
    out->box = box_union(out->box, b);
  }
  out->count = n;
  return true;
}

void fit_entry_free(FitEntry* e) {
  std::free(e->compact_marked);
  std::free(e->whole);
  std::free(e->shown);
  const uint64_t key = e->key;
  *e = FitEntry{};
  e->key = key;
}

char* fit_marked(const std::string& plain) { return heap_marked(plain); }

bool fit_fits(const char* marked, const FitPlace& place) { return fits_marked(marked, place); }

std::string fit_cut_between(const std::string& before, const std::string& plain, const std::string& after,
                            size_t keep, bool complete, const FitPlace& place) {
  Between b{&before, &after, &place, size_t(std::max(0.0f, room(place))) * FIT_BYTES_PER_PIXEL + FIT_BYTES_PER_PIXEL};
  // An ellipsis alone (and brackets) says nothing.
  auto says = [](const std::string& cut) {
    for (char c : cut)
      if (!(c == ELIDE_MARK || c == '{' || c == '}' || c == '(' || c == ')' || c == '[' || c == ']')) return true;
    return false;
  };
  std::string cut = elide_fit_from(plain, keep, fits_between, &b, complete);
  // Every cut that keeps a group's end may be too long (a sum whose first
  // term is a deep tower): then the beginning alone, its groups closed.
  if (!says(cut) && complete) cut = elide_fit_from(plain, keep, fits_between, &b, false);
  if (!says(cut)) return std::string();
  return before + cut + after;
}

char* fit_text(FitEntry* e, FitOrd lower, void* ctx, const uint32_t* row, const FitPlace& place, FitInfo* info) {
  if (e) {
    char* t = fitted(e, lower, ctx, row, place);
    describe_choice(e, t, info);
    return t;
  }
  FitEntry own;
  char* t = fitted(&own, lower, ctx, row, place);
  describe_choice(&own, t, info);
  char* out = nullptr;
  if (t) {
    const size_t n = markup_length(t);
    out = static_cast<char*>(mem_alloc(n + 1));
    std::memcpy(out, t, n + 1);
  }
  fit_entry_free(&own);
  return out;
}
