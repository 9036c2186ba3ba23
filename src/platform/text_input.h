// The typed text and editing keys in the order they arrived, for the go-to box:
// the polled key table loses order and characters, so the event pump also
// pushes every text-input event and key-down here. Owns one small queue.
#pragma once
#include <cstddef>
#include <cstdint>

// Longest text one event carries (SDL's text-input events hold at most 32 bytes).
constexpr size_t TEXT_INPUT_MAX_TEXT = 32;
// Events kept between two frames; older ones are dropped when a frame falls behind.
constexpr size_t TEXT_INPUT_CAPACITY = 256;

struct TextInputEvent {
  bool is_text;                     // text typed (UTF-8) or a key going down
  char text[TEXT_INPUT_MAX_TEXT + 1];
  int32_t key;                      // SDL key code of a key-down (repeats included)
  uint16_t mod;                     // SDL modifier bits held with it
};

// Called by pump_events for SDL_TEXTINPUT (text) and SDL_KEYDOWN (key, mod).
void text_input_push_text(const char* utf8);
void text_input_push_key(int32_t key, uint16_t mod);
// Takes the oldest event; false when none is left.
bool text_input_take(TextInputEvent* e);
void text_input_clear();
