#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform/text_input.h"
#include "platform/window.h"
#include "support/gl_env.h"

namespace {

struct PumpFixture : ::testing::Test {
  void SetUp() override {
    const char* why = "";
    ASSERT_TRUE(test_gl_open(320, 240, &why)) << why;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    input_reset();
  }
  static void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void button(uint8_t b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
};

TEST(KeyIndex, PrintableKeysScanCodeKeysAndOverflow) {
  const struct {
    SDL_Keycode code;
    int index;
  } table[] = {{SDLK_ESCAPE, 27}, {SDLK_a, 97},      {SDLK_m, 109},     {SDLK_q, 113},
               {SDLK_s, 115},     {SDLK_x, 120},     {SDLK_z, 122},     {SDLK_RIGHT, 207},
               {SDLK_LEFT, 208},  {SDLK_DOWN, 209},  {SDLK_UP, 210},    {SDLK_LCTRL, 352},
               {SDLK_LSHIFT, 353}, {SDLK_RCTRL, 356}, {SDLK_RSHIFT, 357},
               {0x20AC, -1},                                 // a character above 511 (euro sign)
               {SDLK_SCANCODE_MASK | 400, -1}};              // scan code 400 would be index 528
  for (auto& row : table) EXPECT_EQ(key_index(row.code), row.index) << "key code " << row.code;
}

TEST_F(PumpFixture, KeysModifiersAndNewlyPressed) {
  key(SDLK_z, true);
  key(SDLK_LSHIFT, true);
  key(SDLK_RSHIFT, true);
  key(SDLK_RCTRL, true);
  key(0x20AC, true);  // dropped, never stored outside the table
  EXPECT_EQ(pump_events(), 0);
  EXPECT_TRUE(key_held(KEY_Z));
  EXPECT_TRUE(key_newly_pressed(KEY_Z));
  EXPECT_TRUE(shift);
  EXPECT_TRUE(ctrl);

  key(SDLK_LSHIFT, false);
  key(SDLK_z, true);  // a repeat changes nothing
  EXPECT_EQ(pump_events(), 0);
  EXPECT_TRUE(shift) << "the right shift is still held";
  EXPECT_TRUE(key_held(KEY_Z));
  EXPECT_FALSE(key_newly_pressed(KEY_Z));

  key(SDLK_RSHIFT, false);
  key(SDLK_z, false);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_FALSE(shift);
  EXPECT_FALSE(key_held(KEY_Z)) << "a key held over several pumps is released at once";
}

TEST_F(PumpFixture, TapWithinOnePumpIsSeenForOneFrame) {
  key(SDLK_q, true);
  key(SDLK_q, false);  // pressed and released between two pumps, as xdotool key sends them
  EXPECT_EQ(pump_events(), 0);
  EXPECT_TRUE(key_held(KEY_Q));
  EXPECT_TRUE(key_newly_pressed(KEY_Q));

  EXPECT_EQ(pump_events(), 0);  // nothing new: the owed release lands
  EXPECT_FALSE(key_held(KEY_Q));
  EXPECT_FALSE(key_newly_pressed(KEY_Q));

  // Two taps in one pump are one press; a tap whose key comes down again in the
  // same pump stays held.
  key(SDLK_a, true);
  key(SDLK_a, false);
  key(SDLK_a, true);
  key(SDLK_a, false);
  key(SDLK_s, true);
  key(SDLK_s, false);
  key(SDLK_s, true);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_TRUE(key_newly_pressed(KEY_A));
  EXPECT_TRUE(key_newly_pressed(KEY_S));
  EXPECT_EQ(pump_events(), 0);
  EXPECT_FALSE(key_held(KEY_A));
  EXPECT_TRUE(key_held(KEY_S));
  EXPECT_FALSE(key_newly_pressed(KEY_S));

  // A held key released and pressed again in one pump is held, not newly pressed.
  key(SDLK_s, false);
  key(SDLK_s, true);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_TRUE(key_held(KEY_S));
  EXPECT_FALSE(key_newly_pressed(KEY_S));

  // A tapped shift counts for the one frame too.
  key(SDLK_LSHIFT, true);
  key(SDLK_LSHIFT, false);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_TRUE(shift);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_FALSE(shift);
}

TEST_F(PumpFixture, ClickWithinOnePumpIsSeenForOneFrame) {
  button(1, true);
  button(1, false);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_buttons, MOUSE_LEFT);
  EXPECT_EQ(mouse_newly_pressed(), MOUSE_LEFT);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_buttons, 0u);
  EXPECT_EQ(mouse_newly_pressed(), 0u);

  // A button held over pumps is released at once; a wheel step with a click keeps both one frame.
  button(3, true);
  EXPECT_EQ(pump_events(), 0);
  button(3, false);
  button(1, true);
  button(1, false);
  wheel(1);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_buttons, MOUSE_LEFT | MOUSE_WHEEL_UP);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_buttons, 0u);
}

