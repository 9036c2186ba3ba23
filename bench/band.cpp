// Band run (column reset and plotline with bandleaf) per scripted view, in heap
// mode and with the frame arena active. One iteration is one band run.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>

#include "bench_common.h"
#include "core/memstack.h"
#include "plot/segment.h"
#include "plot/strip.h"

namespace {

// The names of the views, known before they are built (building locates the
// targets, which needs the ordinal engine up and running).
const char* const VIEW_NAMES[] = {
    "home",
    "omega_1e6",           "omega_1e50",           "omega_1e150",
    "epsilon0_1e6",        "epsilon0_1e50",        "epsilon0_1e150",
    "psi0_Omega2_1e6",     "psi0_Omega2_1e50",     "psi0_Omega2_1e150",
    "psi0_Omegaomega_1e6", "psi0_Omegaomega_1e50", "psi0_Omegaomega_1e150",
    "psi0I_1e6",           "psi0I_1e50",           "psi0I_1e150",
};

// Modes: the plain recursion on the heap, the same with the frame arena active,
// and the viewer's own way: expansions kept from run to run, so that after the
// first iteration a steady view costs what a steady frame costs.
enum class BandMode { heap, arena, kept };

void band(benchmark::State& state, int view_index, BandMode mode) {
  const bool arena_mode = mode == BandMode::arena;
  segment_cache_enabled = mode == BandMode::kept ? 1 : 0;
  const BenchView& v = bench_views()[size_t(view_index)];
  const Segment view = bench_band_record(v);
  MemStack arena;
  MemStack_create(&arena);
  uint32_t used = 0, total = 0;
  uint64_t retries = segment_retry_count;
  int64_t runs = 0;
  if (mode == BandMode::kept) {  // the first run expands everything: not a steady frame
    resetcolumns(view);
    plotline(bandleaf, view);
    segment_cache_sweep();
  }
  for (auto _ : state) {
    if (arena_mode) current_memstack = &arena;
    resetcolumns(view);
    plotline(bandleaf, view);
    if (arena_mode) {
      MemStack_usage(&arena, &used, &total);
      MemStack_reset(&arena);
      current_memstack = nullptr;
    }
    runs++;
    segment_cache_sweep();
  }
  segment_cache_clear();
  segment_cache_enabled = 0;
  MemStack_release(&arena);
  state.counters["arena_bytes"] = double(used);
  // Fundamental-sequence retries per run: nonzero means a steady view would
  // retry every frame.
  state.counters["retries"] = runs ? double(segment_retry_count - retries) / double(runs) : 0.0;
  state.counters["wall"] = segment_wall_band;
}

struct Registrar {
  Registrar() {
    int i = 0;
    for (const char* name : VIEW_NAMES) {
      const std::pair<BandMode, const char*> modes[] = {
          {BandMode::heap, "/heap"}, {BandMode::arena, "/arena"}, {BandMode::kept, "/kept"}};
      for (auto [mode, suffix] : modes) {
        std::string full = std::string("Band/") + name + suffix;
        benchmark::RegisterBenchmark(full.c_str(), band, i, mode)->Unit(benchmark::kMillisecond);
      }
      i++;
    }
  }
} registrar;

}  // namespace
