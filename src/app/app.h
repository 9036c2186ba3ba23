// Program entry and the frame loop. LOOP owns the view (the two line ends), the
// frame clock, the arena and the notation rows; one frame is app_frame, a
// function of the frame time and the input state, so scripts can drive it.
#pragma once
#include <cstdint>

#include "core/growarray.h"
#include "core/memstack.h"

extern const char* const WINDOW_TITLE;  // "Ordinal numbers to the extended Buchholz ordinal"

int app_main();
void LOOP();

// The notation rows: GrowArray of NotationRow (six 32-bit flags each).
struct NotationRow {
  uint32_t flag[6];
};
extern GrowArray notation_rows;
