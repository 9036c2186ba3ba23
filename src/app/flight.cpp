// flight.cpp
//   [constants]  durations, rates, margins of the path and of the end view
//   [longreal]   exact helpers: copy, scale by e^z, log and double of any length
//   [path]       flight_path_begin / flight_path_view
//   [end view]   flight_final_view / flight_place
//
// A view is the affine map from the line to the screen. On the way out the
// path zooms about the start view's centre, built from the start ends; on the
// way in it zooms about the end view's centre, built from the end ends, while
// that centre glides to the centre line. Both formulas only ever scale exact
// ends down (by e^z with z <= 0), so no precision is lost at any depth, and at
// the turn they give the same view because the tie point fixes how the start
// and end views lie on each other.
#include "app/flight.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "app/app.h"
#include "ordinal/arith.h"
#include "ordinal/fundseq.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "text/font.h"
#include "text/text_state.h"

namespace {

// ---- [constants] ----
constexpr double FLIGHT_MIN_SECONDS = 0.5;   // even a short hop is seen to move
constexpr double FLIGHT_BASE_SECONDS = 0.4;  // plus one second per FLIGHT_RATE e-folds of zoom
constexpr double FLIGHT_RATE = 12.0;         // e-folds per second before the 1.8 s cap
constexpr double RAMP_SHARE = 0.2;           // share of the time spent speeding up, and slowing down
constexpr double TURN_EFOLDS = 1.0;          // the zoom turns from out to in over about two e-folds
// At the lowest zoom both centres lie within this share of the width of each other.
constexpr double MEET_SHARE = 0.35;
// A pan needs some zoom-in to glide over: the path dips this much below
// where it would turn (scaled down for small pans).
constexpr double PAN_DIP_EFOLDS = 0.7;
constexpr double PAN_PIXELS = 0.5;  // smaller offsets at the turn need no glide

// End view: labels of the fundamental sequence to see left of the target.
constexpr int WANTED_LABELS = 5;
constexpr uint32_t FIRST_ELEMENTS = 24;
constexpr uint32_t MAX_ELEMENTS = 384;
// Distances measured for the end view must be this many pixels to be exact
// enough; closer ones are looked at after a zoom of at most 1e12.
constexpr double MEASURE_PIXELS = 1000.0;
constexpr double MEASURE_ZOOM = 27.631021115928547;  // ln 1e12
constexpr uint32_t LOCATE_DEPTH = FLIGHT_LOCATE_DEPTH;
constexpr double SUCCESSOR_SHARE = 1.0 / 3.0;  // successor and predecessor a third of the width apart

constexpr double LN_10 = 2.302585092994046;
constexpr double LN_BASE = 9.210340371976184;  // ln 10000, one limb

}  // namespace

// ---- [longreal] ----

LongReal flight_copy(LongReal a) {
  LongReal zero = LongReal_fromdouble(0.0);
  LongReal r = LongReal_lincomb(a, zero, 1.0, 0.0);
  LongReal_free(zero);
  return r;
}

namespace {
// The leading value m of a and the exponent e with a ~ m * 10000^e.
double leading(LongReal a, int64_t* e) {
  const int64_t n = a.count;
  double m = double(int32_t(a.limbs[n - 1]) - 5000);
  int64_t used = 1;
  for (int64_t i = n - 2; i >= 0 && used < 4; i--, used++) m = m * 10000.0 + a.limbs[i];
  *e = n - used - 1;
  return m;
}

LongReal sub(LongReal a, LongReal b) { return LongReal_lincomb(a, b, 1.0, -1.0); }

LongReal plus_double(LongReal a, double x) {
  LongReal d = LongReal_fromdouble(x);
  LongReal r = LongReal_lincomb(a, d, 1.0, 1.0);
  LongReal_free(d);
  return r;
}

void replace(LongReal* slot, LongReal value) {
  LongReal_free(*slot);
  *slot = value;
}
}  // namespace

double flight_log_abs(LongReal a) {
  int64_t e = 0;
  double m = leading(a, &e);
  if (m == 0) return -INFINITY;
  return std::log(std::fabs(m)) + double(e) * LN_BASE;
}

double flight_to_double(LongReal a) {
  int64_t e = 0;
  double m = leading(a, &e);
  if (m == 0) return 0.0;
  return std::copysign(std::exp(std::log(std::fabs(m)) + double(e) * LN_BASE), m);
}

