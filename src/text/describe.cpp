// The frame's description: recording at the drawing calls, and its JSON.
#include "text/describe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/font.h"
#include "text/markup_text.h"

FrameDescription* describe_frame = nullptr;

namespace {

// The text being drawn, while a drawing call runs.
DescribedText* open_text = nullptr;
std::string open_marked;
int32_t open_line = -1;  // the line of its last glyph

// The pixel rows (or columns) whose centres a quad edge pair [a, b) covers,
// a centre on either edge counted in: the rasteriser's tie rule depends on the
// direction of the axis, and it snaps corners to a grid of 1/256 pixel (Mesa's
// llvmpipe), so a centre that close to an edge may be lit too.
constexpr double SNAP_SLACK = 1.0 / 64.0;
int32_t first_covered(float a) { return int32_t(std::ceil(double(a) - 0.5 - SNAP_SLACK)); }
int32_t end_covered(float b) { return int32_t(std::floor(double(b) - 0.5 + SNAP_SLACK)) + 1; }

// ---- ink ----
// Where each glyph of the built-in font has ink, as fractions of its cell,
// from its bitmap: a box holds a glyph's ink, not the blank parts of its cell,
// so that boxes that meet are texts that meet on screen.
struct Ink {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The atlas the ink is read from; any size that holds the cells will do.
constexpr uint32_t INK_ATLAS_LIMIT = 4096;

const std::vector<Ink>& ink_table() {
  static std::vector<Ink> table;
  if (!table.empty()) return table;
  table.assign(FONT_GLYPHS, Ink{});
  uint32_t n = builtin_font_rle_size;
  auto* block = static_cast<unsigned char*>(std::malloc(n ? n : 1));
  std::memcpy(block, builtin_font_rle, n);
  rle_decode(&block, &n);
  BitmapFont f{};
  if (font_pack(block, n, INK_ATLAS_LIMIT, &f)) {
    std::vector<unsigned char> rgba(size_t(f.atlas_width) * f.atlas_height * 4);
    font_rasterise(block, n, &f, rgba.data());
    for (uint32_t g = 0; g < FONT_GLYPHS; g++) {
      const uint32_t w = f.glyph_width[g], h = f.max_height;
      Ink& k = table[g];
      uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
      for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
          const unsigned char* t = &rgba[(size_t(f.glyph_y[g] + y) * f.atlas_width + f.glyph_x[g] + x) * 4];
          if (!(t[0] | t[1] | t[2])) continue;
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
      if (x0 >= x1) continue;
      k = Ink{true, float(x0) / float(w), float(y0) / float(h), float(x1) / float(w), float(y1) / float(h)};
    }
  }
  std::free(block);
  return table;
}

// How far ink spreads on screen past its texels, at s screen pixels per
// texel: the atlas is minified through mip levels (each a box filter of the
// one above, sampled a little finer than the footprint) and filtered
// bilinearly, so ink reaches one texel of the coarser level used, and a pixel.
double ink_spread(double s) {
  double level_px = s;
  if (s > 0 && s < 1) {
    const double lod = std::log2(1.0 / s) - 0.5;
    if (lod > 0) level_px = s * std::exp2(std::ceil(lod));
  }
  return level_px + 1.0;
}

void grow(DescribeBox* b, const DescribeBox& g, bool empty) {
  if (empty) {
    *b = g;
    return;
  }
  b->x0 = std::min(b->x0, g.x0);
  b->y0 = std::min(b->y0, g.y0);
  b->x1 = std::max(b->x1, g.x1);
  b->y1 = std::max(b->y1, g.y1);
}

void json_string(std::string& out, std::string_view s) {
  // Windows-1252 bytes 128..159 that are no Latin-1 characters.
  static const uint16_t CP1252_HIGH[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                           0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x80) {
      char esc[8];
      const unsigned cp = c >= 0x80 && c < 0xA0 ? CP1252_HIGH[c - 0x80] : c;
      std::snprintf(esc, sizeof esc, "\\u%04x", cp);
      out += esc;
    } else {
      out += char(c);
    }
  }
  out += '"';
}

void json_box(std::string& out, const DescribeBox& b) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "[%d, %d, %d, %d]", int(b.x0), int(b.y0), int(b.x1), int(b.y1));
  out += buf;
}

}  // namespace

const char* describe_kind_name(DescribeKind kind) {
  switch (kind) {
    case DescribeKind::label: return "label";
    case DescribeKind::name: return "name";
    case DescribeKind::context: return "context";
    case DescribeKind::readout: return "readout";
    case DescribeKind::legend: return "legend";
    case DescribeKind::rows: return "rows";
    case DescribeKind::goto_box: return "goto";
    case DescribeKind::message: return "message";
  }
  return "message";
}

void describe_start(FrameDescription* d, int32_t width, int32_t height) {
  d->width = width;
  d->height = height;
  d->texts.clear();
  d->strip.assign(size_t(std::max(width, 0)), DescribeBox{});
  d->next = DescribedText{};
  describe_frame = d;
}

void describe_as(DescribeKind kind, const char* ordinal, const char* row) {
  if (!describe_frame) return;
  DescribedText& n = describe_frame->next;
  n = DescribedText{};
  n.kind = kind;
  n.has_ordinal = ordinal != nullptr;
  if (ordinal) n.ordinal = ordinal;
  n.has_row = row != nullptr;
  if (row) n.row = row;
}

