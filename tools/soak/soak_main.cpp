// ordline-soak: the long randomized soak of the frame loop in the real window.
// Usage: ordline-soak FRAMES SEED [heap|arena|mixed] [WIDTHxHEIGHT] [DEPTH]
// DEPTH: the deepest zoom the user goes to, in limbs of the line's length (5).
// Prints the frames run, the time taken, the resident memory and the heap in
// use at the start and the end, and the lines of the two log files; exits 1 on a broken invariant.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "diag/report.h"
#include "platform/input.h"
#include "platform/window.h"
#include "soak/soak_driver.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: ordline-soak FRAMES SEED [heap|arena|mixed] [WIDTHxHEIGHT] [DEPTH]\n");
  return 2;
}

// The resident memory after a short warm-up is the figure to compare the end
// with: the fonts, the GL driver and the first arena chunks are all in by then.
constexpr uint64_t WARMUP_FRAMES = 2000;
// Progress lines while the run goes on.
constexpr uint64_t REPORT_EVERY = 20000;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  char* end = nullptr;
  const unsigned long long frames = std::strtoull(argv[1], &end, 10);
  if (*end || frames == 0) return usage();
  const unsigned long long seed = std::strtoull(argv[2], &end, 10);
  if (*end) return usage();
  SoakOptions opts;
  opts.seed = seed;
  if (argc > 3) {
    if (!std::strcmp(argv[3], "heap")) opts.mode = SoakMode::heap;
    else if (!std::strcmp(argv[3], "arena")) opts.mode = SoakMode::arena;
    else if (!std::strcmp(argv[3], "mixed")) opts.mode = SoakMode::mixed;
    else return usage();
  }
  int w = 640, h = 480;
  if (argc > 4 && (std::sscanf(argv[4], "%dx%d", &w, &h) != 2 || w < 16 || h < 16)) return usage();
  if (argc > 5) {
    const unsigned long depth = std::strtoul(argv[5], &end, 10);
    if (*end || depth < 2) return usage();
    opts.max_span_limbs = uint32_t(depth);
  }
  opts.max_width = w * 3 / 2;
  opts.max_height = h * 3 / 2;

  if (!GRAPHICS(w, h, "ordline soak")) return 1;
  AppState app;
  app_start(&app);

  const auto t0 = std::chrono::steady_clock::now();
  SoakStats stats;
  opts.frames = frames < WARMUP_FRAMES ? frames : WARMUP_FRAMES;
  bool ok = soak_run(&app, opts, &stats);
  const uint64_t rss_start = soak_resident_bytes(), heap_start = soak_heap_bytes();
  uint64_t rss_peak = rss_start, heap_peak = heap_start;
  std::printf("warm-up: %llu frames, resident %.1f MB, heap in use %.1f MB\n", (unsigned long long)stats.frames,
              rss_start / 1e6, heap_start / 1e6);
  // The rest in slices with their own seeds, so a failure names a short replay.
  for (uint64_t done = stats.frames, slice = 1; ok && done < frames; slice++) {
    opts.seed = seed * 1000003ull + slice;
    opts.frames = frames - done < REPORT_EVERY ? frames - done : REPORT_EVERY;
    SoakStats part;
    ok = soak_run(&app, opts, &part);
    done += part.frames;
    stats.frames += part.frames;
    stats.arena_frames += part.arena_frames;
    stats.resizes += part.resizes;
    stats.drags += part.drags;
    stats.clicks += part.clicks;
    if (part.max_limbs > stats.max_limbs) stats.max_limbs = part.max_limbs;
    if (part.max_rows > stats.max_rows) stats.max_rows = part.max_rows;
    if (!ok) std::memcpy(stats.failure, part.failure, sizeof stats.failure);
    const uint64_t rss = soak_resident_bytes(), heap = soak_heap_bytes();
    if (rss > rss_peak) rss_peak = rss;
    if (heap > heap_peak) heap_peak = heap;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%llu frames, %.0f s, resident %.1f MB, heap in use %.1f MB, slice seed %llu\n",
                (unsigned long long)done, secs, rss / 1e6, heap / 1e6, (unsigned long long)opts.seed);
    std::fflush(stdout);
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const uint64_t rss_end = soak_resident_bytes(), heap_end = soak_heap_bytes();
  std::printf("frames %llu (arena %llu), %.1f s, %.0f frames/s\n", (unsigned long long)stats.frames,
              (unsigned long long)stats.arena_frames, secs, stats.frames / secs);
  std::printf("resizes %llu, drags %llu, clicks %llu, longest end %u limbs, most rows %u\n",
              (unsigned long long)stats.resizes, (unsigned long long)stats.drags,
              (unsigned long long)stats.clicks, stats.max_limbs, stats.max_rows);
  std::printf("resident: start %.1f MB, peak %.1f MB, end %.1f MB\n", rss_start / 1e6, rss_peak / 1e6,
              rss_end / 1e6);
  std::printf("heap in use: start %.1f MB, peak %.1f MB, end %.1f MB\n", heap_start / 1e6, heap_peak / 1e6,
              heap_end / 1e6);
  std::printf("log lines: %s %llu, %s %llu\n", REPORT_WARNING_LOG,
              (unsigned long long)soak_file_lines(REPORT_WARNING_LOG), REPORT_ERROR_LOG,
              (unsigned long long)soak_file_lines(REPORT_ERROR_LOG));
  if (!ok) std::printf("FAILED: %s\n", stats.failure);
  app_finish(&app);
  input_reset();
  SDL_GL_DeleteContext(gl_context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return ok ? 0 : 1;
}
