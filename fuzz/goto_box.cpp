// Fuzzes the go-to box's key handling: bytes become a script of editing keys,
// typed or pasted text and Enter. After every step the text must be
// well-formed UTF-8 without control bytes, the caret on a character boundary
// within it, and an Enter must either refuse with a column inside the text or
// give a countable ordinal no larger than psi_0(I).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/goto_box.h"
#include "ordinal/ord.h"

namespace {

GotoBox box;

bool well_formed(const GotoBox& b) {
  if (b.length > GOTO_BOX_CAPACITY || b.caret > b.length || b.text[b.length] != 0) return false;
  if (b.caret < b.length && (b.text[b.caret] & 0xC0) == 0x80) return false;
  for (size_t i = 0; i < b.length;) {
    const unsigned char c = b.text[i];
    if (c < 0x20 || c == 0x7F) return false;
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > b.length) return false;
    for (size_t k = 1; k < len; k++)
      if ((b.text[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

size_t characters(const GotoBox& b) {
  size_t n = 0;
  for (size_t i = 0; i < b.length; i++) n += (b.text[i] & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  goto_box_open(&box);
  Ord omega = Ord_oneterm(1, Ord_natural(1), Ord{});
  Ord top = Ord_maketop();
  for (size_t i = 0; i < size;) {
    const uint8_t op = data[i++];
    if (op < 0x80) {
      // Typed text: this byte and as many following printable bytes as op's low bits say.
      size_t n = 1 + (op & 7);
      if (n > size - i + 1) n = size - i + 1;
      goto_box_insert(&box, reinterpret_cast<const char*>(data + i - 1), n);
      i += n - 1;
    } else if (op < 0x88) {
      goto_box_key(&box, BoxKey(op - 0x80));  // BACKSPACE .. ESCAPE
      if (!box.open) goto_box_open(&box);
    } else if (op == 0x88) {
      Ord v;
      if (goto_box_submit(&box, &v)) {
        if (Ord_compare(v, omega) >= 0 || Ord_compare(v, top) > 0) std::abort();
        Ord_free(v);
      } else if (!box.has_error || box.error_column < 1 || box.error_column > characters(box) + 1 ||
                 box.error[0] == 0) {
        std::abort();
      }
    } else {
      // A paste of the raw bytes that follow, control bytes and all.
      size_t n = op - 0x88;
      if (n > size - i) n = size - i;
      goto_box_insert(&box, reinterpret_cast<const char*>(data + i), n);
      i += n;
    }
    if (!well_formed(box)) std::abort();
  }
  Ord_free(omega);
  Ord_free(top);
  return 0;
}
