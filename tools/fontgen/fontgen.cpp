// fontgen: rasterises DejaVu Sans with FreeType into the 512 glyph records of
// the built-in bitmap font and packs them in the run-length form that
// rle_decode reads. The output is committed as data/builtin_font.rle; running
// this tool again must reproduce it byte for byte (the fontgen_reproduces test).
//
// Usage: fontgen [--font FILE] (--out FILE | --check FILE) [--stats]
//   --out    writes the packed font
//   --check  compares the packed font with FILE; exit 1 on a difference
//   --stats  prints the metrics of the glyph set on standard output
// Exit status 77 when the typeface cannot be opened (the check is then skipped).
//
// Glyph record (unpacked): width w, height h (one byte each), then w*h pixel
// bytes row by row from the top. Pixel bytes index the system palette: 255
// transparent, 39 white, 17..32 the grey edges, 1 the placeholder colour.
// Packed form: byte 0 is the escape E; then items: a byte other than E stands
// for itself, E v n stands for n copies of v (E itself is always written as a
// run, E E 1 at the least).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Pixel size of the em square: gives "A" 40 px and "x" 32 px wide (so that the
// 25-pixel text font advances them by 16 and 13 pixels) and "_" 74 px tall.
constexpr int EM_PIXELS = 58;
// Row of the baseline in every bitmap: room above for accented capitals.
constexpr int BASELINE = 60;
// Tallest bitmap: the line height at scale 1; deeper descenders are cut here.
constexpr int MAX_HEIGHT = 74;

constexpr uint8_t PX_TRANSPARENT = 255;
constexpr uint8_t PX_WHITE = 39;
constexpr uint8_t PX_PLACEHOLDER = 1;
constexpr uint8_t PX_GREY_FIRST = 17;  // darkest edge grey
constexpr uint8_t PX_GREY_LAST = 32;   // brightest edge grey
constexpr uint8_t ESCAPE = 0;          // never a pixel index nor a size byte here

constexpr int GLYPHS = 512;

struct Glyph {
  int w = 1, h = 1;
  std::vector<uint8_t> px{PX_PLACEHOLDER};
};

// Windows-1252 code points of 128..159; 0 where the code page assigns none.
constexpr uint32_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The variant letter forms in glyph order 304..308: vardelta, varzeta,
// vartheta, varphi, varomega. DejaVu Sans has no second delta or zeta, so the
// closest forms are the Latin small delta (U+1E9F) and the stigma (U+03DB);
// varphi is the straight-stroke phi symbol, varomega the omega-shaped pi symbol.
constexpr uint32_t VARIANTS[5] = {0x1E9F, 0x03DB, 0x03D1, 0x03D5, 0x03D6};

// Forty mathematical symbols, glyphs 309..348: relations, set signs, infinity.
constexpr uint32_t SYMBOLS[40] = {
    0x2264, 0x2265, 0x2260, 0x2248, 0x2261, 0x223C, 0x2243, 0x2245, 0x221D, 0x226A,
    0x226B, 0x227A, 0x227B, 0x2282, 0x2283, 0x2286, 0x2287, 0x2208, 0x2209, 0x220B,
    0x222A, 0x2229, 0x2205, 0x221E, 0x2200, 0x2203, 0x2227, 0x2228, 0x21D2, 0x21D4,
    0x2192, 0x2190, 0x2194, 0x2202, 0x2207, 0x2211, 0x220F, 0x222B, 0x221A, 0x2218};

struct Stats {
  int cut_top = 0, cut_bottom = 0, missing = 0;
};

Glyph box_glyph() {
  // 45 x 60: a rectangle outline standing on the baseline, for codes with no character.
  Glyph g;
  g.w = 45;
  g.h = BASELINE;
  g.px.assign(size_t(g.w) * g.h, PX_TRANSPARENT);
  const int x0 = 4, x1 = 40, y0 = 16, y1 = BASELINE - 1, stroke = 3;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++)
      if (x < x0 + stroke || x > x1 - stroke || y < y0 + stroke || y > y1 - stroke)
        g.px[size_t(y) * g.w + x] = PX_WHITE;
  return g;
}

