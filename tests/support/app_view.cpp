/*
 * Puts a parsed ordinal into an app's view and runs frames or label passes over it on the big
 * stack. The view is carried by the app's left_x and right_x, so a placement must come before the
 * frame or label pass meant to show it. A job struct on the caller's stack takes arguments in and
 * pixels out.
 */
#include "support/app_view.h"

#include <SDL.h>

#include <cstring>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "platform/window.h"
#include "plot/locate.h"
#include "support/gl_env.h"
#include "text/text_state.h"

bool test_app_view(AppState* app, const char* ordinal, double decades, std::string* why, double offset) {
  CalcParse parsed = calc_parse(ordinal, std::strlen(ordinal));
  if (!parsed.ok) {
    *why = parsed.message;
    return false;
  }
  LongReal left, right;
  const bool placed = locate_view(parsed.value, window_width, decades, offset, &left, &right, 1u << 16) != 0;
  Ord_free(parsed.value);
  if (!placed) {
    *why = "the ordinal cannot be located";
    return false;
  }
  // The old ends go only once the new ones exist, so a failed parse or placement leaves the app's
  // view as it was.
  LongReal_free(app->left_x);
  LongReal_free(app->right_x);
  app->left_x = left;
  app->right_x = right;
  return true;
}

std::vector<uint32_t> test_app_frame_on_big_stack(AppState* app, int* w, int* h) {
  struct Job {
    AppState* app;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
  } job{app, {}, 0, 0};
  SDL_GL_MakeCurrent(window, nullptr);
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        SDL_GL_MakeCurrent(window, gl_context);
        test_gl_clear();
        app_frame(j->app, 1.0 / 60.0);
        j->px = test_read_frame(&j->w, &j->h);
        // A context is current on one thread at a time: released here, it can be taken back below.
        SDL_GL_MakeCurrent(window, nullptr);
      },
      &job);
  SDL_GL_MakeCurrent(window, gl_context);
  *w = job.w;
  *h = job.h;
  return job.px;
}

void test_app_label_run(AppState* app, SegmentCallback leaf) {
  struct Job {
    AppState* app;
    SegmentCallback leaf;
  } job{app, leaf};
  run_with_big_stack(
      [](void* p) {
        const Job* j = static_cast<Job*>(p);
        Segment v = j->app->view;
        v.lo = j->app->left_x;
        v.hi = j->app->right_x;
        v.minwidth = float(5 * font_line_height);
        plotline(j->leaf, v);
      },
      &job);
}
