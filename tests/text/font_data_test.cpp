// The packed form, the palette, the committed glyph set and the atlas layout:
// everything of loading that runs without GL.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "diag/report.h"
#include "font_fixture.h"

namespace {

std::vector<unsigned char> decode(std::vector<unsigned char> in) {
  uint32_t n = uint32_t(in.size());
  unsigned char* block = static_cast<unsigned char*>(std::malloc(n ? n : 1));
  if (n) std::memcpy(block, in.data(), n);
  rle_decode(&block, &n);
  std::vector<unsigned char> out(block, block + n);
  std::free(block);
  return out;
}

TEST(RleDecode, Items) {
  struct Case {
    const char* what;
    std::vector<unsigned char> in, out;
  };
  const Case cases[] = {
      {"nothing at all", {}, {}},
      {"escape byte only", {0}, {}},
      {"literals", {0, 7, 8, 9}, {7, 8, 9}},
      {"run of zero copies gives nothing", {0, 0, 7, 0, 8}, {8}},
      {"escape written as a run of one", {0, 0, 0, 1}, {0}},
      {"run", {0, 0, 9, 4, 1}, {9, 9, 9, 9, 1}},
      {"other escape byte", {200, 200, 5, 3, 0, 200, 200, 2}, {5, 5, 5, 0, 200, 200}},
      {"run cut off after its value", {0, 4, 0, 9}, {4}},
      {"run cut off after the escape", {0, 4, 0}, {4}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.in), c.out) << c.what;
}

TEST(RleDecode, FullRunOf255) {
  std::vector<unsigned char> out = decode({0, 0, 39, 255, 0, 39, 255});
  ASSERT_EQ(out.size(), 510u);
  for (unsigned char b : out) ASSERT_EQ(b, 39);
}

TEST(Palette, Indices) {
  float r[256], g[256], b[256];
  palette256(r, g, b);
  struct Case {
    int index;
    float r, g, b;
  };
  const Case cases[] = {{0, 0, 0, 0},       {1, 0, 0, 0.5f},     {7, 0.5f, 0.5f, 0.5f}, {8, 0.25f, 0.25f, 0.25f},
                        {9, 0, 0, 1},       {12, 1, 0, 0},       {15, 1, 1, 1},         {16, 0, 0, 0},
                        {39, 1, 1, 1},      {40, 0, 0, 0},       {41, 0.2f, 0, 0},      {46, 0, 0.2f, 0},
                        {76, 0, 0, 0.2f},   {100, 0, 0.8f, 0.2f}, {255, 1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(r[c.index], c.r) << c.index;
    EXPECT_FLOAT_EQ(g[c.index], c.g) << c.index;
    EXPECT_FLOAT_EQ(b[c.index], c.b) << c.index;
  }
  EXPECT_EQ(r[39], 1.0f);  // exactly white, so the rasterised texel is 255
  EXPECT_FLOAT_EQ(r[28], 12 * 0.04347826f);
}

struct Record {
  int w, h;
  const unsigned char* px;
};

std::vector<Record> records(const std::vector<unsigned char>& d, size_t* end) {
  std::vector<Record> out;
  size_t o = 0;
  while (o + 2 <= d.size() && out.size() < FONT_GLYPHS) {
    Record r{d[o], d[o + 1], &d[o + 2]};
    o += 2 + size_t(r.w) * r.h;
    out.push_back(r);
  }
  *end = o;
  return out;
}

TEST(BuiltinFont, GlyphSetLayout) {
  std::vector<unsigned char> d = builtin_glyph_data();
  size_t end = 0;
  std::vector<Record> g = records(d, &end);
  ASSERT_EQ(g.size(), 512u);
  EXPECT_EQ(end, d.size()) << "exactly 512 records, nothing after them";

  auto placeholder = [&](int i) { return g[i].w == 1 && g[i].h == 1 && g[i].px[0] == 1; };
  for (int i = 0; i < 32; i++) EXPECT_TRUE(placeholder(i)) << i;
  for (int i : {160, 173}) EXPECT_TRUE(placeholder(i)) << i;
  for (int i = 349; i < 512; i++) EXPECT_TRUE(placeholder(i)) << i;
  EXPECT_EQ(g[32].w, 8);
  EXPECT_EQ(g[32].h, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g[32].px), 8), std::string(8, '\xff'));