LongReal flight_scale(LongReal a, double z) {
  // e^z = m * 10^-k with 1000 <= m < 10000: four decimals of m are 8 digits.
  const double f = z / LN_10;
  int64_t k = int64_t(std::ceil(3.0 - f));
  double m = std::pow(10.0, f + double(k));
  if (LongReal_coef(m) >= LONGREAL_COEF_LIMIT) {
    m /= 10.0;
    k--;
  }
  LongReal zero = LongReal_fromdouble(0.0);
  LongReal r = LongReal_lincomb(a, zero, m, 0.0);
  for (; k >= 4; k -= 4) replace(&r, LongReal_lincomb(r, zero, 0.0001, 0.0));
  for (; k > 0; k--) replace(&r, LongReal_lincomb(r, zero, 0.1, 0.0));
  for (; k <= -3; k += 3) replace(&r, LongReal_lincomb(r, zero, 1000.0, 0.0));
  for (; k < 0; k++) replace(&r, LongReal_lincomb(r, zero, 10.0, 0.0));
  LongReal_free(zero);
  return r;
}

// ---- [path] ----

namespace {

// Progress 0..1 over time share u: even speed between a ramp up and a ramp down.
double ease(double u) {
  const double a = RAMP_SHARE, v = 1.0 / (1.0 - a);
  if (u <= 0) return 0;
  if (u >= 1) return 1;
  if (u < a) return v * u * u / (2 * a);
  if (u > 1 - a) return 1 - v * (1 - u) * (1 - u) / (2 * a);
  return v * (a / 2 + (u - a));
}

// |x| with the corner rounded off over about TURN_EFOLDS.
double soft_abs(double x) { return std::sqrt(x * x + TURN_EFOLDS * TURN_EFOLDS) - TURN_EFOLDS; }

// Screen x of the end view's centre minus width/2 at zoom z (<= min(z0, 0)),
// when the start view's centre is on the centre line:
// e^(z - z0) (tie0 - W/2) + e^z (W/2 - tie1).
double offset_at(double z, double z0, LongReal a, LongReal b) {
  LongReal sa = flight_scale(a, z - z0), sb = flight_scale(b, z);
  LongReal s = LongReal_lincomb(sa, sb, 1.0, 1.0);
  double q = flight_to_double(s);
  for (LongReal x : {sa, sb, s}) LongReal_free(x);
  return q;
}

// ln |A e^-z0 + B| from the logs and signs of both parts.
double log_sum(double la, double sa, double lb, double sb) {
  if (la == -INFINITY && lb == -INFINITY) return -INFINITY;
  if (la < lb) {
    std::swap(la, lb);
    std::swap(sa, sb);
  }
  const double r = std::fabs(sa + sb * std::exp(lb - la));
  return r > 0 ? la + std::log(r) : -INFINITY;
}

double sign_of(LongReal a) { return int32_t(a.limbs[a.count - 1]) - 5000 < 0 ? -1.0 : 1.0; }

}  // namespace

int flight_path_begin(FlightPath* path, LongReal L0, LongReal R0, LongReal L1, LongReal R1, LongReal tie0,
                      LongReal tie1, int32_t width) {
  *path = FlightPath{};
  LongReal span0 = sub(R0, L0), span1 = sub(R1, L1);
  const double l0 = flight_log_abs(span0), l1 = flight_log_abs(span1);
  const bool ok = sign_of(span0) > 0 && sign_of(span1) > 0 && std::isfinite(l0) && std::isfinite(l1) && width > 0;
  LongReal_free(span0);
  LongReal_free(span1);
  if (!ok) return 0;
  path->width = width;
  path->from_left = flight_copy(L0);
  path->from_right = flight_copy(R0);
  path->to_left = flight_copy(L1);
  path->to_right = flight_copy(R1);
  const double half = double(width / 2);
  const double z0 = l0 - l1;
  LongReal a = plus_double(tie0, -half);  // the tie's offset from the centre in the start view
  LongReal h = LongReal_fromdouble(half);
  LongReal b = sub(h, tie1);              // the end centre's offset from the tie in the end view
  LongReal_free(h);

  const double meet = MEET_SHARE * width;
  double z_min = std::min(z0, 0.0);
  const double apart = log_sum(flight_log_abs(a) - z0, sign_of(a), flight_log_abs(b), sign_of(b));
  if (std::isfinite(apart)) z_min = std::min(z_min, std::log(meet) - apart);
  double q = offset_at(z_min, z0, a, b);
  // The estimate may suffer from cancellation: lower the turn until the centres meet.
  for (int i = 0; i < 8 && std::fabs(q) > 1.2 * meet; i++) {
    z_min -= std::log(std::fabs(q) / meet);
    q = offset_at(z_min, z0, a, b);
  }
  if (std::fabs(q) > PAN_PIXELS) {
    z_min -= PAN_DIP_EFOLDS * std::min(1.0, std::fabs(q) / meet);
    q = offset_at(z_min, z0, a, b);
  }
  LongReal_free(a);
  LongReal_free(b);

  path->z0 = z0;
  path->z_min = z_min;
  path->q_min = q;
  const double out = z0 - z_min, in = -z_min, total = out + in;
  path->duration = std::clamp(FLIGHT_BASE_SECONDS + total / FLIGHT_RATE, FLIGHT_MIN_SECONDS, FLIGHT_MAX_SECONDS);
  // The time the log-zoom travel reaches the turn: ease is monotonic.
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; i++) {
    const double mid = 0.5 * (lo + hi);
    (ease(mid) * total < out ? lo : hi) = mid;
  }
  path->turn_time = total > 0 ? hi * path->duration : 0.0;
  return 1;
}

