#include "app/app.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/export.h"
#include "app/options.h"
#include "app/overlay.h"
#include "app/travel.h"
#include "diag/report.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/labels.h"
#include "plot/segment.h"
#include "plot/strip.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/text_state.h"

const char* const WINDOW_TITLE = "Ordinal numbers to the extended Buchholz ordinal";

namespace {
constexpr uint32_t CENTRE_LINE_COLOUR = 0x000080;
// P writes the frame it is pressed in to a picture file.
constexpr int KEY_P = 'p';
}  // namespace

int app_main() {
  if (!GRAPHICS(0, 0, WINDOW_TITLE)) return 1;  // GRAPHICS has said why
  LOOP();
  return 0;
}

double app_clock() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

static void draw_centre_line();

namespace {
// The ends of the view the last frame drew: a frame whose view differs moves.
LongReal drawn_left{}, drawn_right{};
bool drawn_any = false;

bool same_point(LongReal a, LongReal b) { return !LongReal_lt(a, b) && !LongReal_lt(b, a); }

LongReal copy_point(LongReal a) {
  LongReal zero = LongReal_fromdouble(0.0);
  LongReal r = LongReal_lincomb(a, zero, 1.0, 0.0);
  LongReal_free(zero);
  return r;
}

void forget_drawn_view() {
  LongReal_free(drawn_left);
  LongReal_free(drawn_right);
  drawn_left = drawn_right = LongReal{};
  drawn_any = false;
}

// Whether the view moved since the last frame, which it then becomes. The
// copies are kept on the heap, never in the frame's arena.
bool view_moves(const AppState* app) {
  const bool moves = !drawn_any || !same_point(app->left_x, drawn_left) || !same_point(app->right_x, drawn_right);
  if (moves) {
    MemStack* arena = current_memstack;
    current_memstack = nullptr;
    forget_drawn_view();
    drawn_left = copy_point(app->left_x);
    drawn_right = copy_point(app->right_x);
    drawn_any = true;
    current_memstack = arena;
  }
  return moves;
}
}  // namespace

// The labels are gathered first and drawn after the read-out, which they
// stay clear of, as of the frame rate (the arena read-out comes in between).
static void draw_labels_and_focus(Segment view, AppState* arena_of) {
  labels_keep_out[0] = overlay_legend_box();
  labels_keep_out[1] = overlay_rows_box();
  labels_begin();
  plotline(labelleaf, view);
  labels_share();
  if (arena_of && arena_of->arena_active_this_frame) {
    overlay_arena(&arena_of->arena);
    MemStack_reset(&arena_of->arena);
    current_memstack = nullptr;
  }
  const TextBox fps = overlay_fps_box();
  focus_keep_out = fps;
  drawfocus(float(window_width / 2), view);
  labels_avoid[0] = focus_readout_box;
  labels_avoid[1] = fps;
  labels_draw();
}

// Draws once what a frame draws, into the back buffer, which is then cleared:
// the first uses of GL states, the named fonts' variants and atlases, and the
// software rasteriser's compiled shaders are paid here rather than in the
// first frames. The kept expansions of this run are dropped, so the first
// frame is still a whole picture of its own view.
static void warm_up(const AppState* app) {
  Segment view{};
  view.left = 0.0f;
  view.right = float(window_width);
  view.ytop = float(0.1 * window_height);
  view.ybottom = float(window_height);
  view.ticklen = float(0.05 * window_height);
  view.lo = app->left_x;
  view.hi = app->right_x;
  font_refresh_named(window_height);
  overlay_fps(1.0 / 60.0);
  draw_centre_line();
  resetcolumns(view);
  view.minwidth = 1.0f;
  plotline(bandleaf, view);
  drawstrip(view);
  view.minwidth = float(5 * font_line_height);
  text_begin();
  draw_labels_and_focus(view, nullptr);
  overlay_legend();
  overlay_notation_rows();
  text_end();
  glFinish();
  segment_cache_clear();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
}

