// Text measuring and drawing over the glyph atlas of the current font.
#include "text/draw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "platform/window.h"
#include "text/describe.h"
#include "text/font.h"
#include "text/markup_text.h"

namespace {

// ---- [batch] ----
// The quads of one text_begin .. text_end bracket, drawn with one glDrawArrays
// at text_end: one GL call for the whole bracket in place of nine per glyph.
// Script size changes select variants that share the atlas bound at text_begin
// and make no GL call, so they need not break the batch.
struct Corner {
  GLfloat s, t;
  GLfloat x, y;
  GLubyte rgba[4];
};
std::vector<Corner> batch;
uint32_t batch_colour = 0;  // the colour of the coming quads, 0xRRGGBB
bool batch_colour_set = false;
// Open text_begin calls not yet closed: only the outermost pair sets and
// restores the GL state and draws the batch.
int32_t bracket_depth = 0;
// The atlas bound by the outermost text_begin (or since by a font change).
uint32_t bracket_texture = 0;

void batch_corner(float s, float t, float x, float y) {
  batch.push_back(Corner{s, t, x, y,
                         {GLubyte(batch_colour >> 16), GLubyte(batch_colour >> 8), GLubyte(batch_colour), 255}});
}

// Draws corners [from, to) of the batch as one array.
void batch_draw(size_t from, size_t to) {
  if (from >= to) return;
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &batch[from].s);
  glVertexPointer(2, GL_FLOAT, sizeof(Corner), &batch[from].x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner), batch[from].rgba);
  glDrawArrays(GL_QUADS, 0, GLsizei(to - from));
  glPopClientAttrib();
}

// Draws the pending quads and leaves the current colour at the last one set,
// as drawing glyph by glyph would (a colour array leaves it undefined).
void batch_flush() {
  batch_draw(0, batch.size());
  batch.clear();
  if (batch_colour_set) {
    glColor4ub(GLubyte(batch_colour >> 16), GLubyte(batch_colour >> 8), GLubyte(batch_colour), 255);
    batch_colour_set = false;
  }
}

// The area the open bracket's projection maps onto the viewport, pixels.
TextBox view_box;

// Ends a text whose quads start at corner `from`. An array holding a quad that
// crosses the edge of the view takes the software rasteriser's clipping path,
// on which the other quads of the array come out a grey level apart here and
// there (measured with llvmpipe: the triangles of a quad are split otherwise).
// Such a text is drawn as an array of its own, as each text was before the
// batching; the texts wholly inside share the array.
void batch_text_done(size_t from) {
  bool outside = false;
  for (size_t i = from; i < batch.size() && !outside; i++) {
    const Corner& c = batch[i];
    outside = c.x < view_box.x0 || c.x > view_box.x1 || c.y < view_box.y0 || c.y > view_box.y1;
  }
  if (!outside && text_batching) return;
  batch_draw(0, from);
  batch_draw(from, batch.size());
  batch.clear();
}

// ---- [walk] ----

const char* const NULL_TEXT = "NULL?";
constexpr uint8_t LINE_BREAK = 10;
constexpr uint8_t SPACE = 32;
// Letter spacing: every advance adds this fraction of the line height.
constexpr float SPACING_PER_LINE = 0.1f;
// FORMAT_SIZE sizes and offsets are in 1/256 of the starting font's.
constexpr double SIZE_UNIT = 0.00390625;

// One character or record of a marked-up text.
struct Item {
  bool format;
  uint32_t glyph;           // characters and glyph escapes
  uint8_t sub;              // format records
  const unsigned char* op;  // the 4 operand bytes of a format record
};

const unsigned char* next_item(const unsigned char* p, Item* it) {
  it->format = false;
  if (*p == TEXT_GLYPH) {
    it->glyph = (uint32_t(p[1]) << 8) | p[2];
    return p + TEXT_GLYPH_BYTES;
  }
  if (*p == TEXT_FORMAT) {
    it->format = true;
    it->sub = p[1];
    it->op = p + 2;
    return p + TEXT_FORMAT_BYTES;
  }
  it->glyph = *p;
  return p + 1;
}

