// Built-in font and glyph atlas.
//   [rle]      rle_decode: the packed form of the built-in glyph data
//   [palette]  palette256
//   [pack]     glyph records, font_pack, font_rasterise (no GL)
//   [atlas]    loadfont, mip levels, glyph_mip_boost, font_make_current
#include "text/font.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "diag/report.h"

GrowArray font_registry;
BitmapFont* current_font = nullptr;
FontSpec current_spec = FONT_SPEC_DEFAULT;
FontGlHooks font_gl_hooks = {0, nullptr};
int32_t font_last_mipmap_path = 0;

// ---- [rle] ----
// Packed form: byte 0 is the escape E; then items. A byte other than E stands
// for itself; the three bytes E, value, count stand for count copies of value
// (count 0 stands for nothing; a literal E is written E, E, 1). A run cut off
// by the end of the data (fewer than three bytes left) is dropped: both passes
// stop there, so nothing past the end is read.

void rle_decode(unsigned char** buffer, uint32_t* length) {
  const unsigned char* p = *buffer;
  const uint32_t n = *length;
  uint64_t size = 0;
  if (n > 1) {
    const unsigned char esc = p[0];
    for (uint32_t i = 1; i < n;) {
      if (p[i] != esc) {
        size += 1;
        i += 1;
      } else if (uint64_t(i) + 2 < n) {
        size += p[i + 2];
        i += 3;
      } else {
        break;
      }
    }
  }
  unsigned char* out = static_cast<unsigned char*>(mem_alloc(size ? size_t(size) : 1));
  uint64_t o = 0;
  if (n > 1) {
    const unsigned char esc = p[0];
    for (uint32_t i = 1; i < n;) {
      if (p[i] != esc) {
        out[o++] = p[i];
        i += 1;
      } else if (uint64_t(i) + 2 < n) {
        std::memset(out + o, p[i + 1], p[i + 2]);
        o += p[i + 2];
        i += 3;
      } else {
        break;
      }
    }
  }
  std::free(*buffer);
  *buffer = out;
  *length = uint32_t(size);
}

// ---- [palette] ----

// Grey ramp step: 23 steps from index 16 (black) to 39 (white).
constexpr float GREY_STEP = 0.04347826f;

void palette256(float red[256], float green[256], float blue[256]) {
  for (int i = 0; i < 16; i++) {
    float on = (i & 8) ? 1.0f : 0.5f;
    red[i] = (i & 4) ? on : 0.0f;
    green[i] = (i & 2) ? on : 0.0f;
    blue[i] = (i & 1) ? on : 0.0f;
  }
  red[8] = green[8] = blue[8] = 0.25f;
  for (int i = 16; i < 40; i++) red[i] = green[i] = blue[i] = float(i - 16) * GREY_STEP;
  for (int i = 40; i < 256; i++) {
    int k = i - 40;
    red[i] = float(k % 6) * 0.2f;
    green[i] = float((k / 6) % 6) * 0.2f;
    blue[i] = float(k / 36) * 0.2f;
  }
}

// ---- [pack] ----
// Glyph data: up to FONT_GLYPHS records back to back, glyph number = position.
// A record is width w (1 byte), height h (1 byte), then w*h palette indices row
// by row from the top (255 transparent). A record that would run past the end
// of the data counts as the end: it and everything after it are ignored.

namespace {

struct GlyphRecord {
  uint32_t w, h;
  const unsigned char* px;
};

// The record at *offset, advancing *offset past it; 0 at the end of the data.
int32_t next_record(const unsigned char* data, uint32_t n, uint64_t* offset, GlyphRecord* r) {
  if (*offset + 2 > n) return 0;
  r->w = data[*offset];
  r->h = data[*offset + 1];
  uint64_t end = *offset + 2 + uint64_t(r->w) * r->h;
  if (end > n) return 0;
  r->px = data + *offset + 2;
  *offset = end;
  return 1;
}

uint32_t power_of_two_at_least(uint64_t v) {
  uint64_t p = 1;
  while (p < v) p <<= 1;
  return uint32_t(p);
}

}  // namespace