void app_start(AppState* app) {
  font_startup();
  MemStack_create(&app->arena);
  notation_rows_create();
  double W0 = window_width;
  app->left_x = LongReal_fromdouble((W0 - LINE_SPAN_AT_START * W0) * 0.5);
  app->right_x = LongReal_fromdouble(0.5 * (W0 + LINE_SPAN_AT_START * W0));
  app->minspan = LINE_SPAN_AT_START * W0;
  app->prev_time = app_clock();
  app->nav = NavState{};
  app->view = Segment{};
  app->arena_active_this_frame = false;
  segment_cache_enabled = 1;
  segment_spread_enabled = 1;
  travel_start();
  if (window_width == 0) {
    report_inner("ord", 102, REPORT_FATAL, "GRAPHICS() macro not called at LOOP start, or no resolution specified",
                 0);
  }
  warm_up(app);
  pump_events();
}

static void draw_centre_line() {
  GLboolean lighting = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  glLineWidth(1.0f);
  glColor3ub((CENTRE_LINE_COLOUR >> 16) & 255, (CENTRE_LINE_COLOUR >> 8) & 255, CENTRE_LINE_COLOUR & 255);
  // Through the middle of pixel column width/2, the column the focus run looks at.
  glBegin(GL_LINES);
  glVertex2d(window_width / 2 + 0.5, 0);
  glVertex2d(window_width / 2 + 0.5, window_height);
  glEnd();
  if (lighting) glEnable(GL_LIGHTING);
}

void app_frame(AppState* app, double dt) {
  segment_frame_begin();
  const int32_t W = window_width, H = window_height;
  Segment& view = app->view;
  view.left = 0.0f;
  view.right = float(W);
  view.ytop = float(0.1 * H);
  view.ybottom = float(H);
  view.ticklen = float(0.05 * H);

  font_refresh_named(H);
  // The go-to box takes its keys first; a flight sets the ends itself.
  const bool flown = travel_frame(app, dt);
  // A picture run asks for its frame itself; P asks, but not while the go-to
  // box takes the key (a typed p is text).
  overlay_picture_frame = overlay_picture_frame || navigation_key_newly(KEY_P);
  navigation_keys(&app->nav, dt);
  overlay_fps(dt);
  // The page's wheel zooms about the pointer, except over the notation rows,
  // where a wheel turn toggles a switch as a click does.
  navigation_pointer(&app->nav, mouse_y >= int32_t(overlay_rows_box().y0));
  navigation_mouse(&app->nav, dt, font_line_height);
  if (!flown) navigation_update(&app->nav, &app->left_x, &app->right_x, app->minspan);
  draw_centre_line();

  app->arena_active_this_frame = navigation_key(KEY_M);
  if (app->arena_active_this_frame) current_memstack = &app->arena;

  view.lo = app->left_x;
  view.hi = app->right_x;
  segment_view_moving = view_moves(app);
  resetcolumns(view);
  view.minwidth = 1.0f;
  plotline(bandleaf, view);
  drawstrip(view);
  view.minwidth = float(5 * font_line_height);
  // From the labels to the notation rows only texts are drawn: one array.
  text_begin();
  draw_labels_and_focus(view, app);
  segment_cache_sweep();
  overlay_legend();
  overlay_notation_rows();
  text_end();
  overlay_goto_box(&travel_box);
  overlay_status();
  overlay_help();
}

void app_present() {
  glFinish();
  SDL_GL_SwapWindow(window);
#ifndef __EMSCRIPTEN__
  app_clear_frame();
#endif
}

void app_clear_frame() {
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  if (clear[0] != 0.0f || clear[1] != 0.0f || clear[2] != 0.0f) glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
}

void app_finish(AppState* app) {
  current_memstack = nullptr;
  forget_drawn_view();
  segment_view_moving = 0;
  travel_finish();
  segment_cache_clear();
  segment_spread_enabled = 0;
  MemStack_release(&app->arena);
  notation_rows_release();
  LongReal_free(app->left_x);
  LongReal_free(app->right_x);
  app->left_x = app->right_x = LongReal{};
}

bool app_loop_step(AppState* app) {
  double now = app_clock();
  double dt = now - app->prev_time;
  app_frame(app, dt);
  if (overlay_picture_frame) export_viewer_frame();
  overlay_picture_frame = false;
  app_present();
  app->prev_time = now;
  return !(pump_events() || travel_quit_requested());
}

void LOOP() {
  AppState app;
  app_start(&app);
  char why[600];
  if (!options_apply(app_options, &app, why, sizeof why)) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(2);
  }
  while (app_loop_step(&app)) {
  }
  app_finish(&app);
}