  EXPECT_EQ(g[127].w, 45);
  EXPECT_EQ(g[127].h, 60);
  std::string box(reinterpret_cast<const char*>(g[127].px), 45 * 60);
  for (int i : {129, 141, 143, 144, 157})
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g[i].px), size_t(g[i].w) * g[i].h), box) << i;

  int tallest = 0, widest = 0;
  std::set<int> indices;
  for (int i = 0; i < 512; i++) {
    tallest = std::max(tallest, g[i].h);
    widest = std::max(widest, g[i].w);
    for (int k = 0; k < g[i].w * g[i].h; k++) indices.insert(g[i].px[k]);
  }
  EXPECT_EQ(tallest, 74);
  EXPECT_EQ(widest, g[137].w) << "the per-mille sign is the widest glyph";
  for (int v : indices) EXPECT_TRUE(v == 1 || v == 39 || v == 255 || (v >= 17 && v <= 32)) << v;

  // Top-anchored on one baseline: capitals end on row 60, round ones one lower.
  EXPECT_EQ(g['A'].w, 40);
  EXPECT_EQ(g['A'].h, 60);
  EXPECT_EQ(g['C'].h, 61);
  EXPECT_GT(g['g'].h, 70) << "descenders reach below the baseline";
  // Every letter of the Greek alphabet and the variants are real glyphs.
  for (int i = 256; i < 309; i++) EXPECT_GT(g[i].w * g[i].h, 100) << i;
  for (int i = 309; i < 349; i++) EXPECT_GT(g[i].w * g[i].h, 20) << i;
}

TEST(FontPack, EmptyData) {
  BitmapFont f{};
  EXPECT_EQ(font_pack(nullptr, 0, 2048, &f), 1);
  EXPECT_EQ(f.max_height, 1u);
  EXPECT_EQ(f.atlas_width, 1u);
  EXPECT_EQ(f.atlas_height, 1u);
  for (uint32_t i = 0; i < FONT_GLYPHS; i++) {
    ASSERT_EQ(f.glyph_width[i], 0u);
    ASSERT_EQ(f.glyph_x[i], 0u);  // pad 0: nothing moves
    ASSERT_EQ(f.glyph_y[i], 0u);
  }
  unsigned char texel[4] = {9, 9, 9, 9};
  font_rasterise(nullptr, 0, &f, texel);
  EXPECT_EQ(texel[3], 0);
}

TEST(FontPack, BuiltinAtTwoLimits) {
  std::vector<unsigned char> d = builtin_glyph_data();
  BitmapFont f{};
  ASSERT_EQ(font_pack(d.data(), uint32_t(d.size()), 2048, &f), 1);
  EXPECT_EQ(f.atlas_width, 2048u);
  EXPECT_EQ(f.atlas_height, 1024u);
  EXPECT_EQ(f.max_height, 74u);
  std::set<uint32_t> rows;
  for (uint32_t i = 0; i < FONT_GLYPHS; i++) {
    rows.insert(f.glyph_y[i]);
    ASSERT_LE(f.glyph_x[i] + f.glyph_width[i], 2048u) << i;
  }
  EXPECT_EQ(rows.size(), 10u);
  EXPECT_EQ(*rows.rbegin(), 9u * 92u) << "row step is the cell height 74 plus the pad 18";

  BitmapFont small{};
  EXPECT_EQ(font_pack(d.data(), uint32_t(d.size()), 1024, &small), 0);
  EXPECT_EQ(small.atlas_width, 1024u);
  EXPECT_EQ(small.atlas_height, 2048u);
}

