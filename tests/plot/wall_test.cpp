// The counting wall: a scripted zoom towards omega from the left, far past the
// depth at which the cut points of [0, omega) exceed the counting bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/navigation.h"
#include "diag/report.h"
#include "ordinal/ord.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "plot/strip.h"

namespace {

// log10 of a positive LongReal, from its two top limbs.
double log10_of(LongReal a) {
  if (a.count == 1) return std::log10((a.limbs[0] - 5000) * 1e-4);
  double top = (a.limbs[a.count - 1] - 5000) + a.limbs[a.count - 2] * 1e-4;
  return std::log10(top) + 4.0 * (int(a.count) - 2);
}

double log10_span(LongReal l, LongReal r) {
  LongReal d = LongReal_lincomb(r, l, 1.0, -1.0);
  double v = log10_of(d);
  LongReal_free(d);
  return v;
}

int count_lines(const char* path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += !line.empty();
  return n;
}

TEST(SoftWall, ZoomTowardsOmegaStopsAtTheWallAndTheProgramGoesOn) {
  char dir[] = "/tmp/ordline_wall_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  report_handler = report_console_handler;
  segment_wall_warned = 0;
  segment_wall_band = 0;
  input_reset();
  window_width = 1280;
  window_height = 960;
  const double minspan = 0.8 * 1280, centre = 640;

  Ord w = Ord_oneterm(1, Ord{}, Ord_natural(1));
  LongReal left, right;
  ASSERT_TRUE(locate_view(w, 1280, 148, 0, &left, &right));
  Segment view{};
  view.minwidth = 1.0f;
  view.left = 0;
  view.right = 1280;
  view.ytop = 96;
  view.ybottom = 960;
  view.ticklen = 48;

  NavState nav{};
  auto frame = [&]() {
    navigation_keys(&nav, 1.0);  // a slow frame: the full 0.3 step
    navigation_mouse(&nav, 1.0, 32);
    navigation_update(&nav, &left, &right, minspan);
    ASSERT_TRUE(locate_recentre(w, &left, &right, centre));
    view.lo = left;
    view.hi = right;
    resetcolumns(view);
    plotline(bandleaf, view);
    std::copy(key_table, key_table + KEY_TABLE_SIZE, prev_key_table);
  };

  // Held Z for 150 frames asks for e^45 more, to about 10^167.
  key_table[KEY_Z] = 1;
  double first = log10_span(left, right), widest = first, at_wall = 0;
  int wall_frames = 0;
  for (int i = 0; i < 150; i++) {
    frame();
    double s = log10_span(left, right);
    widest = std::fmax(widest, s);
    if (segment_wall_band) {
      if (wall_frames++ == 0) at_wall = s;
      EXPECT_NEAR(s, at_wall, 1e-9) << "the view went on shrinking at frame " << i;
    }
  }
  EXPECT_TRUE(segment_wall_band);
  EXPECT_GT(wall_frames, 100);
  // 0.7017^-1000 is about 10^153.8 for the omega interval, 0.2983 of the span.
  EXPECT_GT(widest, 153.5);
  EXPECT_LT(widest, 155.5);

  // The frame is still drawn: the naturals crowd towards omega at the centre
  // (about 18 of them from 640 px down to a pixel), omega itself a limit.
  int coloured = 0;
  for (int32_t c = 0; c < 640; c++) coloured += columncat[c] != 0;
  EXPECT_GE(coloured, 15);
  EXPECT_NE(columncat[640], 0u);

  // Zooming out still works, and clears the wall.
  key_table[KEY_Z] = 0;
  key_table[KEY_X] = 1;
  for (int i = 0; i < 10; i++) frame();
  EXPECT_LT(log10_span(left, right), at_wall - 1.0);
  EXPECT_FALSE(segment_wall_band);
  key_table[KEY_X] = 0;

  EXPECT_EQ(count_lines("warnings.log"), 1);
  std::ifstream in("warnings.log");
  std::string line;
  std::getline(in, line);
  EXPECT_NE(line.find("zoom limit"), std::string::npos) << line;

  LongReal_free(left);
  LongReal_free(right);
  Ord_free(w);
  input_reset();
  segment_wall_band = 0;
  std::remove("warnings.log");
  std::remove("graphics_error.log");
  ASSERT_EQ(chdir(old), 0);
  rmdir(dir);
}

}  // namespace
