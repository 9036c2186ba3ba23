// Deep views whose texts do not fit: labels end inside the window and stop
// short of the legend and the notation rows, the read-out takes at most three
// lines above the rows, and every text drawn went through the markup passes.
// Frames of the real frame loop on a real GL context, and pictures that
// `ordline --png` writes, against the home view pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/overlay.h"
#include "app/travel.h"
#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/elide.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/fit.h"
#include "plot/focus.h"
#include "plot/labels.h"
#include "plot/notation.h"
#include "plot/segment.h"
#include "support/app_view.h"
#include "support/descent.h"
#include "support/e2e.h"
#include "support/gl_env.h"
#include "support/picture.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/markup_text.h"
#include "text/text_state.h"

namespace {

constexpr int W = 864, H = 648;

// Every ^ and _ became a size record: the text was laid out by the passes.
bool laid_out(const char* t) {
  for (const char* p = t; *p; p += markup_step(p))
    if (*p == '^' || *p == '_') return false;
  return true;
}

// A deep ordinal from a random descent from psi_0(I) (the first few elements
// of each fundamental sequence, the limit part of a successor), as
// ordline-calc reads it.
std::string deep_descent_text(uint32_t seed, int steps) {
  struct Job {
    uint32_t seed;
    int steps;
    std::string text;
  } job{seed, steps, {}};
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        std::mt19937 rng(j->seed);
        CalcParse top = calc_parse("psi_{0}(I)", 10);
        Ord cur = Ord_copy(top.value);
        for (int k = 0; k < j->steps; k++) {
          cur = descent_step(cur, top.value, rng);
        }
        char* t = Ord_markup(cur, TRAVEL_COPY_ROW);
        j->text = t;
        std::free(t);
        Ord_free(cur);
        Ord_free(top.value);
      },
      &job);
  return job.text;
}

// The label pass once more, checking each label line's text where labelleaf
// draws it.
struct LabelCheck {
  int lines = 0, shortened = 0, bad_fit = 0, raw = 0, none = 0;
};
LabelCheck* label_check = nullptr;

void check_leaf(Segment seg) {
  const uint32_t L = font_line_height;
  const float margin = float(10 * L);
  if (LongReal_ltd(seg.lo, double(seg.left - margin)) || LongReal_ged(seg.lo, double(seg.right + margin))) return;
  const float x = float(LongReal_asdouble(seg.lo));
  float y = (seg.ybottom - seg.ytop) * (x - seg.left) / (seg.right - seg.left) + (seg.ytop - seg.ticklen);
  for (uint32_t r = 0; r < notation_rows.count; r++) {
    const float pen = x - float(L / 4);
    y -= float((3 * L) / 2);
    if (pen >= float(window_width)) continue;
    FitPlace place;
    place.x = pen;
    place.y = y;
    place.right = float(window_width);
    for (int k = 0; k < FIT_KEEP_OUTS; k++) place.keep_out[k] = labels_keep_out[k];
    bool kept = true;
    char* t = segment_memo_display(nullptr, seg.lower, GrowArray_at<NotationRow>(&notation_rows, r).flag, place, &kept);
    label_check->lines++;
    if (!t) {
      label_check->none++;
      continue;
    }
    label_check->bad_fit += !text_fits(t, pen, y, float(window_width), labels_keep_out, FIT_KEEP_OUTS);
    label_check->raw += !laid_out(t);
    // Shortened: cut around the ellipsis, or compact (a map's brace drawn).
    bool shortened = false;
    for (const char* p = t; *p; p += markup_step(p)) shortened |= *p == ELIDE_MARK || *p == '{';
    label_check->shortened += shortened;
    std::free(t);
  }
}

struct View {
  const char* name;
  const char* ordinal;  // null: the deep descent
  double decades;
};
const View views[] = {
    {"bachmann_howard_1e150", "psi_{0}(Omega_{2})", 150},
    {"zoom_1e150", "psi_{0}(Omega)", 150},
    {"deep_descent", nullptr, 0},
};

struct FitView : ::testing::TestWithParam<View> {};

bool boxes_equal(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const TextBox& box, int* differ) {
  *differ = 0;
  for (int y = int(box.y0); y < int(box.y1) && y < H; y++)
    for (int x = int(box.x0); x < int(box.x1) && x < W; x++) *differ += a[size_t(y) * W + x] != b[size_t(y) * W + x];
  return *differ == 0;
}

