// locate.cpp
//   [check]    what every placement refuses first, and the one wording of it
//   [descent]  the search for a path: segment's cut rule without the screen,
//              bounded in requests, total work and depth
//   [replay]   a path's cut points for any line ends
//   [views]    locate_ordinal, locate_recentre, locate_view
#include "plot/locate.h"

#include <chrono>
#include <cmath>
#include <utility>
#include <cstdio>
#include <initializer_list>

#include "core/growarray.h"
#include "core/memstack.h"
#include "ordinal/fundseq.h"
#include "plot/segment.h"

namespace {

constexpr double CUT_NEAR = SEGMENT_CUT_NEAR;
constexpr double CUT_FAR = SEGMENT_CUT_FAR;
// Largest zoom applied in one step of locate_view: within LongReal_lincomb's limits.
constexpr double VIEW_STEP = 1000.0;
// The home view: the line from 10 % to 90 % of the width.
constexpr double HOME_LEFT = 0.1, HOME_RIGHT = 0.9;
// The first request of each level; requests double from it.
constexpr uint32_t FIRST_REQUEST = 8;
static_assert(PLACE_MAX_REQUEST >= 2 * SEGMENT_MAX_PASSES,
              "the largest request must reach past the counting wall, or a target before it goes unplaced");
static_assert((PLACE_MAX_REQUEST & (PLACE_MAX_REQUEST - 1)) == 0, "requests double from a power of two");

LongReal copy(LongReal a) {
  LongReal zero = LongReal_fromdouble(0.0);
  LongReal r = LongReal_lincomb(a, zero, 1.0, 0.0);
  LongReal_free(zero);
  return r;
}

// A path's ordinals are the heap's whatever the caller's mode: a search may
// end in a frame with the arena active and its path be used after the reset.
Ord heap_copy(Ord a) {
  MemStack* arena = current_memstack;
  TermRegion* outer = current_region;
  current_memstack = nullptr;
  current_region = nullptr;
  Ord r = Ord_copy(a);
  current_region = outer;
  current_memstack = arena;
  return r;
}

void heap_free(Ord a) {
  MemStack* arena = current_memstack;
  TermRegion* outer = current_region;
  current_memstack = nullptr;
  current_region = nullptr;
  Ord_free(a);
  current_region = outer;
  current_memstack = arena;
}

Ord heap_top() {
  MemStack* arena = current_memstack;
  TermRegion* outer = current_region;
  current_memstack = nullptr;
  current_region = nullptr;
  Ord r = Ord_maketop();
  current_region = outer;
  current_memstack = arena;
  return r;
}

// ---- [check] ----

// The ordinal's first term decides: a subscript above 0, or I itself.
bool uncountable(Ord a) { return a.count && (a.terms[0].sub.count != 0 || OrdTerm_isI(a.terms[0])); }

bool above_top(Ord a) {
  Ord top = Ord_maketop();
  const bool above = Ord_compare(a, top) > 0;
  Ord_free(top);
  return above;
}

// ---- [descent] ----

// The part of x inside frame f, when x is f's ordinal around it and that
// part is what a canonical value holds below a frame (a limit; a single term
// below a sum's head).
bool inside_frame(const OrdFrame* f, Ord x, Ord* y) {
  if (f->kind == FRAME_AFTER) {
    const Ord head = f->part;
    if (x.count != head.count + 1 || Ord_compare(Ord{head.count, x.terms}, head) != 0) return false;
    *y = Ord{1, x.terms + head.count};
  } else {
    if (x.count != 1 || x.terms[0].coef != 1 || OrdTerm_isI(x.terms[0])) return false;
    const OrdTerm& t = x.terms[0];
    if (f->kind == FRAME_ARG) {
      if (Ord_compare(t.sub, f->part) != 0) return false;
      *y = t.arg;
    } else {
      if (t.arg.count != 0) return false;
      *y = t.sub;
    }
  }
  return Ord_islimit(*y) != 0;
}

bool on_chain(const OrdFrame* f, const OrdFrame* chain) {
  while (chain && chain->depth > f->depth) chain = chain->up;
  return chain == f;
}

// The target in the frames of chain (an expansion's elements), from where it
// stood in the chain before: back up to the frames the two share, then down
// the new ones as far as the target lies inside them.
OrdVal target_in(LocateSearch* s, const OrdFrame* chain) {
  auto& in = s->inside;
  while (!in.empty() && !on_chain(in.back().first, chain)) in.pop_back();
  const OrdFrame* shared = in.empty() ? nullptr : in.back().first;
  std::vector<const OrdFrame*> below;
  for (const OrdFrame* f = chain; f && f != shared; f = f->up) below.push_back(f);
  Ord x = in.empty() ? s->target : in.back().second;
  // A copy frame is entered step by step; a target that stands inside only
  // some of its steps stands in a plain chain of those.
  for (size_t k = below.size(); k-- > 0;) {
    const OrdFrame* f = below[k];
    const uint32_t n = OrdFrame_nsteps(f);
    uint32_t j = 0;
    Ord y;
    for (; j < n && inside_frame(OrdFrame_step(f, j), x, &y); j++) x = y;
    if (j == n) {
      in.emplace_back(f, x);
      continue;
    }
    if (j) in.emplace_back(OrdFrame_cut(f, j - 1), x);
    break;
  }
  return in.empty() ? OrdVal_plain(s->target) : OrdVal{in.back().first, in.back().second};
}

// One level of the search: false once it has ended (s->result says how).
bool search_level(LocateSearch* s) {
  if (s->at_lower) {
    s->path.at_upper = false;
    return false;
  }
  if (s->at_upper) {
    s->path.at_upper = true;
    return false;
  }
  // A successor's interval is a leaf: what lies inside it is on no view.
  if (OrdVal_iszero(s->upper) || OrdVal_issucc(s->upper)) {
    s->result = PlaceCheck::UNREACHED;
    return false;
  }
  if (s->depth >= s->max_depth) {
    s->result = PlaceCheck::TOO_DEEP;
    return false;
  }
  s->depth++;
  // Enough elements to pass the target: the request doubles until one is >=
  // it. Each request counts whole, as if made anew; the elements made stay
  // and a larger request adds the ones after them.
  OrdVal target{};
  OrdValSeq seq;
  OrdVal_fundseq_start(s->upper, &seq);
  uint32_t t = FIRST_REQUEST, made = 0;
  for (;;) {
    if (s->work + t > PLACE_MAX_WORK) {
      s->result = PlaceCheck::TOO_COSTLY;
      return false;
    }
    s->work += t;
    if (s->elems.size() < t) s->elems.resize(t);
    if (s->order.size() < t) s->order.resize(t);
    OrdVal_fundseq_more(&seq, t, s->elems.data());
    if (made == 0) target = target_in(s, s->elems[t > 1 ? 1 : 0].ctx);
    // The target against every element, the elements' chain walked once.
    const OrdValBound b = OrdVal_bound(s->elems[t > 1 ? 1 : 0].ctx, target);
    for (uint32_t k = made; k < t; k++) s->order[k] = int8_t(OrdVal_compare_bound(b, s->elems[k]));
    made = t;
    if (s->order[t - 1] >= 0) break;
    if (t >= PLACE_MAX_REQUEST) {
      s->result = PlaceCheck::BEYOND_WALL;
      return false;
    }
    t *= 2;
  }
  uint32_t i = 0;
  {
    const OrdValBound b = OrdVal_bound(s->elems[t > 1 ? 1 : 0].ctx, s->lower);
    while (OrdVal_compare_bound(b, s->elems[i]) <= 0) i++;  // stops by e[t-1] >= target > lower
  }
  uint32_t j = 0;
  while (s->order[i + j] < 0) j++;
  if (j >= SEGMENT_MAX_PASSES) {
    s->result = PlaceCheck::BEYOND_WALL;
    return false;
  }
  s->path.steps.push_back(LocateStep{j, s->firstrun, OrdVal_issucc(s->elems[i]) != 0});
  if (j != 0) s->lower = s->elems[i + j - 1];
  s->upper = s->elems[i + j];
  s->at_upper = s->order[i + j] == 0;  // the target is the new interval's end itself
  s->firstrun = j == 0 ? s->firstrun + 1 : 0;
  return true;
}

// Runs levels of s in its region until it ends or `more` says stop.
template <class More>
void search_run(LocateSearch* s, More more) {
  if (s->done) return;
  // Every array and frame of the search lives in its region, dropped at once
  // at the end: a deep search makes hundreds of thousands of them.
  MemStack* arena = current_memstack;
  TermRegion* outer = current_region;
  current_memstack = nullptr;
  current_region = &s->region;
  bool going = true;
  while (going && more()) going = search_level(s);
  Ord lower{};
  if (!going && s->result == PlaceCheck::OK) lower = OrdVal_materialize(s->lower);
  current_region = outer;
  current_memstack = arena;
  if (going) return;
  s->done = true;
  s->path.work = s->work;
  if (s->result == PlaceCheck::OK) {
    s->path.firstrun = s->firstrun;
    s->path.lower = heap_copy(lower);
  }
  s->elems = {};
  s->order = {};
  s->inside = {};
  TermRegion_release(&s->region);
  s->region = TermRegion{};
}

void search_begin(LocateSearch* s, Ord target, Ord lower, Ord upper, uint32_t firstrun, uint32_t max_depth) {
  s->target = target;
  s->lower = OrdVal_plain(lower);
  s->upper = OrdVal_plain(upper);
  s->at_lower = Ord_compare(target, lower) == 0;
  s->at_upper = !s->at_lower && Ord_compare(target, upper) == 0;
  s->firstrun = firstrun;
  s->max_depth = max_depth > PLACE_MAX_DEPTH ? PLACE_MAX_DEPTH : max_depth;
}

// The steps from [lower, upper] (that interval's firstrun) down to target,
// lower <= target <= upper, in *path, all at once.
PlaceCheck descend(Ord target, Ord lower, Ord upper, uint32_t firstrun, uint32_t max_depth, LocatePath* path) {
  LocateSearch s;
  search_begin(&s, target, lower, upper, firstrun, max_depth);
  search_run(&s, [] { return true; });
  *path = s.path;
  return s.result;
}

// ---- [replay] ----

// The last interval's ends of path, from the ends (lo, hi) it starts at.
void replay(const LocatePath& path, LongReal lo, LongReal hi, LongReal* last_lo, LongReal* last_hi) {
  LongReal a = copy(lo), b = copy(hi);
  for (const LocateStep& st : path.steps) {
    const double w = 2.0 / (int32_t(st.firstrun) + 2);
    const double f = st.first_successor ? CUT_FAR : CUT_FAR * w;
    // Piece j runs from c(j) to c(j+1): c(0) = a, c(1) the first cut, c(k+1) the next cut of c(k).
    LongReal c = a;
    LongReal next = LongReal_lincomb(b, a, 1.0 - f, f);
    for (uint32_t k = 1; k <= st.j; k++) {
      LongReal after = LongReal_lincomb(b, next, CUT_NEAR, CUT_FAR);
      LongReal_free(c);
      c = next;
      next = after;
    }
    LongReal_free(b);
    a = c;
    b = next;
  }
  *last_lo = a;
  *last_hi = b;
}

}  // namespace

