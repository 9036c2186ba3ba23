// segment.cpp
//   [constants]  cut ratio and the counting bound
//   [plotline]   the whole line, 0 .. psi_0(I)
//   [segment]    cull, leaf tests, count, fetch, skip, retry, pieces
#include "plot/segment.h"

#include <cstddef>
#include <vector>

#include "core/growarray.h"
#include "core/memstack.h"
#include "diag/report.h"
#include "ordinal/fundseq.h"
#include "ordinal/ord.h"
#include "plot/strip.h"

int32_t segment_depth = 0;
int32_t segment_wall_reached = 0;
int32_t segment_wall_band = 0;
int32_t segment_wall_warned = 0;
uint64_t segment_retry_count = 0;

namespace {

constexpr double CUT_NEAR = SEGMENT_CUT_NEAR;
constexpr double CUT_FAR = SEGMENT_CUT_FAR;
const char* const SOURCE = "PlotSegment2";
const char* const WALL_TEXT =
    "segment(): more than 1000 converging ticks; the view is at its zoom limit and will not zoom in further";
const char* const RETRY_TEXT = "Retry loop needed in segment()";

// Whether a counting loop of the running plotline reached the bound.
int32_t wall_this_run = 0;


// p(j+1) = 0.2983 hi + 0.7017 p(j): the next cut towards hi.
LongReal next_cut(LongReal hi, LongReal p) { return LongReal_lincomb(hi, p, CUT_NEAR, CUT_FAR); }


uint32_t skipped(const FundSeq& s, Ord lower, uint32_t t) {
  uint32_t i = 0;
  while (i < t && Ord_compare(s.elems[i], lower) <= 0) i++;
  return i;
}

// Cut points of the open expansions, each level's above its parent's: the
// counting pass keeps its points so the pieces can reuse them.
std::vector<LongReal> cut_points;

// Point k of the level whose points start at base: p(0) = lo, p(k+1) = next cut.
LongReal cut_at(std::size_t base, uint32_t k, LongReal lo, LongReal hi) {
  if (k == 0) return lo;
  while (cut_points.size() < base + k) {
    LongReal last = cut_points.size() == base ? lo : cut_points.back();
    cut_points.push_back(next_cut(hi, last));
  }
  return cut_points[base + k - 1];
}

void drop_cuts(std::size_t base) {
  for (std::size_t k = base; k < cut_points.size(); k++) LongReal_free(cut_points[k]);
  cut_points.resize(base);
}

// Counts the cut points on screen and before stop, the tested point lagging
// one step behind (p0, p0, p1, p2, ...). Stops at the bound instead of going on.
uint32_t count_cuts(std::size_t base, LongReal lo, LongReal hi, LongReal stop, float right) {
  uint32_t n = 0;
  for (;;) {
    LongReal tested = cut_at(base, n < 2 ? 0 : n - 1, lo, hi);
    if (!LongReal_lt(tested, stop) || !LongReal_ltd(tested, right)) break;
    if (n > SEGMENT_MAX_PASSES) {
      wall_this_run = 1;
      if (!segment_wall_warned) {
        segment_wall_warned = 1;
        report_inner(SOURCE, 227, REPORT_WARNING, WALL_TEXT, 0);
      }
      break;
    }
    n++;
  }
  return n;
}

}  // namespace

FundSeq segment_fetch(Ord upper, uint32_t n) {
  GrowArray_create(&ord_worklist, 16);
  FundSeq s = Ord_fundseq(upper, n);
  GrowArray_release(&ord_worklist);
  return s;
}

void plotline(SegmentCallback callback, Segment view) {
  // psi_0(I): the term (1, 0, I), I being (ORD_I, [(ORD_I, 0, 0)], 0).
  Ord inner = MemStack_alloc1();
  inner.terms[0] = OrdTerm{ORD_I, Ord{}, Ord{}};
  Ord big_i = MemStack_alloc1();
  big_i.terms[0] = OrdTerm{ORD_I, inner, Ord{}};
  Ord top = MemStack_alloc1();
  top.terms[0] = OrdTerm{1, Ord{}, big_i};

  wall_this_run = 0;
  view.lower = Ord{};
  view.upper = top;
  segment(callback, 0, view);

  Segment end = view;
  end.lo = view.hi;
  end.lower = top;
  callback(end);

  segment_wall_reached = wall_this_run;
  if (callback == bandleaf) segment_wall_band = wall_this_run;
  Ord_free(top);
}

