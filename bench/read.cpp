// read.cpp: calc_parse over the costliest texts within the bounds, Read/<text>:
// a compact tower of omega 19990 deep (one chain psi_0(psi_0(...)), whose checks
// of normal form compared the whole chain below at every level before they kept
// their comparisons), ten of them summed, and thirteen, whose full text is at
// the bound on written-out texts (2 MiB). bytes_per_second is of the full text.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/parse.h"
#include "core/memstack.h"
#include "ordinal/brief.h"

namespace {

std::string towers(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += std::string(i ? "+" : "") + "{omega^{x}}^{[19990]}(2)";
  return s;
}

void read_text(benchmark::State& state, int n) {
  const std::string text = towers(n);
  const size_t full = brief_expand(text, CALC_MAX_EXPANDED, CALC_MAX_DEPTH).text.size();
  // As the calculator reads: its terms in an arena, dropped after each command.
  MemStack arena;
  MemStack_create(&arena);
  for (auto _ : state) {
    current_memstack = &arena;
    CalcParse p = calc_parse(text.data(), text.size());
    current_memstack = nullptr;
    MemStack_reset(&arena);
    if (!p.ok) state.SkipWithError(p.message);
  }
  MemStack_release(&arena);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(full));
  state.counters["full_bytes"] = double(full);
}

const bool registered = [] {
  for (int n : {1, 10, 13})
    benchmark::RegisterBenchmark(("Read/omega_towers_19990_x" + std::to_string(n)).c_str(), read_text, n)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();  // the parse of a deep text runs on a big stack of its own
  return true;
}();

}  // namespace
