// The real viewer on the X display: its window, centre line, resizing, quitting.
#include <gtest/gtest.h>

#include "support/e2e.h"

namespace {

constexpr uint32_t CENTRE_LINE = 0x000080;

int screen_height() {
  int w = 0, h = 0;
  std::sscanf(sh("xdotool getdisplaygeometry").c_str(), "%d %d", &w, &h);
  return h;
}

// Rows of column x showing the centre line's colour.
int centre_line_rows(const Screenshot& s, int x) { return s.count(CENTRE_LINE, x, 0, x + 1, s.height); }

struct ViewerTest : ::testing::Test {
  Viewer v;
  void TearDown() override {
    viewer_kill(&v);
    if (!HasFailure()) viewer_remove_dir(&v);
  }
};

TEST_F(ViewerTest, WindowTitleSizeAndCentreLine) {
  ASSERT_TRUE(viewer_start(&v)) << viewer_stderr(&v);
  EXPECT_EQ(window_name(&v), "Ordinal numbers to the extended Buchholz ordinal");
  int x, y, w, h;
  ASSERT_TRUE(window_geometry(&v, &x, &y, &w, &h));
  int expect_h = int(screen_height() * 0.6);
  EXPECT_EQ(h, expect_h);
  EXPECT_EQ(w, 4 * expect_h / 3);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  Screenshot s = screenshot(&v);
  ASSERT_EQ(s.width, w);
  // The centre line is drawn under everything else: most of its column shows it.
  EXPECT_GT(centre_line_rows(s, w / 2), h / 3);
  EXPECT_EQ(centre_line_rows(s, w / 2 - 3), 0);
  EXPECT_EQ(centre_line_rows(s, w / 2 + 3), 0);
}

TEST_F(ViewerTest, ResizeMovesCentreLineToNewCentre) {
  ASSERT_TRUE(viewer_start(&v)) << viewer_stderr(&v);
  sh("xdotool windowsize " + v.window_id + " 600 500");
  sleep_s(1.0);
  int w = 0, h = 0;
  ASSERT_TRUE(window_geometry(&v, nullptr, nullptr, &w, &h));
  ASSERT_EQ(w, 600);
  Screenshot s = screenshot(&v);
  EXPECT_GT(centre_line_rows(s, 300), h / 3);
  int x0 = 4 * int(screen_height() * 0.6) / 3 / 2;
  EXPECT_EQ(centre_line_rows(s, x0 < 600 ? x0 : 0), 0);
}

TEST_F(ViewerTest, QAndEscapeEndWithStatusZeroOnTheFirstInstantTap) {
  for (const char* key : {"q", "Escape"}) {
    Viewer run;
    ASSERT_TRUE(viewer_start(&run)) << viewer_stderr(&run);
    sleep_s(0.5);  // idle frames at full speed: press and release land in one pump
    // One tap, press and release sent together, never repeated.
    sh("xdotool windowfocus --sync " + run.window_id + " key " + key);
    int status = viewer_wait(&run, 5.0);
    viewer_kill(&run);
    EXPECT_EQ(status, 0) << key;
    viewer_remove_dir(&run);
  }
}

TEST_F(ViewerTest, WithoutDisplayItSaysSoAndExitsWithOne) {
  ASSERT_TRUE(viewer_start(&v, {"DISPLAY", "WAYLAND_DISPLAY"}, false));
  EXPECT_EQ(viewer_wait(&v, 20.0), 1);
  EXPECT_EQ(viewer_stderr(&v), "no display: run ordline on a desktop, or under xvfb-run\n") << "one line, ours";
  EXPECT_EQ(viewer_stdout(&v), "");
}

TEST_F(ViewerTest, DisplayThatDoesNotAnswerIsNoDisplay) {
  ASSERT_TRUE(viewer_start(&v, {"DISPLAY=:1999", "WAYLAND_DISPLAY"}, false));
  EXPECT_EQ(viewer_wait(&v, 20.0), 1);
  EXPECT_EQ(viewer_stderr(&v), "no display: run ordline on a desktop, or under xvfb-run\n");
}

TEST_F(ViewerTest, SdlThatCannotStartIsReportedAsFailure) {
  ASSERT_TRUE(viewer_start(&v, {"SDL_VIDEODRIVER=no-such-driver"}, false));
  EXPECT_EQ(viewer_wait(&v, 20.0), 1);
  EXPECT_NE(viewer_stderr(&v).find("SDL could not start"), std::string::npos) << viewer_stderr(&v);
}

}  // namespace