std::string locate_refusal(PlaceCheck c) {
  char line[160];
  switch (c) {
    case PlaceCheck::OK: return "";
    case PlaceCheck::UNCOUNTABLE: return "the ordinal is uncountable: the line holds the countable ordinals up to psi_{0}(I)";
    case PlaceCheck::ABOVE_TOP: return "the ordinal lies above psi_{0}(I), the line's right end";
    case PlaceCheck::BEYOND_WALL: return "the ordinal lies beyond the zoom limit of the line";
    case PlaceCheck::UNREACHED: return "the ordinal could not be placed on the line";
    case PlaceCheck::TOO_COSTLY:
      std::snprintf(line, sizeof line,
                    "too costly to place: the search for it would ask for more than PLACE_MAX_WORK (%llu) "
                    "elements of fundamental sequences",
                    static_cast<unsigned long long>(PLACE_MAX_WORK));
      return line;
    case PlaceCheck::TOO_DEEP:
      std::snprintf(line, sizeof line,
                    "too costly to place: it lies more than PLACE_MAX_DEPTH (%u) expansions down the line",
                    unsigned(PLACE_MAX_DEPTH));
      return line;
  }
  return "";
}

void locate_path_free(LocatePath* p) {
  if (!p->borrowed) heap_free(p->lower);
  *p = LocatePath{};
}

