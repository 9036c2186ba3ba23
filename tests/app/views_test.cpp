// Deep views on a real GL context: the viewer zoomed far in on famous
// ordinals. The named ones carry their grey names above their labels at the
// centre line; the pictures are kept in the build folder for a person to see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/app.h"
#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/ord.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/locate.h"
#include "support/e2e.h"
#include "support/gl_env.h"
#include "text/text_state.h"

namespace {

struct View {
  const char* name;
  const char* ordinal;  // as ordline-calc reads it
  double decades;
  bool named;
};

const View views[] = {
    {"epsilon0_1e6", "psi_{0}(Omega)", 6, false},
    {"epsilon0_1e50", "psi_{0}(Omega)", 50, false},
    {"bachmann_howard_1e6", "psi_{0}(Omega_{2})", 6, true},
    {"bachmann_howard_1e150", "psi_{0}(Omega_{2})", 150, true},
    {"buchholz_1e50", "psi_{0}(Omega_{omega})", 50, true},
    {"feferman_schutte_1e6", "psi_{0}(psi_{1}(psi_{1}(Omega)))", 6, true},
    {"extended_buchholz_1e50", "psi_{0}(I)", 50, true},
};

struct DeepView : ::testing::TestWithParam<View> {};

// Brightest pixel of a rectangle among pixels with equal channels (greys and white).
int brightest_grey(const std::vector<uint32_t>& px, int W, int x0, int y0, int x1, int y1, int* max_seen) {
  int best = 0, any = 0;
  for (int y = std::max(0, y0); y < y1; y++)
    for (int x = std::max(0, x0); x < std::min(W, x1); x++) {
      uint32_t p = px[size_t(y) * W + x];
      int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if (r == g && g == b) {
        any = std::max(any, r);
        if (r <= 0x80) best = std::max(best, r);
      }
    }
  if (max_seen) *max_seen = any;
  return best;
}

TEST_P(DeepView, NamedOrdinalCarriesItsNameAtTheCentre) {
  const View& view = GetParam();
  const char* why = "";
  ASSERT_TRUE(test_gl_open(864, 648, &why)) << why;
  input_reset();
  AppState app;
  app_start(&app);
  CalcParse parsed = calc_parse(view.ordinal, std::strlen(view.ordinal));
  ASSERT_TRUE(parsed.ok) << parsed.message;
  LongReal left, right;
  ASSERT_TRUE(locate_view(parsed.value, window_width, view.decades, 0.0, &left, &right));
  LongReal_free(app.left_x);
  LongReal_free(app.right_x);
  app.left_x = left;
  app.right_x = right;

  // Deep views mean deeply nested ordinals: the frame runs on the big stack the
  // viewer itself uses, with the GL context moved over to that thread.
  struct Job {
    AppState* app;
    std::vector<uint32_t> px;
    int W = 0, H = 0;
  } job{&app, {}, 0, 0};
  SDL_GL_MakeCurrent(window, nullptr);
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        SDL_GL_MakeCurrent(window, gl_context);
        test_gl_clear();
        app_frame(j->app, 1.0 / 60.0);
        j->px = test_read_frame(&j->W, &j->H);
        SDL_GL_MakeCurrent(window, nullptr);
      },
      &job);
  SDL_GL_MakeCurrent(window, gl_context);
  const int W = job.W, H = job.H;
  const std::vector<uint32_t>& px = job.px;
  Screenshot shot;
  shot.width = W;
  shot.height = H;
  shot.pixels = px;
  shot.save_png(std::string(ORDLINE_BUILD_DIR) + "/view-" + view.name + ".png");

  // The label of the ordinal at the centre stands above the strip at x = W/2.
  const int L = int(font_line_height);
  const int cx = W / 2;
  const int stroke_top = int(0.1 * H + 0.9 * H * cx / W - 0.05 * H);
  int white = 0;
  brightest_grey(px, W, cx - L, stroke_top - 3 * L, cx + 4 * L, stroke_top, &white);
  EXPECT_GE(white, 200) << "a white label above the centre";
  // The name line sits above the notation line, in the smaller grey font.
  int grey = brightest_grey(px, W, cx - L, stroke_top - 4 * L, cx + 8 * L, stroke_top - (3 * L) / 2 - 1, nullptr);
  if (view.named)
    EXPECT_GE(grey, 96) << "grey name above the label";
  else
    EXPECT_LT(grey, 64) << "no name for an unnamed ordinal";

  Ord_free(parsed.value);
  app_finish(&app);
}

INSTANTIATE_TEST_SUITE_P(Views, DeepView, ::testing::ValuesIn(views),
                         [](const ::testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

}  // namespace
