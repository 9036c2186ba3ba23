// Pictures of deep views against the frames the viewer draws in a window (as
// views_test draws them), first cold and then with kept expansions, and the
// command line's views: exact zooms about the centre and the --goto framing.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <string>

#include "app/app.h"
#include "app/flight.h"
#include "app/options.h"
#include "app/overlay.h"
#include "calc/parse.h"
#include "ordinal/ord.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/locate.h"
#include "support/app_view.h"
#include "support/gl_env.h"
#include "support/picture.h"
#include "text/font.h"
#include "text/text_state.h"

namespace {

// One view, told twice: the command line gets zoom as text and the window's view gets decades as a
// number. Both must name the same power of ten, as "1e50" and 50 do, or the test compares two
// different views. The name ends up in a test name, so it keeps to letters, digits and
// underscores.
struct DeepView {
  const char* name;
  const char* ordinal;
  const char* zoom;
  double decades;
};

const DeepView deep_views[] = {
    {"bachmann_howard_1e6", "psi_{0}(Omega_{2})", "1e6", 6},
    {"epsilon0_1e50", "psi_{0}(Omega)", "1e50", 50},
};

struct DeepPicture : ::testing::TestWithParam<DeepView> {};

TEST_P(DeepPicture, MatchesTheWindowFrameColdAndKept) {
  const DeepView& view = GetParam();
  // These must agree with the "864x648" given to --size below, since the frames are compared pixel
  // by pixel.
  const int W = 864, H = 648;
  // The picture first, while no window of this process covers anything.
  std::string dir = picture_dir(), err;
  ASSERT_EQ(ordline_headless({"--png", dir + "/deep.png", "--size", "864x648", "--goto", view.ordinal, "--zoom",
                              view.zoom},
                             dir, &err),
            0)
      << err;
  Screenshot pic = picture_load(dir + "/deep.png");
  ASSERT_EQ(pic.width, W);

  const char* why = "";
  ASSERT_TRUE(test_gl_open(W, H, &why)) << why;
  input_reset();
  AppState app;
  app_start(&app);
  std::string where;
  // The offset is the one --goto views have: the ordinal lands at W / 2 plus FOCUS_MEASURE_OFFSET,
  // as the last test here checks. Another offset would shift the whole frame against the picture.
  ASSERT_TRUE(test_app_view(&app, view.ordinal, view.decades, &where, FOCUS_MEASURE_OFFSET)) << where;

  // Two frames: the first expands everything, the second draws from the kept
  // expansions, as a picture.
  int w = 0, h = 0;
  std::vector<uint32_t> cold = test_app_frame_on_big_stack(&app, &w, &h);
  // A global flag, on for the second frame only and put back at once, so that later tests in this
  // process draw ordinary frames.
  overlay_picture_frame = true;
  std::vector<uint32_t> kept = test_app_frame_on_big_stack(&app, &w, &h);
  overlay_picture_frame = false;
  Box fps = frame_rate_box(W, H);

  // The cold frame was drawn with the flag off, so the frame rate's box is left out of its
  // comparison. The kept frame has to match everywhere.
  EXPECT_EQ(pictures_differ(picture_of(cold, w, h), pic, {fps}, &where), 0) << where;
  EXPECT_EQ(pictures_differ(picture_of(kept, w, h), pic, {}, &where), 0) << "kept: " << where;
  // Two empty frames would also be equal, hence a least number of lit pixels.
  EXPECT_GT(pic.count_lit(0, 0, W, H), 2000) << "a picture with something in it";

  app_finish(&app);
  // After a failure the folder stays, so that the picture can be looked at.
  if (!HasFailure()) picture_dir_remove(dir);
}

INSTANTIATE_TEST_SUITE_P(Views, DeepPicture, ::testing::ValuesIn(deep_views),
                         [](const ::testing::TestParamInfo<DeepView>& info) { return std::string(info.param.name); });

// Runs options_parse on a command line built from args, with the program's name put first as in
// main. The name goes in before the pointers are taken, because inserting moves the strings. The
// pointers lead into this function's own copy of args and end with it.
bool parse(std::vector<std::string> args, AppOptions* o, std::string* err = nullptr) {
  args.insert(args.begin(), "ordline");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  char buf[512] = {0};
  bool ok = options_parse(int(argv.size()), argv.data(), o, buf, sizeof buf);
  if (err) *err = buf;
  return ok;
}

TEST(Options, EveryOptionInBothSpellings) {
  static std::vector<std::string> args = {"--png=a.png", "--size", "1280x960", "--zoom=1e6.5",
                                          "--rows",      "111111,100001", "--depth=3", "--goto", "omega"};
  AppOptions o;
  std::string err;
  ASSERT_TRUE(parse(args, &o, &err)) << err;
  EXPECT_EQ(o.png_path, "a.png");
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 960);
  EXPECT_TRUE(o.has_zoom);
  // The exponent may be a fraction: "1e6.5" is 6.5 decades.
  EXPECT_DOUBLE_EQ(o.zoom_decades, 6.5);
  ASSERT_EQ(o.rows.size(), 2u);
  // Flags follow the digits from left to right: "100001" sets flag 0, clears flag 1 and sets flag
  // 5.
  EXPECT_EQ(o.rows[1].flag[0], 1u);
  EXPECT_EQ(o.rows[1].flag[1], 0u);
  EXPECT_EQ(o.rows[1].flag[5], 1u);
  EXPECT_EQ(o.depth, 3);
  ASSERT_TRUE(o.has_goto);
  // "omega" and "psi_{0}(1)" are two spellings of one ordinal, so the values are compared, not the
  // texts. The 10 is the length of the second text.
  CalcParse omega = calc_parse("psi_{0}(1)", 10);
  ASSERT_TRUE(omega.ok);
  EXPECT_EQ(Ord_compare(o.goto_target, omega.value), 0);
  Ord_free(omega.value);
  options_release(&o);

