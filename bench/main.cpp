// ordline-bench entry: every bench/*.cpp registers its benchmarks statically.
#include <benchmark/benchmark.h>

#include "core/bigstack.h"
#include "diag/report.h"

namespace {
// Retry warnings would otherwise print in the middle of the table.
void quiet(ReportRecord*) {}
// The deep ordinals of the placement benchmarks nest as the viewer's own do:
// on the stack the viewer runs on.
void run(void*) { benchmark::RunSpecifiedBenchmarks(); }
}  // namespace

int main(int argc, char** argv) {
  report_handler = quiet;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  run_with_big_stack(run, nullptr);
  benchmark::Shutdown();
  return 0;
}