void locate_search_begin(LocateSearch* s, Ord target, uint32_t max_depth) {
  *s = LocateSearch{};
  s->target = target;
  if (uncountable(target)) s->result = PlaceCheck::UNCOUNTABLE;
  else if (above_top(target)) s->result = PlaceCheck::ABOVE_TOP;
  if (s->result != PlaceCheck::OK) {
    s->done = true;
    return;
  }
  s->top = heap_top();
  search_begin(s, target, Ord{}, s->top, 0, max_depth);
}

bool locate_search_run(LocateSearch* s, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool first = true;  // at least one level a call, however short the time
  search_run(s, [&] {
    const bool go = first || std::chrono::steady_clock::now() < until;
    first = false;
    return go;
  });
  return s->done;
}

PlaceCheck locate_search_take(LocateSearch* s, LocatePath* path) {
  *path = s->path;
  s->path = LocatePath{};
  const PlaceCheck r = s->result;
  if (r != PlaceCheck::OK) locate_path_free(path);
  return r;
}

void locate_search_free(LocateSearch* s) {
  if (!s->done) TermRegion_release(&s->region);  // stopped halfway: the elements go with it
  locate_path_free(&s->path);
  heap_free(s->top);
  *s = LocateSearch{};
}

PlaceCheck locate_path(Ord target, LocatePath* path, uint32_t max_depth) {
  *path = LocatePath{};
  if (uncountable(target)) return PlaceCheck::UNCOUNTABLE;
  if (above_top(target)) return PlaceCheck::ABOVE_TOP;
  if (max_depth > PLACE_MAX_DEPTH) max_depth = PLACE_MAX_DEPTH;
  Ord top = Ord_maketop();
  const PlaceCheck r = descend(target, Ord{}, top, 0, max_depth, path);
  Ord_free(top);
  if (r != PlaceCheck::OK) locate_path_free(path);
  return r;
}

