// soak_driver.cpp
//   [checks]  longreal_valid, the per-frame invariants
//   [input]   the seeded user: keys, mouse, resizes, frame times
//   [run]     soak_run
//   [system]  resident memory, log file lines
#include "soak/soak_driver.h"

#include <SDL.h>
#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out and
// not taken back (gcc ships no header for its allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/memstack.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/segment.h"
#include "text/draw.h"
#include "text/text_state.h"

// ---- [checks] ----

bool longreal_valid(LongReal a, char* why, size_t why_size) {
  if (a.count < 1 || !a.limbs) {
    std::snprintf(why, why_size, "count %u, limbs %p", a.count, static_cast<void*>(a.limbs));
    return false;
  }
  for (uint32_t i = 0; i < a.count; i++) {
    if (a.limbs[i] > 9999) {
      std::snprintf(why, why_size, "limb %u of %u is %u", i, a.count, a.limbs[i]);
      return false;
    }
  }
  if (a.count >= 2) {
    const uint16_t top = a.limbs[a.count - 1], below = a.limbs[a.count - 2];
    if ((top == 5000 && below <= 4999) || (top == 4999 && below >= 5000)) {
      std::snprintf(why, why_size, "not canonical: top %u over %u, %u limbs", top, below, a.count);
      return false;
    }
  }
  return true;
}

namespace {

// Checks what must hold between frames; false with the reason in stats->failure.
bool frame_invariants(AppState* app, SoakStats* stats) {
  char why[160];
  const LongReal* ends[2] = {&app->left_x, &app->right_x};
  const char* names[2] = {"left_x", "right_x"};
  for (int k = 0; k < 2; k++) {
    if (!longreal_valid(*ends[k], why, sizeof why)) {
      std::snprintf(stats->failure, sizeof stats->failure, "frame %llu: %s invalid: %s",
                    (unsigned long long)stats->frames, names[k], why);
      return false;
    }
    if (ends[k]->count > stats->max_limbs) stats->max_limbs = ends[k]->count;
    if (ends[k]->count > SOAK_MAX_LIMBS) {
      std::snprintf(stats->failure, sizeof stats->failure, "frame %llu: %s has %u limbs (more than %u)",
                    (unsigned long long)stats->frames, names[k], ends[k]->count, SOAK_MAX_LIMBS);
      return false;
    }
  }
  if (!LongReal_lt(app->left_x, app->right_x)) {
    std::snprintf(stats->failure, sizeof stats->failure, "frame %llu: left_x is not below right_x",
                  (unsigned long long)stats->frames);
    return false;
  }
  if (current_memstack != nullptr) {
    std::snprintf(stats->failure, sizeof stats->failure, "frame %llu: an arena is still active",
                  (unsigned long long)stats->frames);
    return false;
  }
  uint32_t used = 0, total = 0;
  MemStack_usage(&app->arena, &used, &total);
  if (used != 0) {
    std::snprintf(stats->failure, sizeof stats->failure, "frame %llu: arena not reset (%u bytes used)",
                  (unsigned long long)stats->frames, used);
    return false;
  }
  if (segment_depth != 0) {
    std::snprintf(stats->failure, sizeof stats->failure, "frame %llu: segment_depth %d after the frame",
                  (unsigned long long)stats->frames, segment_depth);
    return false;
  }
  if (notation_rows.count < 1) {
    std::snprintf(stats->failure, sizeof stats->failure, "frame %llu: no notation row left",
                  (unsigned long long)stats->frames);
    return false;
  }
  if (notation_rows.count > stats->max_rows) stats->max_rows = notation_rows.count;
  return true;
}

// ---- [input] ----

// A key the user holds and lets go of, with its chances per frame (1 in n).
struct HeldKey {
  SDL_Keycode code;
  uint32_t press_one_in;
  uint32_t release_one_in;
};

// Zooming in is held more often than zooming out, so the walk reaches deep
// views; A and S are taps, so the depth limit wanders near "no limit".
const HeldKey held_keys[] = {
    {SDLK_z, 30, 60},       {SDLK_x, 70, 25},      {SDLK_UP, 120, 40},    {SDLK_DOWN, 150, 40},
    {SDLK_RIGHT, 90, 20},   {SDLK_LEFT, 90, 20},   {SDLK_LSHIFT, 50, 50}, {SDLK_RSHIFT, 200, 30},
    {SDLK_LCTRL, 80, 40},   {SDLK_RCTRL, 200, 30}, {SDLK_a, 60, 2},       {SDLK_s, 60, 2},
};
constexpr int HELD_KEY_COUNT = int(sizeof held_keys / sizeof held_keys[0]);

// Notation rows the walk lets accumulate before it aims at Remove.
constexpr uint32_t SOAK_MAX_ROWS = 5;

struct User {
  std::mt19937_64 rng;
  bool held[HELD_KEY_COUNT] = {};
  bool m_held = false;
  uint32_t buttons = 0;       // SDL button numbers held, as bits 1 << n
  int32_t drag_frames = 0;    // frames the current press lasts
  int32_t big_motion = 0;     // >0: this press moves the pointer in big steps
  bool deep = false;          // zoomed as deep as the user goes

