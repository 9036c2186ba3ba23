// The recursion with a recording callback: which leaves it hands out, where.
#include "plot/segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/memstack.h"
#include "diag/report.h"
#include "ordinal/ord.h"
#include "plot/locate.h"
#include "plot/strip.h"

namespace {

struct Call {
  double lo, hi;
  Ord lower, upper;  // deep copies
  uint32_t lo_limbs;
};
std::vector<Call> calls;

void record(Segment s) {
  calls.push_back(Call{LongReal_asdouble(s.lo), LongReal_asdouble(s.hi), Ord_copy(s.lower), Ord_copy(s.upper),
                       s.lo.count});
}

std::vector<ReportRecord> reports;
void capture(ReportRecord* r) { reports.push_back(*r); }

Ord omega() { return Ord_oneterm(1, Ord{}, Ord_natural(1)); }
Ord omega_sq() { return Ord_oneterm(1, Ord{}, Ord_natural(2)); }

struct PlotFixture : ::testing::Test {
  std::vector<Ord> made;
  std::vector<LongReal> numbers;
  void SetUp() override {
    calls.clear();
    reports.clear();
    report_handler = capture;
    depth_limit = -1;
    Segment cols{};
    cols.left = 0;
    cols.right = 1280;
    resetcolumns(cols);
  }
  void TearDown() override {
    for (Call& c : calls) {
      Ord_free(c.lower);
      Ord_free(c.upper);
    }
    calls.clear();
    for (Ord o : made) Ord_free(o);
    for (LongReal n : numbers) LongReal_free(n);
    report_handler = report_console_handler;
    depth_limit = -1;
    EXPECT_EQ(segment_depth, 0);
  }
  Ord keep(Ord o) {
    made.push_back(o);
    return o;
  }
  LongReal num(double x) {
    numbers.push_back(LongReal_fromdouble(x));
    return numbers.back();
  }
  Segment seg(double lo, double hi, Ord lower, Ord upper, float minwidth = 1.0f) {
    Segment s{};
    s.lo = num(lo);
    s.hi = num(hi);
    s.minwidth = minwidth;
    s.left = 0;
    s.right = 1280;
    s.lower = lower;
    s.upper = upper;
    s.ytop = 96;
    s.ybottom = 960;
    s.ticklen = 48;
    return s;
  }
  bool any_width() const {
    for (int32_t i = 0; i < columncount; i++)
      if (columnwidth[i] != 0) return true;
    return false;
  }
};

TEST_F(PlotFixture, DepthLimitZeroIsOneLeafAndTheTop) {
  depth_limit = 0;
  Ord top = keep(Ord_maketop());
  plotline(record, seg(128, 1152, Ord{}, Ord{}));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].lo, 128);
  EXPECT_EQ(calls[0].hi, 1152);
  EXPECT_EQ(calls[0].lower.count, 0u);
  EXPECT_EQ(Ord_compare(calls[0].upper, top), 0);
  // The last call draws psi_0(I) itself: lo = hi, a zero width.
  EXPECT_EQ(calls[1].lo, 1152);
  EXPECT_EQ(calls[1].hi, 1152);
  EXPECT_EQ(Ord_compare(calls[1].lower, top), 0);
  EXPECT_EQ(Ord_compare(calls[1].upper, top), 0);
}

TEST_F(PlotFixture, OffScreenIntervalsAreCulledWithoutRecording) {
  Ord w = keep(omega());
  struct Case {
    double lo, hi;
  } cases[] = {{-500, 0}, {-500, -1}, {1280.0001, 3000}, {2000, 9000}};
  for (const Case& c : cases) {
    segment(record, 0, seg(c.lo, c.hi, Ord{}, w));
    EXPECT_TRUE(calls.empty()) << c.lo;
    EXPECT_FALSE(any_width()) << c.lo;
  }
}

TEST_F(PlotFixture, SuccessorUpperIsALeafWhateverItsWidth) {
  Ord one = keep(Ord_natural(1));
  segment(record, 0, seg(10, 1e9, Ord{}, one));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].hi, 1e9);
}

