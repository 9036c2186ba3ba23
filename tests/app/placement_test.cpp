// Placing deep ordinals as `ordline --goto` does (options_apply) at the two
// sizes the viewer is used at: random descents from psi_0(I) with mixed
// element choices, 40 to 150 steps, texts read back from their psi form. The
// end view is drawn, and the focus read-out (the plotter's own run over the
// centre column, not the placement's descent) names the target. The go-to
// box places them across frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/flight.h"
#include "app/goto_box.h"
#include "app/options.h"
#include "app/travel.h"
#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/markup.h"
#include "platform/input.h"
#include "platform/text_input.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "support/app_view.h"
#include "support/descent.h"
#include "support/gl_env.h"
#include "support/script.h"

namespace {

constexpr size_t MAX_CHARS = 100000;

// Psi-form texts of random descents, skipping those that grow past MAX_CHARS.
std::vector<std::string> descent_texts(uint32_t first_seed, int count, bool mixed = false) {
  struct Job {
    uint32_t seed;
    int count;
    bool mixed;
    std::vector<std::string> out;
  } job{first_seed, count, mixed, {}};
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
            cur = j->mixed ? descent_step_mixed(cur, top, rng) : descent_step(cur, top, rng);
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
  // All on the big stack (the GL context moved over): deep ordinals are
  // parsed, placed, drawn and released by recursion as deep as they nest.
  struct Job {
    const std::vector<std::string>* texts;
    int w;
    int placed = 0, drawn = 0, read = 0;
    std::vector<std::string> failures;
    size_t longest = 0;
  } job{&texts, size.w, 0, 0, 0, {}, 0};
  SDL_GL_MakeCurrent(window, nullptr);
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        SDL_GL_MakeCurrent(window, gl_context);
        for (const std::string& text : *j->texts) {
          input_reset();
          AppState app;
          app_start(&app);
          CalcParse parsed = calc_parse(text.c_str(), text.size());
          AppOptions o;
          o.has_goto = parsed.ok;
          o.goto_target = parsed.value;
          char refused[512] = "";
          if (!parsed.ok) {
            j->failures.push_back(std::string("does not parse: ") + parsed.message);
          } else if (!options_apply(o, &app, refused, sizeof refused)) {
            j->failures.push_back(std::string(refused) + " for a text of " + std::to_string(text.size()) +
                                  " characters");
          } else {
            j->placed++;
            test_gl_clear();
            app_frame(&app, 1.0 / 60);
            int w = 0, h = 0;
            (void)test_read_frame(&w, &h);
            j->drawn += w == j->w;
            // The read-out's ordinal, found by the plotter's own run.
            Segment v = app.view;
            v.lo = app.left_x;
            v.hi = app.right_x;
            bool found = false;
            Ord shown = focus_readout_ordinal(float(window_width / 2), v, &found);
            if (found && Ord_compare(shown, o.goto_target) == 0)
              j->read++;
            else
              j->failures.push_back("the read-out does not name " + text.substr(0, 200));
            if (found) Ord_free(shown);
            j->longest = std::max(j->longest, text.size());
          }
          options_release(&o);
          app_finish(&app);
        }
        SDL_GL_MakeCurrent(window, nullptr);
      },
      &job);
  SDL_GL_MakeCurrent(window, gl_context);
  for (const std::string& f : job.failures) ADD_FAILURE() << f;
  EXPECT_EQ(job.placed, 8);
  EXPECT_EQ(job.drawn, 8);
  EXPECT_EQ(job.read, 8) << "the read-out names every target";
  EXPECT_GT(job.longest, 10000u) << "some of the descents are long texts";
  input_reset();
}

