// Randomized soak of the frame loop: a seeded generator of user input (keys held
// and released, modifiers, drags, wheel turns, clicks on the notation rows,
// window resizes) fed through SDL's queue and the real event pump into frames of
// the viewer, with the line ends and the arena checked after every frame.
// Shared by the short soak of the test suite and the long ordline-soak run.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/app.h"
#include "longreal/longreal.h"

enum class SoakMode {
  heap,   // M never held
  arena,  // M held in every frame
  mixed,  // M held and released at random
};

struct SoakOptions {
  uint64_t seed = 1;
  uint64_t frames = 1000;
  SoakMode mode = SoakMode::mixed;
  // Largest window the resizes ask for; small windows keep a soak frame cheap.
  int32_t max_width = 960;
  int32_t max_height = 720;
  // Deepest zoom the user goes to, as limbs of the line's length on screen
  // (each limb is a factor 10000): frames near the deep limits cost up to a
  // second each, which the benchmark tours measure; a soak wants many frames.
  uint32_t max_span_limbs = 5;
  bool present = true;        // also run the present step (glFinish and swap)
  bool real_resizes = false;  // also resize the real window now and then
};

struct SoakStats {
  uint64_t frames = 0;
  uint64_t arena_frames = 0;
  uint64_t resizes = 0;
  uint64_t drags = 0;
  uint64_t clicks = 0;
  uint32_t max_limbs = 0;     // longest line end seen
  uint32_t max_rows = 0;      // most notation rows at once
  double slowest_ms = 0;      // the slowest frame's work (app_frame and present)
  uint64_t slowest_frame = 0;
  char failure[256] = {0};    // first broken invariant, empty when none
};

// Longest line end a soak accepts. Zooming into the plotter's counting bound
// needs about 40 limbs; a zoom runaway crosses this within a few frames.
constexpr uint32_t SOAK_MAX_LIMBS = 400;

// Whether a is a valid LongReal: count >= 1, every limb (the top one in excess
// form too) in 0..9999, and canonical (the top limb cannot fold into the one
// below it). On failure a reason goes into why.
bool longreal_valid(LongReal a, char* why, size_t why_size);

// Runs opts.frames frames on an app already started with app_start. Stops at
// the first broken invariant (the reason in stats->failure) and returns false.
bool soak_run(AppState* app, const SoakOptions& opts, SoakStats* stats);

// Resident set size of this process in bytes, from /proc/self/statm.
uint64_t soak_resident_bytes();
// Bytes of heap blocks in use (allocated and not freed), as the allocator
// counts them: AddressSanitizer's own under it (its resident size also holds
// the quarantine of freed blocks and its shadow), glibc's otherwise.
uint64_t soak_heap_bytes();
// Number of lines in a file, 0 when it does not exist.
uint64_t soak_file_lines(const char* path);