TEST_F(PumpFixture, ButtonsAndWheelBitsLiveOneFrame) {
  button(1, true);
  button(3, true);
  button(2, true);
  button(4, true);
  button(7, true);
  wheel(2);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_buttons, MOUSE_LEFT | MOUSE_RIGHT | MOUSE_MIDDLE | MOUSE_X1 | MOUSE_OTHER | MOUSE_WHEEL_UP);
  EXPECT_EQ(mouse_newly_pressed(), mouse_buttons);

  button(3, false);
  wheel(-1);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_buttons, MOUSE_LEFT | MOUSE_MIDDLE | MOUSE_X1 | MOUSE_OTHER | MOUSE_WHEEL_DOWN);
  EXPECT_TRUE(prev_mouse_buttons & MOUSE_WHEEL_UP) << "the previous mask still holds last frame's wheel";

  wheel(0);  // no vertical amount: no bit
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_buttons & (MOUSE_WHEEL_UP | MOUSE_WHEEL_DOWN), 0u);
}

TEST_F(PumpFixture, MotionAbsoluteThenRelativeAddsUp) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;
  e.motion.xrel = 7;
  e.motion.yrel = 3;
  SDL_PushEvent(&e);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_x, 100);
  EXPECT_EQ(mouse_y, 50);

  ASSERT_EQ(SDL_SetRelativeMouseMode(SDL_TRUE), 0);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // drop the warp SDL makes itself
  for (int i = 0; i < 3; i++) {
    e.motion.x = 1;
    e.motion.y = 1;
    e.motion.xrel = 10;
    e.motion.yrel = -4;
    SDL_PushEvent(&e);
  }
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(mouse_x, 130);
  EXPECT_EQ(mouse_y, 38);
  SDL_SetRelativeMouseMode(SDL_FALSE);
}

TEST_F(PumpFixture, ResizeEventsReachReshapeAndHeightZeroRecordsOne) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 500;
  e.window.data2 = 0;
  SDL_PushEvent(&e);
  EXPECT_EQ(pump_events(), 0);
  EXPECT_EQ(window_width, 500);
  EXPECT_EQ(window_height, 1);
  reshape(320, 240);
}

// A paste is one event in its place among the keys and typed text, whole at
// any length; when a frame falls behind and the oldest events go, a paste
// among them goes with its text, and the pastes after it keep theirs.
TEST(TextInput, PastesArriveWholeInOrder) {
  text_input_clear();
  const std::string big(100000, 'x'), second = "psi_{0}(Omega)";
  text_input_push_key(27, 0);
  text_input_push_paste(big.data(), big.size());
  text_input_push_text("a");
  TextInputEvent e;
  ASSERT_TRUE(text_input_take(&e));
  EXPECT_FALSE(e.is_text);
  ASSERT_TRUE(text_input_take(&e));
  EXPECT_TRUE(e.is_paste);
  EXPECT_EQ(text_input_paste_text(), big);
  ASSERT_TRUE(text_input_take(&e));
  EXPECT_FALSE(e.is_paste);
  EXPECT_STREQ(e.text, "a");
  EXPECT_FALSE(text_input_take(&e));

  text_input_push_paste("first", 5);
  for (size_t i = 0; i + 1 < TEXT_INPUT_CAPACITY; i++) text_input_push_text("b");
  text_input_push_paste(second.data(), second.size());  // the first paste is dropped
  size_t pastes = 0;
  while (text_input_take(&e)) {
    if (!e.is_paste) continue;
    pastes++;
    EXPECT_EQ(text_input_paste_text(), second);
  }
  EXPECT_EQ(pastes, 1u);
}

TEST(WindowSize, FourByThreeFromDisplayHeight) {
  const struct {
    int display, w, h;
  } table[] = {{1080, 864, 648}, {1200, 960, 720}, {768, 613, 460}};
  for (auto& row : table) {
    int w = 0, h = 0;
    window_size_for_display(row.display, &w, &h);
    EXPECT_EQ(w, row.w) << row.display;
    EXPECT_EQ(h, row.h) << row.display;
  }
}

TEST(WindowSize, OnlyDriversThatShowWindowsAreAccepted) {
  EXPECT_TRUE(video_driver_shows_windows("x11"));
  EXPECT_TRUE(video_driver_shows_windows("wayland"));
  EXPECT_FALSE(video_driver_shows_windows("offscreen"));
  EXPECT_FALSE(video_driver_shows_windows("dummy"));
  EXPECT_FALSE(video_driver_shows_windows(nullptr));
}

TEST(WindowSize, DriverFollowsTheSession) {
  const struct {
    const char *videodriver, *wayland, *display, *expect;
  } table[] = {
      {nullptr, nullptr, ":0", "x11"},      {"", "", ":0", "x11"},
      {nullptr, "wayland-0", ":0", ""},     {nullptr, "wayland-0", nullptr, ""},
      {"offscreen", nullptr, nullptr, "offscreen"}, {"kmsdrm", "wayland-0", ":0", "kmsdrm"},
      {nullptr, nullptr, nullptr, nullptr}, {"", "", "", nullptr},
  };
  for (auto& row : table) {
    const char* got = video_driver_for_session(row.videodriver, row.wayland, row.display);
    if (!row.expect)
      EXPECT_EQ(got, nullptr) << (row.display ? row.display : "(no display)");
    else
      EXPECT_STREQ(got, row.expect) << (row.display ? row.display : "(no display)");
  }
}

}  // namespace