Glyph space_glyph() {
  Glyph g;
  g.w = 8;
  g.px.assign(8, PX_TRANSPARENT);
  return g;
}

// Coverage 0..255 to a pixel index: none is transparent, the upper part of the
// range is full white, the rest one of the sixteen edge greys.
uint8_t coverage_index(uint8_t c) {
  int q = (int(c) * 23 + 127) / 255;  // the 23 grey steps of the palette
  if (q == 0) return PX_TRANSPARENT;
  if (q > PX_GREY_LAST - 16) return PX_WHITE;
  return uint8_t(16 + q);
}

Glyph render(FT_Face face, uint32_t cp, Stats* st, const Glyph& box) {
  FT_UInt index = FT_Get_Char_Index(face, cp);
  if (index == 0) {
    st->missing++;
    std::fprintf(stderr, "fontgen: U+%04X not in the typeface, box used\n", cp);
    return box;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
    std::fprintf(stderr, "fontgen: U+%04X failed to render\n", cp);
    std::exit(2);
  }
  const FT_Bitmap& bm = face->glyph->bitmap;
  int top = BASELINE - face->glyph->bitmap_top;  // row of the bitmap's first line
  int w = int(bm.width), rows = int(bm.rows);
  if (w == 0 || rows == 0) return space_glyph();
  if (w > 255) w = 255;
  int first = 0;
  if (top < 0) {
    st->cut_top++;
    first = -top;
    top = 0;
  }
  int h = top + rows - first;
  if (h > MAX_HEIGHT) {
    st->cut_bottom++;
    h = MAX_HEIGHT;
  }
  Glyph g;
  g.w = w;
  g.h = h;
  g.px.assign(size_t(w) * h, PX_TRANSPARENT);
  for (int y = top; y < h; y++) {
    const uint8_t* src = bm.buffer + size_t(y - top + first) * bm.pitch;
    for (int x = 0; x < w; x++) g.px[size_t(y) * w + x] = coverage_index(src[x]);
  }
  return g;
}

std::vector<Glyph> build_glyphs(FT_Face face, Stats* st) {
  std::vector<Glyph> g(GLYPHS);  // placeholders unless set below
  const Glyph box = box_glyph();
  g[32] = space_glyph();
  for (uint32_t c = 33; c <= 126; c++) g[c] = render(face, c, st, box);
  g[127] = box;
  for (uint32_t c = 128; c < 160; c++) g[c] = CP1252_HIGH[c - 128] ? render(face, CP1252_HIGH[c - 128], st, box) : box;
  for (uint32_t c = 161; c <= 255; c++)
    if (c != 173) g[c] = render(face, c, st, box);
  // Greek alpha..omega without the final sigma, then the capitals.
  int k = 0;
  for (uint32_t cp = 0x03B1; cp <= 0x03C9; cp++)
    if (cp != 0x03C2) g[256 + k++] = render(face, cp, st, box);
  k = 0;
  for (uint32_t cp = 0x0391; cp <= 0x03A9; cp++)
    if (cp != 0x03A2) g[280 + k++] = render(face, cp, st, box);
  for (int i = 0; i < 5; i++) g[304 + i] = render(face, VARIANTS[i], st, box);
  for (int i = 0; i < 40; i++) g[309 + i] = render(face, SYMBOLS[i], st, box);
  return g;
}

std::vector<uint8_t> pack(const std::vector<Glyph>& glyphs) {
  std::vector<uint8_t> raw;
  for (const Glyph& g : glyphs) {
    raw.push_back(uint8_t(g.w));
    raw.push_back(uint8_t(g.h));
    raw.insert(raw.end(), g.px.begin(), g.px.end());
  }
  std::vector<uint8_t> out{ESCAPE};
  // A run costs three bytes, so shorter repeats stay literal (E always a run).
  constexpr size_t MIN_RUN = 4;
  for (size_t i = 0; i < raw.size();) {
    size_t n = 1;
    while (i + n < raw.size() && raw[i + n] == raw[i] && n < 255) n++;
    if (raw[i] == ESCAPE || n >= MIN_RUN) {
      out.insert(out.end(), {ESCAPE, raw[i], uint8_t(n)});
    } else {
      out.insert(out.end(), raw.begin() + long(i), raw.begin() + long(i + n));
    }
    i += n;
  }
  return out;
}