// Fatal reports end the process; this handler shows the text to the death test.
void print_to_stderr(ReportRecord* r) { std::fprintf(stderr, "kind %d: %s\n", r->kind, r->text ? r->text : ""); }

TEST(FontPack, TooSmallTextureLimitIsFatal) {
  // Run after the GL tests in one process, llvmpipe's threads make a forked
  // child unsafe: the child re-executes the binary instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<unsigned char> d = builtin_glyph_data();
  EXPECT_EXIT(
      {
        report_handler = print_to_stderr;
        font_gl_hooks.max_texture_size = 1024;
        loadfont(d.data(), uint32_t(d.size()), "fullsize");
      },
      ::testing::ExitedWithCode(1), "kind 5: Font 'fullsize' required texture of size 1024x2048 but maxtx=1024");
}

// Records of width w and height h filled with white.
std::vector<unsigned char> glyphs(std::initializer_list<std::pair<int, int>> sizes) {
  std::vector<unsigned char> d;
  for (auto [w, h] : sizes) {
    d.push_back(uint8_t(w));
    d.push_back(uint8_t(h));
    for (int i = 0; i < w * h; i++) d.push_back(39);
  }
  return d;
}

TEST(FontPack, RowBreaksCountThePad) {
  // Tallest 8: pad 2, row step 10. Limit 32: two 14-wide cells end at 32 and
  // fit; the third would end at 48 and starts a row. A 0-wide record moves by
  // the pad, and the 13-wide one breaks because its pad ends past 32.
  std::vector<unsigned char> d = glyphs({{14, 8}, {14, 4}, {14, 8}, {0, 0}, {13, 1}, {3, 3}});
  BitmapFont f{};
  ASSERT_EQ(font_pack(d.data(), uint32_t(d.size()), 32, &f), 1);
  const uint32_t x[] = {0, 16, 0, 16, 0, 15}, y[] = {0, 0, 10, 10, 20, 20}, w[] = {14, 14, 14, 0, 13, 3};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(f.glyph_x[i], x[i]) << i;
    EXPECT_EQ(f.glyph_y[i], y[i]) << i;
    EXPECT_EQ(f.glyph_width[i], w[i]) << i;
  }
  EXPECT_EQ(f.glyph_x[6], 20u) << "after the data: cursor of the last glyph";
  EXPECT_EQ(f.glyph_y[6], 20u);
  EXPECT_EQ(f.atlas_width, 32u);
  EXPECT_EQ(f.atlas_height, 32u);
  EXPECT_EQ(f.max_width, 14u);
  // One more row would need a 64-texel atlas: over the limit.
  std::vector<unsigned char> more = glyphs({{14, 8}, {14, 8}, {14, 8}, {14, 8}, {14, 8}, {14, 8}, {14, 8}});
  EXPECT_EQ(font_pack(more.data(), uint32_t(more.size()), 32, &f), 0);
  EXPECT_EQ(f.atlas_height, 64u);
}

TEST(FontPack, RecordCutByTheEndOfTheData) {
  std::vector<unsigned char> d = glyphs({{4, 4}, {6, 30}});
  d.pop_back();  // the second record lacks its last pixel
  BitmapFont f{};
  ASSERT_EQ(font_pack(d.data(), uint32_t(d.size()), 2048, &f), 1);
  EXPECT_EQ(f.glyph_width[0], 4u);
  EXPECT_EQ(f.glyph_width[1], 0u);
  EXPECT_EQ(f.max_height, 4u) << "the cut record takes no part in the measure";
  std::vector<unsigned char> rgba(size_t(f.atlas_width) * f.atlas_height * 4);
  font_rasterise(d.data(), uint32_t(d.size()), &f, rgba.data());
  EXPECT_EQ(rgba[3], 255);
  EXPECT_EQ(rgba[0], 255);  // white: trunc(1.0 x 255.9)
}

}  // namespace
