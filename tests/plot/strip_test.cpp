// The colour strip on a real GL context: colours, shading and positions of the
// strokes as read back from the framebuffer.
#include "plot/strip.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ordinal/category.h"
#include "ordinal/ord.h"
#include "support/gl_env.h"

namespace {

constexpr int W = 640, H = 480;

Segment strip_view() {
  Segment s{};
  s.left = 0;
  s.right = W;
  s.ytop = 0.1f * H;
  s.ybottom = H;
  s.ticklen = 0.05f * H;
  return s;
}

// Width whose brightness e comes out at e_wanted + 0.5 for a range W wide.
float width_for(int e_wanted) {
  const float k = 256.0f * (1.0f / logf(float(W)));
  return float(std::exp((e_wanted + 0.5 - 128.0) / k) - 1.0);
}

uint32_t channel_map(uint32_t p, uint32_t (*f)(uint32_t)) {
  return (f((p >> 16) & 255) << 16) | (f((p >> 8) & 255) << 8) | f(p & 255);
}

TEST(StripShade, DarkPlainAndLight) {
  for (uint32_t p : {0xFFA000u, 0x00FFFFu, 0x404040u, 0xA00000u}) {
    EXPECT_EQ(strip_shade(p, 255), p);
    EXPECT_EQ(strip_shade(p, 256), p);
    EXPECT_EQ(strip_shade(p, 128), channel_map(p, [](uint32_t c) { return 128 * c / 255; }));
    // At most halfway to white.
    uint32_t light = channel_map(p, [](uint32_t c) { return 255 - 127 * (255 - c) / 255; });
    EXPECT_EQ(strip_shade(p, 384), light);
    EXPECT_EQ(strip_shade(p, 1000), light);
  }
}

struct StripFixture : ::testing::Test {
  void SetUp() override {
    const char* why = "";
    if (!test_gl_open(W, H, &why)) GTEST_SKIP() << why;
    glDisable(GL_DEPTH_TEST);
    test_gl_clear();
    resetcolumns(strip_view());
  }
  void TearDown() override { glEnable(GL_DEPTH_TEST); }
  static double stroke_y(int col) {
    Segment s = strip_view();
    return (s.ybottom - s.ytop) * (1.0f / (s.right - s.left)) * col + s.ytop;
  }
};

TEST_F(StripFixture, StrokesSitOnTheDiagonalInTheirShade) {
  struct Case {
    int col;
    uint32_t cat;
    float width;
    int e;
  } cases[] = {
      {20, 6, 0.0f, 128},              // nothing recorded: half brightness
      {200, 3, width_for(255), 255},   // plain
      {201, 8, width_for(256), 256},   // plain
      {400, 7, float(W), 384},         // widest: lightened
      {610, 10, width_for(200), 200},  // darkened
  };
  for (const Case& c : cases) {
    columncat[c.col] = c.cat;
    columnwidth[c.col] = c.width;
  }
  drawstrip(strip_view());
  for (const Case& c : cases) {
    const double y = stroke_y(c.col);
    const uint32_t want = strip_shade(category_colour[c.cat], c.e);
    EXPECT_EQ(test_read_pixel(c.col, int(y - 0.5 * strip_view().ticklen)), want) << c.col;
    EXPECT_EQ(test_read_pixel(c.col, int(y - 3)), want) << c.col;
    // Nothing below the strip line, above the stroke, or in the next column.
    EXPECT_EQ(test_read_pixel(c.col, int(y + 3)), 0u) << c.col;
    EXPECT_EQ(test_read_pixel(c.col, int(y - strip_view().ticklen - 3)), 0u) << c.col;
    EXPECT_EQ(test_read_pixel(c.col + 3, int(y - 10)), 0u) << c.col;
  }
}

// bandleaf takes starts in [left, right), keeps the highest category per column.
TEST_F(StripFixture, BandLeafEdgesAndHighestCategory) {
  Ord omega = Ord_oneterm(1, Ord{}, Ord_natural(1));
  Ord eps0 = Ord_oneterm(1, Ord{}, Ord_oneterm(1, Ord_natural(1), Ord{}));  // psi_0(Omega)
  const uint32_t k_omega = Ord_category(omega), k_eps = Ord_category(eps0);
  ASSERT_LT(k_omega, k_eps);

  auto leaf = [](double lo, Ord lower) {
    Segment s = strip_view();
    s.lo = LongReal_fromdouble(lo);
    s.hi = LongReal_fromdouble(lo + 5);
    s.lower = lower;
    bandleaf(s);
    LongReal_free(s.lo);
    LongReal_free(s.hi);
  };
  leaf(0.0, omega);        // exactly at left: drawn, width 0 (recordwidth takes (left, right])
  leaf(double(W), omega);  // exactly at right: not drawn
  leaf(300.2, eps0);
  leaf(299.6, omega);      // same column 300, lower category after the higher
  leaf(100.0, omega);
  leaf(99.9, eps0);        // same column 100, higher after the lower
  EXPECT_EQ(columncat[0], k_omega);
  EXPECT_EQ(columnwidth[0], 0.0f);
  EXPECT_EQ(columncat[W - 1], 0u);
  EXPECT_EQ(columncat[300], k_eps);
  EXPECT_EQ(columncat[100], k_eps);
  EXPECT_EQ(columnwidth[300], 5.0f);

  drawstrip(strip_view());
  EXPECT_EQ(test_read_pixel(0, int(stroke_y(0) - 5)), strip_shade(category_colour[k_omega], 128));
  EXPECT_EQ(test_read_pixel(W - 1, int(stroke_y(W - 1) - 5)), 0u);
  const uint32_t e300 = uint32_t(std::log(5.0 + 1.0) * (256.0f * (1.0f / logf(float(W)))) + 128.0);
  EXPECT_EQ(test_read_pixel(300, int(stroke_y(300) - 5)), strip_shade(category_colour[k_eps], int32_t(e300)));
  Ord_free(omega);
  Ord_free(eps0);
}

}  // namespace