int32_t font_pack(const unsigned char* data, uint32_t length, uint32_t maxtx, BitmapFont* font) {
  GlyphRecord r;
  uint64_t offset = 0;
  uint32_t maxh = 1;
  for (uint32_t i = 0; i < FONT_GLYPHS && next_record(data, length, &offset, &r); i++)
    if (r.h > maxh) maxh = r.h;
  // A quarter of the cell height between cells keeps the smaller mip levels of
  // neighbouring glyphs apart.
  const uint32_t pad = maxh / 4;
  const uint32_t row_step = maxh + pad;
  uint64_t cursor = 0, right = 1;
  uint32_t row = 0, widest = 0;
  offset = 0;
  bool ended = false;
  for (uint32_t i = 0; i < FONT_GLYPHS; i++) {
    font->glyph_x[i] = uint32_t(cursor);
    font->glyph_y[i] = row;
    font->glyph_width[i] = 0;
    if (ended || !next_record(data, length, &offset, &r)) {
      ended = true;
      continue;
    }
    font->glyph_width[i] = r.w;
    cursor += r.w + pad;
    if (cursor > maxtx) {
      font->glyph_x[i] = 0;
      row += row_step;
      font->glyph_y[i] = row;
      cursor = r.w + pad;
    }
    if (font->glyph_x[i] + uint64_t(r.w) > right) right = font->glyph_x[i] + uint64_t(r.w);
    if (r.w > widest) widest = r.w;
  }
  font->atlas_width = power_of_two_at_least(right);
  font->atlas_height = power_of_two_at_least(uint64_t(maxh) + row);
  font->max_width = widest;
  font->max_height = maxh;
  // A single cell wider than a tiny limit would overflow the width too.
  return font->atlas_height <= maxtx && font->atlas_width <= maxtx;
}

void font_rasterise(const unsigned char* data, uint32_t length, const BitmapFont* font, unsigned char* rgba) {
  float red[256], green[256], blue[256];
  palette256(red, green, blue);
  std::memset(rgba, 0, size_t(font->atlas_width) * font->atlas_height * 4);
  GlyphRecord r;
  uint64_t offset = 0;
  for (uint32_t i = 0; i < FONT_GLYPHS && next_record(data, length, &offset, &r); i++) {
    for (uint32_t y = 0; y < r.h; y++)
      for (uint32_t x = 0; x < r.w; x++) {
        unsigned char v = r.px[size_t(y) * r.w + x];
        if (v == 255) continue;  // transparent: stays (0, 0, 0, 0)
        unsigned char* t =
            rgba + (size_t(font->glyph_y[i] + y) * font->atlas_width + font->glyph_x[i] + x) * 4;
        t[0] = (unsigned char)(double(red[v]) * 255.9);
        t[1] = (unsigned char)(double(green[v]) * 255.9);
        t[2] = (unsigned char)(double(blue[v]) * 255.9);
        t[3] = 255;
      }
  }
}

// ---- [atlas] ----