void print_stats(const std::vector<Glyph>& g, const Stats& st, size_t packed) {
  int tall = 0, wide = 0;
  for (int i = 0; i < GLYPHS; i++) {
    if (g[i].h > g[tall].h) tall = i;
    if (g[i].w > g[wide].w) wide = i;
  }
  size_t raw = 0;
  for (const Glyph& x : g) raw += 2 + x.px.size();
  std::printf("tallest glyph %d: %d px\nwidest glyph %d: %d px\n", tall, g[tall].h, wide, g[wide].w);
  std::printf("\"A\" %dx%d  \"C\" %dx%d  \"x\" %dx%d  \"0\" %dx%d  alpha %dx%d  Omega %dx%d\n", g['A'].w, g['A'].h,
              g['C'].w, g['C'].h, g['x'].w, g['x'].h, g['0'].w, g['0'].h, g[256].w, g[256].h, g[303].w, g[303].h);
  std::printf("glyph 137: %dx%d\n", g[137].w, g[137].h);
  std::printf("cut at top %d, cut at bottom %d, missing %d\n", st.cut_top, st.cut_bottom, st.missing);
  std::printf("unpacked %zu bytes, packed %zu bytes\n", raw, packed);
  // Rows of the atlas the loader packs, at the two texture limits of interest.
  for (int maxtx : {2048, 1024}) {
    int pad = g[tall].h / 4, cursor = 0, rows = 1;
    for (const Glyph& x : g) {
      cursor += x.w + pad;
      if (cursor > maxtx) rows++, cursor = x.w + pad;
    }
    std::printf("atlas rows at width %d: %d\n", maxtx, rows);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* font = DEFAULT_FONT;
  const char* out = nullptr;
  const char* check = nullptr;
  bool stats = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--font" && i + 1 < argc) font = argv[++i];
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--check" && i + 1 < argc) check = argv[++i];
    else if (a == "--stats") stats = true;
    else {
      std::fprintf(stderr, "usage: fontgen [--font FILE] (--out FILE | --check FILE) [--stats]\n");
      return 2;
    }
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib)) return 2;
  if (FT_New_Face(lib, font, 0, &face)) {
    std::fprintf(stderr, "fontgen: cannot open %s\n", font);
    return 77;
  }
  FT_Set_Pixel_Sizes(face, 0, EM_PIXELS);
  Stats st;
  std::vector<Glyph> glyphs = build_glyphs(face, &st);
  std::vector<uint8_t> packed = pack(glyphs);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (stats) print_stats(glyphs, st, packed.size());
  if (out) {
    FILE* f = std::fopen(out, "wb");
    if (!f || std::fwrite(packed.data(), 1, packed.size(), f) != packed.size() || std::fclose(f)) {
      std::fprintf(stderr, "fontgen: cannot write %s\n", out);
      return 2;
    }
  }
  if (check) {
    std::vector<uint8_t> have;
    if (FILE* f = std::fopen(check, "rb")) {
      uint8_t buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) have.insert(have.end(), buf, buf + n);
      std::fclose(f);
    }
    size_t i = 0;
    while (i < have.size() && i < packed.size() && have[i] == packed[i]) i++;
    if (i != have.size() || i != packed.size()) {
      std::fprintf(stderr, "fontgen: %s differs from the generated font at byte %zu (%zu vs %zu bytes)\n", check, i,
                   have.size(), packed.size());
      return 1;
    }
    std::printf("fontgen: %s reproduced (%zu bytes)\n", check, packed.size());
  }
  return 0;
}