  uint32_t one_in(uint32_t n) { return n <= 1 || rng() % n == 0; }
  int32_t range(int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint64_t(hi - lo + 1)); }
};

void push_key(SDL_Keycode code, bool down) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = code;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
  SDL_PushEvent(&e);
}

void push_motion(int32_t x, int32_t y, int32_t xrel, int32_t yrel) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  SDL_PushEvent(&e);
}

void push_button(uint8_t button, bool down) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

void push_wheel(int32_t y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  SDL_PushEvent(&e);
}

void push_size(int32_t w, int32_t h) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.windowID = window ? SDL_GetWindowID(window) : 0;
  e.window.data1 = w;
  e.window.data2 = h;
  SDL_PushEvent(&e);
}

void release_buttons(User* u) {
  for (uint8_t b = 1; b <= 5; b++)
    if (u->buttons & (1u << b)) push_button(b, false);
  u->buttons = 0;
  u->drag_frames = 0;
}

// A point of the line y range of the overlay's notation rows and buttons, aimed
// at a switch, at Add or (when rows pile up) at Remove.
void aim_at_rows(User* u, int32_t* x, int32_t* y) {
  const int32_t L = int32_t(font_line_height ? font_line_height : 1);
  const int32_t rows = int32_t(notation_rows.count);
  const int32_t add_w = int32_t(text_width("Add "));
  const int32_t remove_w = int32_t(text_width("Remove "));
  const int32_t button_y = window_height - (rows + 1) * L;
  switch (u->rng() % 4) {
    case 0:  // Add, unless there are enough rows: then Remove
      *x = uint32_t(rows) >= SOAK_MAX_ROWS ? add_w + u->range(0, remove_w > 1 ? remove_w - 1 : 0)
                                           : u->range(0, add_w > 1 ? add_w - 1 : 0);
      *y = button_y + u->range(0, L - 1);
      break;
    case 1:  // Remove
      *x = add_w + u->range(0, remove_w > 1 ? remove_w - 1 : 0);
      *y = button_y + u->range(0, L - 1);
      break;
    default:  // somewhere over the seven switches of some row
      *x = u->range(0, window_width > 1 ? window_width * 3 / 4 : 1);
      *y = window_height - u->range(1, rows) * L + u->range(0, L - 1);
      break;
  }
}

void mouse_step(User* u, SoakStats* stats) {
  const int32_t W = window_width > 0 ? window_width : 1, H = window_height > 0 ? window_height : 1;
  if (u->buttons) {
    if (--u->drag_frames <= 0) {
      release_buttons(u);
      return;
    }
    // Relative motion while held; the pump adds it up in relative mode.
    const int32_t step = u->big_motion ? 400 : 30;
    int32_t xr = u->range(-step, step), yr = u->range(-step, step);
    if (u->one_in(4)) xr = 0;  // mostly vertical: a drag zoom
    if (u->one_in(4)) yr = 0;  // mostly horizontal: a drag pan
    if (u->one_in(20)) xr = yr;  // exactly diagonal: pans, never zooms
    if (u->deep && yr < 0) yr = -yr;  // deep enough: drags zoom out only
    push_motion(u->range(0, W - 1), u->range(0, H - 1), xr, yr);
    return;
  }
  const uint32_t pick = uint32_t(u->rng() % 1000);
  if (pick < 10) {  // a drag in the middle band, or a press outside it
    const int32_t L = int32_t(font_line_height);
    const bool inside = !u->one_in(4);
    const int32_t y = inside ? u->range(5 * L, H - 5 * L > 5 * L ? H - 5 * L - 1 : 5 * L)
                             : (u->one_in(2) ? u->range(0, 5 * L) : H - u->range(1, 5 * L + 1));
    push_motion(u->range(0, W - 1), y, 0, 0);
    const uint8_t button = uint8_t(u->one_in(3) ? u->range(2, 5) : 1);
    push_button(button, true);
    u->buttons |= 1u << button;
    u->drag_frames = u->range(2, 150);
    u->big_motion = u->one_in(10);
    stats->drags++;
  } else if (pick < 22) {  // a wheel turn anywhere
    push_motion(u->range(0, W - 1), u->range(0, H - 1), 0, 0);
    push_wheel(u->one_in(2) ? 1 : -1);
  } else if (pick < 40) {  // a click on the notation rows or their buttons
    int32_t x, y;
    aim_at_rows(u, &x, &y);
    push_motion(x, y, 0, 0);
    push_button(1, true);
    u->buttons |= 1u << 1;
    u->drag_frames = u->range(1, 3);
    u->big_motion = 0;
    stats->clicks++;
  }
}

