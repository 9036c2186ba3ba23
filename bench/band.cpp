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

void band(benchmark::State& state, int view_index, bool arena_mode) {
  const BenchView& v = bench_views()[size_t(view_index)];
  const Segment view = bench_band_record(v);
  MemStack arena;
  MemStack_create(&arena);
  uint32_t used = 0, total = 0;
  uint64_t retries = segment_retry_count;
  int64_t runs = 0;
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
  }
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
      for (bool arena_mode : {false, true}) {
        std::string full = std::string("Band/") + name + (arena_mode ? "/arena" : "/heap");
        benchmark::RegisterBenchmark(full.c_str(), band, i, arena_mode)->Unit(benchmark::kMillisecond);
      }
      i++;
    }
  }
} registrar;

}  // namespace