bool locate_path_below(const LocatePath& base, Ord upper, Ord e, LocatePath* path, uint32_t max_depth) {
  *path = LocatePath{};
  if (!base.at_upper || Ord_compare(e, base.lower) < 0 || Ord_compare(e, upper) > 0) return false;
  if (max_depth > PLACE_MAX_DEPTH) max_depth = PLACE_MAX_DEPTH;
  if (descend(e, base.lower, upper, base.firstrun, max_depth, path) == PlaceCheck::OK) return true;
  locate_path_free(path);
  return false;
}

void locate_path_sequence(const LocatePath& base, const Ord* elems, uint32_t n, LocatePath* paths, bool* inside) {
  // As descend cuts base's last interval [lower, target]: the first i
  // elements are at or below lower, element i + j ends piece j.
  // The elements increase: past the first one at or above lower, none equals it.
  uint32_t i = 0;
  int32_t c = -1;
  while (i < n && (c = Ord_compare(elems[i], base.lower)) < 0) i++;
  const bool at_lower = i < n && c == 0;
  const uint32_t first = at_lower ? i + 1 : i;
  for (uint32_t k = 0; k < n; k++) {
    paths[k] = LocatePath{};
    inside[k] = base.at_upper && k >= i;
    if (!inside[k]) continue;
    paths[k].borrowed = true;
    if (k == i && at_lower) {
      paths[k].at_upper = false;  // the interval's start itself
      paths[k].firstrun = base.firstrun;
      paths[k].lower = base.lower;
      continue;
    }
    const uint32_t j = k - first;
    if (j >= SEGMENT_MAX_PASSES) {
      paths[k] = LocatePath{};
      inside[k] = false;
      continue;
    }
    paths[k].steps.push_back(LocateStep{j, base.firstrun, Ord_issucc(elems[first]) != 0});
    paths[k].at_upper = true;
    paths[k].firstrun = j == 0 ? base.firstrun + 1 : 0;
    paths[k].lower = j == 0 ? base.lower : elems[k - 1];
  }
}