// The go-to box places a deep ordinal across frames: the frame that takes
// Enter returns while the search goes on, the next frames keep coming (each
// giving the search a slice) until the flight starts and ends on the target;
// a key pressed while it searches stops it, nothing moves and the box stays.
TEST(BoxPlacement, FramesKeepComingWhileADeepOrdinalIsPlacedAndAKeyStopsIt) {
  const char* why = "";
  ASSERT_TRUE(test_gl_open(864, 648, &why)) << why;
  // Mixed descents ask for long runs of elements at every level: the one
  // whose search takes the most of the box's slices (8 ms) is placed.
  struct Job {
    std::vector<std::string> texts;
    std::string text;
    int slices = 0;
    int frames_placing = 0, frames_flying = 0;
    bool stopped_still = false, stopped_box_open = false, read_target = false;
  } job{descent_texts(70, 6, true), {}, 0};
  SDL_GL_MakeCurrent(window, nullptr);
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        for (const std::string& text : j->texts) {
          CalcParse t = calc_parse(text.c_str(), text.size());
          if (!t.ok) continue;
          LocateSearch s;
          locate_search_begin(&s, t.value, FLIGHT_LOCATE_DEPTH);
          int slices = 1;
          while (!locate_search_run(&s, 0.008)) slices++;
          locate_search_free(&s);
          Ord_free(t.value);
          if (slices > j->slices) j->slices = slices, j->text = text;
        }
        if (j->slices < 3) return;
        SDL_GL_MakeCurrent(window, gl_context);
        auto frame = [](AppState* app) {
          script_next_frame();
          test_gl_clear();
          app_frame(app, 1.0 / 60);
        };
        auto type = [&](AppState* app) {
          text_input_push_key(SDLK_g, 0);
          text_input_push_text("g");
          frame(app);
          // As Ctrl+V pastes it.
          goto_box_insert(&travel_box, j->text.c_str(), j->text.size());
          text_input_push_key(SDLK_RETURN, 0);
          frame(app);
        };
        for (int round = 0; round < 2; round++) {
          input_reset();
          AppState app;
          app_start(&app);
          frame(&app);
          LongReal l0 = flight_copy(app.left_x);
          type(&app);
          if (round == 0) {
            while (travel_placing() && j->frames_placing < 10000) {
              j->frames_placing++;
              frame(&app);
            }
            while (travel_flying() && j->frames_flying < 10000) {
              j->frames_flying++;
              frame(&app);
            }
            Segment v = app.view;
            v.lo = app.left_x;
            v.hi = app.right_x;
            bool found = false;
            Ord shown = focus_readout_ordinal(float(window_width / 2), v, &found);
            CalcParse t = calc_parse(j->text.c_str(), j->text.size());
            j->read_target = found && t.ok && Ord_compare(shown, t.value) == 0;
            if (found) Ord_free(shown);
            if (t.ok) Ord_free(t.value);
          } else {
            const bool was_placing = travel_placing();
            text_input_push_key(SDLK_LEFT, 0);  // a key of the box: stops the placement
            frame(&app);
            for (int k = 0; k < 30; k++) frame(&app);
            j->stopped_still = was_placing && !travel_placing() && !travel_flying() &&
                               !LongReal_lt(app.left_x, l0) && !LongReal_lt(l0, app.left_x);
            j->stopped_box_open = travel_box.open;
          }
          LongReal_free(l0);
          app_finish(&app);
        }
        SDL_GL_MakeCurrent(window, nullptr);
      },
      &job);
  SDL_GL_MakeCurrent(window, gl_context);
  input_reset();
  ASSERT_GE(job.slices, 3) << "no search of the " << job.texts.size() << " took several slices";
  EXPECT_GE(job.frames_placing, 2) << "frames came while the search ran";
  EXPECT_GT(job.frames_flying, 10) << "then the flight";
  EXPECT_TRUE(job.read_target) << "and its end view reads the target";
  EXPECT_TRUE(job.stopped_still) << "a key stops the search and nothing moves";
  EXPECT_TRUE(job.stopped_box_open);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeepPlacement, ::testing::Values(Size{864, 648}, Size{1280, 960}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
