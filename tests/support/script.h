// Scripted input for running frames without the event pump: each call of
// script_next_frame does what pump_events does to the previous tables, then the
// test sets what is held in the coming frame.
#pragma once
#include <cstdint>

#include "platform/input.h"

inline void script_next_frame() { input_advance(); }

inline void script_key(int index, bool down) {
  key_table[index] = down ? 1 : 0;
  input_update_modifiers();
}

inline void script_mouse(int32_t x, int32_t y, uint32_t buttons) {
  mouse_x = x;
  mouse_y = y;
  mouse_buttons = buttons;
}
