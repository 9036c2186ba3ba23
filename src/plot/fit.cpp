#include "plot/fit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ordinal/elide.h"
#include "ordinal/markup.h"
#include "text/markup_text.h"

namespace {

// Both markup passes over a plain text of at most DISPLAY_MAX_PLAIN bytes, in
// display_scratch.
void markup_into_scratch(const std::string& plain) {
  std::memcpy(display_scratch, plain.c_str(), plain.size() + 1);
  markup_greek(display_scratch);
  markup_scripts(display_scratch, 0xFFFFFFFFu, 0, 256);
}

char* heap_marked(const std::string& plain) {
  markup_into_scratch(plain);
  const size_t n = markup_length(display_scratch);
  char* out = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(out, display_scratch, n + 1);
  return out;
}

bool fits_marked(const char* text, const FitPlace& p) {
  float x = 0, y = 0, bottom = 0;
  if (p.wrapped) return fit_wrapped_pen(p, text, &x, &y, &bottom);
  return text_fits(text, p.x, p.y, p.right, p.keep_out, FIT_KEEP_OUTS);
}

bool fits_plain(const std::string& plain, void* ctx) {
  if (plain.size() > DISPLAY_MAX_PLAIN) return false;
  markup_into_scratch(plain);
  return fits_marked(display_scratch, *static_cast<const FitPlace*>(ctx));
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
    e->compact = elide_compact(e->plain);
    // Where the compact form is the text itself, the whole text has been tried.
    if (e->compact != e->plain && e->compact.size() <= DISPLAY_MAX_PLAIN) e->compact_marked = heap_marked(e->compact);
  } else {
    e->compact = std::move(e->plain);
  }
  e->plain = std::string();
  e->compact_made = true;
}

char* fitted(FitEntry* e, FitOrd lower, void* ctx, const uint32_t* row, const FitPlace& place) {
  if (!e->made) make(e, lower, ctx, row);
  if (e->whole && fits_marked(e->whole, place)) return e->whole;
  if (!e->compact_made) make_compact(e);
  if (e->compact_marked && fits_marked(e->compact_marked, place)) return e->compact_marked;
  if (e->shown && fit_same_place(e->shown_place, place)) return e->shown;
  std::free(e->shown);
  e->shown = nullptr;
  FitPlace p = place;
  const std::string cut = elide_fit(e->compact, fits_plain, &p, e->complete);
  if (cut.empty()) return nullptr;
  e->shown = heap_marked(cut);
  e->shown_place = place;
  return e->shown;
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
    out = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(out, t, n + 1);
  }
  fit_entry_free(&own);
  return out;
}
