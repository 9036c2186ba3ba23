// The finished viewer driven like a person drives it: the picture at start,
// zooming and panning with keys, clicks on the notation rows, the arena
// read-out, resizing. Checked by pixels of real screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/e2e.h"
#include "support/gl_env.h"
#include "support/layout.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/text_state.h"

namespace {

// Layout of the overlay measured with the same font code the viewer runs, in
// this process on the same display: the line height and the x extents of the
// seven switches, "Add " and "Remove " for a window of the given height.
struct Layout {
  int L = 0;
  int sw_x0[7] = {}, sw_x1[7] = {};
  int add_w = 0, remove_w = 0;
};

Layout measure_layout(int height) {
  Layout lay;
  if (!test_gl_fonts(height)) return lay;
  lay.L = int(font_line_height);
  notation_switch_spans(lay.sw_x0, lay.sw_x1);
  lay.add_w = int(text_width("Add "));
  lay.remove_w = int(text_width("Remove "));
  return lay;
}

struct Running : ::testing::Test {
  Viewer v;
  int W = 0, H = 0;
  Layout lay;
  void SetUp() override {
    ASSERT_TRUE(viewer_start(&v)) << viewer_stderr(&v);
    ASSERT_TRUE(window_geometry(&v, nullptr, nullptr, &W, &H));
    lay = measure_layout(H);
    ASSERT_GT(lay.L, 0);
    sh("xdotool windowfocus --sync " + v.window_id);
  }
  void TearDown() override {
    focus_and_key(&v, "q");
    EXPECT_EQ(viewer_wait(&v, 10.0), 0) << "the run ends with status 0";
    viewer_kill(&v);
    if (!HasFailure()) viewer_remove_dir(&v);
  }
  void hold(const std::string& key, double seconds) {
    sh("xdotool windowfocus --sync " + v.window_id + " keydown " + key + " sleep " + std::to_string(seconds) +
       " keyup " + key);
    sleep_s(0.3);
  }
  void click(int x, int y) {
    sh("xdotool mousemove --window " + v.window_id + " " + std::to_string(x) + " " + std::to_string(y) +
       " sleep 0.1 mousedown 1 sleep 0.15 mouseup 1");
    sleep_s(0.3);
  }
  // The strip line's y at column x: from 10 % of the height at the left to the bottom.
  int strip_y(int x) const { return int(0.1 * H + 0.9 * H * x / W); }
};

TEST_F(Running, HomeViewShowsLegendReadOutsRowsStripLabelsAndFocus) {
  Screenshot s = screenshot(&v);
  ASSERT_EQ(s.width, W);
  s.save_png(v.dir + "/home.png");
  const int L = lay.L, x = 3 * W / 4;
  const uint32_t legend[10] = {0x808080, 0xA00000, 0xFFA000, 0xFFFF00, 0xFFFFFF,
                               0x00FF00, 0x00FFFF, 0xFF00FF, 0x0000FF, 0x404040};
  for (int k = 0; k < 10; k++) {
    int cm = std::max({int(legend[k] >> 16), int((legend[k] >> 8) & 255), int(legend[k] & 255)});
    int level = s.brightest(legend[k], x, k * L, W, (k + 1) * L);
    EXPECT_GE(level, cm * 7 / 10) << "legend row " << k;
    EXPECT_LE(level, cm) << "legend row " << k;
    // Rows 7 and 8 do not fit at 864 wide and end inside instead (tests/app/goto_test.cpp).
    if (W > 1000 || (k != 7 && k != 8)) {
      EXPECT_EQ(s.brightest(legend[k], x - 40, k * L + 2, x - 1, (k + 1) * L - 2), 0)
          << "legend row " << k << " starts at x = 3W/4";
    }
  }
  EXPECT_GE(s.brightest(0x8080FF, 0, H - 4 * L, W / 4, H - 3 * L), 200) << "frame-rate text";
  int notation_level = s.brightest(0x808080, 0, H - L, lay.sw_x0[0], H);
  EXPECT_GE(notation_level, 90);
  EXPECT_LE(notation_level, 128) << "\"Notation: \" is grey";
  for (int j = 0; j < 6; j++)
    EXPECT_GE(s.brightest(0xFFFFFF, lay.sw_x0[j], H - L, lay.sw_x1[j], H), 200) << "switch " << j << " is white";
  const int seventh = s.brightest(0xFFFFFF, lay.sw_x0[6], H - L, lay.sw_x1[6], H);
  EXPECT_GE(seventh, 90) << "the varphi(alpha,beta,gamma) switch is drawn";
  EXPECT_LE(seventh, 140) << "and starts off (grey)";
  EXPECT_GE(s.brightest(0x808080, 0, H - 2 * L, lay.add_w, H - L), 90) << "Add";
  EXPECT_EQ(s.count_lit(lay.add_w, H - 2 * L, lay.add_w + lay.remove_w, H - L), 0) << "no Remove with one row";

  // Strokes end on the diagonal strip line; from omega on (about 0.35 W) every
  // column holds the start of some ordinal, up to the end of the line at 0.9 W.
  int stroked = 0, sampled = 0;
  for (int col = 2 * W / 5; col < 9 * W / 10 - 2; col += 7, sampled++)
    stroked += s.count_lit(col - 1, strip_y(col) - 4, col + 2, strip_y(col) + 1) > 0;
  EXPECT_GT(stroked, sampled * 9 / 10) << "the strip runs along the diagonal";
  EXPECT_EQ(s.count_lit(W / 10 - 30, strip_y(W / 10 - 30) - 4, W / 10 - 10, strip_y(W / 10 - 30) + 1), 0)
      << "nothing left of ordinal 0";
  // White labels stand above the strip: "0" above its stroke at 10 % of the width.
  EXPECT_GE(s.brightest(0xFFFFFF, W / 10 - L, strip_y(W / 10) - 4 * L, W / 10 + L, strip_y(W / 10) - L), 200);
  // The focus read-out hangs from 0.78 H, at about W/8.
  EXPECT_GT(s.count_lit(0, int(0.78 * H), W / 2, int(0.78 * H) + 3 * L), 100);
  EXPECT_EQ(s.count_lit(0, int(0.78 * H) - 8, W / 10, int(0.78 * H) - 1), 0);
}

TEST_F(Running, ZoomWithKeysUnfoldsAndPansWithArrows) {
  Screenshot home = screenshot(&v);
  const int fy0 = int(0.78 * H), fy1 = H - 2 * lay.L;
  hold("z", 2.5);
  Screenshot in = screenshot(&v);
  in.save_png(v.dir + "/zoomed.png");
  EXPECT_GT(changed_pixels(home, in, 0, fy0, W / 2, fy1), 200) << "the focus read-out changed";
  EXPECT_GT(changed_pixels(home, in, 0, 0, 3 * W / 4, fy0 - 20), 500) << "labels unfolded";
  hold("x", 4.0);
  Screenshot out = screenshot(&v);
  EXPECT_LT(changed_pixels(home, out, 0, strip_y(W / 10) - 2 * lay.L, W / 10 + 4, strip_y(W / 10) + 2), 30)
      << "zoomed back out to the start of the line";
  hold("Right", 0.5);
  Screenshot panned = screenshot(&v);
  EXPECT_GT(changed_pixels(out, panned, 0, 0, W, H - 5 * lay.L), 500) << "the line moved";
  hold("Left", 0.5);
}

TEST_F(Running, SwitchClickGreysItAndChangesLabels) {
  Screenshot before = screenshot(&v);
  const int y = H - lay.L / 2;
  click((lay.sw_x0[2] + lay.sw_x1[2]) / 2, y);  // omega^alpha off
  Screenshot after = screenshot(&v);
  after.save_png(v.dir + "/switch.png");
  EXPECT_EQ(after.brightest(0xFFFFFF, lay.sw_x0[2], H - lay.L, lay.sw_x1[2], H) > 140, false)
      << "the switch is grey";
  EXPECT_GE(after.brightest(0xFFFFFF, lay.sw_x0[3], H - lay.L, lay.sw_x1[3], H), 200) << "its neighbour is not";
  // omega becomes psi_{0}(1): the labels above the strip change.
  EXPECT_GT(changed_pixels(before, after, 0, 0, 3 * W / 4, int(0.78 * H) - 20), 100);
}

TEST_F(Running, InstantClicksToggleASwitchAndAddARow) {
  const int y = H - lay.L / 2, x = (lay.sw_x0[4] + lay.sw_x1[4]) / 2;
  // Press and release sent together: both arrive in one pump.
  sh("xdotool mousemove --window " + v.window_id + " " + std::to_string(x) + " " + std::to_string(y) +
     " sleep 0.2 click 1");
  sleep_s(0.3);
  Screenshot off = screenshot(&v);
  EXPECT_LE(off.brightest(0xFFFFFF, lay.sw_x0[4], H - lay.L, lay.sw_x1[4], H), 140) << "greyed by one click";
  sh("xdotool click 1");
  sleep_s(0.3);
  Screenshot on = screenshot(&v);
  EXPECT_GE(on.brightest(0xFFFFFF, lay.sw_x0[4], H - lay.L, lay.sw_x1[4], H), 200) << "white again by the next";
  sh("xdotool mousemove --window " + v.window_id + " " + std::to_string(lay.add_w / 2) + " " +
     std::to_string(H - 2 * lay.L + lay.L / 2) + " sleep 0.2 click 1");
  sleep_s(0.3);
  Screenshot two = screenshot(&v);
  EXPECT_GE(two.brightest(0xFFFFFF, lay.sw_x0[0], H - 2 * lay.L, lay.sw_x1[5], H - lay.L), 200)
      << "one click on Add adds a row";
}

TEST_F(Running, AddAndRemoveRows) {
  Screenshot one = screenshot(&v);
  click(lay.add_w / 2, H - 2 * lay.L + lay.L / 2);
  Screenshot two = screenshot(&v);
  two.save_png(v.dir + "/two-rows.png");
  EXPECT_GE(two.brightest(0xFFFFFF, lay.sw_x0[0], H - 2 * lay.L, lay.sw_x1[5], H - lay.L), 200)
      << "a second row of switches";
  EXPECT_GE(two.brightest(0x808080, lay.add_w, H - 3 * lay.L, lay.add_w + lay.remove_w, H - 2 * lay.L), 90)
      << "Remove appears";
  // The label "0" gets a second line 1.5 line heights above the first.
  int x0 = W / 10, top = strip_y(W / 10) - int(0.05 * H);
  int line = 3 * lay.L / 2;
  EXPECT_EQ(one.count_lit(x0 - lay.L, top - 2 * line, x0 + lay.L / 2, top - line - 2), 0);
  EXPECT_GT(two.count_lit(x0 - lay.L, top - 2 * line, x0 + lay.L / 2, top - line - 2), 10);
  click(lay.add_w + lay.remove_w / 2, H - 3 * lay.L + lay.L / 2);
  Screenshot back = screenshot(&v);
  EXPECT_EQ(back.count_lit(lay.add_w, H - 2 * lay.L, lay.add_w + lay.remove_w, H - lay.L), 0) << "Remove gone";
  EXPECT_EQ(back.count_lit(0, H - 3 * lay.L, lay.add_w, H - 2 * lay.L - 2), 0) << "Add back on the line above row 0";
}

TEST_F(Running, HoldingMShowsArenaReadOut) {
  sh("xdotool windowfocus --sync " + v.window_id + " keydown m");
  sleep_s(0.6);
  Screenshot s = screenshot(&v);
  sh("xdotool keyup m");
  EXPECT_GE(s.brightest(0xFFC080, W / 2, H - lay.L, W, H), 200) << "MemStack read-out";
  sleep_s(0.4);
  Screenshot later = screenshot(&v);
  EXPECT_EQ(later.brightest(0xFFC080, W / 2, H - lay.L, W, H), 0) << "gone when M is released";
}

TEST_F(Running, ResizeRescalesFontsOnNextFrame) {
  sh("xdotool windowsize " + v.window_id + " 1440 1080");
  sleep_s(1.0);
  int w = 0, h = 0;
  ASSERT_TRUE(window_geometry(&v, nullptr, nullptr, &w, &h));
  W = w;
  H = h;
  Layout big = measure_layout(h);
  ASSERT_GT(big.L, lay.L);
  Screenshot s = screenshot(&v);
  s.save_png(v.dir + "/resized.png");
  // Legend row 9 ("Buchholz ordinals") now lies at 9 x the larger line height.
  EXPECT_GE(s.brightest(0x404040, 3 * w / 4, 9 * big.L, w, 10 * big.L), 45);
  EXPECT_GE(s.brightest(0x8080FF, 0, h - 4 * big.L, w / 4, h - 3 * big.L), 200) << "frame rate at h - 4L";
}

}  // namespace
