// One step of the random descents the viewer's tests place and draw: from an
// ordinal to a random one of the first few elements of its fundamental
// sequence, continuing from the limit part of a successor, and from top again
// at 0.
#pragma once
#include <cstdint>
#include <random>

#include "ordinal/ord.h"

// Takes cur over and returns a random one of its first 2 to 9 elements, the
// first (often 0) excepted, as a new copy.
Ord descent_pick(Ord cur, std::mt19937& rng);
// descent_pick, then the limit part of a successor, and top again at 0.
Ord descent_step(Ord cur, Ord top, std::mt19937& rng);
// A step that mixes its choices, one of four ways: one of the first elements
// (the 2nd or 3rd), the last of the first 2 to 9, a random one of them, or
// one of the last three of the first 10 to 40, so that a search for the
// result asks for long runs of elements at every level. Then as descent_step.
Ord descent_step_mixed(Ord cur, Ord top, std::mt19937& rng);

// Where a descent goes on from the element it chose (taken over): a
// successor's limit part, and top again where nothing is left (0).
Ord descent_continue(Ord next, Ord top);

// For the engine's tests, which link no plotter: the same choices over
// Ord_fundseq, mixed with a far element one step in four (the 2nd to 40th),
// so that long argument lists and large coefficients come up too.
Ord descent_step_engine(Ord cur, Ord top, std::mt19937& rng);