// An expandable interval exactly minwidth wide, or starting exactly at the
// right edge, makes no piece and no call but still records its width.
TEST_F(PlotFixture, NoPiecesAtTheWidthAndEdgeLimits) {
  Ord w = keep(omega());
  segment(record, 0, seg(100, 140, Ord{}, w, 40.0f));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(columnwidth[100], 40.0f);
  segment(record, 0, seg(1280, 5000, Ord{}, w));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(columnwidth[1279], 3720.0f);
}

// Under depth limit 1 the children are leaves, so the calls are the pieces.
TEST_F(PlotFixture, FirstPieceFractions) {
  depth_limit = 1;
  struct Case {
    Ord upper;
    uint32_t firstrun;
    double first_hi;  // of the interval [0, 10000]
  } cases[] = {
      {keep(omega()), 0, 2983},     // first element 1 is a successor
      {keep(omega()), 3, 2983},     // ... whatever firstrun
      {keep(omega_sq()), 0, 2983},  // first element omega, a limit, at firstrun 0
      {keep(omega_sq()), 1, 5322},  // 0.7017 * 2/3 to four decimals: 4678
      {keep(omega_sq()), 2, 6491},  // 0.7017 * 2/4 -> 3509
  };
  for (const Case& c : cases) {
    calls.clear();
    Segment s = seg(0, 10000, Ord{}, c.upper);
    s.right = 1e6f;  // every piece on screen
    segment(record, c.firstrun, s);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].lo, 0);
    EXPECT_DOUBLE_EQ(calls[0].hi, c.first_hi) << c.firstrun;
    // Later cuts keep 0.7017 of what is left (to the 0.0001 grid).
    double expect = 0.2983 * 10000 + 0.7017 * c.first_hi;
    EXPECT_NEAR(calls[1].hi, expect, 1e-4);
    EXPECT_EQ(calls[1].lo, calls[0].hi);
    for (Call& k : calls) {
      Ord_free(k.lower);
      Ord_free(k.upper);
    }
  }
  calls.clear();
}

// Behind a limit the first piece's share shrinks with every first piece in a
// row; once it rounds to nothing the first piece would be the whole interval
// again under a smaller upper, for as long as uppers last. The interval is a
// leaf instead.
TEST_F(PlotFixture, FirstPieceWithNoShareLeftIsALeaf) {
  Ord up = keep(omega_sq());
  for (uint32_t firstrun : {14000u, 30000u, 4000000u}) {
    calls.clear();
    Segment s = seg(0, 10000, Ord{}, up);
    s.right = 1e6f;
    segment(record, firstrun, s);
    const bool share_left = LongReal_coef(0.701703829 * 2.0 / (double(firstrun) + 2)) != 0;
    if (share_left) {
      EXPECT_GT(calls.size(), 1u) << firstrun;
    } else {
      ASSERT_EQ(calls.size(), 1u) << firstrun;
      EXPECT_EQ(calls[0].lo, 0);
      EXPECT_EQ(calls[0].hi, 10000);
      EXPECT_EQ(Ord_compare(calls[0].upper, up), 0);
    }
    for (Call& k : calls) {
      Ord_free(k.lower);
      Ord_free(k.upper);
    }
    calls.clear();
  }
}

TEST_F(PlotFixture, ElementsAtOrBelowLowerAreSkipped) {
  depth_limit = 1;
  Ord w = keep(omega());
  struct Case {
    uint32_t lower;
    bool retries;
  } cases[] = {{1, false}, {2, true}, {7, true}};
  const uint64_t retries_before = segment_retry_count;
  for (const Case& c : cases) {
    calls.clear();
    uint64_t retries = segment_retry_count;
    Ord lower = keep(Ord_natural(c.lower));
    Segment s = seg(0, 10000, lower, w);
    s.right = 1e6f;
    segment(record, 0, s);
    ASSERT_GE(calls.size(), 2u);
    // The first piece runs from lower to the first element above it.
    EXPECT_EQ(Ord_compare(calls[0].lower, lower), 0);
    Ord next = Ord_natural(c.lower + 1);
    EXPECT_EQ(Ord_compare(calls[0].upper, next), 0);
    Ord_free(next);
    for (size_t k = 1; k < calls.size(); k++) EXPECT_EQ(Ord_compare(calls[k].lower, calls[k - 1].upper), 0);
    EXPECT_EQ(segment_retry_count > retries, c.retries) << c.lower;
    for (Call& k : calls) {
      Ord_free(k.lower);
      Ord_free(k.upper);
    }
  }
  calls.clear();
  // Every retry is reported.
  size_t warnings = 0;
  for (const ReportRecord& r : reports)
    if (r.kind == REPORT_WARNING && std::string(r.text) == "Retry loop needed in segment()") warnings++;
  EXPECT_EQ(warnings, segment_retry_count - retries_before);
  EXPECT_EQ(warnings, 2u);
}

