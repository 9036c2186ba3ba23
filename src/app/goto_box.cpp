/*
 * Keeps the typed text as UTF-8 bytes with a zero behind the last one, and moves or deletes by
 * whole characters so that the caret stays at the start of one. Insertion filters and measures the
 * text before it touches the buffer. Enter changes nothing in the key handler, which only answers
 * SUBMIT; parsing is left to goto_box_submit, which hands out an ordinal or records a refusal. A
 * successful edit clears the last refusal, while moving the caret leaves it shown.
 */
#include "app/goto_box.h"

#include <cstdio>
#include <cstring>

#include "calc/parse.h"

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 character at p (at most n bytes), 0 if broken.
size_t char_length(const unsigned char* p, size_t n) {
  size_t len = p[0] < 0x80 ? 1 : (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : (p[0] & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  if (len == 2 && p[0] < 0xC2) return 0;  // overlong
  for (size_t k = 1; k < len; k++)
    if (!continuation(p[k])) return 0;
  return len;
}
}  // namespace

// Copies the message, so a caller may pass a local buffer as goto_box_insert does; one longer than
// the field is cut and still terminated.
void goto_box_refuse(GotoBox* box, size_t column, const char* message) {
  box->has_error = true;
  box->error_column = column;
  std::snprintf(box->error, sizeof box->error, "%s", message);
}

void goto_box_open(GotoBox* box) {
  box->open = true;
  box->length = box->caret = 0;
  box->text[0] = 0;
  box->has_error = false;
  box->error[0] = 0;
}

void goto_box_close(GotoBox* box) {
  box->open = false;
  box->has_error = false;
}

namespace {
// Length of the character at p to keep, 0 for a broken one or a control byte.
size_t kept_length(const unsigned char* p, size_t n) {
  const size_t len = char_length(p, n);
  return len == 1 && (p[0] < 0x20 || p[0] == 0x7F) ? 0 : len;
}
}  // namespace

void goto_box_insert(GotoBox* box, const char* text, size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t kept = 0;
  for (size_t i = 0; i < n;) {
    const size_t len = kept_length(p + i, n - i);
    kept += len;
    // A dropped character advances by one byte only, so reading resumes right behind a broken lead
    // byte.
    i += len ? len : 1;
  }
  // Checked before any byte moves, so a refused text leaves text and caret as they were. Just the
  // kept bytes count, and the array's one extra byte leaves room for the terminating zero.
  if (box->length + kept > GOTO_BOX_CAPACITY) {
    char why[160];
    std::snprintf(why, sizeof why, "the text is longer than the box holds (GOTO_BOX_CAPACITY = %zu bytes)",
                  GOTO_BOX_CAPACITY);
    goto_box_refuse(box, 1, why);
    return;
  }
  // The text after the caret moves once, by the whole insertion.
  std::memmove(box->text + box->caret + kept, box->text + box->caret, box->length - box->caret);
  char* to = box->text + box->caret;
  for (size_t i = 0; i < n;) {
    const size_t len = kept_length(p + i, n - i);
    if (len) std::memcpy(to, p + i, len);
    to += len;
    i += len ? len : 1;
  }
  box->length += kept;
  box->caret += kept;
  box->text[box->length] = 0;
  box->has_error = false;
}

BoxResult goto_box_key(GotoBox* box, BoxKey key) {
  size_t& c = box->caret;
  switch (key) {
    case BoxKey::BACKSPACE:
    case BoxKey::DELETE: {
      size_t from = c, to = c;
      if (key == BoxKey::BACKSPACE) {
        if (c == 0) break;
        // Steps back over continuation bytes to the lead byte: with a two-byte letter before a
        // caret at 3, from goes to 2 and then 1, and both bytes are removed.
        do from--; while (from > 0 && continuation(box->text[from]));
      } else {
        if (c == box->length) break;
        do to++; while (to < box->length && continuation(box->text[to]));
      }
      std::memmove(box->text + from, box->text + to, box->length - to);
      box->length -= to - from;
      box->text[box->length] = 0;
      c = from;
      box->has_error = false;
      break;
    }
    case BoxKey::LEFT:
      if (c > 0) do c--; while (c > 0 && continuation(box->text[c]));
      break;
    case BoxKey::RIGHT:
      if (c < box->length) do c++; while (c < box->length && continuation(box->text[c]));
      break;
    case BoxKey::HOME: c = 0; break;
    case BoxKey::END: c = box->length; break;
    case BoxKey::ENTER: return BoxResult::SUBMIT;
    case BoxKey::ESCAPE: goto_box_close(box); return BoxResult::CLOSED;
  }
  return BoxResult::NONE;
}

bool goto_box_submit(GotoBox* box, Ord* value) {
  *value = Ord{};
  CalcParse p = calc_parse(box->text, box->length);
  if (!p.ok) {
    goto_box_refuse(box, p.char_column, p.message);  // the box shows characters
    return false;
  }
  // Omega = psi_1(0), the least uncountable ordinal, and psi_0(I), the right end.
  Ord omega = Ord_oneterm(1, Ord_natural(1), Ord{});
  Ord top = Ord_maketop();
  // Omega itself is refused but psi_0(I) is accepted, hence >= here and > below. An uncountable
  // value is also above psi_0(I), so this flag decides which message is shown.
  const bool uncountable = Ord_compare(p.value, omega) >= 0;
  const bool above = Ord_compare(p.value, top) > 0;
  Ord_free(omega);
  Ord_free(top);
  if (uncountable || above) {
    goto_box_refuse(box, 1,
           uncountable ? "uncountable: the line holds the countable ordinals below Omega"
                       : "above psi_0(I), the right end of the line");
    Ord_free(p.value);
    return false;
  }
  box->has_error = false;
  *value = p.value;
  return true;
}
