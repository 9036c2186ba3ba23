// The atlas and text drawing on a real GL context: mip levels, where the quads
// of glyphs land (GL feedback mode reports every vertex), and the pixels drawn.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "platform/window.h"
#include "support/gl_env.h"
#include "text/draw.h"
#include "text/markup_text.h"

namespace {

constexpr int W = 640, H = 480;

class GlText : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* why = "";
    ASSERT_TRUE(test_gl_open(W, H, &why)) << why;
    font_registry_clear();
    font_gl_forget();
    font_gl_hooks = FontGlHooks{0, nullptr};
    font_startup();
    ASSERT_NE(current_font, nullptr);
    fullsize = current_font;
  }
  void TearDown() override {
    font_registry_clear();
    font_gl_hooks = FontGlHooks{0, nullptr};
    font_gl_forget();
  }
  BitmapFont* fullsize = nullptr;
};

struct Quad {
  float x0, y0, x1, y1;  // window pixels, y down
  float s0, t0;          // texture coordinates of the top-left corner
};

// The quads a drawing call emits, read back through GL feedback mode. A quad
// may come back as two triangles; both span the quad's whole box.
std::vector<Quad> feedback(const std::function<void()>& draw) {
  std::vector<GLfloat> buf(1 << 16);
  glFeedbackBuffer(GLsizei(buf.size()), GL_3D_COLOR_TEXTURE, buf.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  GLint n = glRenderMode(GL_RENDER);
  std::vector<Quad> out;
  const int vsize = 3 + 4 + 4;  // x y z, RGBA, s t r q
  for (GLint i = 0; i < n;) {
    GLint token = GLint(buf[i++]);
    if (token != GL_POLYGON_TOKEN) {
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
    int count = int(buf[i++]);
    Quad q{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f};
    for (int v = 0; v < count; v++, i += vsize) {
      float x = buf[i], y = float(H) - buf[i + 1];
      q.x0 = std::min(q.x0, x);
      q.x1 = std::max(q.x1, x);
      q.y0 = std::min(q.y0, y);
      q.y1 = std::max(q.y1, y);
      q.s0 = std::min(q.s0, buf[i + 7]);
      q.t0 = std::min(q.t0, buf[i + 8]);
    }
    if (out.empty() || q.x0 != out.back().x0 || q.y0 != out.back().y0 || q.x1 != out.back().x1)
      out.push_back(q);
  }
  return out;
}

std::string glyph(uint32_t g) { return std::string{char(TEXT_GLYPH), char(g >> 8), char(g & 255)}; }
std::string size_record(uint16_t size, int16_t offset) {
  return std::string{char(TEXT_FORMAT), char(FORMAT_SIZE), char(size & 255), char(size >> 8),
                     char(uint16_t(offset) & 255), char(uint16_t(offset) >> 8)};
}

std::vector<Quad> draw_quads(const std::string& text, float x, float y) {
  return feedback([&] {
    text_begin();
    text_draw(text.c_str(), 0xffffff, x, y);
    text_end();
  });
}

void level_size(int level, GLint* w, GLint* h) {
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, h);
}

std::vector<unsigned char> level_texels(int level) {
  GLint w, h;
  level_size(level, &w, &h);
  std::vector<unsigned char> t(size_t(w) * h * 4);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
  return t;
}

void expect_full_mip_chain() {
  glBindTexture(GL_TEXTURE_2D, current_font->texture);
  for (int level = 0; level <= 11; level++) {
    GLint w, h;
    level_size(level, &w, &h);
    EXPECT_EQ(w, std::max(2048 >> level, 1)) << level;
    EXPECT_EQ(h, std::max(1024 >> level, 1)) << level;
  }
}

TEST_F(GlText, AtlasWithMipLevels) {
  EXPECT_STREQ(fullsize->name, "fullsize");
  EXPECT_EQ(fullsize->atlas_width, 2048u);
  EXPECT_EQ(fullsize->atlas_height, 1024u);
  EXPECT_EQ(fullsize->max_height, 74u);
  EXPECT_EQ(font_line_height, 74u);
  EXPECT_EQ(font_last_mipmap_path, 1) << "Mesa lists GL_SGIS_generate_mipmap";
  expect_full_mip_chain();
  // Level 0 holds the glyphs as rasterised: white inside "A", nothing between cells.
  std::vector<unsigned char> t0 = level_texels(0);
  auto texel = [&](uint32_t x, uint32_t y) { return &t0[(size_t(y) * 2048 + x) * 4]; };
  uint32_t ax = fullsize->glyph_x['A'], ay = fullsize->glyph_y['A'];
  EXPECT_EQ(texel(ax + 20, ay + 59)[3], 0) << "between the legs of A";
  EXPECT_EQ(texel(ax + 40, ay + 30)[3], 0) << "in the pad after A";
  int white = 0;
  for (uint32_t y = 0; y < 60; y++)
    for (uint32_t x = 0; x < 40; x++) white += texel(ax + x, ay + y)[0] == 255 && texel(ax + x, ay + y)[3] == 255;
  EXPECT_GT(white, 150);
}

void* no_entry_point(const char*) { return nullptr; }

TEST_F(GlText, BoxFilterWhenTheEntryPointIsMissing) {
  font_registry_clear();
  font_gl_forget();
  font_gl_hooks.proc_lookup = no_entry_point;
  font_startup();
  EXPECT_EQ(font_last_mipmap_path, 2);
  expect_full_mip_chain();
  // Level 1 of a letter (not brightened) is the rounded mean of 2 x 2 texels of level 0.
  std::vector<unsigned char> t0 = level_texels(0), t1 = level_texels(1);
  uint32_t ax = current_font->glyph_x['A'], ay = current_font->glyph_y['A'];
  int checked = 0;
  for (uint32_t y = ay / 2; y < (ay + 74) / 2; y++)
    for (uint32_t x = ax / 2; x < (ax + 40) / 2; x++)
      for (int c = 0; c < 4; c++) {
        auto s = [&](uint32_t sx, uint32_t sy) { return int(t0[(size_t(sy) * 2048 + sx) * 4 + c]); };
        int want = (s(2 * x, 2 * y) + s(2 * x + 1, 2 * y) + s(2 * x, 2 * y + 1) + s(2 * x + 1, 2 * y + 1) + 2) / 4;
        ASSERT_EQ(int(t1[(size_t(y) * 1024 + x) * 4 + c]), want) << x << "," << y;
        checked++;
      }
  EXPECT_GT(checked, 1000);
}

TEST_F(GlText, MipmapsOfANarrowTexture) {
  GLuint tex;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // 3 x 1 RGB (rows padded to 4 bytes): the second row of each 2 x 2 box does
  // not exist, so the one row stands for both; the odd last column is dropped.
  const unsigned char px[12] = {10, 20, 30, 40, 50, 61, 200, 200, 200, 0, 0, 0};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, px);
  mipmaps_build();
  GLint w, h;
  level_size(1, &w, &h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  unsigned char out[4] = {0, 0, 0, 0};
  glGetTexImage(GL_TEXTURE_2D, 1, GL_RGB, GL_UNSIGNED_BYTE, out);
  EXPECT_EQ(out[0], (10 + 40 + 10 + 40 + 2) / 4);
  EXPECT_EQ(out[1], (20 + 50 + 20 + 50 + 2) / 4);
  EXPECT_EQ(out[2], (30 + 61 + 30 + 61 + 2) / 4);
  level_size(2, &w, &h);
  EXPECT_EQ(w, 0) << "nothing below the 1 x 1 level";
  glDeleteTextures(1, &tex);
}

TEST_F(GlText, SmallLevelsOfDigitsAreBrightened) {
  glBindTexture(GL_TEXTURE_2D, fullsize->texture);
  // Largest byte of a glyph's box at level L, alpha included.
  auto box_max = [&](const std::vector<unsigned char>& t, int L, uint32_t q) {
    uint32_t w = std::max(2048u >> L, 1u);
    int m = 0;
    for (uint32_t y = fullsize->glyph_y[q] >> L; y < (fullsize->glyph_y[q] + 74) >> L; y++)
      for (uint32_t x = fullsize->glyph_x[q] >> L; x < (fullsize->glyph_x[q] >> L) + (fullsize->glyph_width[q] >> L); x++)
        for (int c = 0; c < 4; c++) m = std::max(m, int(t[(size_t(y) * w + x) * 4 + c]));
    return m;
  };
  for (int L : {2, 3, 4}) {
    std::vector<unsigned char> t = level_texels(L);
    EXPECT_EQ(box_max(t, L, '1'), 255) << "digit stretched to full white at level " << L;
    EXPECT_EQ(box_max(t, L, 256), 255) << "alpha stretched at level " << L;
  }
  EXPECT_LT(box_max(level_texels(4), 4, 'l'), 200) << "a thin letter stays as filtered";
}

TEST_F(GlText, GlyphsLandWhereTheMetricsSay) {
  font_refresh_named(750);  // "normal" at 25 pixels
  ASSERT_EQ(font_line_height, 25u);
  const float sc = 0.33783785f, cell = 74 * sc;
  std::vector<Quad> q = draw_quads("A x" + glyph(256), 100, 50);
  ASSERT_EQ(q.size(), 3u) << "the space draws nothing";
  EXPECT_NEAR(q[0].x0, 100, 1e-3);
  EXPECT_NEAR(q[0].x1, 100 + 40 * sc, 1e-3);
  EXPECT_NEAR(q[0].y0, 50, 1e-3);
  EXPECT_NEAR(q[0].y1, 50 + cell, 1e-3);
  EXPECT_NEAR(q[0].s0, float(fullsize->glyph_x['A']) / 2048, 1e-6);
  EXPECT_NEAR(q[0].t0, float(fullsize->glyph_y['A']) / 1024, 1e-6);
  EXPECT_NEAR(q[1].x0, 100 + 16 + 5, 1e-3) << "A advances 16, the space 5";
  EXPECT_NEAR(q[2].x0, 100 + 16 + 5 + 13, 1e-3) << "x advances 13";
  EXPECT_NEAR(q[2].x1 - q[2].x0, float(fullsize->glyph_width[256]) * sc, 1e-3);
  EXPECT_NEAR(q[2].s0, float(fullsize->glyph_x[256]) / 2048, 1e-6);
  EXPECT_STREQ(current_font->name, "normal") << "the caller's font is current again";

  // Scripts: raised 4 and lowered 10 pixels at scale 0.23622255; the
  // restoring record undoes the offset exactly.
  const std::string up = "x" + size_record(179, 38) + "2" + size_record(256, 0) + "x";
  const std::string down = "x" + size_record(179, -115) + "2" + size_record(256, 0) + "x";
  for (auto [text, shift] : {std::pair{up, -4.0f}, std::pair{down, 10.0f}}) {
    q = draw_quads(text, 100, 50);
    ASSERT_EQ(q.size(), 3u);
    const float ss = 0.23622255f;
    EXPECT_NEAR(q[1].x0, 113, 1e-3);
    EXPECT_NEAR(q[1].y0, 50 + shift, 1e-3);
    EXPECT_NEAR(q[1].y1 - q[1].y0, 74 * ss, 1e-3);
    EXPECT_NEAR(q[1].x1 - q[1].x0, float(fullsize->glyph_width['2']) * ss, 1e-3);
    // Inside the script the spacing follows the script font's line height (17).
    int step = int(1.7f + 0.5 + double(ss * float(fullsize->glyph_width['2'])));
    EXPECT_NEAR(q[2].x0, 113 + step, 1e-3);
    EXPECT_NEAR(q[2].y0, 50, 1e-3);
    EXPECT_EQ(font_line_height, 25u);
  }

  // A line break: 26 down, back to the start.
  q = draw_quads("AA\nA", 100, 50);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_NEAR(q[2].x0, 100, 1e-3);
  EXPECT_NEAR(q[2].y0, 76, 1e-3);
}

TEST_F(GlText, WrappedDrawing) {
  font_refresh_named(750);
  struct Case {
    const char* text;
    float right, bottom;
    size_t quads;
    float last_x, last_y, result;
  };
  const Case cases[] = {
      // Word wrap: "AA" ends at 132, the next word would end past 150.
      {"AA AA", 150, 0, 4, 116, 76.000002f, 76.000002f},
      {"AA A", 160, 0, 3, 137, 50, 50},
      // Character wrap: the pen passes 130 after every second A.
      {"AAAAA", 130, 0, 5, 100, 102, 102},
      {"AAAAA", 130, 60, 2, 116, 50, 76.000002f},
      // No limits: as text_draw; a line break never stops.
      {"AA\nA", 0, 0, 3, 100, 76, 76},
      {"A\nA\nA", 0, 55, 3, 100, 102, 102},
  };
  for (const Case& c : cases) {
    float result = 0;
    std::vector<Quad> q = feedback([&] {
      text_begin();
      result = text_draw_wrapped(c.text, 0xffffff, 100, 50, c.right, c.bottom);
      text_end();
    });
    ASSERT_EQ(q.size(), c.quads) << c.text << " right " << c.right;
    EXPECT_NEAR(q.back().x0, c.last_x, 1e-3) << c.text << " right " << c.right;
    EXPECT_NEAR(q.back().y0, c.last_y, 1e-3) << c.text << " right " << c.right;
    EXPECT_NEAR(result, c.result, 1e-3) << c.text << " right " << c.right;
  }
  EXPECT_EQ(text_draw_wrapped("", 0xffffff, 1, 33, 10, 10), 33.0f);
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, lit = 0;
  uint32_t brightest = 0;
};

// Bounding box of the pixels that differ from the background.
Box changed(const std::vector<uint32_t>& frame, uint32_t background) {
  Box b;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      uint32_t p = frame[size_t(y) * W + x];
      if (p == background) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
      b.lit++;
      if ((p >> 16) > (b.brightest >> 16)) b.brightest = p;
    }
  return b;
}