uint32_t op_u32(const unsigned char* op) {
  return uint32_t(op[0]) | (uint32_t(op[1]) << 8) | (uint32_t(op[2]) << 16) | (uint32_t(op[3]) << 24);
}
uint16_t op_u16(const unsigned char* op) { return uint16_t(op[0] | (op[1] << 8)); }

// trunc towards zero, saturating: a spec may ask for any scale.
int32_t trunc_i32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

float spacing_now() { return float(font_line_height) * SPACING_PER_LINE; }

// Whole pixels the pen moves for glyph g: no kerning, so the glyph alone decides.
int32_t advance(const BitmapFont* base, const FontSpec& spec, float xs, uint32_t g, float spacing) {
  double a = double(xs * float(base->glyph_width[g])) * (double(spec.boldness) + 1.0);
  return trunc_i32(double(spacing) + 0.5 + a);
}

bool is_word_end(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The end of the word after a space: the next whitespace character at a record
// boundary, or the end of the text.
const unsigned char* word_end(const unsigned char* p) {
  Item it;
  while (*p && !is_word_end(*p)) p = next_item(p, &it);
  return p;
}

float width_of(const unsigned char* q, const unsigned char* end);

// A trial run of the drawing: where the glyphs would go, nothing drawn. ok
// turns false at the first glyph that ends right of `right` or overlaps
// keep_out, or when a wrapped text stops at its bottom before its end.
struct Probe {
  float right;
  const TextBox* keep_out;
  int keep_outs;
  TextBox keep_in;  // glyphs lie inside it (empty: anywhere)
  bool ok = true;
  // Where given, each line's glyph extent (y relative to the line's pen y)
  // and the smallest glyph cell height met.
  TextBox* lines = nullptr;
  std::vector<TextBox>* glyphs = nullptr;  // each glyph's ink, where given
  int max_lines = 0;
  int line_count = 0;
  float min_cell = INFINITY;
};

// Where each glyph of the built-in font has ink inside its cell, as fractions
// of the cell: the extents of a text are its ink's, so that texts whose cells
// overlap but whose letters stand apart count as apart. Found once from the
// packed data (the atlas holds the same texels); a font of other cells has
// its whole cells taken.
struct Ink {
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};
constexpr float INK_BLEED = TEXT_INK_BLEED;

const Ink* glyph_ink(const BitmapFont* base) {
  static Ink ink[FONT_GLYPHS];
  static const BitmapFont* made_for = nullptr;
  if (made_for == base) return ink;
  made_for = base;
  for (Ink& i : ink) i = Ink{};
  uint32_t length = builtin_font_rle_size;
  unsigned char* data = static_cast<unsigned char*>(std::malloc(length ? length : 1));
  std::memcpy(data, builtin_font_rle, length);
  rle_decode(&data, &length);
  BitmapFont f{};
  if (font_pack(data, length, 1u << 14, &f) && f.max_height == base->max_height) {
    std::vector<unsigned char> rgba(size_t(f.atlas_width) * f.atlas_height * 4);
    font_rasterise(data, length, &f, rgba.data());
    for (uint32_t g = 0; g < FONT_GLYPHS; g++) {
      const uint32_t w = f.glyph_width[g];
      if (w == 0 || w != base->glyph_width[g]) continue;
      uint32_t x0 = w, x1 = 0, y0 = f.max_height, y1 = 0;
      for (uint32_t y = 0; y < f.max_height; y++)
        for (uint32_t x = 0; x < w; x++) {
          const unsigned char* t = &rgba[(size_t(f.glyph_y[g] + y) * f.atlas_width + f.glyph_x[g] + x) * 4];
          if (t[3] == 0 || (t[0] | t[1] | t[2]) == 0) continue;
          x0 = std::min(x0, x);
          x1 = std::max(x1, x + 1);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y + 1);
        }
      if (x0 >= x1) ink[g] = Ink{0, 0, 0, 0};
      else ink[g] = Ink{float(x0) / float(w), float(y0) / float(f.max_height), float(x1) / float(w),
                        float(y1) / float(f.max_height)};
    }
  }
  std::free(data);
  return ink;
}