void flight_path_view(const FlightPath* p, double t, LongReal* left, LongReal* right) {
  if (t >= p->duration) {
    *left = flight_copy(p->to_left);
    *right = flight_copy(p->to_right);
    return;
  }
  if (t <= 0) {
    *left = flight_copy(p->from_left);
    *right = flight_copy(p->from_right);
    return;
  }
  const double half = double(p->width / 2);
  const double out = p->z0 - p->z_min, in = -p->z_min;
  const double x = (out + in) * ease(t / p->duration) - out;
  LongReal h = LongReal_fromdouble(half);
  if (x < 0 && out > 0) {
    // Out: zoom about the start's centre.
    const double z = p->z_min + out * soft_abs(x) / soft_abs(out);
    LongReal ends[2] = {p->from_left, p->from_right};
    LongReal* dst[2] = {left, right};
    for (int k = 0; k < 2; k++) {
      LongReal d = sub(ends[k], h);
      LongReal s = flight_scale(d, z - p->z0);
      *dst[k] = LongReal_lincomb(s, h, 1.0, 1.0);
      LongReal_free(d);
      LongReal_free(s);
    }
  } else {
    // In: zoom about the end's centre, which glides to the centre line.
    const double z = in > 0 ? p->z_min + in * soft_abs(std::max(x, 0.0)) / soft_abs(in) : p->z_min;
    const double span = p->duration - p->turn_time;
    const double w = span > 0 ? std::clamp((t - p->turn_time) / span, 0.0, 1.0) : 1.0;
    const double q = p->q_min * (1.0 - w * w * (3.0 - 2.0 * w));
    LongReal ends[2] = {p->to_left, p->to_right};
    LongReal* dst[2] = {left, right};
    for (int k = 0; k < 2; k++) {
      LongReal d = sub(ends[k], h);
      LongReal s = flight_scale(d, std::min(z, 0.0));
      LongReal c = plus_double(h, q);
      *dst[k] = LongReal_lincomb(s, c, 1.0, 1.0);
      LongReal_free(d);
      LongReal_free(s);
      LongReal_free(c);
    }
  }
  LongReal_free(h);
}

void flight_path_free(FlightPath* p) {
  for (LongReal* x : {&p->from_left, &p->from_right, &p->to_left, &p->to_right}) {
    if (x->limbs) LongReal_free(*x);
    *x = LongReal{};
  }
}

// ---- [end view] ----

