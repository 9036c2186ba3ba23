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
  float x = 0, y = 0, bottom = 0;
  if (p.wrapped) return fit_wrapped_pen(p, text, &x, &y, &bottom);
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
  e->plain = std::string();
  e->compact_made = true;
}

char* choose(FitEntry* e, FitOrd lower, void* ctx, const uint32_t* row, const FitPlace& place) {
  if (!e->made) make(e, lower, ctx, row);
  if (e->whole && fits_marked(e->whole, place)) return e->whole;
  if (!e->compact_made) make_compact(e);
  if (e->compact_marked && fits_marked(e->compact_marked, place)) return e->compact_marked;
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

bool same_box(const TextBox& a, const TextBox& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

}  // namespace

bool fit_same_place(const FitPlace& a, const FitPlace& b) {
  for (int k = 0; k < FIT_KEEP_OUTS; k++)
    if (!same_box(a.keep_out[k], b.keep_out[k])) return false;
  return a.x == b.x && a.y == b.y && a.right == b.right && a.wrapped == b.wrapped && a.end_x == b.end_x &&
         same_box(a.keep_in, b.keep_in) && a.step == b.step && a.max_lines == b.max_lines;
}

bool fit_wrapped_pen(const FitPlace& p, const char* text, float* x, float* y, float* bottom) {
  *x = std::max(0.0f, std::min(p.end_x - text_width(text), p.x));
  // One line where the read-out always starts, else a block over the rows.
  *y = p.y;
  *bottom = p.y + 0.5f;
  if (text_fits_wrapped(text, *x, *y, p.right, *bottom, p.keep_in)) return true;
  for (int lines = 2; lines <= p.max_lines; lines++) {
    *y = p.keep_in.y1 - float(lines) * p.step + 1.0f;
    *bottom = *y + float(lines - 1) * p.step + 0.5f;
    if (text_fits_wrapped(text, *x, *y, p.right, *bottom, p.keep_in)) return true;
  }
  return false;
}

void fit_entry_free(FitEntry* e) {
  std::free(e->compact_marked);
  std::free(e->whole);
  std::free(e->shown);
  const uint64_t key = e->key;
  *e = FitEntry{};
  e->key = key;
}

char* fit_text(FitEntry* e, FitOrd lower, void* ctx, const uint32_t* row, const FitPlace& place) {
  if (e) return fitted(e, lower, ctx, row, place);
  FitEntry own;
  char* t = fitted(&own, lower, ctx, row, place);
  char* out = nullptr;
  if (t) {
    const size_t n = markup_length(t);
    out = static_cast<char*>(mem_alloc(n + 1));
    std::memcpy(out, t, n + 1);
  }
  fit_entry_free(&own);
  return out;
}
