// Where an ordinal lies on screen for given line ends, found by descending the
// same cut rule as segment (ignoring the screen), and views centred on an
// ordinal at a chosen zoom, for benchmarks and tests. No state.
#pragma once
#include <cstdint>

#include "longreal/longreal.h"
#include "ordinal/ord.h"

// Screen x of `target` (0 <= target <= psi_0(I)) on the line [left_x, right_x].
// Returns 0 when target is not reached within max_depth expansions.
[[nodiscard]] int locate_ordinal(Ord target, LongReal left_x, LongReal right_x, LongReal* x,
                                 uint32_t max_depth = 64);

// Whether target lies past the plotter's counting wall (SEGMENT_MAX_PASSES
// cut points into some interval on its way down): beyond the zoom limit of
// the line, so no view shows it. 0 also when it is not reached at all
// within max_depth expansions.
[[nodiscard]] int locate_beyond_wall(Ord target, uint32_t max_depth = 64);

// Line ends whose zoom is 10^decades times that of the home view (0.1 W to
// 0.9 W) and on which `target` lies at width/2 + offset pixels. The ends are
// zoomed in steps and re-centred after each, so rounding never grows with the
// zoom. Returns 0 when the target cannot be located within max_depth expansions.
[[nodiscard]] int locate_view(Ord target, int32_t width, double decades, double offset, LongReal* left_x,
                              LongReal* right_x, uint32_t max_depth = 64);

// Moves both ends by one exact shift so that `target` lies at screen x `at`.
[[nodiscard]] int locate_recentre(Ord target, LongReal* left_x, LongReal* right_x, double at,
                                  uint32_t max_depth = 64);

