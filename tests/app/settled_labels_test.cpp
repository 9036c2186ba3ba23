// A view that has stayed still lays out its labels as a fresh picture of it
// does, whatever frames led there. The viewer is flown with the go-to's
// flight at uneven frame times, some frames short of time (their first
// expansions and label texts left for later, as on a loaded machine or in
// the slower browser engine), to a target, home and to the target again;
// each settled frame's described labels, names and context lines (what they
// show, where, for which ordinal) equal those of `ordline --png --describe`
// of that view, the real binary run afresh. And the fitting underneath: an
// ordinal's kept texts, fitted first where its whole text does not fit, tell
// what they chose as fresh ones do once it fits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/travel.h"
#include "calc/parse.h"
#include "core/bigstack.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/fit.h"
#include "plot/segment.h"
#include "support/description.h"
#include "support/gl_env.h"
#include "support/picture.h"
#include "support/script.h"
#include "text/describe.h"

namespace {

constexpr int W = 864, H = 648;

std::string tower(int levels) {
  std::string o = "Omega";
  for (int i = 0; i < levels; i++) o = "Omega_{" + o + "}";
  return "psi_{0}(" + o + ")";
}

// The texts of a frame that the label pass lays out, one line each.
std::vector<std::string> laid_out(const FrameRead& d) {
  std::vector<std::string> out;
  for (const FrameText& t : d.texts) {
    if (t.kind != "label" && t.kind != "name" && t.kind != "context") continue;
    std::ostringstream s;
    s << t.kind << " [" << t.box.x0 << "," << t.box.y0 << "," << t.box.x1 << "," << t.box.y1 << "] row "
      << (t.has_row ? t.row : "-") << ": " << t.shown << "  (" << (t.has_ordinal ? t.ordinal.substr(0, 60) : "-")
      << ")";
    out.push_back(s.str());
  }
  return out;
}

struct Flight {
  const char* target;
  double dt;        // the longest frame time: each frame's is drawn from [1/60 s, dt]
  uint32_t seed;    // which frames are short of time
  double starved;   // the share of the flight's frames that are
};

struct Flown {
  int frames = 0;
  uint64_t deferred = 0;  // first expansions and label texts left for later on the way
  // The settled frame on arriving, back home, and on arriving again.
  FrameRead settled[3];
};

// Frames until the flight ends, each short of time with probability
// f->starved, then still frames until one leaves nothing for later.
void fly(AppState* app, const Flight* f, std::mt19937* rng, Flown* out) {
  std::bernoulli_distribution starve(f->starved);
  std::uniform_real_distribution<double> frame_time(1.0 / 60, std::max(1.0 / 60, f->dt));
  const uint64_t before = segment_deferred_count;
  while (travel_flying() && out->frames < 5000) {
    script_next_frame();
    test_gl_clear();
    segment_spread_hold(starve(*rng));
    app_frame(app, frame_time(*rng));
    segment_spread_hold(false);
    out->frames++;
  }
  out->deferred += segment_deferred_count - before;
  ASSERT_FALSE(travel_flying());
  for (int n = 0; n < 200; n++) {
    const uint64_t d0 = segment_deferred_count;
    script_next_frame();
    test_gl_clear();
    app_frame(app, 1.0 / 60);
    if (segment_deferred_count == d0) break;
  }
}

// The next frame, described.
void describe_next(AppState* app, FrameRead* out) {
  FrameDescription d;
  describe_start(&d, window_width, window_height);
  script_next_frame();
  test_gl_clear();
  app_frame(app, 1.0 / 60);
  describe_frame = nullptr;
  std::string why;
  ASSERT_TRUE(frame_parse(describe_json(d), out, &why)) << why;
}

// Flies the started viewer to f->target with the go-to's flight and
// describes the settled view; then home and there again.
void fly_and_settle(AppState* app, const Flight* f, Flown* out) {
  CalcParse p = calc_parse(f->target, std::strlen(f->target));
  ASSERT_TRUE(p.ok) << p.message;
  std::mt19937 rng(f->seed);
  for (int k = 0; k < 2; k++) {
    ASSERT_TRUE(travel_goto(app, p.value));
    fly(app, f, &rng, out);
    describe_next(app, &out->settled[2 * k]);
    ASSERT_TRUE(travel_fly_home(app));
    fly(app, f, &rng, out);
    if (k == 0) describe_next(app, &out->settled[1]);
  }
  Ord_free(p.value);
}

TEST(SettledLabels, FlightsShortOfTimeSettleAsFreshPicturesOfTheirViews) {
  const std::string deep = tower(400);
  const Flight flights[] = {
      // Home's labels flown out of their room and back.
      {"psi_{0}(Omega_{2})", 1.0 / 60, 1, 0.0},
      {"psi_{0}(Omega_{2})", 1.0 / 20, 2, 1.0},
      // The page's tower of 400 Omegas, whose labels are cut beside their
      // neighbours, at frame times up to a quarter of a second.
      {deep.c_str(), 0.25, 101, 0.25},
      {deep.c_str(), 0.25, 113, 0.25},
      {deep.c_str(), 0.25, 114, 0.5},
      {deep.c_str(), 0.25, 115, 0.75},
      {deep.c_str(), 0.25, 116, 0.0},
      {deep.c_str(), 0.25, 130, 0.5},
      {deep.c_str(), 0.25, 131, 0.75},
      {deep.c_str(), 0.25, 133, 0.25},
  };
  const std::string dir = picture_dir();
  std::map<std::string, std::vector<std::string>> fresh;  // by --goto target, "" for home
  const char* gl_why = "";
  ASSERT_TRUE(test_gl_open(W, H, &gl_why)) << gl_why;
  for (size_t i = 0; i < std::size(flights); i++) {
    const Flight& f = flights[i];
    struct Job {
      const Flight* f;
      Flown flown;
    } job{&f, {}};
    SDL_GL_MakeCurrent(window, nullptr);
    run_with_big_stack(
        [](void* p) {
          Job* j = static_cast<Job*>(p);
          SDL_GL_MakeCurrent(window, gl_context);
          input_reset();
          AppState app;
          app_start(&app);
          fly_and_settle(&app, j->f, &j->flown);
          app_finish(&app);
          input_reset();
          SDL_GL_MakeCurrent(window, nullptr);
        },
        &job);
    SDL_GL_MakeCurrent(window, gl_context);
    // The fresh pictures, each made once.
    for (const std::string& view : {std::string(), std::string(f.target)}) {
      if (fresh.count(view)) continue;
      std::vector<std::string> args = {"--size", std::to_string(W) + "x" + std::to_string(H)};
      if (!view.empty()) args.insert(args.end(), {"--goto", view});
      FrameRun run = frame_run(args, dir, "fresh" + std::to_string(fresh.size()));
      ASSERT_EQ(run.problem, "");
      fresh[view] = laid_out(run.frame);
      EXPECT_GT(fresh[view].size(), 5u) << "the fresh picture has its labels";
    }
    const std::vector<std::string>* want[3] = {&fresh[f.target], &fresh[""], &fresh[f.target]};
    const char* const when[3] = {"arrived", "back home", "arrived again"};
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(laid_out(job.flown.settled[k]), *want[k])
          << when[k] << " after flight " << i << " (" << job.flown.frames << " frames, "
          << job.flown.deferred << " expansions and label texts left for later on the way)";
  }
  if (!::testing::Test::HasFailure()) picture_dir_remove(dir);
}

}  // namespace