TEST_F(GlText, PixelsInTheColourAskedFor) {
  // Scale 1: level 0 is sampled, so the inside of a stroke is exactly the colour.
  struct Case {
    std::string text;
    uint32_t colour;
    int width;  // of the glyph's bitmap
  };
  const Case cases[] = {{"A", 0xa00000, 40}, {glyph(256), 0x8080ff, int(fullsize->glyph_width[256])}};
  for (const Case& c : cases) {
    test_gl_clear();
    text_begin();
    text_draw(c.text.c_str(), c.colour, 100, 100);
    text_end();
    int w, h;
    std::vector<uint32_t> frame = test_read_frame(&w, &h);
    Box b = changed(frame, 0x000000);
    EXPECT_EQ(b.brightest, c.colour);
    EXPECT_GE(b.x0, 100);
    EXPECT_LE(b.x1, 100 + c.width);
    EXPECT_GE(b.x1 - b.x0, c.width - 4);
    EXPECT_GE(b.y0, 100 + 10) << "blank rows above the glyph";
    EXPECT_LE(b.y1, 100 + 61);
    EXPECT_GE(b.y1, 100 + 57) << "standing on the baseline at row 60";
    for (uint32_t p : frame) {
      uint32_t r = p >> 16, g = (p >> 8) & 255, bl = p & 255;
      ASSERT_TRUE(r <= (c.colour >> 16) && g <= ((c.colour >> 8) & 255) && bl <= (c.colour & 255)) << std::hex << p;
    }
  }
}

