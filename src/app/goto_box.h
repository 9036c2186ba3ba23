// The one-line go-to box: the text typed so far with its caret, and the last
// refusal (message and column) shown under it. Pure editing state, no SDL or
// GL, so tests and the fuzzer drive it with plain key codes. Owns nothing else.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/limits.h"
#include "ordinal/ord.h"


enum class BoxKey : uint8_t { BACKSPACE, DELETE, LEFT, RIGHT, HOME, END, ENTER, ESCAPE };

struct GotoBox {
  bool open = false;
  char text[GOTO_BOX_CAPACITY + 1] = {0};
  size_t length = 0;
  size_t caret = 0;        // byte offset, always at the start of a UTF-8 character
  bool has_error = false;  // the last Enter was refused
  size_t error_column = 0;  // 1-based column (in characters) of the problem
  char error[320] = {0};
};

enum class BoxResult : uint8_t { NONE, CLOSED, SUBMIT };

// Opens empty, without an error.
void goto_box_open(GotoBox* box);
void goto_box_close(GotoBox* box);
// Inserts text at the caret: control bytes and broken UTF-8 are dropped. A
// text that would not fit in GOTO_BOX_CAPACITY bytes is not inserted at all and
// the box shows why; otherwise the error is cleared.
void goto_box_insert(GotoBox* box, const char* text, size_t n);
// Editing keys; ENTER asks for a submit, ESCAPE closes.
BoxResult goto_box_key(GotoBox* box, BoxKey key);
// Parses the text. On success *value receives a fresh ordinal (Ord_free) with
// 0 <= value <= psi_0(I) and the box stays as it is; otherwise the box holds
// the refusal and false is returned.
bool goto_box_submit(GotoBox* box, Ord* value);
// Shows a refusal found after parsing (e.g. an ordinal too deep to place).
void goto_box_refuse(GotoBox* box, size_t column, const char* message);