void extend(TextBox* b, float x0, float y0, float x1, float y1) {
  if (!(b->x0 < b->x1)) {
    *b = TextBox{x0, y0, x1, y1};
    return;
  }
  b->x0 = std::fmin(b->x0, x0);
  b->y0 = std::fmin(b->y0, y0);
  b->x1 = std::fmax(b->x1, x1);
  b->y1 = std::fmax(b->y1, y1);
}

bool overlaps(const TextBox& b, float x0, float y0, float x1, float y1) {
  return b.x0 < b.x1 && x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1;
}

// Every font so far is a variant of the one loaded font and shares its atlas;
// a text in a font of another atlas ends the batch so far and binds its own.
void bind_atlas(uint32_t texture) {
  if (texture == bracket_texture) return;
  batch_flush();
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  bracket_texture = texture;
}

void set_colour(uint32_t colour) {
  batch_colour = colour & 0xFFFFFFu;
  batch_colour_set = true;
}

// line_y (wrapped texts): the pen y of each line, in place of a step of one
// cell height plus a pixel.
float draw(const unsigned char* text, uint32_t colour, float x, float y, float right, float bottom,
           Probe* probe = nullptr, const float* line_y = nullptr) {
  BitmapFont* F = current_font;
  if (!F) return y;
  const FontSpec fs = F->spec;
  const BitmapFont* B = fs.base;
  const float x0 = x;
  float xs = fs.width, ys = fs.height;
  int32_t p = 0;
  const float iw = float(1.0 / F->atlas_width), ih = float(1.0 / F->atlas_height);
  if (!probe) {
    set_colour(colour);
    bind_atlas(F->texture);
  }
  const size_t first_corner = batch.size();
  // The frame's description, when one is recorded, takes each glyph's cell;
  // its lines are the wraps and the line breaks alike.
  const bool describing = !probe && describe_frame;
  int32_t described_line = 0;
  if (describing) describe_text_begin(reinterpret_cast<const char*>(text), markup_length(reinterpret_cast<const char*>(text)));
  int line = 0;
  float line_pen = y;  // the current line's pen y, without the script offset
  // A wrap moves one cell height plus a pixel; false when it passes bottom.
  auto new_line = [&]() {
    line++;
    described_line++;
    if (line_y) {
      y = line_y[line] - float(p);
      line_pen = line_y[line];
      x = x0;
      return true;
    }
    y = (y + 1.0f) + float(B->max_height) * ys;
    line_pen = y + float(p);
    if (bottom != 0.0f && y > bottom) {
      if (probe) probe->ok = false;
      return false;
    }
    x = x0;
    return true;
  };
  Item it;
  const unsigned char* q = text;
  while (*q) {
    q = next_item(q, &it);
    if (it.format) {
      if (it.sub == FORMAT_COLOUR) {
        if (!probe) set_colour(op_u32(it.op));
      } else if (it.sub == FORMAT_TAB) {
        x = float(int32_t(op_u32(it.op)));
      } else if (it.sub == FORMAT_SIZE) {
        float sz = float(op_u16(it.op) * SIZE_UNIT);
        int16_t o = int16_t(op_u16(it.op + 2));
        xs = fs.width * sz;
        ys = sz * fs.height;
        float raised = float(o) * (float(B->max_height) * fs.height);
        int32_t pn = trunc_i32(double(raised) + 128.0) / 256;
        y = (y + float(p)) - float(pn);
        p = pn;
        font_select(FontSpec{fs.base, xs, ys, fs.skew, fs.boldness, fs.loaded_glyphs, fs.reserved});
      }
      continue;
    }
    const uint32_t g = it.glyph;
    if (g >= FONT_GLYPHS) continue;  // outside the glyph tables: nothing to draw
    if (g == LINE_BREAK) {
      x = x0;
      y += float(trunc_i32(double(float(current_font->max_height) * ys) + 0.5)) + 1.0f;
      described_line++;
      continue;
    }
    const float px = x, py = y;
    x += float(advance(B, fs, xs, g, spacing_now()));
    if (g == SPACE) {
      if (right != 0.0f) {
        if (px + width_of(q, word_end(q)) > right && !new_line()) break;
      }
      continue;
    }
    const BitmapFont* G = current_font;
    if (probe) {
      const float dw = xs * float(B->glyph_width[g]), dh = ys * float(B->max_height);
      bool bad = px + dw > probe->right;
      for (int k = 0; k < probe->keep_outs && !bad; k++) bad = overlaps(probe->keep_out[k], px, py, px + dw, py + dh);
      const TextBox& in = probe->keep_in;
      if (in.x0 < in.x1) bad = bad || py < in.y0 || py + dh > in.y1;
      if (probe->lines && g != SPACE) {
        const Ink& k = glyph_ink(B)[g];
        const float gx0 = std::floor(px + k.x0 * dw - INK_BLEED), gy0 = std::floor(py + k.y0 * dh - INK_BLEED);
        const float gx1 = std::ceil(px + k.x1 * dw + INK_BLEED), gy1 = std::ceil(py + k.y1 * dh + INK_BLEED);
        if (line < probe->max_lines && k.x0 < k.x1) extend(&probe->lines[line], gx0, gy0 - line_pen, gx1, gy1 - line_pen);
        if (probe->glyphs && k.x0 < k.x1) probe->glyphs->push_back(TextBox{gx0, gy0, gx1, gy1});
        probe->line_count = line + 1;
        probe->min_cell = std::fmin(probe->min_cell, dh);
      }
      if (bad) {
        probe->ok = false;
        break;
      }
      if (right != 0.0f && *q && *q != SPACE && x > right && !new_line()) break;
      continue;
    }
    text_glyphs_drawn++;
    float s0 = float(G->glyph_x[g]) * iw;
    float s1 = float(G->glyph_width[g]) * iw + s0;
    float t0 = float(G->glyph_y[g]) * ih;
    float t1 = float(G->max_height) * ih + t0;
    float dw = xs * float(B->glyph_width[g]);
    float dh = ys * float(B->max_height);
    batch_corner(s0, t0, px, py);
    batch_corner(s1, t0, px + dw, py);
    batch_corner(s1, t1, px + dw, py + dh);
    batch_corner(s0, t1, px, py + dh);
    if (describing) describe_glyph(described_line, g, px, py, dw, dh, ys);
    // Character wrap; nothing left to draw at the end of the text.
    if (right != 0.0f && *q && *q != SPACE && x > right && !new_line()) break;
  }
  if (!probe) batch_text_done(first_corner);
  if (describing) describe_text_end(size_t(q - text));
  font_select(FontSpec{fs.base, fs.width, fs.height, fs.skew, fs.boldness, fs.loaded_glyphs, fs.reserved});
  return y;
}

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Width of the text from q up to end (null: up to its terminator).
float width_of(const unsigned char* q, const unsigned char* end) {
  const BitmapFont* F = current_font;
  if (!F || q == end || !*q) return 0.0f;
  const FontSpec fs = F->spec;
  const float spacing = spacing_now();
  float xs = fs.width, width = 0.0f;
  Item it;
  while (q != end && *q) {
    q = next_item(q, &it);
    if (it.format) {
      if (it.sub == FORMAT_TAB) width = float(int32_t(op_u32(it.op)));
      else if (it.sub == FORMAT_SIZE) xs = float(op_u16(it.op) * SIZE_UNIT) * fs.width;
      continue;
    }
    if (it.glyph >= FONT_GLYPHS || it.glyph == LINE_BREAK) continue;
    width += float(advance(fs.base, fs, xs, it.glyph, spacing));
  }
  return width;
}

}  // namespace

