// goto.cpp: placing deep ordinals, as `ordline --goto TEXT` does at 1280 x 960:
// the text read, the end view found (options_apply) and that view drawn
// (app_frame). Goto/descentN is the N-th random descent from psi_0(I) (40 to
// 150 steps, each to a random one of the first few elements, by seed) whose
// text has at most 100,000 characters, Goto/mixedN the same with mixed steps
// (tests/support/descent.h); Goto/descents and Goto/mixed place the first 50 of each and
// report the distribution (p50, p90, max in ms) of the whole placement, in
// wall time and in the thread's processor time (what a busy machine does not
// inflate).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/travel.h"
#include "bench_common.h"
#include "calc/parse.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"
#include "platform/input.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "support/descent.h"

namespace {

constexpr int DESCENTS = 50;
constexpr uint32_t MIN_STEPS = 40, MAX_STEPS = 150;
// The texts placed are at most this long; longer descents are passed over.
constexpr size_t MAX_CHARS = 100000;

struct Descent {
  uint32_t steps = 0;
  std::string text;  // psi form, as Ctrl+C copies it
};

// The descent of one seed; an empty text once it passes MAX_CHARS (the
// ordinals of some descents grow too large to write, or to place, at all).
Descent descent(int seed, bool mixed) {
  std::mt19937 rng(uint32_t(seed) * 7919u + 17u);
  Descent d;
  d.steps = MIN_STEPS + rng() % (MAX_STEPS - MIN_STEPS + 1);
  Ord top = Ord_maketop();
  Ord cur = Ord_copy(top);
  char* t = nullptr;
  for (uint32_t k = 0; k < d.steps; k++) {
    cur = mixed ? descent_step_mixed(cur, top, rng) : descent_step(cur, top, rng);
    std::free(t);
    t = Ord_markup_bounded(cur, TRAVEL_COPY_ROW, MAX_CHARS, nullptr);
    if (!t) break;
  }
  if (t) d.text = t;
  std::free(t);
  Ord_free(cur);
  Ord_free(top);
  return d;
}

// The first DESCENTS seeds whose text is at most MAX_CHARS long, built once.
std::vector<Descent> first_descents(bool mixed) {
  std::vector<Descent> v;
  for (int seed = 0; int(v.size()) < DESCENTS; seed++) {
    Descent d = descent(seed, mixed);
    if (!d.text.empty()) v.push_back(std::move(d));
  }
  return v;
}

const std::vector<Descent>& descents(bool mixed) {
  static const std::vector<Descent> plain = first_descents(false);
  if (!mixed) return plain;
  static const std::vector<Descent> mixed_ones = first_descents(true);
  return mixed_ones;
}

struct Placed {
  bool ok = false;
  std::string why;
  uint64_t work = 0;   // elements the search for the target's path requested
  size_t depth = 0;    // expansions from the whole line down to it
  double place_ms = 0, frame_ms = 0;
  double cpu_ms = 0;  // the thread's processor time for both (llvmpipe draws on it too)
};

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Reads the text, places it and draws its end view, as a --goto run does.
Placed place(const std::string& text) {
  Placed p;
  input_reset();
  depth_limit = -1;
  AppState app;
  app_start(&app);
  const double cpu0 = thread_cpu_ms();
  const auto c0 = std::chrono::steady_clock::now();
  CalcParse parsed = calc_parse(text.c_str(), text.size());
  AppOptions o;
  if (!parsed.ok) p.why = std::string("parse: ") + parsed.message;
  if (parsed.ok) {
    o.has_goto = true;
    o.goto_target = parsed.value;
    char why[512];
    p.ok = options_apply(o, &app, why, sizeof why);
    if (!p.ok) p.why = why;
  }
  const auto c1 = std::chrono::steady_clock::now();
  if (p.ok) {
    app_frame(&app, 1.0 / 60);
    glFinish();
  }
  const auto c2 = std::chrono::steady_clock::now();
  p.cpu_ms = thread_cpu_ms() - cpu0;
  app_present();
  // The search once more, outside the times measured, for its size.
  LocatePath path;
  if (o.has_goto && locate_path(o.goto_target, &path, PLACE_MAX_DEPTH) == PlaceCheck::OK) {
    p.work = path.work;
    p.depth = path.steps.size();
  }
  locate_path_free(&path);
  options_release(&o);
  input_reset();
  app_finish(&app);
  p.place_ms = std::chrono::duration<double, std::milli>(c1 - c0).count();
  p.frame_ms = std::chrono::duration<double, std::milli>(c2 - c1).count();
  return p;
}

void run_one(benchmark::State& state, int seed, bool mixed) {
  if (!bench_frame_window()) {
    state.SkipWithError("no display: run under Xvfb (make bench)");
    return;
  }
  const Descent& d = descents(mixed)[size_t(seed)];
  for (auto _ : state) {
    const Placed p = place(d.text);
    if (!p.ok) {
      state.SkipWithError(("not placed: " + p.why).c_str());
      break;
    }
    state.counters["chars"] = double(d.text.size());
    state.counters["steps"] = double(d.steps);
    state.counters["place_ms"] = p.place_ms;
    state.counters["frame_ms"] = p.frame_ms;
    state.counters["total_ms"] = p.place_ms + p.frame_ms;
    state.counters["cpu_ms"] = p.cpu_ms;
    state.counters["search_elements"] = double(p.work);
    state.counters["search_depth"] = double(p.depth);
  }
}

void run_all(benchmark::State& state, bool mixed) {
  if (!bench_frame_window()) {
    state.SkipWithError("no display: run under Xvfb (make bench)");
    return;
  }
  for (auto _ : state) {
    std::vector<double> total, cpu, chars, work, depth;
    int failed = 0;
    for (const Descent& d : descents(mixed)) {
      const Placed p = place(d.text);
      failed += !p.ok;
      total.push_back(p.place_ms + p.frame_ms);
      cpu.push_back(p.cpu_ms);
      chars.push_back(double(d.text.size()));
      work.push_back(double(p.work));
      depth.push_back(double(p.depth));
    }
    state.counters["p50_ms"] = bench_percentile(total, 0.5);
    state.counters["p90_ms"] = bench_percentile(total, 0.9);
    state.counters["max_ms"] = bench_percentile(total, 1.0);
    state.counters["cpu_p50_ms"] = bench_percentile(cpu, 0.5);
    state.counters["cpu_p90_ms"] = bench_percentile(cpu, 0.9);
    state.counters["cpu_max_ms"] = bench_percentile(cpu, 1.0);
    state.counters["chars_p50"] = bench_percentile(chars, 0.5);
    state.counters["chars_max"] = bench_percentile(chars, 1.0);
    state.counters["not_placed"] = failed;
    state.counters["search_elements_max"] = bench_percentile(work, 1.0);
    state.counters["search_depth_max"] = bench_percentile(depth, 1.0);
  }
}

struct Registrar {
  Registrar() {
    for (bool mixed : {false, true}) {
      for (int seed = 0; seed < DESCENTS; seed++) {
        const std::string name = std::string(mixed ? "Goto/mixed" : "Goto/descent") + std::to_string(seed);
        benchmark::RegisterBenchmark(name.c_str(), run_one, seed, mixed)->Iterations(1)->Unit(benchmark::kMillisecond);
      }
    }
    benchmark::RegisterBenchmark("Goto/descents", run_all, false)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Goto/mixed", run_all, true)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
} registrar;

}  // namespace
