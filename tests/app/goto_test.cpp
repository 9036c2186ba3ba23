// The go-to controls on whole frames with a fixed frame time and scripted
// events: the box's editing and refusals, the flight to a typed ordinal and
// its end view, Home, Backspace, stopping, Ctrl+C's text, the grey read-out in
// a gap and the legend fitted to an 864 x 648 window. Flight paths at 1e150
// are checked without drawing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/flight.h"
#include "app/goto_box.h"
#include "app/options.h"
#include "app/overlay.h"
#include "app/travel.h"
#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/arith.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"
#include "platform/input.h"
#include "platform/text_input.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/labels.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "support/descent.h"
#include "support/e2e.h"
#include "support/fresh_dir.h"
#include "support/gl_env.h"
#include "support/picture.h"
#include "support/script.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/text_state.h"

namespace {

constexpr double DT = 1.0 / 60.0;

Ord parse(const char* text) {
  CalcParse p = calc_parse(text, std::strlen(text));
  EXPECT_TRUE(p.ok) << text << ": " << p.message;
  return p.value;
}

bool same(LongReal a, LongReal b) {
  return a.count == b.count && std::equal(a.limbs, a.limbs + a.count, b.limbs);
}

double screen_x(Ord o, LongReal left, LongReal right) {
  LongReal x;
  if (!locate_ordinal(o, left, right, &x, 4096)) return NAN;
  LongReal h = LongReal_fromdouble(0.0);
  LongReal d = LongReal_lincomb(x, h, 1.0, 0.0);
  double v = flight_to_double(d);
  LongReal_free(x);
  LongReal_free(h);
  LongReal_free(d);
  return v;
}

// ---- the box alone ----

void type(GotoBox* b, const char* s) { goto_box_insert(b, s, std::strlen(s)); }

TEST(GotoBox, EditsAtTheCaretByCharacters) {
  static GotoBox b;
  goto_box_open(&b);
  type(&b, "psi_{0}(Omga)");
  for (int i = 0; i < 3; i++) goto_box_key(&b, BoxKey::LEFT);
  type(&b, "e");
  EXPECT_STREQ(b.text, "psi_{0}(Omega)");
  goto_box_key(&b, BoxKey::HOME);
  goto_box_key(&b, BoxKey::DELETE);
  EXPECT_STREQ(b.text, "si_{0}(Omega)");
  type(&b, "ψ");  // two bytes, one character
  goto_box_key(&b, BoxKey::LEFT);
  EXPECT_EQ(b.caret, 0u);
  goto_box_key(&b, BoxKey::RIGHT);
  EXPECT_EQ(b.caret, 2u);
  goto_box_key(&b, BoxKey::BACKSPACE);
  EXPECT_STREQ(b.text, "si_{0}(Omega)");
  goto_box_key(&b, BoxKey::END);
  goto_box_key(&b, BoxKey::BACKSPACE);
  EXPECT_STREQ(b.text, "si_{0}(Omega");
  // Control bytes and broken UTF-8 (a lone continuation, a cut sequence) are dropped.
  goto_box_insert(&b, "\n\t)\x80\xCE", 5);
  EXPECT_STREQ(b.text, "si_{0}(Omega)");
  EXPECT_EQ(goto_box_key(&b, BoxKey::ESCAPE), BoxResult::CLOSED);
  EXPECT_FALSE(b.open);
}

// A text too long for the box is refused whole, with the bound's name and
// value, and the box keeps what it held; one that fits goes in whole, however
// long (a paste of a deep ordinal's full form).
TEST(GotoBox, TooLongATextIsRefusedWholeWithTheBound) {
  static GotoBox b;
  goto_box_open(&b);
  type(&b, "omega");
  const std::string fits(GOTO_BOX_CAPACITY - 5, '1');
  goto_box_key(&b, BoxKey::HOME);
  goto_box_insert(&b, fits.data(), fits.size());
  EXPECT_FALSE(b.has_error);
  EXPECT_EQ(b.length, GOTO_BOX_CAPACITY);
  EXPECT_EQ(b.caret, fits.size());
  EXPECT_EQ(std::string(b.text + b.length - 6), "1omega");
  type(&b, "2");
  EXPECT_TRUE(b.has_error);
  EXPECT_NE(std::strstr(b.error, "GOTO_BOX_CAPACITY"), nullptr) << b.error;
  EXPECT_EQ(b.length, GOTO_BOX_CAPACITY) << "nothing of it went in";
  // Control bytes do not count against the room.
  goto_box_key(&b, BoxKey::BACKSPACE);
  goto_box_insert(&b, "\n3\t", 3);
  EXPECT_FALSE(b.has_error);
  EXPECT_EQ(b.length, GOTO_BOX_CAPACITY);
  EXPECT_EQ(b.text[b.caret - 1], '3');
}

TEST(GotoBox, SubmitRefusesTyposUncountablesAndAboveTheEnd) {
  static GotoBox b;
  struct Case {
    const char* text;
    bool ok;
    size_t column;  // of a refusal
  } cases[] = {
      {"psi_{0}(Omega_{2})", true, 0},
      {"psi_{0}(I)", true, 0},
      {"0", true, 0},
      {"psi_{0}(Omega_{2}", false, 0},  // column from the parser
      {"Omega", false, 1},
      {"Omega_{2}+5", false, 1},
      {"I", false, 1},
      {"psi_{0}(I)+1", false, 1},
      // The compact form reads here too, refusals at its own columns.
      {"{psi_{0}(Omega_{Omega_{x}})}^{[40]}(2)", true, 0},
      {"{omega^{x}}^{[1]}(2)", false, 15},
  };
  for (const Case& c : cases) {
    goto_box_open(&b);
    type(&b, c.text);
    Ord v;
    EXPECT_EQ(goto_box_submit(&b, &v), c.ok) << c.text;
    EXPECT_EQ(b.has_error, !c.ok) << c.text;
    if (c.ok) Ord_free(v);
    if (!c.ok) {
      EXPECT_NE(b.error[0], 0) << c.text;
      if (c.column) {
        EXPECT_EQ(b.error_column, c.column) << c.text;
      }
      EXPECT_GE(b.error_column, 1u);
      EXPECT_LE(b.error_column, std::strlen(c.text) + 1);
    }
    type(&b, " ");
    EXPECT_FALSE(b.has_error) << "editing clears the refusal";
  }
}

// ---- whole frames ----

struct GotoFrames : ::testing::Test {
  AppState app;
  void SetUp() override {
    const char* why = "";
    ASSERT_TRUE(test_gl_open(864, 648, &why)) << why;
    input_reset();
    app_start(&app);
    frame();
  }
  void TearDown() override {
    app_finish(&app);
    input_reset();
  }
  void frame(double dt = DT) {
    script_next_frame();
    test_gl_clear();
    app_frame(&app, dt);
  }
  void key(int32_t sym, uint16_t mod = 0) { text_input_push_key(sym, mod); }
  void text(const char* s) {
    for (const char* p = s; *p; p++) {
      char one[2] = {*p, 0};
      text_input_push_text(one);
    }
  }
  void open_and_type(const char* s) {
    key(SDLK_g);
    text("g");  // the opening key's own text is not typed
    frame();
    EXPECT_TRUE(travel_box.open);
    text(s);
    frame();
    EXPECT_STREQ(travel_box.text, s);
  }
  // Frames until the flight ends; the count of frames flown.
  int fly(double dt = DT) {
    int n = 0;
    while (travel_flying() && n < 10000) {
      frame(dt);
      n++;
    }
    return n;
  }
  LongReal copy_left() { return flight_copy(app.left_x); }
  LongReal copy_right() { return flight_copy(app.right_x); }
};

// Leaves of a label run whose lower end is one of the first elements of a
// fundamental sequence, with their screen x.
std::vector<Ord>* counted_seq = nullptr;
std::vector<double>* counted_x = nullptr;
void count_leaf(Segment seg) {
  for (const Ord& e : *counted_seq)
    if (Ord_compare(seg.lower, e) == 0) counted_x->push_back(LongReal_asdouble(seg.lo));
}

int labels_left_of_centre(AppState* app, Ord target) {
  FundSeq s = segment_fetch(target, 200);
  std::vector<Ord> seq(s.elems, s.elems + s.length);
  std::vector<double> xs;
  counted_seq = &seq;
  counted_x = &xs;
  Segment view = app->view;
  view.lo = app->left_x;
  view.hi = app->right_x;
  view.minwidth = float(5 * font_line_height);
  plotline(count_leaf, view);
  FundSeq_free(s);
  int n = 0;
  for (double x : xs) n += x >= font_line_height / 4 && x < window_width / 2;
  return n;
}

TEST_F(GotoFrames, TypedOrdinalFliesThereWithinTwoSeconds) {
  Ord target = parse("psi_{0}(Omega_{2})");
  LongReal want_l, want_r;
  ASSERT_TRUE(flight_final_view(target, window_width, font_line_height, &want_l, &want_r));
  open_and_type("psi_{0}(Omega_{2})");
  key(SDLK_RETURN);
  frame();
  EXPECT_FALSE(travel_box.open);
  ASSERT_TRUE(travel_flying());
  // Along the way: the log-zoom moves at a bounded rate, and once the target
  // is on screen it stays there, gliding without jumps.
  double prev_span = LongReal_asdouble(app.right_x) - LongReal_asdouble(app.left_x);
  double prev_x = NAN, max_step = 0, max_jump = 0;
  bool seen = false, left_screen = false;
  int frames = 1;
  while (travel_flying() && frames < 1000) {
    frame();
    frames++;
    LongReal d = LongReal_lincomb(app.right_x, app.left_x, 1.0, -1.0);
    const double span = flight_to_double(d);
    LongReal_free(d);
    max_step = std::max(max_step, std::fabs(std::log(span / prev_span)));
    prev_span = span;
    const double x = screen_x(target, app.left_x, app.right_x);
    const bool on = x >= 0 && x < window_width;
    if (seen && !on) left_screen = true;
    if (seen && on) max_jump = std::max(max_jump, std::fabs(x - prev_x));
    seen = seen || on;
    prev_x = x;
  }
  EXPECT_LE(frames * DT, 2.0 + 1e-9) << "at most 2 s of frames";
  EXPECT_GE(frames * DT, 0.5);
  EXPECT_FALSE(left_screen) << "the target stays on screen once in view";
  EXPECT_LT(max_jump, 0.1 * window_width);
  EXPECT_LT(max_step, 0.6) << "no frame zooms by more than e^0.6";
  EXPECT_TRUE(same(app.left_x, want_l) && same(app.right_x, want_r)) << "the flight ends in the end view";
  EXPECT_NEAR(screen_x(target, app.left_x, app.right_x), window_width / 2 + FOCUS_MEASURE_OFFSET, 1e-3);
  EXPECT_GE(labels_left_of_centre(&app, target), 5);
  char* copied = travel_copy_text(&app);
  ASSERT_NE(copied, nullptr);
  EXPECT_STREQ(copied, "psi_{0}(Omega_{2})") << "Ctrl+C's text is what ordline-calc reads";
  std::free(copied);

  // Backspace flies back to the home view where this flight started; Home
  // from there is a flight that ends where it is.
  LongReal home_l = LongReal_fromdouble(0.1 * 864), home_r = LongReal_fromdouble(0.9 * 864);
  key(SDLK_BACKSPACE);
  frame();
  fly();
  EXPECT_TRUE(same(app.left_x, home_l) && same(app.right_x, home_r));
  key(SDLK_BACKSPACE);  // and back to the end view
  frame();
  fly();
  EXPECT_TRUE(same(app.left_x, want_l) && same(app.right_x, want_r));
  key(SDLK_HOME);
  frame();
  fly();
  EXPECT_TRUE(same(app.left_x, home_l) && same(app.right_x, home_r));
  for (LongReal x : {want_l, want_r, home_l, home_r}) LongReal_free(x);
  Ord_free(target);
}

TEST_F(GotoFrames, EndViewsOfSuccessorsLimitsAndZero) {
  FreshDir logs;  // omega.1000 lies at the counting wall, whose warning is logged
  struct Case {
    const char* text;
  } cases[] = {{"1"}, {"omega"}, {"psi_{0}(Omega)+1"}, {"psi_{0}(Omega_{omega})"}, {"psi_{0}(I)"}, {"0"},
               {"omega.3+2"}, {"omega.1000"}};
  for (const Case& c : cases) {
    Ord t = parse(c.text);
    LongReal l, r;
    ASSERT_TRUE(flight_final_view(t, window_width, font_line_height, &l, &r)) << c.text;
    EXPECT_NEAR(screen_x(t, l, r), window_width / 2 + FOCUS_MEASURE_OFFSET, 1e-3) << c.text;
    LongReal_free(app.left_x);
    LongReal_free(app.right_x);
    app.left_x = l;
    app.right_x = r;
    frame();
    if (Ord_issucc(t)) {
      Ord p = Ord_pred(t);
      EXPECT_NEAR(screen_x(t, l, r) - screen_x(p, l, r), window_width / 3.0, 0.01) << c.text;
      Ord_freetop(p);
    } else if (t.count) {
      EXPECT_GE(labels_left_of_centre(&app, t), 5) << c.text;
    }
    Ord_free(t);
  }
  // flight_place puts the viewer there at once, as `ordline --goto` starts.
  Ord t = parse("psi_{0}(Omega_{2})");
  LongReal l, r;
  ASSERT_TRUE(flight_final_view(t, window_width, font_line_height, &l, &r));
  ASSERT_TRUE(flight_place(&app, t));
  EXPECT_TRUE(same(app.left_x, l) && same(app.right_x, r));
  EXPECT_FALSE(travel_flying());
  Ord far = parse("omega.100001");  // beyond the counting wall
  EXPECT_FALSE(flight_place(&app, far));
  EXPECT_TRUE(same(app.left_x, l) && same(app.right_x, r)) << "a target that cannot be placed changes nothing";
  for (LongReal x : {l, r}) LongReal_free(x);
  Ord_free(t);
  Ord_free(far);
}

// A window too narrow for five labels of the label run's width still gets the
// target under its centre line, with as many labels as it can show.
TEST_F(GotoFrames, NarrowWindowsStillPlaceTheTarget) {
  for (const char* text : {"omega", "epsilon_{0}", "psi_{0}(Omega_{2})", "psi_{0}(I)"})
    for (int32_t width : {640, 400, 200}) {
      Ord t = parse(text);
      LongReal l, r;
      ASSERT_TRUE(flight_final_view(t, width, 25, &l, &r)) << text << " at width " << width;
      EXPECT_NEAR(screen_x(t, l, r), width / 2 + FOCUS_MEASURE_OFFSET, 1e-3) << text << " at width " << width;
      for (LongReal x : {l, r}) LongReal_free(x);
      Ord_free(t);
    }
}

TEST_F(GotoFrames, TypoAndRefusalsChangeNothingAndKeysTypeInsteadOfSteering) {
  LongReal l0 = copy_left(), r0 = copy_right();
  open_and_type("psi_{0}(Omega_{2}");
  // Z, X, arrows, A, S, M, P and Q go down while the box is open: they type.
  for (int k : {KEY_Z, KEY_X, KEY_RIGHT, KEY_UP, KEY_M, KEY_Q, KEY_ESCAPE}) script_key(k, true);
  const int32_t depth = depth_limit;
  key(SDLK_RETURN);
  frame();
  EXPECT_TRUE(travel_box.open);
  EXPECT_TRUE(travel_box.has_error);
  EXPECT_FALSE(travel_flying());
  EXPECT_TRUE(same(app.left_x, l0) && same(app.right_x, r0)) << "nothing moves";
  EXPECT_FALSE(app.arena_active_this_frame);
  EXPECT_FALSE(travel_quit_requested());
  EXPECT_EQ(depth_limit, depth);
  // The refusal is drawn in red inside the box, above the notation rows.
  Screenshot s;
  s.pixels = test_read_frame(&s.width, &s.height);
  const int L = int(font_line_height);
  EXPECT_GT(s.brightest(0xFF4040, 0, window_height - 4 * L, window_width, window_height - 2 * L), 150);
  // A p typed into the box is text, not the picture key.
  script_next_frame();
  script_key('p', true);
  text("p");
  test_gl_clear();
  app_frame(&app, DT);
  EXPECT_FALSE(overlay_picture_frame) << "a p typed into the box takes no picture";
  script_key('p', false);
  // Escape closes the box; the keys stay the box's until they are released.
  key(SDLK_ESCAPE);
  frame();
  EXPECT_FALSE(travel_box.open);
  EXPECT_FALSE(travel_quit_requested()) << "the Escape that closed the box does not quit";
  frame();
  EXPECT_TRUE(same(app.left_x, l0) && same(app.right_x, r0));
  for (int k : {KEY_Z, KEY_X, KEY_RIGHT, KEY_UP, KEY_M, KEY_Q, KEY_ESCAPE}) script_key(k, false);
  frame();
  script_key(KEY_Q, true);
  EXPECT_TRUE(travel_quit_requested()) << "Q pressed afresh quits";
  script_key(KEY_Q, false);
  for (LongReal x : {l0, r0}) LongReal_free(x);
}

TEST_F(GotoFrames, AnyKeyOrClickStopsTheFlightWhereItIs) {
  for (bool by_key : {true, false}) {
    Ord t = parse("psi_{0}(Omega_{omega})");
    ASSERT_TRUE(travel_goto(&app, t));
    for (int i = 0; i < 20; i++) frame();
    ASSERT_TRUE(travel_flying());
    LongReal l = copy_left(), r = copy_right();
    script_next_frame();
    if (by_key)
      key(SDLK_LSHIFT);
    else
      script_mouse(10, 10, MOUSE_LEFT);  // outside the drag band: no pan
    test_gl_clear();
    app_frame(&app, DT);
    EXPECT_FALSE(travel_flying());
    EXPECT_TRUE(same(app.left_x, l) && same(app.right_x, r)) << (by_key ? "key" : "click");
    script_mouse(10, 10, 0);
    for (LongReal x : {l, r}) LongReal_free(x);
    Ord_free(t);
  }
}

TEST_F(GotoFrames, FlightTimeIsFrameTimeNotFrames) {
  Ord t = parse("psi_{0}(Omega_{2})");
  ASSERT_TRUE(travel_goto(&app, t));
  const int slow = fly(1.0 / 30);
  ASSERT_TRUE(travel_fly_home(&app));
  fly();
  ASSERT_TRUE(travel_goto(&app, t));
  const int fast = fly(1.0 / 120);
  EXPECT_NEAR(double(fast) / slow, 4.0, 0.2);
  Ord_free(t);
}

TEST_F(GotoFrames, GapAfterSuccessorShowsGreyReadOut) {
  // The centre 1e17 pixels right of ordinal 1, deep inside the leaf [1, 2].
  Ord one = Ord_natural(1);
  LongReal l, r;
  ASSERT_TRUE(locate_view(one, window_width, 20, -1e17, &l, &r));
  LongReal_free(app.left_x);
  LongReal_free(app.right_x);
  app.left_x = l;
  app.right_x = r;
  frame();
  Screenshot s;
  s.pixels = test_read_frame(&s.width, &s.height);
  s.save_png(std::string(ORDLINE_BUILD_DIR) + "/view-gap-after-1.png");
  const int H = window_height, y0 = int(0.78 * H);
  const int level = s.brightest(FOCUS_GAP_COLOUR, 0, y0, window_width / 2, H - 2 * int(font_line_height));
  EXPECT_GE(level, 100) << "a read-out";
  EXPECT_LE(level, 0x80) << "in grey, not white";
  char* copied = travel_copy_text(&app);
  ASSERT_NE(copied, nullptr);
  EXPECT_STREQ(copied, "1");
  std::free(copied);
  Ord_free(one);
}

TEST_F(GotoFrames, LegendAndNamesEndInsideAt864) {
  Screenshot s;
  s.pixels = test_read_frame(&s.width, &s.height);
  const int L = int(font_line_height), W = window_width;
  // Rows 7 and 8 would be cut at 3W/4: they end a few pixels inside.
  const uint32_t colours[2] = {0xFF00FF, 0x0000FF};
  for (int k = 7; k <= 8; k++) {
    EXPECT_EQ(s.brightest(colours[k - 7], W - 3, k * L, W, (k + 1) * L), 0) << "row " << k << " is not cut";
    EXPECT_GT(s.brightest(colours[k - 7], W - 24, k * L, W - 3, (k + 1) * L), 100) << "row " << k << " ends near";
  }
  // Row 0 fits and keeps its place at 3W/4.
  EXPECT_GT(s.brightest(0x808080, 3 * W / 4, 0, 3 * W / 4 + L, L), 90);
  EXPECT_EQ(s.brightest(0x808080, 3 * W / 4 - 40, 2, 3 * W / 4 - 1, L - 2), 0);
  // "Extended Buchholz ordinal" above psi_0(I) at 0.9 W ends inside too.
  const int stroke_top = int(0.1 * window_height + 0.9 * window_height * 0.9 - 0.05 * window_height);
  EXPECT_EQ(s.count_lit(W - 3, stroke_top - 6 * L, W, stroke_top - 2 * L), 0);
  EXPECT_GT(s.brightest(0x808080, W - 40, stroke_top - 6 * L, W - 3, stroke_top - 2 * L), 90);
}

// ---- paths without drawing ----

TEST(FlightPath, DeepFlightsKeepTheTargetAndEndExactly) {
  const int W = 1280;
  Ord target = parse("psi_{0}(Omega_{2})");
  LongReal home_l = LongReal_fromdouble(0.1 * W), home_r = LongReal_fromdouble(0.9 * W);
  LongReal deep_l, deep_r;
  ASSERT_TRUE(locate_view(target, W, 150, 0.0, &deep_l, &deep_r));
  struct Leg {
    LongReal l0, r0, l1, r1;
  } legs[] = {{home_l, home_r, deep_l, deep_r}, {deep_l, deep_r, home_l, home_r}};
  for (const Leg& g : legs) {
    LongReal t0, t1;
    ASSERT_TRUE(locate_ordinal(target, g.l0, g.r0, &t0, 4096));
    ASSERT_TRUE(locate_ordinal(target, g.l1, g.r1, &t1, 4096));
    FlightPath p;
    ASSERT_TRUE(flight_path_begin(&p, g.l0, g.r0, g.l1, g.r1, t0, t1, W));
    EXPECT_LE(p.duration, FLIGHT_MAX_SECONDS);
    double prev_x = NAN, max_jump = 0, prev_z = NAN, max_dz = 0;
    bool seen = false, lost = false;
    const int frames = int(std::ceil(p.duration / DT));
    for (int i = 0; i <= frames; i++) {
      LongReal l, r;
      flight_path_view(&p, i * DT, &l, &r);
      LongReal d = LongReal_lincomb(r, l, 1.0, -1.0);
      const double z = flight_log_abs(d);
      if (i > 0) max_dz = std::max(max_dz, std::fabs(z - prev_z));
      prev_z = z;
      const double x = screen_x(target, l, r);
      const bool on = x >= 0 && x < W;
      if (seen && !on) lost = true;
      if (seen && on) max_jump = std::max(max_jump, std::fabs(x - prev_x));
      seen = seen || on;
      prev_x = x;
      if (i == frames) {
        EXPECT_TRUE(same(l, g.l1) && same(r, g.r1));
      }
      for (LongReal x2 : {l, r, d}) LongReal_free(x2);
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(lost) << "the target stays on screen once in view";
    EXPECT_LT(max_jump, 0.1 * W);
    // 1e150 in under 2 s: about 345 e-folds at an even rate.
    EXPECT_LT(max_dz, 345.0 / (p.duration / DT) * 2.0);
    flight_path_free(&p);
    LongReal_free(t0);
    LongReal_free(t1);
  }
  for (LongReal x : {home_l, home_r, deep_l, deep_r}) LongReal_free(x);
  Ord_free(target);
}

}  // namespace

namespace {

// Ordinals reached by random descents from psi_0(I) through the first few
// elements of each fundamental sequence, continuing from the limit part of a
// successor: deep nests, many of them lying past 10^160 of zoom.
struct DeepTargets {
  std::vector<Ord> ords;
  static void make(void* p) {
    DeepTargets* d = static_cast<DeepTargets*>(p);
    for (uint32_t seed : {2u}) {
      std::mt19937 rng(seed);
      CalcParse top = calc_parse("psi_{0}(I)", 10);
      Ord cur = Ord_copy(top.value);
      for (int k = 0; k <= 240; k++) {
        cur = descent_step(cur, top.value, rng);
        if (k == 120 || k == 180 || k == 240) d->ords.push_back(Ord_copy(cur));
      }
      Ord_free(cur);
      Ord_free(top.value);
    }
  }
};

struct Placed {
  DeepTargets* targets;
  int placed = 0, past_1e160 = 0, centred = 0;
  static void run(void* p) {
    Placed* r = static_cast<Placed*>(p);
    for (Ord t : r->targets->ords) {
      LongReal l, right;
      if (!flight_final_view(t, 864, 25, &l, &right)) continue;
      r->placed++;
      LongReal span = LongReal_lincomb(right, l, 1.0, -1.0);
      const double decades = flight_log_abs(span) / std::log(10.0) - std::log10(0.8 * 864);
      r->past_1e160 += decades > 160.0;
      LongReal_free(span);
      LongReal x;
      if (locate_ordinal(t, l, right, &x, 1u << 16)) {
        r->centred += std::fabs(flight_to_double(x) - (432.0 + FOCUS_MEASURE_OFFSET)) < 1e-3;
        LongReal_free(x);
      }
      LongReal_free(l);
      LongReal_free(right);
    }
  }
};

TEST(FlightEndView, DeepRandomDescentsArePlacedAndThePastTheWallSaySo) {
  DeepTargets targets;
  run_with_big_stack(DeepTargets::make, &targets);
  ASSERT_EQ(targets.ords.size(), 3u);
  Placed r{&targets};
  run_with_big_stack(Placed::run, &r);
  EXPECT_EQ(r.placed, 3) << "every ordinal the zoom limit allows is placed";
  EXPECT_EQ(r.centred, 3) << "on the centre line";
  EXPECT_GE(r.past_1e160, 1) << "some lie deeper than 10^160 of zoom";
  for (Ord t : targets.ords) EXPECT_FALSE(flight_beyond_zoom_limit(t));
  for (Ord t : targets.ords) Ord_free(t);
  // Past the counting wall: a natural or a multiple thousands of cuts into
  // its interval is refused, and that is why.
  for (const char* text : {"5000", "omega.100001", "omega^{2}+omega.3000"}) {
    CalcParse p = calc_parse(text, std::strlen(text));
    ASSERT_TRUE(p.ok) << text;
    LongReal l, right;
    EXPECT_FALSE(flight_final_view(p.value, 864, 25, &l, &right)) << text;
    EXPECT_TRUE(flight_beyond_zoom_limit(p.value)) << text;
    Ord_free(p.value);
  }
  CalcParse inside = calc_parse("omega.999", 9);
  EXPECT_FALSE(flight_beyond_zoom_limit(inside.value));
  Ord_free(inside.value);
}

}  // namespace

namespace {

// Ctrl+C on a deep view copies the compact form, Shift+Ctrl+C the whole psi
// form; both read back as the read-out's ordinal.
TEST_F(GotoFrames, CopiesTheCompactFormOfLongTextsAndTheWholeOnAsked) {
  struct Job {
    GotoFrames* t;
  } job{this};
  run_with_big_stack(
      [](void* p) {
        GotoFrames* t = static_cast<Job*>(p)->t;
        // An element of psi_0(Omega_2)'s sequence far out: a long nest.
        Ord top = parse("psi_{0}(Omega_{2})");
        FundSeq s = segment_fetch(top, 140);
        ASSERT_TRUE(flight_place(&t->app, s.elems[139]));
        char* compact = travel_copy_text(&t->app);
        char* whole = travel_copy_text(&t->app, true);
        ASSERT_NE(compact, nullptr);
        ASSERT_NE(whole, nullptr);
        EXPECT_GT(std::strlen(whole), TRAVEL_COPY_FULL_MAX);
        EXPECT_LT(std::strlen(compact) * 10, std::strlen(whole)) << compact;
        bool found = false;
        Segment v = t->app.view;
        v.lo = t->app.left_x;
        v.hi = t->app.right_x;
        Ord shown = focus_readout_ordinal(float(window_width / 2), v, &found);
        ASSERT_TRUE(found);
        for (const char* text : {compact, whole}) {
          CalcParse back = calc_parse(text, std::strlen(text));
          ASSERT_TRUE(back.ok) << back.message;
          EXPECT_EQ(Ord_compare(back.value, shown), 0);
          Ord_free(back.value);
        }
        std::free(compact);
        std::free(whole);
        Ord_free(shown);
        FundSeq_free(s);
        Ord_free(top);
      },
      &job);
  // A short text is copied whole either way.
  Ord t = parse("psi_{0}(Omega_{2})");
  ASSERT_TRUE(flight_place(&app, t));
  char* a = travel_copy_text(&app);
  char* b = travel_copy_text(&app, true);
  EXPECT_STREQ(a, "psi_{0}(Omega_{2})");
  EXPECT_STREQ(b, "psi_{0}(Omega_{2})");
  std::free(a);
  std::free(b);
  Ord_free(t);
}

}  // namespace

namespace {

// The read-out of an end view names the target itself, not the start of the
// leaf after it: the flight's end view (which `ordline --goto` opens on) and
// `--goto` with `--zoom` at and beyond that view's zoom, for the named
// ordinals, 0, successors and random descents from psi_0(I), deep nests among
// them (with --zoom only the named and the short ones). Below the end view's zoom a target may still lie inside a leaf
// narrower than a pixel, where no view's read-out can name it.
struct ReadoutCheck {
  AppState* app;
  std::vector<Ord> targets;
  std::vector<std::string> wrong;
  size_t zoomed = 0;  // the first targets are also checked with --zoom
  int checked = 0, successors = 0, past_1e50 = 0;