namespace {

Ord given(void* ctx) { return *static_cast<Ord*>(ctx); }

// A label's kept texts are fitted wherever the label passes: first where its
// whole text does not fit (its compact form is then made, or it is cut), then
// where it fits. What they choose there, and the plain text they say it comes
// from (the labels' dedupe and their neighbours' cuts go by it), are what an
// ordinal's texts fitted there afresh choose.
TEST(SettledLabels, KeptTextsFittedWhereTheyDidNotFitChooseAsFreshOnes) {
  const char* why = "";
  ASSERT_TRUE(test_gl_fonts(H, &why)) << why;
  const uint32_t row[7] = {1, 1, 1, 1, 1, 1, 0};
  const char* const ordinals[] = {"psi_{0}(Omega_{Omega_{Omega}}+psi_{1}(Omega_{2}))", "psi_{0}(Omega_{Omega})",
                                  "omega^{omega^{omega}+omega.2}+omega^{3}", "psi_{0}(I)"};
  for (const char* text : ordinals) {
    CalcParse p = calc_parse(text, std::strlen(text));
    ASSERT_TRUE(p.ok) << text << ": " << p.message;
    FitPlace wide;
    wide.x = 20;
    wide.y = 100;
    wide.right = float(W);
    wide.whole_only = true;
    for (float room : {4.0f, 30.0f, 80.0f}) {
      FitPlace narrow = wide;
      narrow.right = wide.x + room;
      FitEntry kept, fresh;
      FitInfo before, after, want;
      fit_text(&kept, given, &p.value, row, narrow, &before);
      char* got = fit_text(&kept, given, &p.value, row, wide, &after);
      char* expected = fit_text(&fresh, given, &p.value, row, wide, &want);
      ASSERT_NE(expected, nullptr) << text;
      EXPECT_NE(want.kind, FitKind::none) << text;
      EXPECT_FALSE(want.source.empty()) << text;
      EXPECT_EQ(int(after.kind), int(want.kind)) << text << " after " << room << " px";
      EXPECT_EQ(after.source, want.source) << text << " after " << room << " px";
      EXPECT_EQ(after.complete, want.complete) << text;
      ASSERT_NE(got, nullptr) << text << " after " << room << " px";
      EXPECT_STREQ(got, expected) << text << " after " << room << " px";
      fit_entry_free(&kept);
      fit_entry_free(&fresh);
    }
    Ord_free(p.value);
  }
}

}  // namespace