  AppOptions d;
  ASSERT_TRUE(parse({"--png", "b.png"}, &d));
  EXPECT_EQ(d.width, OPTIONS_DEFAULT_WIDTH) << "the window of a 1920 x 1080 display";
  EXPECT_EQ(d.height, OPTIONS_DEFAULT_HEIGHT);
  EXPECT_FALSE(d.has_goto || d.has_zoom || d.has_depth || !d.rows.empty());
  options_release(&d);
}

TEST(Options, TheViewerPassesOverWhatItDoesNotKnowAPictureDoesNot) {
  AppOptions v;
  // The --depth after the unknown words must still be read, which shows that parsing goes on past
  // them.
  EXPECT_TRUE(parse({"--ignored-argument", "%U", "--depth", "2"}, &v));
  EXPECT_EQ(v.depth, 2);
  options_release(&v);
  AppOptions p;
  std::string err;
  EXPECT_FALSE(parse({"--png", "a.png", "--ignored-argument"}, &p, &err));
  EXPECT_EQ(err, "ordline: --ignored-argument: unknown option (see --help)");
  options_release(&p);
}

TEST(Options, ZoomWithoutGotoIsExactAboutTheCentreLine) {
  // x -> c + 10^K (x - c) with c = 432 must be exact far beyond a double's 16
  // digits, or the centre line leaves the ordinal it was on: the zoomed ends
  // equal the home ends' distances from c scaled by ten K times over.
  LongReal home_left = LongReal_fromdouble(86.4), home_right = LongReal_fromdouble(777.6);
  LongReal centre = LongReal_fromdouble(432.0);
  for (int K : {1, 6, 50}) {
    // Weights 1 and 0 make a plain copy: options_zoom_centre changes its ends in place, and the
    // home ends are needed again for the next K.
    LongReal left = LongReal_lincomb(home_left, centre, 1.0, 0.0);
    LongReal right = LongReal_lincomb(home_right, centre, 1.0, 0.0);
    options_zoom_centre(864, K, &left, &right);
    for (auto [end, home] : {std::pair{left, home_left}, std::pair{right, home_right}}) {
      LongReal want = LongReal_lincomb(home, centre, 1.0, -1.0);
      // Ten is applied K times because the weight is a double, and 10^50 has no exact double while
      // 10 has.
      for (int k = 0; k < K; k++) {
        LongReal next = LongReal_lincomb(want, centre, 10.0, 0.0);
        LongReal_free(want);
        want = next;
      }
      LongReal got = LongReal_lincomb(end, centre, 1.0, -1.0);
      // Neither number below the other means equal, with no tolerance.
      EXPECT_FALSE(LongReal_lt(got, want) || LongReal_lt(want, got)) << "K = " << K;
      LongReal_free(want);
      LongReal_free(got);
    }
    LongReal_free(left);
    LongReal_free(right);
  }
  for (LongReal r : {home_left, home_right, centre}) LongReal_free(r);
}

TEST(Options, GotoPutsTheOrdinalUnderTheCentreLine) {
  const char* text = "psi_{0}(Omega_{omega})";
  CalcParse parsed = calc_parse(text, std::strlen(text));
  ASSERT_TRUE(parsed.ok);
  LongReal left, right, x;
  ASSERT_TRUE(options_goto_view(parsed.value, 864, 648, &left, &right));
  ASSERT_TRUE(locate_ordinal(parsed.value, left, right, &x));
  // 432 is half of the width 864. The position is found from the view's ends by locate_ordinal,
  // apart from the code that chose them.
  EXPECT_NEAR(LongReal_asdouble(x), 432.0 + FOCUS_MEASURE_OFFSET, 1e-3);
  // Starting there and flying there end on the same view.
  LongReal fl, fr;
  // flight_final_view is given the global line height, so the fonts are first set for the same 648
  // pixel height that options_goto_view was given.
  font_refresh_named(648);
  ASSERT_TRUE(flight_final_view(parsed.value, 864, font_line_height, &fl, &fr));
  // Both ends must be equal exactly: at deep zooms a difference too small for a double could still
  // be a different view.
  EXPECT_TRUE(!LongReal_lt(left, fl) && !LongReal_lt(fl, left));
  EXPECT_TRUE(!LongReal_lt(right, fr) && !LongReal_lt(fr, right));
  for (LongReal r : {left, right, x, fl, fr}) LongReal_free(r);
  Ord_free(parsed.value);
}

}  // namespace
