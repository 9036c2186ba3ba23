// navigation.cpp
//   [constants]  rates, step cap, drag band, zoom sub-steps
//   [keys]       navigation_keys
//   [mouse]      navigation_mouse
//   [update]     navigation_pointer, navigation_update
#include "app/navigation.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "platform/input.h"
#include "platform/window.h"
#include "plot/segment.h"

int32_t depth_limit = -1;
bool navigation_dragging = false;

namespace {
uint8_t blocked[KEY_TABLE_SIZE];
}  // namespace

void navigation_block_keys(bool box_open) {
  for (int i = 0; i < KEY_TABLE_SIZE; i++) {
    if (!key_table[i])
      blocked[i] = 0;
    else if (box_open)
      blocked[i] = 1;
  }
}

void navigation_unblock_keys() {
  for (uint8_t& b : blocked) b = 0;
}

bool navigation_key(int index) { return key_held(index) && !blocked[index]; }
bool navigation_key_newly(int index) { return key_newly_pressed(index) && !blocked[index]; }

namespace {

constexpr double ZOOM_RATE = 3.0;         // e-folds per second
constexpr double SHIFT_RATE = 9.0;        // with Shift
constexpr double CTRL_FACTOR = 0.3;       // with Ctrl
constexpr double MAX_KEY_STEP = 0.3;      // one slow frame never zooms by keys more than e^0.3
constexpr double MAX_PAN_TIME = 0.2;      // a slow frame pans at most 0.2 window widths
constexpr uint32_t BAND_LINES = 5;        // the drag band leaves 5 text lines free at top and bottom
// LongReal_lincomb needs |f| + 1 < 10000 and applies f to four decimals: a larger
// or smaller factor is applied as several zooms within these bounds (0.01 keeps
// the rounding of a zoom-out step within 0.5 %).
constexpr double ZOOM_STEP_MAX = 1000.0;
constexpr double ZOOM_STEP_MIN = 0.01;
// A drag can ask for any factor; beyond these the double itself gives out.
constexpr double ZOOM_FRAME_MAX = 1e300;
constexpr double ZOOM_FRAME_MIN = 1e-300;
// A burst of wheel events or a wide pinch in one frame zooms at most this far
// (a frame of held Shift+Z reaches 0.3).
constexpr double POINTER_MAX_EFOLDS = 3.0;

// Zoom by g about x = c, then move left by pan: x -> g x + c (1 - g) - pan.
void apply(LongReal* left_x, LongReal* right_x, double g, double c, int32_t pan) {
  const double k = c * (1.0 - g) - pan;
  for (LongReal* end : {left_x, right_x}) {
    LongReal shift = LongReal_fromdouble(k);
    LongReal moved = LongReal_lincomb(*end, shift, g, 1.0);
    LongReal_free(shift);
    LongReal_free(*end);
    *end = moved;
  }
}

}  // namespace

void navigation_keys(NavState* nav, double dt) {
  nav->rate = shift ? SHIFT_RATE : ZOOM_RATE;
  if (ctrl) nav->rate *= CTRL_FACTOR;
  const double step = std::fmin(dt * nav->rate, MAX_KEY_STEP);
  nav->f = 1.0;
  if (navigation_key(KEY_Z) || navigation_key(KEY_UP)) nav->f = std::exp(step);
  if (navigation_key(KEY_X) || navigation_key(KEY_DOWN)) nav->f *= std::exp(-step);
  if (navigation_key_newly(KEY_A)) {
    depth_limit--;
    if (depth_limit < 0) depth_limit = -1;
  }
  if (navigation_key_newly(KEY_S)) depth_limit++;
}

void navigation_mouse(NavState* nav, double dt, uint32_t line_height) {
  const int32_t band = int32_t(BAND_LINES * line_height);
  const int32_t half_w = window_width / 2, half_h = window_height / 2;
  nav->dx = nav->dy = 0;
  if (mouse_buttons && mouse_y >= band && mouse_y < window_height - band) {
    if (!navigation_dragging) {
      // The pointer is not centred here, so the next offsets include its
      // distance from the centre at the start of the drag.
      SDL_SetRelativeMouseMode(SDL_TRUE);
      navigation_dragging = true;
    } else {
      nav->dx = mouse_x - half_w;
      nav->dy = mouse_y - half_h;
      mouse_x = half_w;
      mouse_y = half_h;
      if (prev_mouse_buttons && std::abs(nav->dy) > std::abs(nav->dx) && half_h > 0)
        nav->f *= std::exp(-(nav->dy * nav->rate) / half_h);
    }
  } else {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    navigation_dragging = false;
  }
  const int32_t arrows = int32_t(navigation_key(KEY_RIGHT)) - int32_t(navigation_key(KEY_LEFT));
  nav->pan = int32_t(std::trunc(arrows * std::fmin(MAX_PAN_TIME, dt) * window_width + nav->dx));
}

namespace {
// Zooms the ends by f about x = c (never below minspan on screen, never deeper
// at the counting wall), then moves them left by pan.
void zoom_about(LongReal* left_x, LongReal* right_x, double f, double c, int32_t pan, double minspan) {
  // The span from the exact difference: with both ends more than 5 limbs out on
  // one side their doubles are the same clamp, and a span of 0 would ask for an
  // endless zoom-in.
  LongReal d = LongReal_lincomb(*right_x, *left_x, 1.0, -1.0);
  const double span = LongReal_asdouble(d);
  LongReal_free(d);
  f = std::fmax(f, minspan / span);
  // Deeper than the plotter's counting bound the line could not be subdivided.
  if (segment_wall_band && f > 1.0) f = 1.0;
  f = std::fmin(std::fmax(f, ZOOM_FRAME_MIN), ZOOM_FRAME_MAX);
  for (; f > ZOOM_STEP_MAX; f /= ZOOM_STEP_MAX) apply(left_x, right_x, ZOOM_STEP_MAX, c, 0);
  for (; f < ZOOM_STEP_MIN; f /= ZOOM_STEP_MIN) apply(left_x, right_x, ZOOM_STEP_MIN, c, 0);
  // The shift uses the factor as it will be applied, so the centre stays put;
  // a factor that rounds to 1 without a pan leaves both ends exactly as they are.
  const double g = LongReal_coef(f);
  if (g == 1.0 && pan == 0) return;
  apply(left_x, right_x, g, c, pan);
}
}  // namespace

void navigation_pointer(NavState* nav, bool over_controls) {
  nav->pointer_f = 1.0;
  nav->pointer_x = pointer_zoom_x;
  if (pointer_zoom == 0.0 || over_controls) return;
  nav->pointer_f = std::exp(std::fmin(std::fmax(pointer_zoom, -POINTER_MAX_EFOLDS), POINTER_MAX_EFOLDS));
  mouse_buttons &= ~(MOUSE_WHEEL_UP | MOUSE_WHEEL_DOWN);
}

void navigation_update(NavState* nav, LongReal* left_x, LongReal* right_x, double minspan) {
  zoom_about(left_x, right_x, nav->f, window_width / 2, nav->pan, minspan);
  if (nav->pointer_f != 1.0) zoom_about(left_x, right_x, nav->pointer_f, nav->pointer_x, 0, minspan);
}