namespace {

struct Placing {
  Ord target;
  LongReal left, right;
  double half;
  const LocatePath& path;  // the target's, found once: every later position is cut points alone
};

// Moves both ends by one exact shift so that the target lies at screen x `at`.
bool recentre_at(Placing* p, double at) {
  LongReal x;
  locate_path_x(p->path, p->left, p->right, &x);
  LongReal zero = LongReal_fromdouble(0.0);
  LongReal shift = LongReal_lincomb(x, zero, -1.0, 0.0);  // the target's x, negated
  LongReal_free(zero);
  LongReal_free(x);
  for (LongReal* end : {&p->left, &p->right}) {
    LongReal moved = LongReal_lincomb(*end, shift, 1.0, 1.0);
    replace(end, plus_double(moved, at));
    LongReal_free(moved);
  }
  LongReal_free(shift);
  return true;
}

// Where an ordinal near the target lies, found once: from the target's last
// interval where it lies inside it (the elements of the target's sequence),
// from the whole line otherwise.
struct Near {
  LocatePath path;
  bool below_target = false;
  bool found = false;
};

Near near_path(const Placing* p, Ord e) {
  Near n;
  n.below_target = locate_path_below(p->path, p->target, e, &n.path, LOCATE_DEPTH);
  n.found = n.below_target || locate_path(e, &n.path, LOCATE_DEPTH) == PlaceCheck::OK;
  return n;
}

void near_free(Near* n) { locate_path_free(&n->path); }

// The ends of the target's last interval in the current view, for near ones.
struct LastEnds {
  LongReal lo{}, hi{};
};

LastEnds last_ends(const Placing* p) {
  LastEnds e;
  locate_path_ends(p->path, p->left, p->right, &e.lo, &e.hi);
  return e;
}

void last_ends_free(LastEnds* e) {
  LongReal_free(e->lo);
  LongReal_free(e->hi);
}

// The target on the centre line, where the zoom is measured and applied.
bool recentre(Placing* p) { return recentre_at(p, p->half); }

// Zooms by e^z about the centre line, then puts the target back on it exactly.
bool zoom(Placing* p, double z) {
  for (LongReal* end : {&p->left, &p->right}) {
    LongReal d = plus_double(*end, -p->half);
    LongReal s = flight_scale(d, z);
    replace(end, plus_double(s, p->half));
    LongReal_free(d);
    LongReal_free(s);
  }
  return recentre(p);
}

// Distance in pixels from a near ordinal's start to the centre line; < 0 if not found.
double distance_left(Placing* p, const Near& n, const LastEnds& ends) {
  if (!n.found) return -1.0;
  LongReal x;
  if (n.below_target)
    locate_path_x(n.path, ends.lo, ends.hi, &x);
  else
    locate_path_x(n.path, p->left, p->right, &x);
  LongReal d = plus_double(x, -p->half);
  const double v = -flight_to_double(d);
  LongReal_free(x);
  LongReal_free(d);
  return v;
}

double distance_left(Placing* p, const Near& n) {
  LastEnds ends = last_ends(p);
  const double v = distance_left(p, n, ends);
  last_ends_free(&ends);
  return v;
}

// Labels of the sequence whose starts lie at distances g * delta[k] left of
// the centre: element k is labelled when the cut before it (element k - 1)
// lies farther than one label width m from the target, and seen when its
// text starts on screen.
int labels_seen(const std::vector<double>& delta, double g, double m, double room) {
  int n = 0;
  for (size_t k = 1; k < delta.size(); k++)
    if (g * delta[k - 1] > m && g * delta[k] <= room && g * delta[k] > 0) n++;
  return n;
}

bool place_successor(Placing* p) {
  Ord pred = Ord_pred(p->target);
  Near near = near_path(p, pred);
  bool ok = true;
  for (int round = 0; ok && round < 400; round++) {
    const double d = distance_left(p, near);
    if (d < 0) {
      ok = false;
      break;
    }
    const double want = SUCCESSOR_SHARE * 2 * p->half;
    if (d < MEASURE_PIXELS) {
      ok = zoom(p, std::min(MEASURE_ZOOM, std::log(1e4 / std::max(d, 1e-4))));
      continue;
    }
    if (std::fabs(d / want - 1.0) < 1e-6) break;
    ok = zoom(p, std::log(want / d));
  }
  near_free(&near);
  Ord_freetop(pred);
  return ok;
}

// Distances of the first n elements, all found, in *delta.
bool measure(Placing* p, const std::vector<Near>& elems, uint32_t n, std::vector<double>* delta) {
  delta->assign(n, 0.0);
  LastEnds ends = last_ends(p);
  bool ok = true;
  for (uint32_t k = 0; ok && k < n; k++) ok = ((*delta)[k] = distance_left(p, elems[k], ends)) >= 0;
  last_ends_free(&ends);
  return ok;
}

bool place_limit(Placing* p, double m, double room) {
  // A window too narrow for five labels of the wanted width gets as many as it
  // can show: the most seen, once more elements no longer add to them.
  int most_before = 0;
  for (uint32_t n = FIRST_ELEMENTS; n <= MAX_ELEMENTS; n *= 2) {
    FundSeq s = segment_fetch(p->target, n);
    std::vector<Near> elems(n);
    {
      std::vector<LocatePath> paths(n);
      std::unique_ptr<bool[]> inside(new bool[n]);
      locate_path_sequence(p->path, s.elems, n, paths.data(), inside.get());
      for (uint32_t k = 0; k < n; k++) {
        if (inside[k]) {
          elems[k].path = paths[k];
          elems[k].below_target = elems[k].found = true;
        } else {
          elems[k] = near_path(p, s.elems[k]);
        }
      }
    }
    bool ok = true, done = false, more = false;
    // Zoom in until the nearest element is far enough off the target to be
    // measured exactly; the end zoom is then found from the measured distances.
    for (int round = 0; ok; round++) {
      const double nearest = distance_left(p, elems[n - 1]);
      if (nearest < 0 || round > 64) ok = false;
      if (!ok || nearest >= MEASURE_PIXELS) break;
      ok = zoom(p, std::min(MEASURE_ZOOM, std::log(1e4 / std::max(nearest, 1e-4))));
    }
    std::vector<double> delta;
    ok = ok && measure(p, elems, n, &delta);
    if (ok) {
      // The least zoom at which a new label appears and enough are seen.
      double g = 0, g_most = 0;
      int wanted = WANTED_LABELS, most = 0;
      for (uint32_t k = 1; k < n && g == 0; k++) {
        const double gk = m / delta[k - 1] * (1.0 + 1e-3);
        const int seen = labels_seen(delta, gk, m, room);
        if (seen >= WANTED_LABELS) g = gk;
        if (seen > most) {
          most = seen;
          g_most = gk;
        }
      }
      if (g == 0 && most > 0 && (most <= most_before || 2 * n > MAX_ELEMENTS)) {
        g = g_most;
        wanted = most;
      }
      most_before = std::max(most_before, most);
      more = g == 0;
      // Rounding aside the measured labels are seen; a little more zoom if not.
      for (int tries = 0; ok && !more && tries < 8; tries++) {
        ok = zoom(p, std::log(g)) && measure(p, elems, n, &delta);
        done = ok && labels_seen(delta, 1.0, m, room) >= wanted;
        if (done) break;
        g = 1.02;
      }
    }
    for (Near& e : elems) near_free(&e);
    FundSeq_free(s);
    if (!ok) return false;
    if (done) return true;
  }
  return false;
}

}  // namespace

