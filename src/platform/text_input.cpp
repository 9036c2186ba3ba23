/*
 * Keeps typed text, key presses and pastes in one fixed ring, with paste bodies in a side deque
 * that follows the order of the ring's paste events.
 */
#include "platform/text_input.h"

#include <cstring>
#include <deque>
#include <string>

namespace {
TextInputEvent queue[TEXT_INPUT_CAPACITY];
size_t head = 0, count = 0;
// The texts of the paste events in the queue, oldest first, and the one taken last.
std::deque<std::string> pastes;
std::string taken_paste;

TextInputEvent* push_slot() {
  if (count == TEXT_INPUT_CAPACITY) {  // drop the oldest
    // The dropped event's text is the deque's front; left there, it would be handed to the next
    // paste taken.
    if (queue[head].is_paste) pastes.pop_front();
    head = (head + 1) % TEXT_INPUT_CAPACITY;
    count--;
  }
  // Full with head 0, the drop leaves head 1 and count 255, so the new event reuses slot (1 + 255)
  // % 256 = 0.
  TextInputEvent* e = &queue[(head + count) % TEXT_INPUT_CAPACITY];
  count++;
  *e = TextInputEvent{};
  return e;
}
}  // namespace

void text_input_push_text(const char* utf8) {
  TextInputEvent* e = push_slot();
  e->is_text = true;
  std::strncpy(e->text, utf8, TEXT_INPUT_MAX_TEXT);
  e->text[TEXT_INPUT_MAX_TEXT] = 0;
}

void text_input_push_key(int32_t key, uint16_t mod) {
  TextInputEvent* e = push_slot();
  e->is_text = false;
  e->key = key;
  e->mod = mod;
}

void text_input_push_paste(const char* utf8, size_t n) {
  TextInputEvent* e = push_slot();
  e->is_text = true;
  e->is_paste = true;
  pastes.emplace_back(utf8, n);
}

// The reference's content changes when the next paste is taken; text_input_clear leaves it alone.
const std::string& text_input_paste_text() { return taken_paste; }

bool text_input_take(TextInputEvent* e) {
  if (count == 0) return false;
  *e = queue[head];
  if (e->is_paste) {
    taken_paste = std::move(pastes.front());
    pastes.pop_front();
  }
  head = (head + 1) % TEXT_INPUT_CAPACITY;
  count--;
  return true;
}

void text_input_clear() {
  head = count = 0;
  pastes.clear();
}
