// ordline-bench entry: every bench/*.cpp registers its benchmarks statically.
#include <benchmark/benchmark.h>

#include "diag/report.h"

namespace {
// Retry warnings would otherwise print in the middle of the table.
void quiet(ReportRecord*) {}
}  // namespace

int main(int argc, char** argv) {
  report_handler = quiet;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
