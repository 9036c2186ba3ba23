// Navigation with a fixed frame time and scripted key/mouse state.
#include "app/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"
#include "plot/segment.h"

namespace {

constexpr double FPS60 = 1.0 / 60;

std::vector<uint16_t> limbs_of(LongReal a) { return std::vector<uint16_t>(a.limbs, a.limbs + a.count); }

bool valid(LongReal a) {
  for (uint32_t i = 0; i < a.count; i++)
    if (a.limbs[i] > 9999) return false;
  return a.count >= 1;
}

// The loop's view at width 864 (height 648): ends at 10 % and 90 %, minimum span 0.8 W.
struct NavFixture : ::testing::Test {
  NavState nav{};
  LongReal left{}, right{};
  double minspan = 0.8 * 864;

  void SetUp() override {
    input_reset();
    window_width = 864;
    window_height = 648;
    depth_limit = -1;
    segment_wall_band = 0;
    navigation_dragging = false;
    left = LongReal_fromdouble(86.4);
    right = LongReal_fromdouble(0.9 * 864);
  }
  void TearDown() override {
    LongReal_free(left);
    LongReal_free(right);
    input_reset();
    segment_wall_band = 0;
  }
  // Frame steps 4, 6, 7 as the loop runs them; the key table carries over.
  void frame(double dt = FPS60, uint32_t line_height = 25) {
    navigation_keys(&nav, dt);
    navigation_mouse(&nav, dt, line_height);
    navigation_update(&nav, &left, &right, minspan);
    std::copy(key_table, key_table + KEY_TABLE_SIZE, prev_key_table);
    prev_mouse_buttons = mouse_buttons;
  }
  double span() const { return LongReal_asdouble(right) - LongReal_asdouble(left); }
};

TEST_F(NavFixture, KeyZoomRatesPerSecond) {
  struct Case {
    uint8_t shift, ctrl;
    double rate, efolds;
  } cases[] = {
      {0, 0, 3.0, 3.0},
      {1, 0, 9.0, 9.0},
      {0, 1, 0.8999999999999999, 0.9},
      {1, 1, 2.6999999999999997, 2.7},
  };
  for (const Case& c : cases) {
    shift = c.shift;
    ctrl = c.ctrl;
    key_table[KEY_Z] = 1;
    double total = 0;
    for (int i = 0; i < 60; i++) {
      navigation_keys(&nav, FPS60);
      total += std::log(nav.f);
    }
    EXPECT_EQ(nav.rate, c.rate);
    EXPECT_NEAR(total, c.efolds, 1e-12);
    key_table[KEY_Z] = 0;
    key_table[KEY_DOWN] = 1;  // zoom out mirrors it
    navigation_keys(&nav, FPS60);
    EXPECT_NEAR(std::log(nav.f), -c.efolds / 60, 1e-12);
    key_table[KEY_DOWN] = 0;
  }
}

TEST_F(NavFixture, SlowFrameCapsTheKeyStep) {
  key_table[KEY_UP] = 1;
  shift = 1;
  navigation_keys(&nav, 2.5);
  EXPECT_DOUBLE_EQ(nav.f, std::exp(0.3));
}

TEST_F(NavFixture, ZoomInAndOutTogetherLeaveTheViewExactly) {
  auto l0 = limbs_of(left), r0 = limbs_of(right);
  key_table[KEY_Z] = key_table[KEY_X] = 1;
  for (int i = 0; i < 100; i++) frame();
  EXPECT_EQ(limbs_of(left), l0);
  EXPECT_EQ(limbs_of(right), r0);
}

TEST_F(NavFixture, RightArrowPansWholePixels) {
  key_table[KEY_RIGHT] = 1;
  double l0 = LongReal_asdouble(left);
  navigation_keys(&nav, FPS60);
  navigation_mouse(&nav, FPS60, 25);
  EXPECT_EQ(nav.pan, 14);
  for (int i = 0; i < 60; i++) frame();
  EXPECT_DOUBLE_EQ(LongReal_asdouble(left), l0 - 60 * 14);
  navigation_mouse(&nav, 0.5, 25);  // a slow frame moves 0.2 widths at most
  EXPECT_EQ(nav.pan, 172);
  key_table[KEY_RIGHT] = 0;
  key_table[KEY_LEFT] = 1;
  navigation_mouse(&nav, FPS60, 25);
  EXPECT_EQ(nav.pan, -14);
}

// At the zoom-out limit the span sits a hair below the minimum; the factor then
// rounds to 1 and the ends must not creep, held key or not.
TEST_F(NavFixture, MinimumSpanHoldsAndTheViewStaysStill) {
  key_table[KEY_Z] = 1;
  for (int i = 0; i < 120; i++) frame();
  EXPECT_GT(span(), 1e5);
  key_table[KEY_Z] = 0;
  key_table[KEY_X] = 1;
  shift = 1;
  for (int i = 0; i < 300; i++) frame();
  // The factor is applied to four decimals, so the last step stops within 1e-4.
  EXPECT_NEAR(span(), minspan, minspan * 1e-4);
  EXPECT_GE(span(), minspan - 1e-3);
  EXPECT_NEAR((LongReal_asdouble(left) + LongReal_asdouble(right)) / 2, 432.0, 1.0);
  auto l0 = limbs_of(left), r0 = limbs_of(right);
  for (int i = 0; i < 200; i++) frame();  // still held
  key_table[KEY_X] = 0;
  shift = 0;
  for (int i = 0; i < 1000; i++) frame();  // idle
  EXPECT_EQ(limbs_of(left), l0);
  EXPECT_EQ(limbs_of(right), r0);
}

TEST_F(NavFixture, DepthLimitKeys) {
  auto press = [&](int key) {
    key_table[key] = 1;
    frame();
    frame();  // held: not newly pressed again
    key_table[key] = 0;
    frame();
  };
  press(KEY_A);
  EXPECT_EQ(depth_limit, -1);
  press(KEY_S);
  EXPECT_EQ(depth_limit, 0);
  press(KEY_S);
  press(KEY_S);
  EXPECT_EQ(depth_limit, 2);
  press(KEY_A);
  EXPECT_EQ(depth_limit, 1);
  press(KEY_A);
  press(KEY_A);
  EXPECT_EQ(depth_limit, -1);
}

TEST_F(NavFixture, DragPansAndZoomsFromTheSecondFrame) {
  auto l0 = limbs_of(left), r0 = limbs_of(right);
  mouse_buttons = MOUSE_LEFT;
  mouse_x = 600;
  mouse_y = 400;  // inside the band 125 <= y < 523
  frame();
  EXPECT_TRUE(navigation_dragging);
  EXPECT_EQ(nav.dx, 0);
  EXPECT_EQ(nav.dy, 0);
  EXPECT_EQ(nav.pan, 0);
  EXPECT_EQ(limbs_of(left), l0);
  EXPECT_EQ(limbs_of(right), r0);

  // Second frame: offsets from the centre (432, 324), including the start offset.
  double l1 = LongReal_asdouble(left);
  navigation_keys(&nav, FPS60);
  navigation_mouse(&nav, FPS60, 25);
  EXPECT_EQ(nav.dx, 168);
  EXPECT_EQ(nav.dy, 76);
  EXPECT_EQ(mouse_x, 432);
  EXPECT_EQ(mouse_y, 324);
  EXPECT_EQ(nav.pan, 168);
  EXPECT_EQ(nav.f, 1.0);  // mostly horizontal: no zoom
  navigation_update(&nav, &left, &right, minspan);
  EXPECT_DOUBLE_EQ(LongReal_asdouble(left), l1 - 168);

  // Exactly diagonal: pans, does not zoom.
  mouse_x = 432 + 40;
  mouse_y = 324 - 40;
  navigation_keys(&nav, FPS60);
  navigation_mouse(&nav, FPS60, 25);
  EXPECT_EQ(nav.f, 1.0);
  EXPECT_EQ(nav.pan, 40);

  // Mostly vertical, upwards: zoom in by exp(dy * rate / (height/2)).
  mouse_x = 432 + 3;
  mouse_y = 324 - 100;
  navigation_keys(&nav, FPS60);
  navigation_mouse(&nav, FPS60, 25);
  EXPECT_DOUBLE_EQ(nav.f, std::exp(100 * 3.0 / 324));

  // Leaving the band ends the drag.
  mouse_y = 100;
  navigation_mouse(&nav, FPS60, 25);
  EXPECT_FALSE(navigation_dragging);
  EXPECT_EQ(nav.dx, 0);
}

// Shift, Z and a drag from the band's edge to the centre ask for e^9.3 (about
// 10900) in one frame, beyond what one linear combination takes; navigation_update
// must keep both ends valid for any factor, and zoom about the centre.
TEST_F(NavFixture, ExtremeDragKeepsBothEndsValid) {
  shift = 1;
  key_table[KEY_Z] = 1;
  mouse_buttons = MOUSE_LEFT;
  mouse_x = 432;
  mouse_y = 324;
  frame(FPS60, 0);  // drag starts; the band is the whole height
  mouse_y = 0;
  double before = std::log10(span());
  navigation_keys(&nav, 1.0);
  navigation_mouse(&nav, 1.0, 0);
  EXPECT_GT(nav.f, 10000.0);
  double asked = std::log10(nav.f);
  navigation_update(&nav, &left, &right, minspan);
  ASSERT_TRUE(valid(left) && valid(right));
  EXPECT_NEAR(std::log10(span()) - before, asked, 1e-3);
  // The ends' own 0.0001 grow with the zoom; nothing else may move the centre.
  EXPECT_NEAR((LongReal_asdouble(left) + LongReal_asdouble(right)) / 2, 432.0, 2e-4 * nav.f);

  // Any factor a frame can produce, up to infinity, in and out again.
  for (double f : {1e40, 1e-38, HUGE_VAL, 1e-200, 0.0}) {
    nav.f = f;
    nav.pan = 0;
    navigation_update(&nav, &left, &right, minspan);
    ASSERT_TRUE(valid(left) && valid(right)) << f;
    ASSERT_TRUE(LongReal_lt(left, right)) << f;
  }
  // Far out the span reads as 1e20 (the double clamp), so a full zoom-out takes
  // a few frames; once there, further frames leave it.
  for (int i = 0; i < 30; i++) {
    nav.f = 0.0;
    navigation_update(&nav, &left, &right, minspan);
  }
  EXPECT_NEAR(span(), minspan, minspan * 1e-4);
  EXPECT_TRUE(LongReal_ltd(left, 432) && LongReal_gtd(right, 432));
  nav.f = 1e40;
  navigation_update(&nav, &left, &right, minspan);
  // About 3.5e42 pixels each side: 46.5 decimal digits in 0.0001 units, four per limb.
  EXPECT_NEAR(double(right.count), 1 + 46.5 / 4, 1.0);
  EXPECT_TRUE(LongReal_ltd(left, -1e42) && LongReal_gtd(right, 1e42));
}

TEST_F(NavFixture, AtTheCountingWallOnlyZoomOutAndPanWork) {
  segment_wall_band = 1;
  key_table[KEY_Z] = 1;
  key_table[KEY_RIGHT] = 1;
  double s0 = span(), l0 = LongReal_asdouble(left);
  frame();
  EXPECT_DOUBLE_EQ(span(), s0);
  EXPECT_DOUBLE_EQ(LongReal_asdouble(left), l0 - 14);
  key_table[KEY_Z] = 0;
  key_table[KEY_RIGHT] = 0;
  key_table[KEY_Z] = 0;
  // Deep enough to zoom out at all: widen the line first.
  segment_wall_band = 0;
  key_table[KEY_Z] = 1;
  for (int i = 0; i < 30; i++) frame();
  key_table[KEY_Z] = 0;
  segment_wall_band = 1;
  double s1 = span();
  key_table[KEY_X] = 1;
  frame();
  EXPECT_LT(span(), s1 * 0.96);
}

}  // namespace

