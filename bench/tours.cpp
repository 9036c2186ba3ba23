// tours.cpp: zoom tours of the whole frame loop at 1280 x 960 with scripted
// input and a fixed frame time of 1/60 s, in heap mode and with M held.
//   [heap count]  every malloc of the process, for allocs_per_frame
//   [tours]       the scripts: home zoom, zooms towards named ordinals, a walk
//   [run]         one benchmark per tour and mode, Tour/<tour>/<mode>
//
// Per frame three times are taken: the frame's own work (app_frame: view
// update, band, label and focus runs, strip, overlay, text, every GL call on
// the real context) is p50_ms / p99_ms / max_ms, and max_ms_warm the worst
// after the first 30 frames; work plus the present step
// (glFinish and swap, where software rasterisation happens) gives
// whole_fps; and, after the present, the band and label runs once more alone
// on the same view (plot_p50_ms, plot_p99_ms) in the frame's mode, which
// also measures the arena the frame needed (arena_bytes, the peak).
// glyphs_per_frame is the p99 of the glyphs the frame's texts drew.
//
// Depth: p99_ms_1e10, p99_ms_1e50 and p99_ms_1e150 are the p99 of the frames
// whose view is zoomed up to 10^10, from there up to 10^50 and from there up
// to 10^150; 0 where a tour has no frame in the band. The zoom is the span of
// the whole line in pixels (right end - left end) over its span at home.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_common.h"
#include "core/memstack.h"
#include "ordinal/ord.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/labels.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "plot/strip.h"
#include "text/draw.h"
#include "text/text_state.h"

// ---- [heap count] ----
// The sanitizers bring their own allocator; there the count stays 0.
namespace {
std::atomic<uint64_t> heap_allocs{0};
}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* malloc(size_t n) noexcept {
  heap_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) noexcept {
  heap_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) noexcept {
  heap_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void free(void* p) noexcept { __libc_free(p); }
}
#endif