  bool shows(Ord t) {
    bool found = false;
    Segment v = app->view;
    v.lo = app->left_x;
    v.hi = app->right_x;
    Ord shown = focus_readout_ordinal(float(window_width / 2), v, &found);
    const bool ok = found && Ord_compare(shown, t) == 0;
    Ord_free(shown);
    return ok;
  }
  void note(Ord t, const char* how, double decades) {
    char* text = Ord_markup(t, ORD_DEFAULT_ROW);
    wrong.push_back(std::string(how) + " at 1e" + std::to_string(decades) + ": " + std::string(text).substr(0, 200));
    std::free(text);
  }
  static void run(void* p) {
    ReadoutCheck* c = static_cast<ReadoutCheck*>(p);
    for (size_t k = 0; k < c->targets.size(); k++) {
      Ord t = c->targets[k];
      AppOptions o;
      o.has_goto = true;
      o.goto_target = Ord_copy(t);
      char why[256] = "";
      if (!options_apply(o, c->app, why, sizeof why)) {
        c->note(t, why, 0);
        options_release(&o);
        continue;
      }
      LongReal span = LongReal_lincomb(c->app->right_x, c->app->left_x, 1.0, -1.0);
      const double decades = (flight_log_abs(span) - std::log(c->app->minspan)) / std::log(10.0);
      LongReal_free(span);
      c->checked++;
      c->successors += Ord_issucc(t);
      c->past_1e50 += decades > 50;
      if (!c->shows(t)) c->note(t, "--goto", decades);
      o.has_zoom = true;
      for (double extra : {0.0, 1.0, 3.0}) {
        if (k >= c->zoomed) break;
        o.zoom_decades = decades + extra;
        if (!options_apply(o, c->app, why, sizeof why) || !c->shows(t)) c->note(t, "--goto --zoom", o.zoom_decades);
      }
      options_release(&o);
    }
  }
};

TEST_F(GotoFrames, EndViewsShowTheTargetInTheReadOut) {
  FreshDir logs;  // a target near the counting wall logs its warning
  ReadoutCheck c{&app, {}, {}};
  for (const NamedOrdinal& n : namedordinals) c.targets.push_back(parse(n.notation));
  for (const char* text : {"0", "1", "omega", "psi_{0}(Omega_{2})+1", "psi_{0}(psi_{1}(psi_{1}(Omega)))+1",
                           "psi_{0}(psi_{1}(psi_{1}(Omega)))+omega"})
    c.targets.push_back(parse(text));
  c.zoomed = c.targets.size();
  // Descents through the first elements of each sequence, stopped at random
  // depths; a successor met on the way is a target as it is.
  struct Descents {
    std::vector<Ord>* out;
    static void make(void* p) {
      std::vector<Ord>* out = static_cast<Descents*>(p)->out;
      for (uint32_t seed = 10; seed < 18; seed++) {
        std::mt19937 rng(seed);
        Ord cur = parse("psi_{0}(I)");
        const int stop = 1 + int(rng() % 120);
        for (int k = 0; k < stop && cur.count; k++) {
          cur = descent_pick(cur, rng);
          if (k % 25 == 4 || k == stop - 1) out->push_back(Ord_copy(cur));
          if (Ord_issucc(cur)) {
            Ord limit = Ord_copy(Ord{cur.count - 1, cur.terms});
            Ord_free(cur);
            cur = limit;
          }
        }
        Ord_free(cur);
      }
    }
  } descents{&c.targets};
  run_with_big_stack(Descents::make, &descents);
  DeepTargets deep;  // past 10^160 of zoom
  run_with_big_stack(DeepTargets::make, &deep);
  for (Ord t : deep.ords) c.targets.push_back(t);
  run_with_big_stack(ReadoutCheck::run, &c);
  EXPECT_EQ(c.checked, int(c.targets.size())) << "every target is placed";
  EXPECT_GE(c.successors, 4);
  EXPECT_GE(c.past_1e50, 4);
  for (const std::string& w : c.wrong) ADD_FAILURE() << "the read-out is not the target: " << w;

  // A flight flown frame by frame ends on the same view: the read-out there
  // names each named ordinal.
  for (size_t k = 0; k < 8; k++) {
    ASSERT_TRUE(travel_goto(&app, c.targets[k])) << namedordinals[k].notation;
    fly();
    EXPECT_TRUE(c.shows(c.targets[k])) << "after the flight to " << namedordinals[k].notation;
  }
  for (Ord t : c.targets) Ord_free(t);
}

// `ordline --png --goto` the Feferman-Schutte ordinal: the read-out in the
// picture is as wide as the ordinal's own text, not as that of its successor.
TEST(GotoPicture, TheReadOutOfAGotoPictureIsTheTarget) {
  const int W = 864, H = 648;
  const std::string dir = picture_dir();
  std::string err;
  const char* text = "psi_{0}(psi_{1}(psi_{1}(Omega)))";
  ASSERT_EQ(ordline_headless({"--png", dir + "/goto.png", "--goto", text}, dir, &err), 0) << err;
  const Screenshot pic = picture_load(dir + "/goto.png");
  ASSERT_EQ(pic.width, W);
  ASSERT_EQ(pic.height, H);
  ASSERT_TRUE(test_gl_fonts(H));
  const int L = int(font_line_height);
  Ord t = parse(text);
  Ord next = parse("psi_{0}(psi_{1}(psi_{1}(Omega)))+1");
  font_select_named("bigger");
  auto width_of = [](Ord o) {
    char* shown = Ord_display(o, ORD_DEFAULT_ROW);
    const int w = int(text_width(shown));
    std::free(shown);
    return w;
  };
  const int want = width_of(t), successor = width_of(next);
  font_select_named("normal");
  ASSERT_GT(successor - 24, want) << "the two read-outs tell apart";
  int x0 = W, x1 = -1;
  for (int y = int(0.78 * H); y < H - 4 * L; y++)
    for (int x = W / 10; x < W / 2; x++)
      if (pic.count_lit(x, y, x + 1, y + 1)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
      }
  EXPECT_NEAR(x0, W / 8 + 2, 6) << "the read-out starts at W/8";
  // The measured width lacks the advance after the last glyph.
  EXPECT_LE(x1 - x0, want) << "as wide as the target's text";
  EXPECT_GE(x1 - x0, want - 24);
  EXPECT_LT(x1 - x0, successor - 24) << "narrower than its successor's";
  for (Ord o : {t, next}) Ord_free(o);
  picture_dir_remove(dir);
}

}  // namespace