void describe_source_note(const char* marked, std::string_view plain) {
  describe_frame->sources[std::string(marked, markup_length(marked))] = std::string(plain);
}

void describe_text_begin(const char* marked, size_t length) {
  if (!describe_frame) return;
  describe_frame->texts.push_back(describe_frame->next);
  open_text = &describe_frame->texts.back();
  open_marked.assign(marked, length);
  open_line = -1;
}

void describe_glyph(int32_t line, uint32_t glyph, float x, float y, float w, float h, float texel_px) {
  if (!open_text || glyph >= FONT_GLYPHS) return;
  const Ink& ink = ink_table()[glyph];
  if (!ink.any) return;  // draws nothing
  const double spread = ink_spread(double(texel_px));
  auto in_cell = [](double v, float lo, float hi) { return float(std::min(double(hi), std::max(double(lo), v))); };
  const DescribeBox g{first_covered(in_cell(x + ink.x0 * w - spread, x, x + w)),
                      first_covered(in_cell(y + ink.y0 * h - spread, y, y + h)),
                      end_covered(in_cell(x + ink.x1 * w + spread, x, x + w)),
                      end_covered(in_cell(y + ink.y1 * h + spread, y, y + h))};
  const int32_t rows = int32_t(std::ceil(double(y + h) - 0.5)) - int32_t(std::ceil(double(y) - 0.5));
  std::vector<DescribeBox>& lines = open_text->lines;
  const bool first = lines.empty();
  if (first || open_text->min_glyph_px > rows) open_text->min_glyph_px = rows;
  // Lines without glyphs (a wrap before a space) are no drawn lines.
  if (first || line != open_line)
    lines.push_back(g);
  else
    grow(&lines.back(), g, false);
  open_line = line;
  grow(&open_text->box, g, first);
}

void describe_text_end(size_t drawn_length) {
  if (!open_text) return;
  DescribedText* t = open_text;
  open_text = nullptr;
  if (t->lines.empty()) {
    describe_frame->texts.pop_back();
    return;
  }
  const auto& sources = describe_frame->sources;
  auto it = drawn_length == open_marked.size() ? sources.find(open_marked) : sources.end();
  if (it == sources.end()) {
    t->shown = markup_plain(open_marked.data(), drawn_length);
    return;
  }
  // The source's ellipsis byte is written as the plain spelling's "...".
  for (char c : it->second) {
    if (uint8_t(c) == TEXT_ELLIPSIS)
      t->shown += "...";
    else
      t->shown += c;
  }
}

namespace {
void strip_rows(int32_t col, double y0, double y1) {
  if (col < 0 || size_t(col) >= describe_frame->strip.size()) return;
  DescribeBox& s = describe_frame->strip[size_t(col)];
  grow(&s, DescribeBox{0, int32_t(std::floor(y0)), 0, int32_t(std::floor(y1)) + 1}, s.y0 >= s.y1);
}
}  // namespace

void describe_stroke(int32_t col, float top, float bottom) {
  if (!describe_frame) return;
  // A line is drawn as a band one pixel wide, which may light the row half a
  // pixel past each end. The stroke leans from a tenth of a pixel right of the
  // column's left edge down to that edge, where the band's two tied pixel
  // centres are both lit: its bottom row may light the column to the left.
  strip_rows(col, double(top) - 0.5, double(bottom) + 0.5);
  strip_rows(col - 1, double(bottom) - 1.5, double(bottom) + 0.5);
}

std::string describe_json(const FrameDescription& d) {
  std::string out;
  char buf[64];
  std::snprintf(buf, sizeof buf, "{\"size\": [%d, %d],\n \"texts\": [", int(d.width), int(d.height));
  out += buf;
  for (size_t i = 0; i < d.texts.size(); i++) {
    const DescribedText& t = d.texts[i];
    out += i ? ",\n  {" : "\n  {";
    out += "\"kind\": ";
    json_string(out, describe_kind_name(t.kind));
    out += ", \"ordinal\": ";
    if (t.has_ordinal)
      json_string(out, t.ordinal);
    else
      out += "null";
    out += ", \"row\": ";
    if (t.has_row)
      json_string(out, t.row);
    else
      out += "null";
    out += ", \"shown\": ";
    json_string(out, t.shown);
    out += ", \"box\": ";
    json_box(out, t.box);
    out += ", \"lines\": [";
    for (size_t k = 0; k < t.lines.size(); k++) {
      if (k) out += ", ";
      json_box(out, t.lines[k]);
    }
    std::snprintf(buf, sizeof buf, "], \"min_glyph_px\": %d}", int(t.min_glyph_px));
    out += buf;
  }
  out += "],\n \"strip\": [";
  for (size_t c = 0; c < d.strip.size(); c++) {
    const DescribeBox& s = d.strip[c];
    if (c) out += c % 16 ? ", " : ",\n  ";
    if (s.y0 < s.y1) {
      std::snprintf(buf, sizeof buf, "[%d, %d]", int(s.y0), int(s.y1));
      out += buf;
    } else {
      out += "null";
    }
  }
  out += "]}\n";
  return out;
}
