// flight.cpp: flights of the whole frame loop at 1280 x 960 with dt = 1/60 s,
// Flight/<target> from the home view to the end view of psi_0(Omega_2) (as the
// go-to box flies there) and to the 1e150-deep views of the band benchmarks,
// and Flight/<target>/home from there back to the home view (as Home does).
// Per flight: p50 / p99 / max of the frame's own work (app_frame) while
// flying, the flight's length in frame time (flight_s) and in frames, and the
// wall time it took with the present step (wall_s).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/travel.h"
#include "bench_common.h"
#include "ordinal/ord.h"
#include "platform/input.h"
#include "platform/window.h"
#include "text/text_state.h"

namespace {

constexpr double FRAME_TIME = 1.0 / 60;

Ord psi0_of_big_omega(Ord nu) { return Ord_oneterm(1, Ord{}, Ord_oneterm(1, nu, Ord{})); }

struct Target {
  const char* name;
  Ord (*make)();
  const char* view;  // a band view to fly to; null: the go-to end view of the ordinal
};

const Target TARGETS[] = {
    {"psi0_Omega2", [] { return psi0_of_big_omega(Ord_natural(2)); }, nullptr},
    {"omega_1e150", [] { return Ord_oneterm(1, Ord{}, Ord_natural(1)); }, "omega_1e150"},
    {"epsilon0_1e150", [] { return psi0_of_big_omega(Ord_natural(1)); }, "epsilon0_1e150"},
    {"psi0_Omega2_1e150", [] { return psi0_of_big_omega(Ord_natural(2)); }, "psi0_Omega2_1e150"},
    {"psi0_Omegaomega_1e150", [] { return psi0_of_big_omega(Ord_oneterm(1, Ord{}, Ord_natural(1))); },
     "psi0_Omegaomega_1e150"},
    {"psi0I_1e150", Ord_maketop, "psi0I_1e150"},
};

struct Flown {
  std::vector<double> work;
  double wall = 0;
};

// Frames until the running flight ends.
Flown fly(AppState* app) {
  Flown f;
  while (travel_flying() && f.work.size() < 100000) {
    input_advance();
    const auto c0 = std::chrono::steady_clock::now();
    app_frame(app, FRAME_TIME);
    const auto c1 = std::chrono::steady_clock::now();
    app_present();
    const auto c2 = std::chrono::steady_clock::now();
    f.work.push_back(std::chrono::duration<double, std::milli>(c1 - c0).count());
    f.wall += std::chrono::duration<double>(c2 - c0).count();
  }
  return f;
}

void report(benchmark::State& state, const Flown& f) {
  state.counters["p50_ms"] = bench_percentile(f.work, 0.50);
  state.counters["p99_ms"] = bench_percentile(f.work, 0.99);
  state.counters["max_ms"] = bench_percentile(f.work, 1.0);
  state.counters["frames"] = double(f.work.size());
  state.counters["flight_s"] = double(f.work.size()) * FRAME_TIME;
  state.counters["wall_s"] = f.wall;
}

void run_flight(benchmark::State& state, const Target* t, bool back_home) {
  if (!bench_frame_window()) {
    state.SkipWithError("no display: run under Xvfb (make bench)");
    return;
  }
  for (auto _ : state) {
    input_reset();
    depth_limit = -1;
    AppState app;
    app_start(&app);
    app_frame(&app, FRAME_TIME);  // the home view as the viewer shows it first
    app_present();
    Ord target = t->make();
    bool ok = false;
    if (!t->view) {
      ok = travel_goto(&app, target);
    } else {
      for (const BenchView& v : bench_views())
        if (v.name == t->view) ok = travel_fly_to(&app, v.left_x, v.right_x, target);
    }
    if (!ok) {
      state.SkipWithError("the flight's target cannot be placed");
      Ord_free(target);
      app_finish(&app);
      break;
    }
    Flown there = fly(&app);
    if (back_home) {
      if (!travel_fly_home(&app)) state.SkipWithError("no flight home");
      report(state, fly(&app));
    } else {
      report(state, there);
    }
    Ord_free(target);
    input_reset();
    app_finish(&app);
  }
}

struct Registrar {
  Registrar() {
    for (const Target& t : TARGETS) {
      for (bool back : {false, true}) {
        std::string name = std::string("Flight/") + t.name + (back ? "/home" : "");
        benchmark::RegisterBenchmark(name.c_str(), run_flight, &t, back)->Iterations(1)->Unit(benchmark::kMillisecond);
      }
    }
  }
} registrar;

}  // namespace