uint64_t text_glyphs_drawn = 0;
bool text_batching = true;

bool text_fits(const char* text, float x, float y, float right, const TextBox* keep_out, int keep_outs) {
  if (!text) text = NULL_TEXT;
  if (!*text) return true;
  Probe probe{right, keep_out, keep_outs, TextBox{}};
  draw(bytes(text), 0, x, y, 0.0f, 0.0f, &probe);
  return probe.ok;
}

bool text_fits_wrapped(const char* text, float x, float y, float right, float bottom, const TextBox& keep_in) {
  if (!text) text = NULL_TEXT;
  if (!*text) return true;
  Probe probe{INFINITY, nullptr, 0, keep_in};
  draw(bytes(text), 0, x, y, right, bottom, &probe);
  return probe.ok;
}

void text_ink_boxes(const char* text, float x, float y, std::vector<TextBox>* boxes) {
  if (!text) text = NULL_TEXT;
  TextBox line;
  Probe probe{INFINITY, nullptr, 0, TextBox{}};
  probe.lines = &line;
  probe.max_lines = 1;
  probe.glyphs = boxes;
  draw(bytes(text), 0, x, y, 0.0f, 0.0f, &probe);
}

int text_line_extents(const char* text, float x, float right, TextBox* lines, int max_lines, float* min_cell) {
  if (!text) text = NULL_TEXT;
  for (int k = 0; k < max_lines; k++) lines[k] = TextBox{};
  Probe probe{INFINITY, nullptr, 0, TextBox{}};
  probe.lines = lines;
  probe.max_lines = max_lines;
  // Lines far apart: a wrap never stops at a bottom.
  draw(bytes(text), 0, x, 0.0f, right, 0.0f, &probe);
  if (min_cell) *min_cell = probe.min_cell;
  return probe.line_count;
}

