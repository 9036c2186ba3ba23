// Placing deep ordinals as `ordline --goto` does (options_apply) at the two
// sizes the viewer is used at: random descents from psi_0(I) with mixed
// element choices, 40 to 150 steps, texts read back from their psi form. The
// end view is drawn, and the focus read-out (the plotter's own run over the
// centre column, not the placement's descent) names the target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/travel.h"
#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/markup.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/locate.h"
#include "support/app_view.h"
#include "support/descent.h"
#include "support/gl_env.h"

namespace {

constexpr size_t MAX_CHARS = 100000;

// Psi-form texts of random descents, skipping those that grow past MAX_CHARS.
std::vector<std::string> descent_texts(uint32_t first_seed, int count) {
  struct Job {
    uint32_t seed;
    int count;
    std::vector<std::string> out;
  } job{first_seed, count, {}};
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        Ord top = Ord_maketop();
        for (uint32_t seed = j->seed; int(j->out.size()) < j->count; seed++) {
          std::mt19937 rng(seed);
          const uint32_t steps = 40 + rng() % 111;
          Ord cur = Ord_copy(top);
          char* text = nullptr;
          for (uint32_t k = 0; k < steps; k++) {
            cur = descent_step(cur, top, rng);
            std::free(text);
            text = Ord_markup_bounded(cur, TRAVEL_COPY_ROW, MAX_CHARS, nullptr);
            if (!text) break;
          }
          if (text && std::strlen(text) > 200) j->out.push_back(text);  // deep ones only
          std::free(text);
          Ord_free(cur);
        }
        Ord_free(top);
      },
      &job);
  return job.out;
}

struct Size {
  int w, h;
};

class DeepPlacement : public ::testing::TestWithParam<Size> {};

TEST_P(DeepPlacement, ReadOutNamesTheTargetOfEveryRandomDescent) {
  const Size size = GetParam();
  const char* why = "";
  ASSERT_TRUE(test_gl_open(size.w, size.h, &why)) << why;
  const std::vector<std::string> texts = descent_texts(size.w, 8);
  ASSERT_EQ(texts.size(), 8u);
  struct Job {
    const std::vector<std::string>* texts;
    std::vector<std::string> failures;
    size_t longest = 0;
  } job{&texts, {}, 0};
  for (const std::string& text : texts) {
    input_reset();
    AppState app;
    app_start(&app);
    CalcParse parsed = calc_parse(text.c_str(), text.size());
    ASSERT_TRUE(parsed.ok) << parsed.message;
    AppOptions o;
    o.has_goto = true;
    o.goto_target = parsed.value;
    char refused[512] = "";
    const bool placed = options_apply(o, &app, refused, sizeof refused);
    EXPECT_TRUE(placed) << refused << " for a text of " << text.size() << " characters";
    if (placed) {
      int w = 0, h = 0;
      std::vector<uint32_t> px = test_app_frame_on_big_stack(&app, &w, &h);
      EXPECT_EQ(w, size.w);
      // The read-out's ordinal, found by the plotter's own run.
      struct Read {
        AppState* app;
        Ord target;
        bool found = false;
        int cmp = 2;
      } read{&app, o.goto_target};
      run_with_big_stack(
          [](void* p) {
            Read* r = static_cast<Read*>(p);
            Segment v = r->app->view;
            v.lo = r->app->left_x;
            v.hi = r->app->right_x;
            Ord shown = focus_readout_ordinal(float(window_width / 2), v, &r->found);
            if (r->found) r->cmp = Ord_compare(shown, r->target);
            if (r->found) Ord_free(shown);
          },
          &read);
      EXPECT_TRUE(read.found) << "a read-out for a text of " << text.size() << " characters";
      EXPECT_EQ(read.cmp, 0) << "the read-out names the target, " << text.substr(0, 200);
      job.longest = std::max(job.longest, text.size());
    }
    options_release(&o);
    app_finish(&app);
  }
  EXPECT_GT(job.longest, 10000u) << "some of the descents are long texts";
  input_reset();
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeepPlacement, ::testing::Values(Size{864, 648}, Size{1280, 960}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
