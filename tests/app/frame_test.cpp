// Whole frames on a real GL context with scripted input: the overlay's clicks,
// the arena read-out, font sizes after a resize, and the start-up checks.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "platform/input.h"
#include "platform/window.h"
#include "support/e2e.h"
#include "support/gl_env.h"
#include "support/layout.h"
#include "support/script.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/text_state.h"
#include "support/fresh_dir.h"

namespace {

// Each fixture test starts the app afresh in an 864 x 648 window, draws frames with a fixed time
// step and judges them two ways: by global state such as notation_rows and by pixels read back
// from the frame. A step has a fixed order: script_next_frame, then the scripted mouse or key
// state, then frame(), and only then the checks. Click positions come from the live font metrics
// and switch spans, so they follow the layout. The last test runs outside the fixture because its
// app_start must end the process.
constexpr double DT = 1.0 / 60.0;
constexpr uint32_t WHITE = 0xFFFFFF, GREY = 0x808080;

struct FrameFixture : ::testing::Test {
  AppState app;
  void SetUp() override {
    const char* why = "";
    ASSERT_TRUE(test_gl_open(864, 648, &why)) << why;
    // Input state is global, so a key or button left held by an earlier test would otherwise reach
    // this one.
    input_reset();
    app_start(&app);
  }
  void TearDown() override {
    app_finish(&app);
    input_reset();
  }
  // Does not advance the scripted input: a test calls script_next_frame itself before it changes a
  // key or button.
  void frame() {
    test_gl_clear();
    app_frame(&app, DT);
  }
  // Brightest pixel of the colour's hue in the text line of height L at y, x in [x0, x1).
  static int brightest(uint32_t colour, int x0, int x1, int y, int L) {
    Screenshot s;
    s.pixels = test_read_frame(&s.width, &s.height);
    return s.brightest(colour, x0, y, x1, y + L);
  }
  static void switch_span(int j, int* x0, int* x1) {
    int a[7], b[7];
    notation_switch_spans(a, b);
    *x0 = a[j];
    *x1 = b[j];
  }
};

TEST_F(FrameFixture, ClickOnSwitchTogglesOnlyThatFlagOnce) {
  frame();
  const int L = int(font_line_height);
  // With the 25 px line of a 648 px window, row 0 starts at y = 623 and the click below lands at
  // 623 + 12 = 635.
  const int y = window_height - L;  // row 0
  int x0 = 0, x1 = 0;
  switch_span(2, &x0, &x1);
  EXPECT_GT(brightest(WHITE, x0, x1, y, L), 200) << "the omega^alpha switch starts white";

  script_next_frame();
  script_mouse((x0 + x1) / 2, y + L / 2, MOUSE_LEFT);
  frame();
  const NotationRow& row = GrowArray_at<NotationRow>(&notation_rows, 0);
  EXPECT_EQ(row.flag[2], 0u);
  // Column 6 is left out because that switch starts off.
  for (int j : {0, 1, 3, 4, 5}) EXPECT_EQ(row.flag[j], 1u) << "column " << j;
  // Full grey is 0x80 = 128, so a level from 65 to 128 means drawn but not white.
  int level = brightest(GREY, x0, x1, y, L);
  EXPECT_GT(level, 64) << "the toggled switch is grey in the same frame";
  EXPECT_LE(level, 0x80);

  script_next_frame();  // the button stays held: no second toggle
  frame();
  EXPECT_EQ(GrowArray_at<NotationRow>(&notation_rows, 0).flag[2], 0u);

  script_next_frame();
  script_mouse((x0 + x1) / 2, y + L / 2, MOUSE_WHEEL_DOWN);  // a wheel turn toggles like a click
  frame();
  EXPECT_EQ(GrowArray_at<NotationRow>(&notation_rows, 0).flag[2], 1u);
}

// The seventh switch, after the Omega_alpha column, starts off and a click
// turns it on alone; a row added later starts with it off again.
TEST_F(FrameFixture, SeventhSwitchStartsOffAndTogglesAlone) {
  frame();
  const int L = int(font_line_height);
  const int y = window_height - L;
  int x0 = 0, x1 = 0, o0 = 0, o1 = 0;
  switch_span(6, &x0, &x1);
  switch_span(5, &o0, &o1);
  EXPECT_GE(x0, o1) << "drawn after the Omega_alpha column";
  const int off = brightest(GREY, x0, x1, y, L);
  EXPECT_GT(off, 64) << "drawn";
  EXPECT_LE(off, 0x80) << "in grey: off";

  script_next_frame();
  script_mouse((x0 + x1) / 2, y + L / 2, MOUSE_LEFT);
  frame();
  const NotationRow& row = GrowArray_at<NotationRow>(&notation_rows, 0);
  EXPECT_EQ(row.flag[6], 1u);
  for (int j = 0; j < 6; j++) EXPECT_EQ(row.flag[j], 1u) << "column " << j;
  EXPECT_GT(brightest(WHITE, x0, x1, y, L), 200) << "white once on";

  script_next_frame();
  // Without this release the next left press would count as the same held button and click
  // nothing.
  script_mouse((x0 + x1) / 2, y + L / 2, 0);  // released
  frame();
  script_next_frame();
  script_mouse(int(text_width("Add ")) / 2, window_height - 2 * L + L / 2, MOUSE_LEFT);
  frame();
  ASSERT_EQ(notation_rows.count, 2u);
  EXPECT_EQ(GrowArray_at<NotationRow>(&notation_rows, 1).flag[6], 0u) << "a new row starts with it off";
  EXPECT_EQ(GrowArray_at<NotationRow>(&notation_rows, 0).flag[6], 1u);
}

TEST_F(FrameFixture, AddAndRemoveRows) {
  frame();
  const int L = int(font_line_height);
  const int wA = int(text_width("Add "));
  // The buttons sit on the line above the topmost row: 648 - 50 = 598 with one row, 573 with two.
  int yButtons = window_height - 2 * L;
  EXPECT_GT(brightest(GREY, 0, wA, yButtons, L), 64) << "Add is drawn";
  // Remove starts where the width of "Add ", trailing space included, ends.
  EXPECT_EQ(brightest(GREY, wA, wA + int(text_width("Remove ")), yButtons, L), 0) << "no Remove with one row";

  script_next_frame();
  script_mouse(wA / 2, yButtons + L / 2, MOUSE_LEFT);
  frame();
  ASSERT_EQ(notation_rows.count, 2u);
  EXPECT_GT(brightest(GREY, wA, wA + int(text_width("Remove ")), yButtons, L), 64) << "Remove drawn in the same frame";

  script_next_frame();
  script_mouse(0, 0, 0);
  frame();
  yButtons = window_height - 3 * L;
  const int wR = int(text_width("Remove "));
  script_next_frame();
  script_mouse(wA + wR / 2, yButtons + L / 2, MOUSE_LEFT);
  frame();
  EXPECT_EQ(notation_rows.count, 1u);
  script_next_frame();
  script_mouse(wA + wR / 2, window_height - 2 * L + L / 2, 0);
  script_next_frame();
  // Back at one row, this is the spot where Remove would be if it were drawn.
  script_mouse(wA + wR / 2, window_height - 2 * L + L / 2, MOUSE_LEFT);
  frame();
  EXPECT_EQ(notation_rows.count, 1u) << "Remove cannot be clicked with one row";
}

TEST_F(FrameFixture, ArenaReadOutWhileMHeld) {
  script_next_frame();
  script_key(KEY_M, true);
  frame();
  const int L = int(font_line_height);
  EXPECT_GT(brightest(0xFFC080, window_width / 2, window_width, window_height - L, L), 200);
  EXPECT_EQ(current_memstack, nullptr) << "the arena is inactive after the label run";
  uint32_t used, total;
  MemStack_usage(&app.arena, &used, &total);
  EXPECT_EQ(used, 0u) << "reset after the read-out";
  // The reset empties the arena but keeps its capacity, so total stays large while used is 0.
  EXPECT_GE(total, 1000000u);
  script_next_frame();
  script_key(KEY_M, false);
  frame();
  EXPECT_EQ(brightest(0xFFC080, window_width / 2, window_width, window_height - L, L), 0);
}

TEST_F(FrameFixture, ResizeRescalesFontsAndKeepsMinimumSpan) {
  frame();
  EXPECT_EQ(font_line_height, 25u) << "648 high: normal is 25 px";
  double minspan = app.minspan;
  reshape(1440, 1080);
  frame();
  // 36, 90 and 21.6 px asked for; an earlier variant within 5 % may serve a request.
  EXPECT_NEAR(font_line_height, 36.0, 1.8) << "1080 high: normal is 36 px";
  // font_line_height follows the selected font, so each size is read after its own select. The
  // tolerances are 5 % of the size: 1.8 for 36, 4.5 for 90.
  font_select_named("bigger");
  EXPECT_NEAR(font_line_height, 90.0, 4.5);
  font_select_named("legend");
  EXPECT_NEAR(font_line_height, 21.6, 1.1);
  font_select_named("normal");
  // The minimum span stays at 0.8 * 864 = 691.2 from the starting width; recomputed for 1440 it
  // would be 1152.
  EXPECT_EQ(app.minspan, minspan);
  EXPECT_DOUBLE_EQ(minspan, 0.8 * 864);
  reshape(864, 648);
}

TEST(FrameStart, ZeroWindowWidthIsFatal) {
  // Mesa's rasteriser threads do not survive a plain fork: the child re-executes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FreshDir logs;  // the fatal report is logged there
  // The death test matches its pattern against stderr only, so the child first points stdout
  // there. Exit code 3 marks a GL context that would not open, which keeps that failure apart from
  // the expected code 1.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        const char* why = "";
        if (!test_gl_open(320, 240, &why)) _exit(3);
        reshape(0, 240);
        AppState app;
        app_start(&app);
      },
      ::testing::ExitedWithCode(1), "GRAPHICS\\(\\) macro not called at LOOP start, or no resolution specified");
}

}  // namespace
