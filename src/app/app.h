// Program entry and the frame loop. LOOP owns the view (the two line ends), the
// frame clock, the arena and the notation rows. One frame is app_frame, a
// function of the frame time and the input state, so tests, benchmarks and
// soaks can run frames with a fixed clock and scripted input.
#pragma once
#include <cstdint>

#include "app/navigation.h"
#include "core/growarray.h"
#include "core/memstack.h"
#include "longreal/longreal.h"
#include "plot/notation.h"
#include "plot/segment.h"

extern const char* const WINDOW_TITLE;  // "Ordinal numbers to the extended Buchholz ordinal"

// The line runs from 10 % to 90 % of the width at start; it never gets shorter.
constexpr double LINE_SPAN_AT_START = 0.8;


struct AppState {
  LongReal left_x;   // screen x of ordinal 0
  LongReal right_x;  // screen x of psi_0(I)
  double minspan;    // 0.8 x the window width at start, never updated
  double prev_time;
  MemStack arena;
  Segment view;
  NavState nav;
  bool arena_active_this_frame;
};

int app_main();
void LOOP();

// Wall clock, seconds.
double app_clock();

// Start of LOOP: font, arena, notation rows, line ends, clock, the window check
// and one pump. A window width of 0 is a fatal report.
void app_start(AppState* app);
// Frame steps 2 to 17: everything up to the present step.
void app_frame(AppState* app, double dt);
// Frame step 18: finish, swap, clear to black, identity. In the browser the
// page shows the buffer only once the frame function returns, so there the
// clear waits for the start of the next frame (app_clear_frame).
void app_present();
void app_clear_frame();
// One turn of LOOP: the frame for the time since the last, the picture P
// asked for, the present step and the next pump. False when the user quit.
// The browser build calls it once per animation frame.
bool app_loop_step(AppState* app);
// After the loop: arena chunks, notation rows and line ends released.
void app_finish(AppState* app);
