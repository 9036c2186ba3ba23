// Bitmap fonts: the built-in packed glyph set, its unpacking, the glyph atlas
// texture with mip levels, and the registry of loaded and derived fonts.
// Owns font_registry, current_font and current_spec (font_line_height lives in
// text_state.h) and the variants last chosen per variant text asked for; everything runs on the
// thread that owns the GL context.
#pragma once
#include <cstdint>

#include "core/growarray.h"
#include "text/text_state.h"

// Glyph slots of every font: ASCII and Windows-1252, Greek, variants, symbols.
constexpr uint32_t FONT_GLYPHS = 512;

struct BitmapFont;

// What a font record is a variant of, and at which scale. Compared bitwise.
struct FontSpec {
  BitmapFont* base;        // the loaded font whose tables and metrics are used
  float width;             // horizontal scale
  float height;            // vertical scale
  float skew;              // slant; takes part in matching and naming only
  float boldness;          // extra advance, fraction of each glyph's scaled width
  uint32_t loaded_glyphs;  // FONT_GLYPHS in a record made by loadfont, 0 in a variant
  uint32_t reserved;       // always 0
};
static_assert(sizeof(FontSpec) == 24 + sizeof(void*), "FontSpec is compared as 32 bytes (28 in wasm32)");

// The starting point of every parsed font name string.
constexpr FontSpec FONT_SPEC_DEFAULT = {nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 0, 0};

struct BitmapFont {
  uint32_t texture;                   // GL name of the glyph atlas (shared by variants)
  uint32_t glyph_x[FONT_GLYPHS];      // left edge of each glyph's cell, texels
  uint32_t glyph_y[FONT_GLYPHS];      // top edge of each glyph's cell
  uint32_t glyph_width[FONT_GLYPHS];  // 0 for a glyph the data does not hold
  uint32_t atlas_width;               // level 0
  uint32_t atlas_height;
  uint32_t max_width;   // largest glyph_width
  uint32_t max_height;  // tallest glyph, at least 1: every cell's height
  char* name;           // owned
  FontSpec spec;
};

// GrowArray of BitmapFont*; created empty on first use.
extern GrowArray font_registry;
extern BitmapFont* current_font;  // null until a font is loaded
extern FontSpec current_spec;     // the FontSpec last requested by selection

// The packed built-in glyph set (see rle_decode for the format), embedded at build time.
extern "C" const unsigned char builtin_font_rle[];
extern "C" const uint32_t builtin_font_rle_size;

// ---- unpacking, palette, loading (font.cpp) ----

// Replaces *buffer (malloc'd, released here) by a malloc'd block of the
// unpacked bytes and sets *length to their count. Fewer than 2 bytes unpack to
// an empty block of length 0.
void rle_decode(unsigned char** buffer, uint32_t* length);

// Fills the three 256-entry channel tables of the system palette.
void palette256(float red[256], float green[256], float blue[256]);

// Where loadfont puts each glyph cell: the measuring and packing steps, pure so
// that they run without GL. Fills glyph_x, glyph_y, glyph_width, atlas_width,
// atlas_height, max_width and max_height of *font; returns 1 when the atlas fits
// maxtx, else 0 (loadfont then reports the fatal error).
int32_t font_pack(const unsigned char* data, uint32_t length, uint32_t maxtx, BitmapFont* font);

// The RGBA texels of the atlas laid out by font_pack (atlas_width x atlas_height x 4 bytes).
void font_rasterise(const unsigned char* data, uint32_t length, const BitmapFont* font, unsigned char* rgba);

// Builds the atlas of the glyph data, registers a BitmapFont named name, and
// makes it current when no font is. A GL context must be current.
// A new texture, bound to GL_TEXTURE_2D, with the atlas filtering: trilinear
// minification, linear magnification, level-of-detail bias -0.5.
uint32_t font_new_texture();
void loadfont(const unsigned char* data, uint32_t length, const char* name);

void font_make_current(BitmapFont* font);

// trunc(float(base.max_height) x height) of a record: its line height in pixels.
// Scales a spec can ask for (negative, huge, not a number) saturate at 0 and
// the largest value instead of leaving the range.
uint32_t font_line_height_of(const BitmapFont* font);

// Levels 1 onward of the texture bound to GL_TEXTURE_2D, by box filtering level 0.
void mipmaps_build();
// Uploads levels 1 onward of target from level 0 in buffer (rows padded to 4
// bytes; the buffer is overwritten). components 1 to 4.
void mipmaps_upload(uint32_t target, int32_t components, int32_t width, int32_t height, unsigned char* buffer);

// Brightens the digit, Greek and symbol cells in every level below level 0.
void glyph_mip_boost(BitmapFont* font);

// Start of the frame loop: unpack the built-in font and load it as "fullsize".
void font_startup();

// Test hooks for the GL facts loadfont asks for. max_texture_size 0 asks GL;
// proc_lookup null uses glXGetProcAddress. font_gl_forget drops the cached
// extension answer and glGenerateMipmap entry point.
struct FontGlHooks {
  int32_t max_texture_size;
  void* (*proc_lookup)(const char* name);
};
extern FontGlHooks font_gl_hooks;
void font_gl_forget();
// Which way the last loadfont made its mip levels: 1 glGenerateMipmap, 2 mipmaps_build.
extern int32_t font_last_mipmap_path;

// ---- registry, specs and selection (font_registry.cpp) ----

// 1 when a registered font's name equals the name part of the text (case ignored).
int32_t font_exists(const char* spec);
// The FontSpec of a font name string "name:modifier:key=value...".
void font_parse_spec(const char* text, FontSpec* out);
// How well record g fits the wanted spec s; above 0 means it fits.
float font_variant_score(const FontSpec* s, const BitmapFont* g);
// The best fitting registered font, or a new registered variant.
BitmapFont* font_variant(FontSpec spec);
BitmapFont* font_clone(const BitmapFont* font);
void font_delete(BitmapFont* font);
void font_select(FontSpec spec);
void font_select_named(const char* text);

// Frame step: rebuild "normal", "bigger" and "legend" for the window height,
// then select "normal".
void font_refresh_named(int32_t window_height);

// Frees every record and its texture and makes no font current (tests).
void font_registry_clear();