namespace {

// ---- [tours] ----

constexpr double FRAME_TIME = 1.0 / 60;
constexpr int HOME_FRAMES = 60 * 60;    // 60 s of Z
constexpr int TOWARDS_FRAMES = 40 * 60;  // 40 s of Shift+Z
constexpr int WALK_FRAMES = 60 * 60;
constexpr uint64_t WALK_SEED = 20261218;
// Frames left out of max_ms_warm.
constexpr size_t WARM_FRAMES = 30;

// psi_0(Omega_nu): a one-term psi_0 of an argument-0 Omega_nu term.
Ord psi0_of_big_omega(Ord nu) { return Ord_oneterm(1, Ord{}, Ord_oneterm(1, nu, Ord{})); }

struct Tour {
  const char* name;
  int frames;
  Ord (*target)();  // null: the view is not held on an ordinal
  double offset;     // the target's place relative to the centre line, pixels
};

const Tour TOURS[] = {
    {"home", HOME_FRAMES, nullptr, 0.0},
    {"epsilon0", TOWARDS_FRAMES, [] { return psi0_of_big_omega(Ord_natural(1)); }, 0.0},
    {"psi0_Omega2", TOWARDS_FRAMES, [] { return psi0_of_big_omega(Ord_natural(2)); }, 0.0},
    {"psi0_Omegaomega", TOWARDS_FRAMES,
     [] { return psi0_of_big_omega(Ord_oneterm(1, Ord{}, Ord_natural(1))); }, 0.0},
    // The right end one pixel right of the centre: zooming in from its left.
    {"psi0I", TOWARDS_FRAMES, Ord_maketop, 1.0},
    {"walk", WALK_FRAMES, nullptr, 0.0},
};

// Sets what is held in the coming frame, as the pump would leave it.
void next_frame_input() { input_advance(); }
void hold(int key, bool down) {
  key_table[key] = down ? 1 : 0;
  input_update_modifiers();
}

// The walk: zooms in and out (with and without Shift), arrow pans and drags in
// the middle band, each held for a random stretch.
struct Walk {
  std::mt19937_64 rng{WALK_SEED};
  int left = 0;  // frames the current move lasts
  int move = 0;
  void step() {
    if (left-- <= 0) {
      for (int k : {KEY_Z, KEY_X, KEY_LSHIFT, KEY_RIGHT, KEY_LEFT}) hold(k, false);
      mouse_buttons = 0;
      move = int(rng() % 8);
      left = 10 + int(rng() % 110);
      switch (move) {
        case 0: case 1: hold(KEY_Z, true); break;
        case 2: hold(KEY_Z, true); hold(KEY_LSHIFT, true); break;
        case 3: hold(KEY_X, true); break;
        case 4: hold(KEY_RIGHT, true); break;
        case 5: hold(KEY_LEFT, true); break;
        default: break;  // a drag, below
      }
    }
    if (move >= 6) {  // drag from the centre: the offsets are the motion of this frame
      mouse_buttons = MOUSE_LEFT;
      const int32_t dx = move == 6 ? int32_t(rng() % 41) - 20 : 0;
      const int32_t dy = move == 7 ? int32_t(rng() % 21) - 10 : 0;
      mouse_x = window_width / 2 + dx;
      mouse_y = window_height / 2 + dy;
    }
  }
};

// ---- [run] ----

// log10 of a positive LongReal from its top three limbs: the zoom depth only
// needs a few digits, and the spans of deep views are far beyond a double.
double longreal_log10(LongReal a) {
  if (a.count <= 5) {
    const double v = LongReal_asdouble(a);
    return v > 0 ? std::log10(v) : -HUGE_VAL;
  }
  const uint32_t n = a.count;
  const double lead = (double(a.limbs[n - 1]) - 5000.0) * 1e8 + double(a.limbs[n - 2]) * 1e4 + double(a.limbs[n - 3]);
  return lead > 0 ? std::log10(lead) + 4.0 * double(n - 4) : -HUGE_VAL;
}

double span_log10(LongReal left, LongReal right) {
  LongReal span = LongReal_lincomb(right, left, 1.0, -1.0);
  const double l = longreal_log10(span);
  LongReal_free(span);
  return l;
}

// Upper zoom decades of the depth bands, each with its counter.
struct DepthBand {
  double decades;
  const char* counter;
};
constexpr DepthBand DEPTH_BANDS[] = {{10, "p99_ms_1e10"}, {50, "p99_ms_1e50"}, {150, "p99_ms_1e150"}};
constexpr int DEPTH_BAND_COUNT = int(sizeof DEPTH_BANDS / sizeof DEPTH_BANDS[0]);

// The band of a zoom of 10^decades, or -1 beyond the deepest.
int depth_band(double decades) {
  for (int b = 0; b < DEPTH_BAND_COUNT; b++)
    if (decades <= DEPTH_BANDS[b].decades) return b;
  return -1;
}

// The band and label runs alone on the frame's view and in its mode.
double plot_runs(AppState* app, bool arena_mode, uint32_t* arena_used) {
  Segment view = app->view;
  view.lo = app->left_x;
  view.hi = app->right_x;
  // Intervals the frame left for later stay for the next frame.
  segment_spread_hold(true);
  const auto t0 = std::chrono::steady_clock::now();
  if (arena_mode) current_memstack = &app->arena;
  resetcolumns(view);
  view.minwidth = 1.0f;
  plotline(bandleaf, view);
  view.minwidth = float(5 * font_line_height);
  labels_begin();
  plotline(labelleaf, view);
  labels_draw();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  segment_spread_hold(false);
  if (arena_mode) {
    uint32_t total = 0;
    MemStack_usage(&app->arena, arena_used, &total);
    MemStack_reset(&app->arena);
    current_memstack = nullptr;
  }
  return ms;
}

void run_tour(benchmark::State& state, const Tour* tour, bool arena_mode) {
  if (!bench_frame_window()) {
    state.SkipWithError("no display: run under Xvfb (make bench)");
    return;
  }
  for (auto _ : state) {
    input_reset();
    depth_limit = -1;
    AppState app;
    app_start(&app);
    const double home_log10 = span_log10(app.left_x, app.right_x);
    Ord target = tour->target ? tour->target() : Ord{};
    if (tour->target && !locate_recentre(target, &app.left_x, &app.right_x, BENCH_WIDTH / 2 + tour->offset)) {
      state.SkipWithError("the tour's ordinal cannot be located");
      break;
    }
    // ORDLINE_TOUR_FRAMES cuts every tour short, for a quick look.
    const char* cut = std::getenv("ORDLINE_TOUR_FRAMES");
    const int frames = cut && std::atoi(cut) > 0 ? std::min(std::atoi(cut), tour->frames) : tour->frames;
    const bool trace = std::getenv("ORDLINE_TOUR_TRACE") != nullptr;
    Walk walk;
    std::vector<double> work, plot, glyphs;
    std::vector<double> by_depth[DEPTH_BAND_COUNT];
    work.reserve(size_t(frames));
    plot.reserve(size_t(frames));
    double whole = 0;
    uint64_t allocs = 0, term_allocs = 0;
    uint32_t arena_peak = 0;
    int wall_frames = 0;
    uint64_t deferred = 0;  // intervals the frames left for later
    hold(KEY_M, arena_mode);
    if (tour->target || tour == &TOURS[0]) hold(KEY_Z, true);
    if (tour->target) hold(KEY_LSHIFT, true);
    for (int i = 0; i < frames; i++) {
      next_frame_input();
      if (!tour->target && tour != &TOURS[0]) walk.step();
      const uint64_t a0 = heap_allocs.load(std::memory_order_relaxed), t0 = memstack_heap_allocs;
      const uint64_t d0 = segment_deferred_count;
      const uint64_t g0 = text_glyphs_drawn;
      const auto c0 = std::chrono::steady_clock::now();
      app_frame(&app, FRAME_TIME);
      const auto c1 = std::chrono::steady_clock::now();
      deferred += segment_deferred_count - d0;
      allocs += heap_allocs.load(std::memory_order_relaxed) - a0;
      glyphs.push_back(double(text_glyphs_drawn - g0));
      term_allocs += memstack_heap_allocs - t0;
      app_present();
      const auto c2 = std::chrono::steady_clock::now();
      work.push_back(std::chrono::duration<double, std::milli>(c1 - c0).count());
      const double decades = span_log10(app.left_x, app.right_x) - home_log10;
      const int band = depth_band(decades);
      if (band >= 0) by_depth[band].push_back(work.back());
      whole += std::chrono::duration<double>(c2 - c0).count();
      wall_frames += segment_wall_band != 0;
      if (trace)
        std::fprintf(stderr, "%s frame %d: %.2f ms, whole %.2f ms, %u limbs, zoom 1e%.1f, at %.6f s\n", tour->name, i,
                     work.back(), std::chrono::duration<double, std::milli>(c2 - c0).count(), app.right_x.count,
                     decades, std::chrono::duration<double>(c0.time_since_epoch()).count());

      // Outside every timing: the plot runs alone, then a clean buffer again.
      uint32_t used = 0;
      plot.push_back(plot_runs(&app, arena_mode, &used));
      arena_peak = std::max(arena_peak, used);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glLoadIdentity();
      glFinish();
      // The user keeps the ordinal under the centre as the zoom goes on.
      if (tour->target) (void)locate_recentre(target, &app.left_x, &app.right_x, BENCH_WIDTH / 2 + tour->offset);
    }
    if (tour->target) Ord_free(target);
    const double n = double(frames);
    state.counters["p50_ms"] = bench_percentile(work, 0.50);
    state.counters["p99_ms"] = bench_percentile(work, 0.99);
    state.counters["max_ms"] = bench_percentile(work, 1.0);
    // The worst frame once start-up is behind: the first frames pay first uses.
    const std::vector<double> warm(work.begin() + std::min<size_t>(work.size(), WARM_FRAMES), work.end());
    state.counters["max_ms_warm"] = bench_percentile(warm, 1.0);
    for (int b = 0; b < DEPTH_BAND_COUNT; b++) state.counters[DEPTH_BANDS[b].counter] = bench_percentile(by_depth[b], 0.99);
    state.counters["arena_bytes"] = double(arena_peak);
    state.counters["allocs_per_frame"] = double(allocs) / n;
    state.counters["term_allocs_per_frame"] = double(term_allocs) / n;
    state.counters["glyphs_per_frame"] = bench_percentile(glyphs, 0.99);
    state.counters["plot_p50_ms"] = bench_percentile(plot, 0.50);
    state.counters["plot_p99_ms"] = bench_percentile(plot, 0.99);
    state.counters["whole_fps"] = n / whole;
    state.counters["wall_frames"] = wall_frames;
    state.counters["deferred_per_frame"] = double(deferred) / n;
    state.counters["end_limbs"] = app.right_x.count;
    input_reset();
    app_finish(&app);
  }
}

struct Registrar {
  Registrar() {
    for (const Tour& t : TOURS) {
      for (bool arena_mode : {false, true}) {
        std::string name = std::string("Tour/") + t.name + (arena_mode ? "/arena" : "/heap");
        benchmark::RegisterBenchmark(name.c_str(), run_tour, &t, arena_mode)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
} registrar;

}  // namespace
