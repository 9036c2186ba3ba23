// Line height of the current font, shared by the markup passes, text drawing
// and the layout code. Owned by the text subsystem; set by font selection.
#pragma once
#include <cstdint>

extern uint32_t font_line_height;