namespace {

// The atlas never needs more than this, whatever the driver allows.
constexpr int32_t ATLAS_LIMIT = 2048;
// Sharper glyphs at small sizes: sample a little finer than the footprint.
constexpr float ATLAS_LOD_BIAS = -0.5f;

using GenerateMipmapFn = void (*)(GLenum);
int32_t mipmap_ext_known = 0;  // the extension string has been searched
int32_t mipmap_ext_listed = 0;
int32_t mipmap_proc_known = 0;
GenerateMipmapFn mipmap_proc = nullptr;

void* default_proc_lookup(const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

void make_mipmaps() {
  if (!mipmap_ext_known) {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    mipmap_ext_listed = ext && std::strstr(ext, "GL_SGIS_generate_mipmap") ? 1 : 0;
    mipmap_ext_known = 1;
  }
  if (mipmap_ext_listed && !mipmap_proc_known) {
    void* (*lookup)(const char*) = font_gl_hooks.proc_lookup ? font_gl_hooks.proc_lookup : default_proc_lookup;
    mipmap_proc = reinterpret_cast<GenerateMipmapFn>(lookup("glGenerateMipmap"));
    mipmap_proc_known = 1;
  }
  // Listed but without an entry point: the box filter still gives every level.
  if (mipmap_ext_listed && mipmap_proc) {
    mipmap_proc(GL_TEXTURE_2D);
    font_last_mipmap_path = 1;
  } else {
    mipmaps_build();
    font_last_mipmap_path = 2;
  }
}

GLenum pixel_format_for(int32_t components) {
  switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 4: return GL_RGBA;
    default: return GL_RGB;
  }
}

size_t padded_row(int32_t width, int32_t components) { return (size_t(width) * components + 3) & ~size_t(3); }

// Rows of 4-byte alignment and nothing else, whatever the caller left set.
void pixel_store_push() {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

}  // namespace

void font_gl_forget() {
  mipmap_ext_known = mipmap_ext_listed = mipmap_proc_known = 0;
  mipmap_proc = nullptr;
}

void mipmaps_upload(uint32_t target, int32_t k, int32_t width, int32_t height, unsigned char* buffer) {
  if (width < 2 && height < 2) return;
  const GLenum format = pixel_format_for(k);
  int32_t w = width, h = height;
  for (int32_t level = 1;; level++) {
    int32_t nw = w / 2 > 1 ? w / 2 : 1;
    int32_t nh = h / 2 > 1 ? h / 2 : 1;
    size_t src_row = padded_row(w, k), dst_row = padded_row(nw, k);
    // Each new row lies at or before the source rows it is made from, so the
    // level can be written over the start of the same buffer. A source one
    // texel wide or high reuses its single column or row.
    for (int32_t y = 0; y < nh; y++) {
      const unsigned char* r0 = buffer + size_t(2 * y) * src_row;
      const unsigned char* r1 = 2 * y + 1 < h ? r0 + src_row : r0;
      unsigned char* d = buffer + size_t(y) * dst_row;
      for (int32_t x = 0; x < nw; x++) {
        int32_t c0 = 2 * x * k, c1 = (2 * x + 1 < w ? 2 * x + 1 : 2 * x) * k;
        for (int32_t c = 0; c < k; c++)
          d[x * k + c] = (unsigned char)((r0[c0 + c] + r0[c1 + c] + r1[c0 + c] + r1[c1 + c] + 2) / 4);
      }
    }
    glTexImage2D(target, level, k, nw, nh, 0, format, GL_UNSIGNED_BYTE, buffer);
    if (w < 4 && h < 4) break;
    w = nw;
    h = nh;
  }
}

void mipmaps_build() {
  GLint w = 0, h = 0, internal = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
  int32_t k;
  switch (internal) {
    case 1: case GL_LUMINANCE: case GL_LUMINANCE8: k = 1; break;
    case 2: case GL_LUMINANCE_ALPHA: case GL_LUMINANCE8_ALPHA8: k = 2; break;
    case 4: case GL_RGBA: case GL_RGBA8: k = 4; break;
    default: k = 3; break;
  }
  if (w <= 0 || h <= 0) return;
  unsigned char* buffer = static_cast<unsigned char*>(mem_alloc(padded_row(w, k) * size_t(h)));
  pixel_store_push();
  glGetTexImage(GL_TEXTURE_2D, 0, pixel_format_for(k), GL_UNSIGNED_BYTE, buffer);
  mipmaps_upload(GL_TEXTURE_2D, k, w, h, buffer);
  glPopClientAttrib();
  std::free(buffer);
}

namespace {

// Glyphs brightened in the smaller levels: the digits, then Greek and symbols.
constexpr uint32_t BOOST_DIGITS_FIRST = 48, BOOST_DIGITS_LAST = 57;
constexpr uint32_t BOOST_GREEK_FIRST = 256, BOOST_GREEK_LAST = 383;
constexpr double BOOST_GAMMA = 0.4;

}  // namespace

void glyph_mip_boost(BitmapFont* f) {
  unsigned char g[256];
  g[0] = 0;
  for (int i = 1; i < 256; i++) g[i] = (unsigned char)(255.9 * std::pow(double(i) / 255.9, BOOST_GAMMA));
  glBindTexture(GL_TEXTURE_2D, f->texture);
  pixel_store_push();
  for (int32_t L = 1;; L++) {
    GLint W = 0, H = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, L, GL_TEXTURE_WIDTH, &W);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, L, GL_TEXTURE_HEIGHT, &H);
    if (W <= 0 || H <= 0) break;  // no such level
    unsigned char* buf = static_cast<unsigned char*>(mem_alloc(size_t(W) * H * 4));
    glGetTexImage(GL_TEXTURE_2D, L, GL_RGBA, GL_UNSIGNED_BYTE, buf);
    for (uint32_t q = BOOST_DIGITS_FIRST; q <= BOOST_GREEK_LAST; q++) {
      if (q > BOOST_DIGITS_LAST && q < BOOST_GREEK_FIRST) continue;
      uint32_t x0 = f->glyph_x[q] >> L, x1 = x0 + (f->glyph_width[q] >> L);
      uint32_t y0 = f->glyph_y[q] >> L, y1 = (f->glyph_y[q] + f->max_height) >> L;
      if (x1 > uint32_t(W)) x1 = uint32_t(W);
      if (y1 > uint32_t(H)) y1 = uint32_t(H);
      if (y1 <= y0) continue;
      float m = 0.001f;
      for (uint32_t y = y0; y < y1; y++)
        for (uint32_t x = x0 * 4; x < x1 * 4; x++) m = std::fmax(m, float(buf[(size_t(y) * W) * 4 + x]));
      float stretch = 255.4f / m;
      for (uint32_t y = y0; y < y1; y++)
        for (uint32_t x = x0 * 4; x < x1 * 4; x++) {
          unsigned char& b = buf[(size_t(y) * W) * 4 + x];
          b = g[uint32_t(float(b) * stretch)];
        }
    }
    glTexImage2D(GL_TEXTURE_2D, L, 4, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, buf);
    std::free(buf);
    if (W == 1 && H == 1) break;
  }
  glPopClientAttrib();
}

