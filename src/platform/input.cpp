#include "platform/input.h"

#include <cstring>

#include "platform/text_input.h"
#include "platform/window.h"

uint8_t key_table[KEY_TABLE_SIZE];
uint8_t prev_key_table[KEY_TABLE_SIZE];
uint32_t mouse_buttons = 0;
uint32_t prev_mouse_buttons = 0;
int32_t mouse_x = 0;
int32_t mouse_y = 0;
uint8_t ctrl = 0;
uint8_t shift = 0;
double pointer_zoom = 0.0;
int32_t pointer_zoom_x = 0;

namespace {
// A key or button pressed and released within one pump still reads as held for
// that frame, so the frame sees it newly pressed; its release lands at the next
// pump's start. These hold the releases owed to the next pump.
uint8_t release_owed[KEY_TABLE_SIZE];
uint32_t buttons_owed = 0;
// What the running pump saw pressed; a release of one of these is owed to the next pump.
uint8_t pressed_now[KEY_TABLE_SIZE];
uint32_t buttons_pressed_now = 0;
}  // namespace

int key_index(SDL_Keycode code) {
  int64_t c = int64_t(uint32_t(code));
  int64_t index = (c & SDLK_SCANCODE_MASK) ? (c & ~int64_t(SDLK_SCANCODE_MASK)) + 128 : c;
  if (index < 0 || index >= KEY_TABLE_SIZE) return -1;  // dropped, never stored
  return int(index);
}

uint32_t mouse_bit(uint8_t b) {
  switch (b) {
    case 1: return MOUSE_LEFT;
    case 3: return MOUSE_RIGHT;
    case 2: return MOUSE_MIDDLE;
    case 4: return MOUSE_X1;
    default: return MOUSE_OTHER;
  }
}

void input_clear_keys() {
  std::memset(key_table, 0, sizeof key_table);
  std::memset(prev_key_table, 0, sizeof prev_key_table);
  std::memset(release_owed, 0, sizeof release_owed);
}

void input_reset() {
  input_clear_keys();
  mouse_buttons = prev_mouse_buttons = 0;
  buttons_owed = 0;
  mouse_x = mouse_y = 0;
  ctrl = shift = 0;
  pointer_zoom = 0.0;
  pointer_zoom_x = 0;
}

void input_advance() {
  std::memcpy(prev_key_table, key_table, sizeof key_table);
  prev_mouse_buttons = mouse_buttons;
  mouse_buttons &= ~(MOUSE_WHEEL_UP | MOUSE_WHEEL_DOWN | buttons_owed);
  buttons_owed = 0;
  pointer_zoom = 0.0;
  for (int i = 0; i < KEY_TABLE_SIZE; i++) {
    if (release_owed[i]) key_table[i] = 0;
  }
  std::memset(release_owed, 0, sizeof release_owed);
}

void input_update_modifiers() {
  ctrl = key_table[KEY_LCTRL] | key_table[KEY_RCTRL];
  shift = key_table[KEY_LSHIFT] | key_table[KEY_RSHIFT];
}

void input_pump_begin() {
  input_advance();
  std::memset(pressed_now, 0, sizeof pressed_now);
  buttons_pressed_now = 0;
}

void input_key_event(int i, bool down) {
  if (i < 0 || i >= KEY_TABLE_SIZE) return;
  if (down) {
    if (!key_table[i]) pressed_now[i] = 1;
    key_table[i] = 1;
    release_owed[i] = 0;
  } else if (pressed_now[i]) {
    release_owed[i] = 1;
  } else {
    key_table[i] = 0;
  }
}

void input_button_event(uint32_t bit, bool down) {
  if (down) {
    if (!(mouse_buttons & bit)) buttons_pressed_now |= bit;
    mouse_buttons |= bit;
    buttons_owed &= ~bit;
  } else if (buttons_pressed_now & bit) {
    buttons_owed |= bit;
  } else {
    mouse_buttons &= ~bit;
  }
}

void input_wheel_event(int32_t y) {
  if (y > 0) mouse_buttons |= MOUSE_WHEEL_UP;
  if (y < 0) mouse_buttons |= MOUSE_WHEEL_DOWN;
}

void input_pointer_zoom_event(double efolds, int32_t x) {
  pointer_zoom += efolds;
  pointer_zoom_x = x;
}