void text_draw_lines(const char* text, uint32_t colour, float x, const float* line_y, float right) {
  if (!text) text = NULL_TEXT;
  if (!*text) return;
  text_begin();
  draw(bytes(text), colour, x, line_y[0], right, 0.0f, nullptr, line_y);
  text_end();
}

void text_begin() {
  if (bracket_depth++ > 0) return;
  glPushAttrib(GL_TRANSFORM_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  GLint vp[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, vp);
  const double H = window_height;
  const int32_t half = window_height / 2;
  glOrtho(vp[0], vp[0] + vp[2], H - vp[1], H - (vp[1] + vp[3]), half, -half);
  view_box = TextBox{float(vp[0]), float(H - (vp[1] + vp[3])), float(vp[0] + vp[2]), float(H - vp[1])};
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_LIGHTING);
  // Glyphs lighten what lies below; transparent texels (0, 0, 0, 0) leave it.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
  glEnable(GL_TEXTURE_2D);
  bracket_texture = current_font ? current_font->texture : 0;
  glBindTexture(GL_TEXTURE_2D, bracket_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  batch.clear();
  batch_colour_set = false;
}

void text_end() {
  if (bracket_depth <= 0) return;
  if (--bracket_depth > 0) return;
  batch_flush();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glPopAttrib();
}

void text_draw_alone(const char* text, uint32_t colour, float x, float y) {
  text_begin();
  text_draw(text, colour, x, y);
  text_end();
}

float text_width(const char* text) {
  if (!text) text = NULL_TEXT;
  return width_of(bytes(text), nullptr);
}

void text_draw(const char* text, uint32_t colour, float x, float y) {
  if (!text) text = NULL_TEXT;
  if (!*text) return;
  text_begin();
  draw(bytes(text), colour, x, y, 0.0f, 0.0f);
  text_end();
}

float text_draw_wrapped(const char* text, uint32_t colour, float x, float y, float right, float bottom) {
  if (!text) text = NULL_TEXT;
  if (!*text) return y;
  text_begin();
  const float end = draw(bytes(text), colour, x, y, right, bottom);
  text_end();
  return end;
}