namespace {

// The page's wheel and pinches zoom about the pointer: the point of the line
// under it stays where it is, the zoom-out floor holds as for the keys, and a
// wheel that zooms is neither a click nor the start of a drag; over the
// controls it stays the click it is on the desktop.
TEST_F(NavFixture, PointerZoomKeepsThePointUnderThePointer) {
  struct Case {
    double efolds;
    int32_t x;
  } cases[] = {{0.9, 200}, {2.5, 700}, {-0.3, 100}, {3.0, 0}};
  for (const Case& c : cases) {
    LongReal_free(left);
    LongReal_free(right);
    // Zoomed in 10x about the centre first, so that zooming out has room.
    left = LongReal_fromdouble(432 - 10 * (432 - 86.4));
    right = LongReal_fromdouble(432 + 10 * (0.9 * 864 - 432));
    const double l0 = LongReal_asdouble(left), r0 = LongReal_asdouble(right);
    const double at = (c.x - l0) / (r0 - l0);  // where the pointer is along the line
    input_pointer_zoom_event(c.efolds, c.x);
    input_wheel_event(c.efolds > 0 ? 1 : -1);
    navigation_keys(&nav, FPS60);
    navigation_pointer(&nav, false);
    EXPECT_EQ(mouse_buttons, 0u) << "the wheel is no click here";
    navigation_mouse(&nav, FPS60, 25);
    EXPECT_FALSE(navigation_dragging) << "and starts no drag";
    navigation_update(&nav, &left, &right, minspan);
    const double l1 = LongReal_asdouble(left), r1 = LongReal_asdouble(right);
    EXPECT_NEAR(l1 + at * (r1 - l1), c.x, 1e-3) << c.efolds << " at " << c.x;
    EXPECT_NEAR(std::log((r1 - l1) / (r0 - l0)), c.efolds, 1e-3);
    input_advance();
  }
  // Far out: the floor, as for the keys.
  input_pointer_zoom_event(-3.0, 50);
  navigation_keys(&nav, FPS60);
  navigation_pointer(&nav, false);
  for (int i = 0; i < 4; i++) navigation_update(&nav, &left, &right, minspan);
  EXPECT_NEAR(span(), minspan, 0.5);
  input_advance();
  // Over the notation rows the wheel toggles a switch: no zoom, its bit kept.
  input_pointer_zoom_event(0.6, 300);
  input_wheel_event(1);
  navigation_keys(&nav, FPS60);
  navigation_pointer(&nav, true);
  EXPECT_EQ(nav.pointer_f, 1.0);
  EXPECT_EQ(mouse_buttons, MOUSE_WHEEL_UP);
  // The desktop's pump asks for no pointer zoom: nothing changes.
  input_advance();
  EXPECT_EQ(pointer_zoom, 0.0) << "a pump starts without the last one's zoom";
}

}  // namespace
