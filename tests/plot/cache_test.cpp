// Kept expansions change nothing that is drawn: along zoom tours the cached
// recursion hands every callback the same leaves as the plain one, in heap and
// arena frames alike, and clearing the cache returns every term array.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "core/memstack.h"
#include "longreal/longreal.h"
#include "ordinal/markup.h"
#include "ordinal/ord.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "plot/strip.h"

namespace {

std::vector<std::string> leaves;

std::string limbs(LongReal a) {
  std::string s;
  for (uint32_t i = 0; i < a.count; i++) s += std::to_string(a.limbs[i]) + ",";
  return s;
}

void record(Segment s) {
  char* lower = Ord_markup(s.lower, ORD_DEFAULT_ROW);
  char* upper = Ord_markup(s.upper, ORD_DEFAULT_ROW);
  leaves.push_back(limbs(s.lo) + "|" + limbs(s.hi) + "|" + lower + "|" + upper);
  std::free(lower);
  std::free(upper);
}

std::vector<std::string> run(Segment view, bool cached, MemStack* arena) {
  leaves.clear();
  segment_cache_enabled = cached ? 1 : 0;
  // The plain recursion expands with the engine's own fundamental sequences.
  segment_engine_reference = cached ? 0 : 1;
  if (arena) current_memstack = arena;
  plotline(record, view);
  if (arena) {
    MemStack_reset(arena);
    current_memstack = nullptr;
  }
  segment_cache_enabled = 0;
  segment_engine_reference = 0;
  return leaves;
}

struct Tour {
  const char* target;
  double start_decades;
  int frames;
  double factor;  // zoom per frame about the centre
};

class CacheTour : public ::testing::TestWithParam<Tour> {};

TEST_P(CacheTour, SameLeavesAsThePlainRecursion) {
  const Tour& tour = GetParam();
  const int W = 1280;
  Segment cols{};
  cols.left = 0;
  cols.right = float(W);
  resetcolumns(cols);
  MemStack arena;
  MemStack_create(&arena);
  uint64_t allocs = memstack_heap_allocs, frees = memstack_heap_frees;

  CalcParse p = calc_parse(tour.target, std::strlen(tour.target));
  ASSERT_TRUE(p.ok) << p.message;
  LongReal left, right;
  ASSERT_TRUE(locate_view(p.value, W, tour.start_decades, 0.0, &left, &right));

  Segment view{};
  view.left = 0;
  view.right = float(W);
  view.ytop = 96;
  view.ybottom = 960;
  view.ticklen = 48;
  for (int frame = 0; frame < tour.frames; frame++) {
    view.lo = left;
    view.hi = right;
    for (float minwidth : {1.0f, 125.0f}) {
      view.minwidth = minwidth;
      std::vector<std::string> plain = run(view, false, nullptr);
      std::vector<std::string> kept = run(view, true, frame % 3 == 1 ? &arena : nullptr);
      ASSERT_EQ(kept, plain) << tour.target << " frame " << frame << " minwidth " << minwidth;
    }
    Segment focus = view;
    focus.minwidth = 1.0f;
    focus.left = float(W / 2);
    focus.right = float(W / 2) + 1.0f;
    ASSERT_EQ(run(focus, true, nullptr), run(focus, false, nullptr)) << "focus column, frame " << frame;
    segment_cache_sweep();
    // Zoom about the centre: x -> f x + (W/2)(1 - f).
    LongReal k = LongReal_fromdouble((W / 2) * (1.0 - tour.factor));
    LongReal l2 = LongReal_lincomb(left, k, tour.factor, 1.0);
    LongReal r2 = LongReal_lincomb(right, k, tour.factor, 1.0);
    LongReal_free(k);
    LongReal_free(left);
    LongReal_free(right);
    left = l2;
    right = r2;
  }
  segment_cache_clear();
  LongReal_free(left);
  LongReal_free(right);
  Ord_free(p.value);
  EXPECT_EQ(memstack_heap_allocs - allocs, memstack_heap_frees - frees) << "every kept array returned";
  MemStack_release(&arena);
}

// The band pass reads its leaves' categories from the values the recursion
// holds: its columns are those of the engine's plain recursion, with and
// without kept expansions.
struct Columns {
  std::vector<uint32_t> cat;
  std::vector<float> width;
  bool operator==(const Columns&) const = default;
};

Columns band(Segment view, bool cached, bool reference) {
  segment_cache_enabled = cached ? 1 : 0;
  segment_engine_reference = reference ? 1 : 0;
  resetcolumns(view);
  plotline(bandleaf, view);
  segment_cache_enabled = 0;
  segment_engine_reference = 0;
  return Columns{std::vector<uint32_t>(columncat, columncat + columncount),
                 std::vector<float>(columnwidth, columnwidth + columncount)};
}

class BandTour : public ::testing::TestWithParam<Tour> {};

void band_tour(const Tour& tour) {
  const int W = 1280;
  CalcParse p = calc_parse(tour.target, std::strlen(tour.target));
  ASSERT_TRUE(p.ok) << p.message;
  LongReal left, right;
  ASSERT_TRUE(locate_view(p.value, W, tour.start_decades, 0.0, &left, &right));
  Segment view{};
  view.left = 0;
  view.right = float(W);
  view.minwidth = 1.0f;
  for (int frame = 0; frame < tour.frames; frame++) {
    view.lo = left;
    view.hi = right;
    Columns plain = band(view, false, true);
    uint32_t categories = 0;
    for (uint32_t c : plain.cat) categories |= 1u << c;
    EXPECT_NE(categories & ~3u, 0u) << "the band shows categories above zero";
    ASSERT_EQ(band(view, false, false), plain) << tour.target << " frame " << frame;
    ASSERT_EQ(band(view, true, false), plain) << tour.target << " frame " << frame << " kept";
    segment_cache_sweep();
    LongReal k = LongReal_fromdouble((W / 2) * (1.0 - tour.factor));
    LongReal l2 = LongReal_lincomb(left, k, tour.factor, 1.0);
    LongReal r2 = LongReal_lincomb(right, k, tour.factor, 1.0);
    LongReal_free(k);
    LongReal_free(left);
    LongReal_free(right);
    left = l2;
    right = r2;
  }
  segment_cache_clear();
  LongReal_free(left);
  LongReal_free(right);
  Ord_free(p.value);
}

// A sweep that drops a deep view's kept expansions frees them within its
// share of time and the next sweeps free the rest, while the views plotted
// meanwhile keep the plain recursion's leaves; a clear frees all at once.
void dropped_tour() {
  const double W = 1280;
  LongReal home_l = LongReal_fromdouble(0.1 * W), home_r = LongReal_fromdouble(0.9 * W);
  Segment home{};
  home.minwidth = 1.0f;
  home.left = 0.0f;
  home.right = float(W);
  home.lo = home_l;
  home.hi = home_r;
  for (int round = 0; round < 2; round++) {
    for (const char* target : {"psi_{0}(Omega_{omega})", "psi_{0}(I)"}) {
      CalcParse p = calc_parse(target, std::strlen(target));
      ASSERT_TRUE(p.ok) << p.message;
      Ord t = p.value;
      LongReal l, r;
      ASSERT_TRUE(locate_view(t, int(W), 20.0, 0.0, &l, &r)) << target;
      Segment deep = home;
      deep.lo = l;
      deep.hi = r;
      const std::vector<std::string> deep_plain = run(deep, false, nullptr);
      ASSERT_EQ(run(deep, true, nullptr), deep_plain) << target;
      segment_cache_sweep();
      const std::vector<std::string> plain = run(home, false, nullptr);
      // The first sweeps with the home view plotted and checked, then
      // sweeps alone (a sanitizer's build frees far fewer in a sweep's share).
      int sweeps = 0;
      for (; sweeps < 20000; sweeps++) {
        if (sweeps < 20) {
          ASSERT_EQ(run(home, true, nullptr), plain) << target << " sweep " << sweeps;
        }
        segment_cache_sweep();
        if (segment_cache_waiting() == 0) break;
      }
      EXPECT_EQ(segment_cache_waiting(), 0u) << target << ": still waiting after " << sweeps << " sweeps";
      if (round == 1) {
        // Dropped again, then cleared before the sweeps are through.
        (void)run(deep, true, nullptr);
        segment_cache_sweep();
        (void)run(home, true, nullptr);
        segment_cache_sweep();
        segment_cache_clear();
        EXPECT_EQ(segment_cache_waiting(), 0u) << "a clear frees everything";
      }
      LongReal_free(l);
      LongReal_free(r);
      Ord_free(t);
    }
  }
  segment_cache_clear();
  LongReal_free(home_l);
  LongReal_free(home_r);
}

TEST(CacheSweep, DroppedExpansionsAreFreedOverTheNextSweeps) {
  run_with_big_stack([](void*) { dropped_tour(); }, nullptr);
}

// The engine's recursion at 10^150 goes thousands of levels deep.
TEST_P(BandTour, SameBandColumnsAsThePlainRecursion) {
  Tour tour = GetParam();
  run_with_big_stack([](void* t) { band_tour(*static_cast<Tour*>(t)); }, &tour);
}

const Tour tours[] = {
    {"psi_{0}(Omega)", 0.0, 30, 1.5},
    {"psi_{0}(Omega_{2})", 2.0, 12, 2.5},
    {"psi_{0}(Omega_{omega})", 20.0, 20, 2.0},
    {"psi_{0}(I)", 8.0, 10, 3.0},
    {"omega", 1.0, 30, 0.8},  // zooming out
};

INSTANTIATE_TEST_SUITE_P(Tours, CacheTour, ::testing::ValuesIn(tours));

// The same tours, and single views 10^150 deep beside the three deepest targets.
const Tour band_tours[] = {
    {"psi_{0}(Omega)", 0.0, 30, 1.5},
    {"psi_{0}(Omega_{2})", 2.0, 12, 2.5},
    {"psi_{0}(Omega_{omega})", 20.0, 20, 2.0},
    {"psi_{0}(I)", 8.0, 10, 3.0},
    {"omega", 1.0, 30, 0.8},
    {"psi_{0}(Omega)", 150.0, 1, 1.0},
    {"psi_{0}(Omega_{2})", 150.0, 1, 1.0},
    {"psi_{0}(I)", 150.0, 1, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Tours, BandTour, ::testing::ValuesIn(band_tours));

}  // namespace
