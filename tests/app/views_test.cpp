// Deep views on a real GL context: the viewer zoomed far in on famous
// ordinals. The named ones carry their grey names above their labels at the
// centre line; the pictures are kept in the build folder for a person to see.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app.h"
#include "ordinal/markup.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/labels.h"
#include "plot/notation.h"
#include "plot/segment.h"
#include "support/app_view.h"
#include "support/e2e.h"
#include "support/gl_env.h"
#include "text/text_state.h"

namespace {

struct View {
  const char* name;
  const char* ordinal;  // as ordline-calc reads it
  double decades;
  bool named;
  bool seventh = false;  // the row writes varphi(a_n,...,a_0): names stay
};

const View views[] = {
    {"epsilon0_1e6", "psi_{0}(Omega)", 6, false},
    {"epsilon0_1e50", "psi_{0}(Omega)", 50, false},
    {"bachmann_howard_1e6", "psi_{0}(Omega_{2})", 6, true},
    {"bachmann_howard_1e150", "psi_{0}(Omega_{2})", 150, true},
    {"buchholz_1e50", "psi_{0}(Omega_{omega})", 50, true},
    {"feferman_schutte_1e6", "psi_{0}(psi_{1}(psi_{1}(Omega)))", 6, true},
    {"feferman_schutte_1e6_varphi", "psi_{0}(psi_{1}(psi_{1}(Omega)))", 6, true, true},
    {"ackermann_1e6_varphi", "psi_{0}(psi_{1}(psi_{1}(Omega.2)))", 6, true, true},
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
  GrowArray_at<NotationRow>(&notation_rows, 0).flag[ROW_VEBLEN_N] = view.seventh;
  std::string placed;
  ASSERT_TRUE(test_app_view(&app, view.ordinal, view.decades, &placed)) << placed;

  int W = 0, H = 0;
  const std::vector<uint32_t> px = test_app_frame_on_big_stack(&app, &W, &H);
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
  // The name line sits above the notation line, in the smaller grey font:
  // many pixels of the name's greys (the edges of white labels near it give
  // a few such greys too).
  int name_grey = 0;
  for (int y = std::max(0, stroke_top - 4 * L); y < stroke_top - (3 * L) / 2 - 1; y++)
    for (int x = cx - L; x < std::min(W, cx + 8 * L); x++) {
      const uint32_t p = px[size_t(y) * W + x];
      const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      name_grey += r == g && g == b && r >= 96 && r <= 0x80;
    }
  if (view.named)
    EXPECT_GE(name_grey, 80) << "grey name above the label";
  else
    EXPECT_LT(name_grey, 40) << "no name for an unnamed ordinal";

  app_finish(&app);
}

INSTANTIATE_TEST_SUITE_P(Views, DeepView, ::testing::ValuesIn(views),
                         [](const ::testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Frames a viewer may take to finish a jump 10^150 deep (a sanitizer's build
// is many times slower, so it takes many more frames than the viewer does).
constexpr int SPREAD_MAX_FRAMES = 400;

// A jump from a steady view far into the line is a burst of expansions: the
// first frames draw what is ready, and the first frame that leaves nothing for
// later draws exactly what a fresh viewer draws of that view in one frame.
// A viewer at 864 x 648 that has drawn its home view (kept), finished
// however its test ends.
class SpreadJump : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* why = "";
    ASSERT_TRUE(test_gl_open(864, 648, &why)) << why;
    input_reset();
    app_start(&app);
    started = true;
    (void)test_app_frame_on_big_stack(&app, &W, &H);
  }
  void TearDown() override {
    if (started) app_finish(&app);
  }
  AppState app;
  bool started = false;
  int W = 0, H = 0;
};

TEST_F(SpreadJump, DeepJumpEndsInTheWholePicture) {
  std::string placed;
  ASSERT_TRUE(test_app_view(&app, "psi_{0}(I)", 150, &placed)) << placed;
  uint64_t left = segment_deferred_count;
  std::vector<uint32_t> px = test_app_frame_on_big_stack(&app, &W, &H);
  EXPECT_GT(segment_deferred_count, left) << "the jump's first frame leaves expansions for later";
  int frames = 1;
  for (; frames < SPREAD_MAX_FRAMES && segment_deferred_count != left; frames++) {
    left = segment_deferred_count;
    px = test_app_frame_on_big_stack(&app, &W, &H);
  }
  ASSERT_EQ(segment_deferred_count, left) << "still leaving expansions after " << frames << " frames";
  app_finish(&app);
  started = false;

  AppState fresh;
  app_start(&fresh);
  ASSERT_TRUE(test_app_view(&fresh, "psi_{0}(I)", 150, &placed)) << placed;
  int W1 = 0, H1 = 0;
  const std::vector<uint32_t> whole = test_app_frame_on_big_stack(&fresh, &W1, &H1);
  app_finish(&fresh);
  ASSERT_EQ(W1, W);
  ASSERT_EQ(H1, H);
  EXPECT_TRUE(px == whole) << "the steady picture after " << frames << " frames differs from one whole frame";
}

// Labels of ordinals newly in view wait for the frame's share for their
// texts: a frame whose share is spent from its start (held) leaves them out
// and counts them, and the next frames draw them all.
TEST_F(SpreadJump, LabelsNewlyInViewWaitForTheirShare) {
  auto left_out = [] {
    int n = 0;
    for (const LabelText& t : labels_frame()) n += t.kind == LabelKind::label && t.source.empty() && !t.drawn;
    return n;
  };
  EXPECT_EQ(left_out(), 0) << "the first frame is whole";
  std::string placed;
  ASSERT_TRUE(test_app_view(&app, "psi_{0}(Omega_{2})", 8, &placed)) << placed;
  const uint64_t d0 = segment_deferred_count;
  segment_spread_hold(true);
  (void)test_app_frame_on_big_stack(&app, &W, &H);
  segment_spread_hold(false);
  const int held = left_out();
  EXPECT_GT(held, 0) << "the held frame leaves the new labels out";
  EXPECT_GE(segment_deferred_count - d0, uint64_t(held)) << "and counts them";
  uint64_t left = segment_deferred_count;
  int frames = 0;
  do {
    left = segment_deferred_count;
    (void)test_app_frame_on_big_stack(&app, &W, &H);
  } while (++frames < SPREAD_MAX_FRAMES && segment_deferred_count != left);
  ASSERT_EQ(segment_deferred_count, left) << "still leaving work after " << frames << " frames";
  EXPECT_EQ(left_out(), 0) << "every label is made once the frames have had their share";
  int drawn = 0;
  for (const LabelText& t : labels_frame()) drawn += t.kind == LabelKind::label && t.drawn;
  EXPECT_GT(drawn, 0);
}

}  // namespace