TEST_P(FitView, LabelsAndReadOutKeepToTheirPlaces) {
  const View& view = GetParam();
  const char* why = "";
  ASSERT_TRUE(test_gl_open(W, H, &why)) << why;
  input_reset();
  AppState app;
  app_start(&app);
  int w = 0, h = 0;
  const std::vector<uint32_t> home = test_app_frame_on_big_stack(&app, &w, &h);
  ASSERT_EQ(w, W);
  std::string placed;
  if (view.ordinal) {
    ASSERT_TRUE(test_app_view(&app, view.ordinal, view.decades, &placed)) << placed;
  } else {
    const std::string text = deep_descent_text(2, 120);
    ASSERT_GT(text.size(), 1000u);
    CalcParse p = calc_parse(text.c_str(), text.size());
    ASSERT_TRUE(p.ok);
    ASSERT_TRUE(flight_place(&app, p.value));
    Ord_free(p.value);
  }
  const std::vector<uint32_t> px = test_app_frame_on_big_stack(&app, &w, &h);
  picture_of(px, w, h).save_png(std::string(ORDLINE_BUILD_DIR) + "/fit-" + view.name + ".png");

  // The legend and the notation rows (left of the strip) are the home view's.
  const TextBox legend = overlay_legend_box();
  int differ = 0;
  EXPECT_TRUE(boxes_equal(home, px, legend, &differ)) << differ << " pixels of the legend differ";
  TextBox rows = overlay_rows_box();
  rows.x1 = float(W / 2);
  EXPECT_TRUE(boxes_equal(home, px, rows, &differ)) << differ << " pixels of the notation rows differ";

  // Every label line fits its place and was laid out by the markup passes.
  LabelCheck c;
  label_check = &c;
  test_app_label_run(&app, check_leaf);
  label_check = nullptr;
  EXPECT_GT(c.lines, 5);
  EXPECT_GT(c.shortened, 0) << "deep labels are compact or cut around the ellipsis";
  EXPECT_EQ(c.bad_fit, 0);
  EXPECT_EQ(c.raw, 0);

  // The read-out: at most three lines that end above the rows, and nothing of
  // it over them (the rows compared above).
  bool found = false;
  Segment v = app.view;
  v.lo = app.left_x;
  v.hi = app.right_x;
  Ord shown = focus_readout_ordinal(float(W / 2), v, &found);
  ASSERT_TRUE(found);
  const float rows_top = overlay_rows_box().y0;
  font_select_named("bigger");
  const FitPlace place = focus_readout_place(float(W / 2), W, H, rows_top);
  bool kept = true;
  char* t = segment_memo_display(nullptr, shown, GrowArray_at<NotationRow>(&notation_rows, 0).flag, place, &kept);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(laid_out(t));
  FitLines lines;
  ASSERT_TRUE(fit_wrapped_lines(place, t, &lines));
  EXPECT_LE(lines.count, 3) << "three lines at most";
  EXPECT_LE(lines.box.y1, rows_top);
  std::free(t);
  font_select_named("normal");
  int lit = 0;
  for (int yy = int(lines.box.y0); yy < int(rows_top); yy++)
    for (int xx = 0; xx < W / 3; xx++) lit += px[size_t(yy) * W + xx] == 0xFFFFFF;
  EXPECT_GT(lit, 50) << "the read-out is drawn there";
  Ord_free(shown);
  app_finish(&app);
}

INSTANTIATE_TEST_SUITE_P(Views, FitView, ::testing::ValuesIn(views),
                         [](const ::testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

// `ordline --png` at 10^150: legend and notation rows as in the home picture.
TEST(FitPicture, DeepPictureKeepsLegendAndRowsAsAtHome) {
  const std::string dir = picture_dir();
  std::string err;
  ASSERT_EQ(ordline_headless({"--png", dir + "/home.png"}, dir, &err), 0) << err;
  ASSERT_EQ(ordline_headless({"--png", dir + "/deep.png", "--goto", "psi_{0}(Omega_{2})", "--zoom", "1e150"}, dir,
                             &err),
            0)
      << err;
  const Screenshot home = picture_load(dir + "/home.png"), deep = picture_load(dir + "/deep.png");
  ASSERT_EQ(home.width, W);
  ASSERT_EQ(deep.width, W);
  ASSERT_TRUE(test_gl_fonts(H));
  const int32_t saved_w = window_width, saved_h = window_height;
  window_width = W;
  window_height = H;
  notation_rows_create();
  const TextBox legend = overlay_legend_box(), rows = overlay_rows_box();
  notation_rows_release();
  window_width = saved_w;
  window_height = saved_h;
  // Everything outside the two boxes may differ.
  const std::vector<Box> outside_legend = {{0, 0, int(legend.x0), H}, {int(legend.x0), int(legend.y1), W, H}};
  std::string first;
  EXPECT_EQ(pictures_differ(home, deep, outside_legend, &first), 0) << first;
  const std::vector<Box> outside_rows = {{0, 0, W, int(rows.y0)}, {W / 2, int(rows.y0), W, H}};
  EXPECT_EQ(pictures_differ(home, deep, outside_rows, &first), 0) << first;
  EXPECT_GT(pictures_differ(home, deep, {}, nullptr), 1000) << "the pictures differ elsewhere";
  picture_dir_remove(dir);
}

}  // namespace
