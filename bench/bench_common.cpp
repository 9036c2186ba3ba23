/*
 * Builds the table of scripted views once per process and provides the record, window and quantile
 * helpers the benchmarks share. Each target ordinal is placed at three depths by locate_view, and
 * the resulting end positions are what bench_band_record turns into a plot record. Both window
 * functions work on the platform's global window, so whichever runs first creates it and later
 * callers reuse it.
 */
#include "bench_common.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

#include "ordinal/ord.h"
#include "platform/window.h"
#include "plot/locate.h"

namespace {

// psi_0 of a subscript-nu, argument-0 term: psi_0(Omega_nu).
Ord psi0_of_big_omega(Ord nu) { return Ord_oneterm(1, Ord{}, Ord_oneterm(1, nu, Ord{})); }

struct Target {
  const char* name;
  Ord (*make)();
  double offset;  // where the target sits relative to the centre line, pixels
};

const Target TARGETS[] = {
    {"omega", [] { return Ord_oneterm(1, Ord{}, Ord_natural(1)); }, 0.0},
    {"epsilon0", [] { return psi0_of_big_omega(Ord_natural(1)); }, 0.0},
    {"psi0_Omega2", [] { return psi0_of_big_omega(Ord_natural(2)); }, 0.0},
    {"psi0_Omegaomega", [] { return psi0_of_big_omega(Ord_oneterm(1, Ord{}, Ord_natural(1))); }, 0.0},
    // The right end itself one pixel right of the centre: the centre just left of it.
    {"psi0I", Ord_maketop, 1.0},
};
const double DECADES[] = {6, 50, 150};

// Band benchmarks pick views by position, so this order must match VIEW_NAMES in band.cpp: home,
// then three depths per target. Target 2 at 1e50 lands at 1 + 3*2 + 1 = 8.
std::vector<BenchView> build() {
  std::vector<BenchView> views;
  views.push_back({"home", LongReal_fromdouble(0.1 * BENCH_WIDTH), LongReal_fromdouble(0.9 * BENCH_WIDTH)});
  for (const Target& t : TARGETS) {
    for (double d : DECADES) {
      Ord target = t.make();
      BenchView v;
      v.name = std::string(t.name) + "_1e" + std::to_string(int(d));
      // Skipping a failed view would shift the index of every later one, so the run ends instead.
      if (!locate_view(target, BENCH_WIDTH, d, t.offset, &v.left_x, &v.right_x)) {
        std::fprintf(stderr, "cannot locate %s\n", v.name.c_str());
        std::exit(1);
      }
      Ord_free(target);
      views.push_back(v);
    }
  }
  return views;
}

}  // namespace

const std::vector<BenchView>& bench_views() {
  static const std::vector<BenchView> views = build();
  return views;
}

// Fields not set here stay zero. At height 960 ytop is 96 and ticklen 48.
Segment bench_band_record(const BenchView& v) {
  Segment s{};
  s.lo = v.left_x;
  s.hi = v.right_x;
  s.minwidth = 1.0f;
  s.left = 0.0f;
  s.right = float(BENCH_WIDTH);
  s.ytop = float(0.1 * BENCH_HEIGHT);
  s.ybottom = float(BENCH_HEIGHT);
  s.ticklen = float(0.05 * BENCH_HEIGHT);
  return s;
}

bool bench_gl_open() {
  if (window) return true;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) < 0) return false;
  window = SDL_CreateWindow("ordline-bench", 0, 0, BENCH_WIDTH, BENCH_HEIGHT, SDL_WINDOW_OPENGL);
  if (!window) return false;
  gl_context = SDL_GL_CreateContext(window);
  if (!gl_context) return false;
  reshape(BENCH_WIDTH, BENCH_HEIGHT);
  return true;
}

bool bench_frame_window() {
  if (!window && !GRAPHICS(BENCH_WIDTH, BENCH_HEIGHT, "ordline-bench")) return false;
  SDL_SetWindowSize(window, BENCH_WIDTH, BENCH_HEIGHT);
  reshape(BENCH_WIDTH, BENCH_HEIGHT);
  glLoadIdentity();
  return true;
}

double bench_percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // With four values and p = 0.5 this gives 0.5*3 + 0.5 = 2, the third smallest.
  size_t i = size_t(p * double(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}
