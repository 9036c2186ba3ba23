#include "platform/text_input.h"

#include <cstring>

namespace {
TextInputEvent queue[TEXT_INPUT_CAPACITY];
size_t head = 0, count = 0;

TextInputEvent* push_slot() {
  if (count == TEXT_INPUT_CAPACITY) {  // drop the oldest
    head = (head + 1) % TEXT_INPUT_CAPACITY;
    count--;
  }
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

bool text_input_take(TextInputEvent* e) {
  if (count == 0) return false;
  *e = queue[head];
  head = (head + 1) % TEXT_INPUT_CAPACITY;
  count--;
  return true;
}

void text_input_clear() { head = count = 0; }
