// The go-to box driven like a person drives it: a typo is refused in red and
// nothing moves, Escape closes the box without quitting, a typed ordinal is
// flown to and ends under the centre line with its read-out and five labels
// of its fundamental sequence to its left, and Ctrl+C puts its psi form on the
// clipboard. Checked on real screenshots and with xclip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/flight.h"
#include "app/travel.h"
#include "calc/parse.h"
#include "ordinal/fundseq.h"
#include "ordinal/markup.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "support/e2e.h"
#include "support/gl_env.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/text_state.h"

namespace {

constexpr uint32_t ERROR_RED = 0xFF4040, BOX_BORDER = 0xC0A040;

// What the viewer will show, computed here with the same code and fonts: the
// end view's label positions of the target's sequence and the read-out width.
struct Expected {
  int L = 0;
  std::vector<double> label_x;  // starts of the sequence's elements left of the centre
  int readout_w = 0;
};

Expected expect_for(const char* text, int W, int H) {
  Expected e;
  if (!test_gl_fonts(H)) return e;
  e.L = int(font_line_height);
  CalcParse p = calc_parse(text, std::strlen(text));
  if (!p.ok) return e;
  LongReal l, r;
  if (flight_final_view(p.value, W, font_line_height, &l, &r)) {
    FundSeq s = segment_fetch(p.value, 64);
    for (uint32_t k = 0; k < s.length; k++) {
      LongReal x;
      if (!locate_ordinal(s.elems[k], l, r, &x, 4096)) continue;
      const double v = flight_to_double(x);
      if (v >= e.L / 4 && v < W / 2) e.label_x.push_back(v);
      LongReal_free(x);
    }
    FundSeq_free(s);
    LongReal_free(l);
    LongReal_free(r);
  }
  font_select_named("bigger");
  char* shown = Ord_display(p.value, ORD_DEFAULT_ROW);
  e.readout_w = int(text_width(shown));
  std::free(shown);
  font_select_named("normal");
  Ord_free(p.value);
  return e;
}

struct GotoRunning : ::testing::Test {
  Viewer v;
  int W = 0, H = 0;
  void SetUp() override {
    ASSERT_TRUE(viewer_start(&v)) << viewer_stderr(&v);
    ASSERT_TRUE(window_geometry(&v, nullptr, nullptr, &W, &H));
    sh("xdotool windowfocus --sync " + v.window_id);
  }
  void TearDown() override {
    focus_and_key(&v, "q");
    EXPECT_EQ(viewer_wait(&v, 10.0), 0) << "the run ends with status 0";
    viewer_kill(&v);
    if (!HasFailure()) viewer_remove_dir(&v);
  }
  // Keys are held briefly and text typed with a delay, so every press is seen
  // by a pump of its own whatever the frame rate.
  void key(const std::string& k) {
    sh("xdotool windowfocus --sync " + v.window_id + " keydown " + k + " sleep 0.08 keyup " + k);
    sleep_s(0.2);
  }
  void type(const std::string& text) {
    sh("xdotool windowfocus --sync " + v.window_id + " type --delay 60 '" + text + "'");
    sleep_s(0.3);
  }
  int strip_y(int x) const { return int(0.1 * H + 0.9 * H * x / W); }
  // The box's rectangle: above the Add line, one or two lines tall.
  int box_top(int L) const { return H - 4 * L - 2; }
};

TEST_F(GotoRunning, TypoIsRefusedEscapeClosesAndTypedOrdinalIsFlownTo) {
  const Expected want = expect_for("psi_{0}(Omega_{2})", W, H);
  ASSERT_GT(want.L, 0);
  const int L = want.L;
  Screenshot home = screenshot(&v);

  key("g");
  type("psi_{0}(Omega_{2}");  // the closing parenthesis missing
  key("Return");
  Screenshot typo = screenshot(&v);
  typo.save_png(v.dir + "/typo.png");
  EXPECT_GT(typo.brightest(ERROR_RED, 0, box_top(L), W, H - 2 * L), 150) << "the refusal in red";
  EXPECT_GT(typo.brightest(BOX_BORDER, 0, box_top(L), W, H - 2 * L), 150) << "the box's border";
  EXPECT_GT(typo.brightest(0xFFFFFF, 0, box_top(L), W, H - 2 * L), 200) << "the typed text";
  EXPECT_LT(changed_pixels(home, typo, 0, 0, W, box_top(L) - int(0.25 * H)), 20) << "nothing else changes";

  key("Escape");
  Screenshot closed = screenshot(&v);
  EXPECT_LT(closed.brightest(ERROR_RED, 0, box_top(L), W, H - 2 * L), 100) << "the box is gone";
  EXPECT_LT(closed.brightest(BOX_BORDER, 0, box_top(L), W, H - 2 * L), 100);
  EXPECT_LT(changed_pixels(home, closed, 0, 0, W, H - 5 * L), 20) << "the view is where it was";
  ASSERT_EQ(viewer_wait(&v, 0.2), -1) << "Escape closed the box, it did not quit";

  key("slash");  // the other key that opens the box
  type("psi_{0}(Omega_{2})");
  key("Return");
  sleep_s(3.0);  // the flight takes at most 2 s of frames
  Screenshot there = screenshot(&v);
  there.save_png(v.dir + "/flown.png");
  EXPECT_LT(there.brightest(BOX_BORDER, 0, box_top(L), W, H - 2 * L), 100) << "the box closed";

  // The read-out: psi_0(Omega_2) in white at about W/8, as wide as its text.
  const int ry0 = int(0.78 * H), ry1 = H - 4 * L;
  int x0 = W, x1 = -1;
  for (int y = ry0; y < ry1; y++)
    for (int x = W / 10; x < W / 2; x++)
      if (there.count_lit(x, y, x + 1, y + 1)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
      }
  EXPECT_NEAR(x0, W / 8 + 2, 6) << "the read-out starts at W/8";
  // The measured width includes the advance after the last glyph.
  EXPECT_LE(x1 - x0, want.readout_w) << "as wide as psi_0(Omega_2) in the bigger font";
  EXPECT_GE(x1 - x0, want.readout_w - 16);

  // Five or more labels of its fundamental sequence stand left of the centre,
  // each above its stroke, and the grey name above the label at the centre.
  ASSERT_GE(want.label_x.size(), 5u);
  int labelled = 0;
  for (double lx : want.label_x) {
    const int x = int(lx), top = strip_y(x) - int(0.05 * H) - (3 * L) / 2;
    labelled += there.brightest(0xFFFFFF, x - L / 4, top, x + L, top + L) >= 200;
  }
  EXPECT_GE(labelled, 5) << "labels left of the centre";
  const int cx = W / 2, ctop = strip_y(cx) - int(0.05 * H) - (3 * L) / 2;
  EXPECT_GE(there.brightest(0xFFFFFF, cx - L, ctop, cx + 4 * L, ctop + L), 200) << "its label at the centre";
  EXPECT_GE(there.brightest(0x808080, cx - L, ctop - 2 * L, cx + 8 * L, ctop - 1), 96) << "with its grey name";

  sh("xdotool windowfocus --sync " + v.window_id + " keydown ctrl keydown c sleep 0.08 keyup c keyup ctrl");
  sleep_s(0.4);
  EXPECT_EQ(sh("timeout 5 xclip -o -selection clipboard 2>/dev/null"), "psi_{0}(Omega_{2})");
  // Shift+Ctrl+C copies the whole psi form, the same for a text this short.
  // Something else owns the clipboard first: xclip serves it in the
  // background for one request, this check.
  sh("printf x | xclip -l 1 -selection clipboard >/dev/null 2>&1 &");
  sleep_s(0.3);
  EXPECT_EQ(sh("timeout 5 xclip -o -selection clipboard 2>/dev/null"), "x");
  sh("xdotool windowfocus --sync " + v.window_id +
     " keydown shift keydown ctrl keydown c sleep 0.08 keyup c keyup ctrl keyup shift");
  sleep_s(0.4);
  EXPECT_EQ(sh("timeout 5 xclip -o -selection clipboard 2>/dev/null"), "psi_{0}(Omega_{2})");
}

// F1 opens the help over the middle of the window (bordered, its headings in
// the border's colour, its lines in white) and closes it again; Escape closes
// it without quitting; Ctrl+C says "copied" in green where the status line goes.
TEST_F(GotoRunning, F1ShowsTheHelpAnyKeyClosesItAndCopySaysCopied) {
  const Expected want = expect_for("omega", W, H);
  ASSERT_GT(want.L, 0);
  const int L = want.L;
  // The middle band, away from the legend and the rows.
  const int x0 = W / 8, x1 = W - W / 8, y0 = 11 * L, y1 = H - 5 * L;
  Screenshot home = screenshot(&v);
  EXPECT_LT(home.count(BOX_BORDER, 0, 0, W, H), 10) << "no help at start";

  key("F1");
  Screenshot help = screenshot(&v);
  help.save_png(v.dir + "/help.png");
  EXPECT_GT(help.count(BOX_BORDER, 0, 0, W, H), 2 * (W / 2)) << "the panel's border";
  EXPECT_GT(help.brightest(BOX_BORDER, x0, y0, x1, y1), 150) << "its headings";
  EXPECT_GT(help.brightest(0xFFFFFF, x0, y0, x1, y1), 200) << "its lines";
  EXPECT_GT(changed_pixels(home, help, x0, y0, x1, y1), (x1 - x0) * (y1 - y0) / 20) << "over the view";

  key("F1");
  Screenshot closed = screenshot(&v);
  EXPECT_LT(closed.count(BOX_BORDER, 0, 0, W, H), 10) << "F1 again closes it";
  EXPECT_LT(changed_pixels(home, closed, 0, 0, W, H - 5 * L), 20) << "and the view is as it was";

  key("F1");
  key("Escape");
  ASSERT_EQ(viewer_wait(&v, 0.3), -1) << "Escape closed the help, it did not quit";
  Screenshot escaped = screenshot(&v);
  EXPECT_LT(escaped.count(BOX_BORDER, 0, 0, W, H), 10) << "Escape closes it";

  sh("xdotool windowfocus --sync " + v.window_id + " keydown ctrl keydown c sleep 0.08 keyup c keyup ctrl");
  sleep_s(0.3);
  Screenshot copied = screenshot(&v);
  EXPECT_GT(copied.brightest(0x80FF80, W / 2, H - 3 * L, W, H - L), 150) << "the copied notice";
  EXPECT_FALSE(sh("timeout 5 xclip -o -selection clipboard 2>/dev/null").empty());
}

}  // namespace
