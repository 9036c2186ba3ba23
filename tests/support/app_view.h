// A started viewer (app_start has run) put on a deep view, and its frames run
// as the viewer runs them: on the big stack, with the GL context moved over to
// that thread, since deep views mean deeply nested ordinals.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "plot/segment.h"

// Puts `ordinal` (as ordline-calc reads it) `offset` pixels right of the centre
// line of app's line at a zoom of 10^decades over the home view (`ordline
// --goto --zoom` puts it at FOCUS_MEASURE_OFFSET). False, with the reason in
// *why, when it does not parse or cannot be placed.
bool test_app_view(AppState* app, const char* ordinal, double decades, std::string* why, double offset = 0.0);

// One frame of app (the back buffer cleared first), read back with row 0 at
// the top.
std::vector<uint32_t> test_app_frame_on_big_stack(AppState* app, int* w, int* h);

// The label pass over app's current view once more, with another leaf
// callback, on the big stack.
void test_app_label_run(AppState* app, SegmentCallback leaf);
