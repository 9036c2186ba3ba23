// The typed text and editing keys in the order they arrived, for the go-to box:
// the polled key table loses order and characters, so the event pump also
// pushes every text-input event and key-down here, and a pasted text whole, in
// its place among them. Owns one small queue and the pasted texts in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Longest text one event carries (SDL's text-input events hold at most 32 bytes).
constexpr size_t TEXT_INPUT_MAX_TEXT = 32;
// Events kept between two frames; older ones are dropped when a frame falls behind.
constexpr size_t TEXT_INPUT_CAPACITY = 256;

struct TextInputEvent {
  bool is_text;                     // text typed (UTF-8) or a key going down
  bool is_paste;                    // a pasted text: text_input_take_paste has it
  char text[TEXT_INPUT_MAX_TEXT + 1];
  int32_t key;                      // SDL key code of a key-down (repeats included)
  uint16_t mod;                     // SDL modifier bits held with it
};

// Called by pump_events for SDL_TEXTINPUT (text) and SDL_KEYDOWN (key, mod).
void text_input_push_text(const char* utf8);
void text_input_push_key(int32_t key, uint16_t mod);
// A pasted text of any length, as one event (the page's paste event).
void text_input_push_paste(const char* utf8, size_t n);
// Takes the oldest event; false when none is left.
bool text_input_take(TextInputEvent* e);
// The text of the paste event text_input_take has just given.
const std::string& text_input_paste_text();
void text_input_clear();
