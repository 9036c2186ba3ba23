// Deep views read from the frame's own layout records: zooms about the start
// view's centre, the named ordinals up close, and ends of random descents, at
// two window sizes. On each: two distinct ordinals never show the same text,
// no text overlaps another, the overlay or the window's edge, every shown text
// is faithful to the ordinal's full or compact text (checked against texts
// made here from the plotted ordinals), no glyph is a speck, and the read-out
// names the ordinal at the centre in at most three lines clear of the rest.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/flight.h"
#include "app/options.h"
#include "app/overlay.h"
#include "app/travel.h"
#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/brief.h"
#include "ordinal/elide.h"
#include "ordinal/markup.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/labels.h"
#include "plot/notation.h"
#include "plot/segment.h"
#include "support/app_view.h"
#include "support/descent.h"
#include "support/gl_env.h"
#include "support/layout.h"
#include "support/picture.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/text_state.h"

namespace {

// Glyph cells at 1280 x 960 are this tall at least, and in proportion at other heights.
constexpr float MIN_GLYPH_PX = 8.0f;

enum class Kind { zoom, named, descent };
struct View {
  const char* name;
  Kind kind;
  const char* ordinal;  // named: as ordline-calc reads it
  double decades;       // zoom and named
  uint32_t seed;        // descent: seed and steps
  int steps;
};

const View views[] = {
    {"start_1e20", Kind::zoom, nullptr, 20, 0, 0},
    {"start_1e60", Kind::zoom, nullptr, 60, 0, 0},
    {"start_1e100", Kind::zoom, nullptr, 100, 0, 0},
    {"start_1e150", Kind::zoom, nullptr, 150, 0, 0},
    {"feferman_schutte_1e60", Kind::named, "psi_{0}(omega^{omega^{Omega.2}})", 60, 0, 0},
    {"ackermann_1e60", Kind::named, "psi_{0}(omega^{omega^{Omega.3}})", 60, 0, 0},
    {"small_veblen_1e60", Kind::named, "psi_{0}(omega^{omega^{omega^{Omega+1}}})", 60, 0, 0},
    {"large_veblen_1e60", Kind::named, "psi_{0}(omega^{omega^{omega^{Omega.2}}})", 60, 0, 0},
    {"bachmann_howard_1e150", Kind::named, "psi_{0}(Omega_{2})", 150, 0, 0},
    {"buchholz_1e60", Kind::named, "psi_{0}(Omega_{omega})", 60, 0, 0},
    {"tfb_1e60", Kind::named, "psi_{0}(Omega_{omega+1})", 60, 0, 0},
    {"extended_buchholz_1e60", Kind::named, "psi_{0}(I)", 60, 0, 0},
    {"descent_2_120", Kind::descent, nullptr, 0, 2, 120},
    {"descent_5_60", Kind::descent, nullptr, 0, 5, 60},
    {"descent_7_80", Kind::descent, nullptr, 0, 7, 80},
};
struct Size {
  int w, h;
};
const Size sizes[] = {{864, 648}, {1280, 960}};

// A deep ordinal from a random descent from psi_0(I): at each step one of
// the first few elements of the fundamental sequence, chosen at random.
// Deep recursion: on the big stack.
Ord descent_end(uint32_t seed, int steps) {
  std::mt19937 rng(seed);
  CalcParse top = calc_parse("psi_{0}(I)", 10);
  Ord cur = Ord_copy(top.value);
  for (int k = 0; k < steps; k++) cur = descent_step(cur, top.value, rng);
  Ord_free(top.value);
  return cur;
}

// The plotted labels' own texts, made here: for every leaf the label run
// keeps (the same cull as labelleaf), its full text under each row.
std::vector<std::vector<std::string>>* leaf_texts = nullptr;
void record_leaf(Segment seg) {
  const float margin = float(10 * font_line_height);
  if (LongReal_ltd(seg.lo, double(seg.left - margin)) || LongReal_ged(seg.lo, double(seg.right + margin))) return;
  std::vector<std::string> rows;
  for (uint32_t r = 0; r < notation_rows.count; r++) {
    char* t = Ord_markup(seg.lower, GrowArray_at<NotationRow>(&notation_rows, r).flag);
    rows.emplace_back(t);
    std::free(t);
  }
  leaf_texts->push_back(std::move(rows));
}

std::string full_text(Ord a) {
  char* t = Ord_markup(a, GrowArray_at<NotationRow>(&notation_rows, 0).flag);
  std::string s(t);
  std::free(t);
  return s;
}

bool faithful(const std::string& shown, const std::string& full, std::string_view marks) {
  return layout_pieces_in_order(shown, full, marks) || layout_pieces_in_order(shown, markup_brief_maps(full), marks);
}

// The ink of a text: its box less the pixel that filtering lights around it.
TextBox ink(const TextBox& b) {
  return TextBox{b.x0 + TEXT_INK_BLEED, b.y0 + TEXT_INK_BLEED, b.x1 - TEXT_INK_BLEED, b.y1 - TEXT_INK_BLEED};
}
bool meet(const TextBox& a, const TextBox& b) {
  return a.x0 < a.x1 && b.x0 < b.x1 && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string plain_of(const std::string& t) {
  std::string s;
  for (char c : t) s += c == ELIDE_MARK ? std::string("...") : c == LABELS_VARY_MARK ? std::string("<>") : std::string(1, c);
  return s.size() > 300 ? s.substr(0, 300) + "[...]" : s;
}

struct Legible : ::testing::TestWithParam<std::tuple<View, Size>> {};

TEST_P(Legible, EveryTextTellsItsOrdinalApartAndKeepsToItsPlace) {
  const View& view = std::get<0>(GetParam());
  const int W = std::get<1>(GetParam()).w, H = std::get<1>(GetParam()).h;
  const char* why = "";
  ASSERT_TRUE(test_gl_open(W, H, &why)) << why;
  input_reset();
  AppState app;
  app_start(&app);
  // Every frame whole, so that a second run of the plot meets the same leaves.
  segment_spread_enabled = 0;
  if (view.kind == Kind::zoom) {
    options_zoom_centre(W, view.decades, &app.left_x, &app.right_x);
  } else if (view.kind == Kind::named) {
    std::string placed;
    ASSERT_TRUE(test_app_view(&app, view.ordinal, view.decades, &placed, FOCUS_MEASURE_OFFSET)) << placed;
  } else {
    // On the big stack, as the viewer runs, the GL context moved over.
    struct Place {
      AppState* app;
      const View* view;
      int placed;
    } place{&app, &view, 0};
    SDL_GL_MakeCurrent(window, nullptr);
    run_with_big_stack(
        [](void* p) {
          Place* q = static_cast<Place*>(p);
          SDL_GL_MakeCurrent(window, gl_context);
          Ord target = descent_end(q->view->seed, q->view->steps);

          q->placed = flight_place(q->app, target);
          Ord_free(target);
          SDL_GL_MakeCurrent(window, nullptr);
        },
        &place);
    SDL_GL_MakeCurrent(window, gl_context);
    ASSERT_TRUE(place.placed);
  }
  int w = 0, h = 0;
  const std::vector<uint32_t> px = test_app_frame_on_big_stack(&app, &w, &h);
  ASSERT_EQ(w, W);
  picture_of(px, w, h).save_png(std::string(ORDLINE_BUILD_DIR) + "/legible-" + view.name + "-" + std::to_string(W) +
                                ".png");
  const std::vector<LabelText> texts = labels_frame();

  // The leaves' own texts, from a second run of the label pass.
  std::vector<std::vector<std::string>> own;
  leaf_texts = &own;
  test_app_label_run(&app, record_leaf);
  leaf_texts = nullptr;

  const float min_px = MIN_GLYPH_PX * float(H) / 960.0f;
  const TextBox window{0, 0, float(W), float(H)};
  std::vector<TextBox> overlay = {overlay_legend_box(), overlay_rows_box(), overlay_fps_box(), ink(focus_readout_box)};
  std::map<std::string, int> shown_by;
  std::vector<std::pair<TextBox, std::vector<TextBox>>> drawn;
  int labels = 0, contexts = 0;
  for (const LabelText& t : texts) {
    if (!t.drawn) continue;
    const std::string what = plain_of(t.shown);
    const TextBox b = ink(t.box);
    EXPECT_TRUE(b.x0 >= window.x0 && b.y0 >= window.y0 && b.x1 <= window.x1 && b.y1 <= window.y1)
        << what << " leaves the window";
    // Glyph by glyph: a line's box covers what its ink passes by.
    if (t.kind == LabelKind::name) font_select_named("legend");
    std::vector<TextBox> glyphs;
    text_ink_boxes(t.marked.c_str(), t.x, t.y, &glyphs);
    if (t.kind == LabelKind::name) font_select_named("normal");
    for (TextBox& g : glyphs) g = ink(g);
    for (const TextBox& o : overlay) {
      bool apart = true;
      for (const TextBox& g : glyphs) apart = apart && !meet(g, o);
      EXPECT_TRUE(apart) << what << " runs into the overlay";
    }
    for (const auto& d : drawn) {
      if (!meet(b, d.first)) continue;
      bool apart = true;
      for (const TextBox& g : glyphs)
        for (const TextBox& h : d.second) apart = apart && !meet(g, h);
      EXPECT_TRUE(apart) << what << " overlaps another text";
    }
    drawn.emplace_back(b, std::move(glyphs));
    EXPECT_GE(t.min_cell, min_px) << what << " has specks";
    if (t.kind == LabelKind::name) continue;
    if (t.kind == LabelKind::context) {
      contexts++;
      // The shared part of the row's cut labels: faithful to each of them.
      for (const LabelText& l : texts)
        if (l.kind == LabelKind::label && l.drawn && l.row == t.row && l.vary_from > 0) {
          ASSERT_LT(size_t(l.leaf), own.size());
          EXPECT_TRUE(faithful(t.shown, own[size_t(l.leaf)][t.row], std::string{ELIDE_MARK, LABELS_VARY_MARK}))
              << what;
        }
      continue;
    }
    labels++;
    ASSERT_LT(size_t(t.leaf), own.size());
    const std::string& full = own[size_t(t.leaf)][t.row];
    EXPECT_TRUE(faithful(t.shown, full, std::string(1, ELIDE_MARK))) << what << " is not in " << plain_of(full);
    auto [it, fresh] = shown_by.emplace(t.shown, t.leaf);
    EXPECT_TRUE(fresh || it->second == t.leaf) << what << " is shown for two ordinals";
  }
  EXPECT_GT(labels, 3) << "the view says what it shows";
  // Context and label together name the ordinal where neither is cut inside.
  for (const LabelText& c : texts) {
    if (c.kind != LabelKind::context || !c.drawn || c.shown.find(ELIDE_MARK) != std::string::npos) continue;
    const size_t mark = c.shown.find(LABELS_VARY_MARK);
    for (const LabelText& l : texts) {
      if (l.kind != LabelKind::label || !l.drawn || l.row != c.row || l.vary_from == 0) continue;
      const std::string inner = l.shown.substr(1, l.shown.size() - 2);
      if (inner.find(ELIDE_MARK) != std::string::npos) continue;
      const std::string named = c.shown.substr(0, mark) + inner + c.shown.substr(mark + 1);
      const std::string& full = own[size_t(l.leaf)][l.row];
      EXPECT_TRUE(named == full || named == markup_brief_maps(full)) << plain_of(named);
    }
  }

  // The read-out: the ordinal at the centre, faithful, at most three lines,
  // clear of the labels, the rows and the frame rate, no specks.
  struct Centre {
    AppState* app;
    int W;
    bool found;
    std::string full;
  } centre{&app, W, false, {}};
  run_with_big_stack(
      [](void* p) {
        Centre* c = static_cast<Centre*>(p);
        Segment v = c->app->view;
        v.lo = c->app->left_x;
        v.hi = c->app->right_x;
        Ord o = focus_readout_ordinal(float(c->W / 2), v, &c->found);
        if (c->found) c->full = full_text(o);
        Ord_free(o);
      },
      &centre);
  ASSERT_TRUE(centre.found);
  const std::string& full = centre.full;
  EXPECT_TRUE(focus_readout_source == full || focus_readout_source == markup_brief_maps(full))
      << "the read-out names " << plain_of(focus_readout_source);
  ASSERT_FALSE(focus_readout_shown.empty()) << "the read-out shows something";
  EXPECT_TRUE(faithful(focus_readout_shown, full, std::string(1, ELIDE_MARK))) << plain_of(focus_readout_shown);
  for (const LabelText& t : texts) {
    if (t.kind == LabelKind::label && t.drawn && t.shown == focus_readout_shown) {
      EXPECT_EQ(own[size_t(t.leaf)][t.row], full) << plain_of(t.shown) << " reads as the read-out";
    }
  }
  EXPECT_GE(focus_readout_line_count, 1);
  EXPECT_LE(focus_readout_line_count, 3);
  const TextBox r = ink(focus_readout_box);
  EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= float(W) && r.y1 <= float(H));
  EXPECT_FALSE(meet(r, overlay_rows_box()));
  EXPECT_FALSE(meet(r, overlay_fps_box()));
  font_select_named("bigger");
  char* marked = fit_marked(focus_readout_shown);
  TextBox lines[3];
  float min_cell = 0;
  text_line_extents(marked, 0.0f, 0.0f, lines, 1, &min_cell);
  std::free(marked);
  font_select_named("normal");
  EXPECT_GE(min_cell, min_px) << "the read-out has specks";
  app_finish(&app);
}

INSTANTIATE_TEST_SUITE_P(DeepViews, Legible, ::testing::Combine(::testing::ValuesIn(views), ::testing::ValuesIn(sizes)),
                         [](const ::testing::TestParamInfo<std::tuple<View, Size>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param).w);
                         });

}  // namespace