// Sizes a resize may ask for, the degenerate ones among them.
void resize_step(User* u, const SoakOptions& opts, SoakStats* stats) {
  if (!u->one_in(120)) return;
  int32_t w = u->range(1, opts.max_width), h = u->range(0, opts.max_height);
  switch (u->rng() % 6) {
    case 0: h = 0; break;
    case 1: w = 1; break;
    case 2: w = 1; h = 0; break;
    default: break;
  }
  // What the pump sees from X. The real window follows only when asked: its
  // own size events arrive when the server gets to them, so a run that resizes
  // it can not be replayed frame for frame.
  if (opts.real_resizes && w >= 16 && h >= 16 && u->one_in(4) && window) SDL_SetWindowSize(window, w, h);
  push_size(w, h);
  stats->resizes++;
}

// Whether the line is zoomed deeper than the user wants to go.
bool too_deep(const AppState* app, const SoakOptions& opts) {
  LongReal span = LongReal_lincomb(app->right_x, app->left_x, 1.0, -1.0);
  const bool deep = span.count > opts.max_span_limbs;
  LongReal_free(span);
  return deep;
}

void key_step(User* u, const AppState* app, const SoakOptions& opts) {
  const bool deep = too_deep(app, opts);
  u->deep = deep;
  for (int k = 0; k < HELD_KEY_COUNT; k++) {
    const HeldKey& key = held_keys[k];
    const bool zoom_in = key.code == SDLK_z || key.code == SDLK_UP;
    const bool zoom_out = key.code == SDLK_x;
    if (deep && (zoom_in || zoom_out)) {
      // Deep enough: let go of zooming in, hold zooming out.
      if (u->held[k] != zoom_out) push_key(key.code, zoom_out);
      u->held[k] = zoom_out;
      continue;
    }
    if (!u->held[k] && u->one_in(key.press_one_in)) {
      push_key(key.code, true);
      u->held[k] = true;
    } else if (u->held[k] && u->one_in(key.release_one_in)) {
      push_key(key.code, false);
      u->held[k] = false;
    } else if (u->held[k] && u->one_in(40)) {
      push_key(key.code, true);  // X autorepeat: another key-down while held
    }
  }
  bool want_m = u->m_held;
  switch (opts.mode) {
    case SoakMode::heap: want_m = false; break;
    case SoakMode::arena: want_m = true; break;
    case SoakMode::mixed: if (u->one_in(u->m_held ? 80 : 120)) want_m = !u->m_held; break;
  }
  if (want_m != u->m_held) push_key(SDLK_m, want_m);
  u->m_held = want_m;
}

// Mostly a steady 60 frames per second; now and then a stall, a burst or a
// clock that did not move.
double frame_time(User* u) {
  static const double odd[] = {0.0, 1e-6, 1e-3, 0.05, 0.25, 0.5, 2.0};
  if (!u->one_in(15)) return 1.0 / 60;
  return odd[u->rng() % (sizeof odd / sizeof odd[0])];
}

void release_everything(User* u) {
  for (int k = 0; k < HELD_KEY_COUNT; k++)
    if (u->held[k]) push_key(held_keys[k].code, false);
  if (u->m_held) push_key(SDLK_m, false);
  release_buttons(u);
  std::memset(u->held, 0, sizeof u->held);
  u->m_held = false;
}

}  // namespace

// ---- [run] ----

bool soak_run(AppState* app, const SoakOptions& opts, SoakStats* stats) {
  User u;
  u.rng.seed(opts.seed);
  // Whatever the display sent before the run is not part of the script.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (uint64_t i = 0; i < opts.frames; i++) {
    if (i + 1 == opts.frames) {
      release_everything(&u);
    } else {
      key_step(&u, app, opts);
      mouse_step(&u, stats);
      resize_step(&u, opts, stats);
    }
    if (pump_events()) {
      std::snprintf(stats->failure, sizeof stats->failure, "frame %llu: the pump read a quit event",
                    (unsigned long long)stats->frames);
      return false;
    }
    if (key_held(KEY_M)) stats->arena_frames++;
    const auto t0 = std::chrono::steady_clock::now();
    app_frame(app, frame_time(&u));
    if (opts.present) app_present();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms > stats->slowest_ms) {
      stats->slowest_ms = ms;
      stats->slowest_frame = stats->frames;
    }
    if (std::getenv("ORDLINE_SOAK_TRACE"))
      std::printf("frame %llu %.2f ms rows %u depth %d limbs %u M %d W %d H %d\n", (unsigned long long)stats->frames, ms,
                  notation_rows.count, depth_limit, app->right_x.count, int(key_held(KEY_M)), window_width, window_height);
    stats->frames++;
    if (!frame_invariants(app, stats)) return false;
  }
  pump_events();
  SDL_SetRelativeMouseMode(SDL_FALSE);
  return true;
}

// ---- [system] ----

uint64_t soak_resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  const int got = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  if (got != 2) return 0;
  return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

uint64_t soak_heap_bytes() {
#if defined(__SANITIZE_ADDRESS__)
  return uint64_t(__sanitizer_get_current_allocated_bytes());
#else
  return uint64_t(mallinfo2().uordblks);
#endif
}

uint64_t soak_file_lines(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  uint64_t lines = 0;
  for (int c; (c = std::fgetc(f)) != EOF;)
    if (c == '\n') lines++;
  std::fclose(f);
  return lines;
}