TEST_F(GlText, TransparentTexelsLeaveTheBackground) {
  font_refresh_named(750);
  glClearColor(0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::string text = "x" + size_record(179, 38) + "2" + size_record(256, 0);
  text_begin();
  text_draw(text.c_str(), 0xffffff, 100, 50);
  text_end();
  int w, h;
  std::vector<uint32_t> frame = test_read_frame(&w, &h);
  Box b = changed(frame, 0x204060);
  EXPECT_GT(b.lit, 40);
  // Only inside the two cells: x (13.5 wide) then the raised 2 (from x 113).
  EXPECT_GE(b.x0, 100);
  EXPECT_LE(b.x1, 113 + 8);
  EXPECT_GE(b.y0, 46) << "the raised 2 starts 4 pixels higher";
  EXPECT_LE(b.y1, 50 + 22);
  // The top rows of the x cell hold no ink: unchanged there, also under the quad.
  for (int x = 100; x < 113; x++) ASSERT_EQ(frame[size_t(52) * W + x], 0x204060u) << x;
  // The superscript lies higher than the x: its ink starts above the x's.
  int top_x = H, top_2 = H;
  for (int y = 0; y < H; y++)
    for (int x = 100; x < 121; x++)
      if (frame[size_t(y) * W + x] != 0x204060u) (x < 112 ? top_x : top_2) = std::min(x < 112 ? top_x : top_2, y);
  EXPECT_LT(top_2, top_x);
  glClearColor(0, 0, 0, 0);
}

TEST_F(GlText, TexturesLiveAsLongAsARecordUsesThem) {
  FontSpec s;
  font_parse_spec("fullsize:scale=25px", &s);
  BitmapFont* v = font_variant(s);
  const GLuint tex = fullsize->texture;
  font_delete(v);
  EXPECT_TRUE(glIsTexture(tex)) << "still used by fullsize";
  font_delete(fullsize);
  EXPECT_FALSE(glIsTexture(tex));
  EXPECT_EQ(current_font, nullptr);
  // With nothing registered, a spec gets a placeholder base of its own name.
  font_parse_spec("anything:scale=2", &s);
  ASSERT_NE(s.base, nullptr);
  EXPECT_STREQ(s.base->name, "anything:scale=2");
  EXPECT_TRUE(glIsTexture(s.base->texture));
  EXPECT_EQ(s.width, 2.0f);
}

}  // namespace