// The whole line in heap mode and with an arena, as the frame loop runs it:
// the same leaves, and in heap mode every term array handed out comes back.
TEST_F(PlotFixture, WholeLineSameLeavesInHeapAndArenaMode) {
  auto run = [&]() {
    std::vector<std::pair<double, double>> out;
    calls.clear();
    plotline(record, seg(128, 1152, Ord{}, Ord{}));
    for (Call& c : calls) out.emplace_back(c.lo, c.hi);
    return out;
  };
  uint64_t allocs = memstack_heap_allocs, frees = memstack_heap_frees;
  auto heap = run();
  uint64_t copies = 0;
  for (Call& c : calls) {
    (void)c;
    copies++;
  }
  for (Call& c : calls) {
    Ord_free(c.lower);
    Ord_free(c.upper);
  }
  calls.clear();
  EXPECT_EQ(memstack_heap_allocs - allocs, memstack_heap_frees - frees);
  EXPECT_GT(heap.size(), 100u);
  (void)copies;

  MemStack arena;
  MemStack_create(&arena);
  current_memstack = &arena;
  auto in_arena = run();
  calls.clear();  // their copies live in the arena
  MemStack_reset(&arena);
  current_memstack = nullptr;
  MemStack_release(&arena);
  EXPECT_EQ(heap, in_arena);
  // Leaves come in order along the line, and never start right of the window.
  for (size_t k = 1; k < heap.size(); k++) EXPECT_LE(heap[k - 1].first, heap[k].first);
  for (auto& [lo, hi] : heap) EXPECT_LE(lo, 1280.0);
}

}  // namespace

namespace {

// locate_view puts the target on the centre line, as the plot itself places it.
TEST_F(PlotFixture, LocatedViewsCentreTheTargetForThePlot) {
  Ord omega_ = keep(omega());
  Ord eps0 = keep(Ord_oneterm(1, Ord{}, Ord_oneterm(1, Ord_natural(1), Ord{})));
  Ord big_omega_omega = Ord_oneterm(1, Ord_oneterm(1, Ord{}, Ord_natural(1)), Ord{});
  Ord bho = keep(Ord_oneterm(1, Ord{}, big_omega_omega));  // psi_0(Omega_omega), owns the rest
  struct Case {
    Ord target;
    double decades;
  } cases[] = {{omega_, 6}, {eps0, 50}, {bho, 150}, {eps0, 0}};
  for (const Case& c : cases) {
    LongReal l, r;
    ASSERT_TRUE(locate_view(c.target, 1280, c.decades, 0, &l, &r));
    LongReal x;
    ASSERT_TRUE(locate_ordinal(c.target, l, r, &x));
    EXPECT_NEAR(LongReal_asdouble(x), 640.0, 0.01);
    LongReal_free(x);
    for (Call& k : calls) {
      Ord_free(k.lower);
      Ord_free(k.upper);
    }
    calls.clear();
    Segment v = seg(0, 0, Ord{}, Ord{});
    v.lo = l;
    v.hi = r;
    plotline(record, v);
    int found = 0;
    for (const Call& k : calls)
      if (Ord_compare(k.lower, c.target) == 0) {
        found++;
        EXPECT_NEAR(k.lo, 640.0, 0.01) << c.decades;
      }
    EXPECT_GE(found, 1) << c.decades;
    LongReal_free(l);
    LongReal_free(r);
  }
}

}  // namespace
