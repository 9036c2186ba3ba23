// Shared pieces of ordline-bench: the scripted views (home, and zooms of 10^k
// about the centre with the centre on a chosen ordinal), the frame record the
// loop would pass, and a real GL context for benchmarks that draw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "longreal/longreal.h"
#include "plot/segment.h"

// Window size the benchmarks run at (the loop's 4:3).
constexpr int32_t BENCH_WIDTH = 1280;
constexpr int32_t BENCH_HEIGHT = 960;

struct BenchView {
  std::string name;  // e.g. "epsilon0_1e150", "home"
  LongReal left_x, right_x;
};

// Every view, built on first use and kept for the whole run.
const std::vector<BenchView>& bench_views();

// The loop's view record for the band run at BENCH_WIDTH x BENCH_HEIGHT.
Segment bench_band_record(const BenchView& v);

// Opens a window of BENCH_WIDTH x BENCH_HEIGHT with a current GL context and the
// pixel projection; false when no display can be reached.
bool bench_gl_open();
// The viewer's own window (GRAPHICS) at BENCH_WIDTH x BENCH_HEIGHT, for
// benchmarks that run whole frames; false when no display can be reached.
bool bench_frame_window();

// The p-quantile (0..1) of v, nearest rank; 0 for no values.
double bench_percentile(std::vector<double> v, double p);