uint32_t font_line_height_of(const BitmapFont* f) {
  float h = float(f->spec.base->max_height) * f->spec.height;
  if (!(h > 0.0f)) return 0;
  if (h >= 4294967296.0f) return UINT32_MAX;
  return uint32_t(h);
}

void font_make_current(BitmapFont* f) {
  current_font = f;
  current_spec = f->spec;
  font_line_height = font_line_height_of(f);
}

uint32_t font_new_texture() {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, ATLAS_LOD_BIAS);
  return tex;
}

void loadfont(const unsigned char* data, uint32_t length, const char* name) {
  BitmapFont* f = static_cast<BitmapFont*>(mem_calloc(1, sizeof(BitmapFont)));
  f->name = mem_strdup(name ? name : "");
  GLint maxtx = font_gl_hooks.max_texture_size;
  if (maxtx <= 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxtx);
  if (maxtx > ATLAS_LIMIT) maxtx = ATLAS_LIMIT;
  if (!font_pack(data, length, uint32_t(maxtx), f)) {
    char msg[512];
    std::snprintf(msg, sizeof msg, "Font '%s' required texture of size %dx%d but maxtx=%d", f->name,
                  int(f->atlas_width), int(f->atlas_height), int(maxtx));
    report_inner("bitmapfonts", 1321, REPORT_FATAL, msg, 1);
    std::free(f->name);  // reached only under a handler that returns (tests)
    std::free(f);
    return;
  }
  unsigned char* rgba = static_cast<unsigned char*>(mem_alloc(size_t(f->atlas_width) * f->atlas_height * 4));
  font_rasterise(data, length, f, rgba);

  f->texture = font_new_texture();
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, GLsizei(f->atlas_width), GLsizei(f->atlas_height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba);
  glPopClientAttrib();
  make_mipmaps();
  std::free(rgba);
  glyph_mip_boost(f);

  f->spec = FontSpec{f, 1.0f, 1.0f, 0.0f, 0.0f, FONT_GLYPHS, 0};
  glBindTexture(GL_TEXTURE_2D, f->texture);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  f->atlas_width = uint32_t(w);
  f->atlas_height = uint32_t(h);

  if (!font_registry.data) GrowArray_create(&font_registry, sizeof(BitmapFont*));
  GrowArray_append(&font_registry, &f);
  if (!current_font) font_make_current(f);
}

void font_startup() {
  uint32_t n = builtin_font_rle_size;
  unsigned char* block = static_cast<unsigned char*>(mem_alloc(n ? n : 1));
  std::memcpy(block, builtin_font_rle, n);
  rle_decode(&block, &n);
  loadfont(block, n, "fullsize");
  std::free(block);
}