void locate_path_ends(const LocatePath& path, LongReal lo, LongReal hi, LongReal* last_lo, LongReal* last_hi) {
  replay(path, lo, hi, last_lo, last_hi);
}

void locate_path_x(const LocatePath& path, LongReal lo, LongReal hi, LongReal* x) {
  LongReal a, b;
  replay(path, lo, hi, &a, &b);
  *x = path.at_upper ? b : a;
  LongReal_free(path.at_upper ? a : b);
}

PlaceCheck locate_check(Ord target) {
  LocatePath path;
  const PlaceCheck r = locate_path(target, &path, PLACE_MAX_DEPTH);
  locate_path_free(&path);
  return r;
}

// ---- [views] ----

namespace {

void recentre_on(const LocatePath& path, LongReal* left_x, LongReal* right_x, double at) {
  LongReal pos;
  locate_path_x(path, *left_x, *right_x, &pos);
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
}

}  // namespace

int locate_recentre(Ord target, LongReal* left_x, LongReal* right_x, double at, uint32_t max_depth) {
  LocatePath path;
  if (locate_path(target, &path, max_depth) != PlaceCheck::OK) return 0;
  recentre_on(path, left_x, right_x, at);
  locate_path_free(&path);
  return 1;
}

int locate_ordinal(Ord target, LongReal left_x, LongReal right_x, LongReal* x, uint32_t max_depth) {
  LocatePath path;
  if (locate_path(target, &path, max_depth) != PlaceCheck::OK) return 0;
  locate_path_x(path, left_x, right_x, x);
  locate_path_free(&path);
  return 1;
}

int locate_beyond_wall(Ord target, uint32_t max_depth) {
  LocatePath path;
  const PlaceCheck r = locate_path(target, &path, max_depth);
  locate_path_free(&path);
  return r == PlaceCheck::BEYOND_WALL ? 1 : 0;
}

int locate_view(Ord target, int32_t width, double decades, double offset, LongReal* left_x, LongReal* right_x,
                uint32_t max_depth, PlaceCheck* why) {
  LocatePath path;
  *left_x = *right_x = LongReal{};
  const PlaceCheck check = locate_path(target, &path, max_depth);
  if (why) *why = check;
  if (check != PlaceCheck::OK) return 0;
  *left_x = LongReal_fromdouble(HOME_LEFT * width);
  *right_x = LongReal_fromdouble(HOME_RIGHT * width);
  const double centre = width / 2;
  const double at = centre + offset;
  recentre_on(path, left_x, right_x, at);
  for (double left = decades * std::log(10.0); left > 1e-12;) {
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
    recentre_on(path, left_x, right_x, at);
  }
  locate_path_free(&path);
  return 1;
}