void segment(SegmentCallback callback, uint32_t firstrun, Segment seg) {
  if (LongReal_led(seg.hi, seg.left) || LongReal_gtd(seg.lo, seg.right)) return;
  recordwidth(seg);

  LongReal d = LongReal_lincomb(seg.hi, seg.lo, 1.0, -1.0);
  bool narrow = LongReal_ltd(d, seg.minwidth);
  LongReal_free(d);
  if (narrow) {
    callback(seg);
    return;
  }
  if (depth_limit >= 0 && depth_limit <= segment_depth) {
    callback(seg);
    return;
  }

  segment_depth++;
  // 0 and successors have no fundamental sequence: a leaf however wide.
  if (seg.upper.count == 0 || Ord_issucc(seg.upper)) {
    callback(seg);
    segment_depth--;
    return;
  }

  const double w = 2.0 / (int32_t(firstrun) + 2);
  LongReal min = LongReal_fromdouble(seg.minwidth);
  LongReal stop = LongReal_lincomb(seg.hi, min, 1.0, -1.0);
  LongReal_free(min);

  const std::size_t base = cut_points.size();
  const uint32_t n = count_cuts(base, seg.lo, seg.hi, stop, seg.right);

  uint32_t t = n + 2;
  FundSeq s = segment_fetch(seg.upper, t);
  uint32_t i = skipped(s, seg.lower, t);
  // Many elements at or below lower: fetch again, far enough to cover the cuts.
  if (i > 2) {
    t = n + i;
    for (;;) {
      FundSeq_free(s);
      s = segment_fetch(seg.upper, t);
      uint32_t again = skipped(s, seg.lower, t);
      // Along zoom tours of every region this never fired for a steady view,
      // so each retry is still reported.
      segment_retry_count++;
      report_inner(SOURCE, 242, REPORT_WARNING, RETRY_TEXT, 0);
      if (n + again > t) {
        t = n + again;
        continue;
      }
      i = again;
      break;
    }
  }

  // The first cut: behind a successor the first piece takes the usual share;
  // behind a limit (or nothing) it widens with every first piece in a row.
  double near = CUT_NEAR, far = CUT_FAR;
  if (!(t > i && Ord_issucc(s.elems[i]))) {
    far = CUT_FAR * w;
    near = 1.0 - far;
  }
  // c(0) = lo, c(1) = the first cut, c(j+1) = next_cut(c(j)). When the first cut
  // is the counting pass's p(1) (same coefficients to four decimals), every c(j)
  // is p(j) and the counted points serve as they are.
  const bool same = LongReal_coef(near) == LongReal_coef(CUT_NEAR) && LongReal_coef(far) == LongReal_coef(CUT_FAR);
  if (!same) {
    drop_cuts(base);
    cut_points.push_back(LongReal_lincomb(seg.hi, seg.lo, near, far));
  }
  // The tested point lags like the count's: c(0), c(0), c(1), ...
  for (uint32_t j = 0;; j++) {
    LongReal tested = cut_at(base, j < 2 ? 0 : j - 1, seg.lo, seg.hi);
    if (!LongReal_lt(tested, stop) || !LongReal_ltd(tested, seg.right) || i + j >= t) break;
    Segment piece = seg;
    piece.hi = cut_at(base, j + 1, seg.lo, seg.hi);
    piece.lo = cut_at(base, j, seg.lo, seg.hi);
    piece.lower = j == 0 ? seg.lower : s.elems[i + j - 1];
    piece.upper = s.elems[i + j];
    segment(callback, j == 0 ? firstrun + 1 : 0, piece);
  }
  drop_cuts(base);

  LongReal_free(stop);
  FundSeq_free(s);
  segment_depth--;
}
