#include "plot/locate.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/growarray.h"
#include "ordinal/fundseq.h"
#include "plot/segment.h"

namespace {

constexpr double CUT_NEAR = SEGMENT_CUT_NEAR;
constexpr double CUT_FAR = SEGMENT_CUT_FAR;
// Largest zoom applied in one step of locate_view: within LongReal_lincomb's limits.
constexpr double VIEW_STEP = 1000.0;
// The home view: the line from 10 % to 90 % of the width.
constexpr double HOME_LEFT = 0.1, HOME_RIGHT = 0.9;


LongReal copy(LongReal a) {
  LongReal zero = LongReal_fromdouble(0.0);
  LongReal r = LongReal_lincomb(a, zero, 1.0, 0.0);
  LongReal_free(zero);
  return r;
}

// Descends the interval [lo, hi] = [lower, upper]; *x receives a new LongReal.
// Given wall, a piece that lies SEGMENT_MAX_PASSES or more cuts into its
// interval is past the plotter's counting wall: not located, *wall set.
// A loop, one level per pass, as deep as the target: each level's sequence
// and cut points stay in a list (the next level stands on them) until the end.
int descend(Ord target, Ord lower, Ord upper, LongReal lo, LongReal hi, uint32_t firstrun, uint32_t depth,
            LongReal* x, bool* wall) {
  struct Level {
    FundSeq s;
    std::vector<LongReal> c;
  };
  std::vector<Level> levels;
  int ok = 0;
  for (;; depth--) {
    if (Ord_compare(target, lower) == 0) {
      *x = copy(lo), ok = 1;
      break;
    }
    if (Ord_compare(target, upper) == 0) {
      *x = copy(hi), ok = 1;
      break;
    }
    if (depth == 0 || upper.count == 0 || Ord_issucc(upper)) break;
    // Enough elements to pass the target: grow the request until one is >= it.
    uint32_t t = 8;
    FundSeq s = segment_fetch(upper, t);
    bool past_wall = false;
    for (;;) {
      if (Ord_compare(s.elems[t - 1], target) >= 0) break;
      if (wall && t > 2 * SEGMENT_MAX_PASSES) {
        past_wall = true;
        break;
      }
      FundSeq_free(s);
      t *= 2;
      s = segment_fetch(upper, t);
    }
    uint32_t i = 0, j = 0;
    if (!past_wall) {
      while (i < t && Ord_compare(s.elems[i], lower) <= 0) i++;
      while (Ord_compare(s.elems[i + j], target) < 0) j++;
      past_wall = wall && j >= SEGMENT_MAX_PASSES;
    }
    if (past_wall) {
      *wall = true;
      FundSeq_free(s);
      break;
    }
    // Cut points c(0) = lo, c(1) as segment's first cut, c(k+1) = next cut of c(k).
    const double w = 2.0 / (int32_t(firstrun) + 2);
    std::vector<LongReal> c{lo};
    for (uint32_t k = 0; k <= j; k++) {
      if (k == 0) {
        const double f = Ord_issucc(s.elems[i]) ? CUT_FAR : CUT_FAR * w;
        c.push_back(LongReal_lincomb(hi, lo, 1.0 - f, f));
      } else {
        c.push_back(LongReal_lincomb(hi, c[k], CUT_NEAR, CUT_FAR));
      }
    }
    lower = j == 0 ? lower : s.elems[i + j - 1];
    upper = s.elems[i + j];
    lo = c[j];
    hi = c[j + 1];
    firstrun = j == 0 ? firstrun + 1 : 0;
    levels.push_back(Level{s, std::move(c)});
  }
  for (size_t l = levels.size(); l-- > 0;) {
    for (size_t k = 1; k < levels[l].c.size(); k++) LongReal_free(levels[l].c[k]);
    FundSeq_free(levels[l].s);
  }
  return ok;
}

}  // namespace

int locate_recentre(Ord target, LongReal* left_x, LongReal* right_x, double at, uint32_t max_depth) {
  LongReal pos;
  if (!locate_ordinal(target, *left_x, *right_x, &pos, max_depth)) return 0;
  LongReal want = LongReal_fromdouble(at);
  LongReal shift = LongReal_lincomb(want, pos, 1.0, -1.0);
  for (LongReal* end : {left_x, right_x}) {
    LongReal moved = LongReal_lincomb(*end, shift, 1.0, 1.0);
    LongReal_free(*end);
    *end = moved;
  }
  LongReal_free(want);
  LongReal_free(shift);
  LongReal_free(pos);
  return 1;
}

int locate_ordinal(Ord target, LongReal left_x, LongReal right_x, LongReal* x, uint32_t max_depth) {
  Ord top = Ord_maketop();
  int ok = descend(target, Ord{}, top, left_x, right_x, 0, max_depth, x, nullptr);
  Ord_free(top);
  return ok;
}

int locate_beyond_wall(Ord target, uint32_t max_depth) {
  Ord top = Ord_maketop();
  LongReal lo = LongReal_fromdouble(0.0), hi = LongReal_fromdouble(1.0), x{};
  bool wall = false;
  if (descend(target, Ord{}, top, lo, hi, 0, max_depth, &x, &wall)) LongReal_free(x);
  LongReal_free(lo);
  LongReal_free(hi);
  Ord_free(top);
  return wall ? 1 : 0;
}

int locate_view(Ord target, int32_t width, double decades, double offset, LongReal* left_x, LongReal* right_x,
                uint32_t max_depth) {
  *left_x = LongReal_fromdouble(HOME_LEFT * width);
  *right_x = LongReal_fromdouble(HOME_RIGHT * width);
  const double centre = width / 2;
  const double at = centre + offset;
  int ok = locate_recentre(target, left_x, right_x, at, max_depth);
  for (double left = decades * std::log(10.0); ok && left > 1e-12;) {
    const double g = std::fmin(std::exp(left), VIEW_STEP);
    left -= std::log(g);
    // Zoom by g about the target's position.
    LongReal k = LongReal_fromdouble(at * (1.0 - g));
    for (LongReal* end : {left_x, right_x}) {
      LongReal moved = LongReal_lincomb(*end, k, g, 1.0);
      LongReal_free(*end);
      *end = moved;
    }
    LongReal_free(k);
    ok = locate_recentre(target, left_x, right_x, at, max_depth);
  }
  return ok;
}