int flight_final_view(Ord target, int32_t width, uint32_t line_height, LongReal* left, LongReal* right,
                      PlaceCheck* why) {
  *left = *right = LongReal{};
  LocatePath path;
  const PlaceCheck check = width <= 0 ? PlaceCheck::UNREACHED : locate_path(target, &path, LOCATE_DEPTH);
  if (why) *why = check;
  if (check != PlaceCheck::OK) return 0;
  const int ok = flight_final_view_on_path(target, path, width, line_height, left, right, why);
  locate_path_free(&path);
  return ok;
}

int flight_final_view_on_path(Ord target, const LocatePath& path, int32_t width, uint32_t line_height,
                              LongReal* left, LongReal* right, PlaceCheck* why) {
  *left = *right = LongReal{};
  if (width <= 0) {
    if (why) *why = PlaceCheck::UNREACHED;
    return 0;
  }
  Placing p{target, {}, {}, double(width / 2), path};
  p.left = LongReal_fromdouble(0.1 * width);
  p.right = LongReal_fromdouble(0.9 * width);
  bool ok = recentre(&p);
  if (ok && Ord_issucc(target)) {
    ok = place_successor(&p);
  } else if (ok && target.count != 0) {
    const double m = 5.0 * line_height;  // the label run's minimum width
    const double room = p.half - line_height / 4;  // a label's text starts L/4 left of its ordinal
    ok = place_limit(&p, m, room);
  }
  // Last, half a pixel to the right, where the read-out measures from: on the
  // centre line itself the start of a leaf narrower than a pixel just right of
  // the target (its successor's) would be the nearer one.
  ok = ok && recentre_at(&p, p.half + FOCUS_MEASURE_OFFSET);
  if (!ok) {
    if (why) *why = PlaceCheck::UNREACHED;
    LongReal_free(p.left);
    LongReal_free(p.right);
    return 0;
  }
  *left = p.left;
  *right = p.right;
  return 1;
}

int flight_beyond_zoom_limit(Ord target) { return locate_check(target) == PlaceCheck::BEYOND_WALL; }

int flight_place(AppState* app, Ord target) {
  font_refresh_named(window_height);
  LongReal left, right;
  if (!flight_final_view(target, window_width, font_line_height, &left, &right)) return 0;
  LongReal_free(app->left_x);
  LongReal_free(app->right_x);
  app->left_x = left;
  app->right_x = right;
  return 1;
}
