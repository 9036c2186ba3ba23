// Short randomized soaks of the whole frame loop on a real GL context: seeded
// keys, drags, wheel turns, clicks and resizes through the real event pump, in
// heap, arena and mixed mode, with the line ends, the arena and the log files
// checked. The long run of the same user is ordline-soak.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "diag/report.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/segment.h"
#include "soak/soak_driver.h"
#include "support/gl_env.h"
#include "support/script.h"

namespace {

// Enough frames to cross many resizes, drags and M switches, few enough for
// the suite on two cores; the sanitizer build runs each frame many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t SOAK_FRAMES = 300;
#else
constexpr uint64_t SOAK_FRAMES = 1000;
#endif
// A small window: the plot's work grows with the columns.
constexpr int32_t SOAK_WIDTH = 320, SOAK_HEIGHT = 240;
// However many warnings a run meets, each log keeps a handful of lines.
constexpr uint64_t LOG_LINES_BOUND = 8;

struct SoakFixture : ::testing::Test {
  AppState app;
  std::filesystem::path old_dir, dir;
  void SetUp() override {
    const char* why = "";
    ASSERT_TRUE(test_gl_open(SOAK_WIDTH, SOAK_HEIGHT, &why)) << why;
    // The log files are written to the working directory: a private one.
    old_dir = std::filesystem::current_path();
    char tmpl[] = "/tmp/ordline-soak-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::current_path(dir);
    input_reset();
    app_start(&app);
  }
  void TearDown() override {
    app_finish(&app);
    input_reset();
    std::filesystem::current_path(old_dir);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void run(SoakMode mode, uint64_t seed) {
    SoakOptions opts;
    opts.seed = seed;
    opts.frames = SOAK_FRAMES;
    opts.mode = mode;
    // Shallow zooms keep every frame cheap under the sanitizers; the deep
    // views are the long soak's and the benchmark tours'.
    opts.max_span_limbs = 3;
    opts.max_width = SOAK_WIDTH * 3 / 2;
    opts.max_height = SOAK_HEIGHT * 3 / 2;
    SoakStats stats;
    EXPECT_TRUE(soak_run(&app, opts, &stats)) << stats.failure;
    EXPECT_EQ(stats.frames, opts.frames);
    // The walk did what a soak is for.
    EXPECT_GT(stats.resizes, 0u);
    EXPECT_GT(stats.drags, 0u);
    EXPECT_GT(stats.clicks, 0u);
    if (mode == SoakMode::heap) {
      EXPECT_EQ(stats.arena_frames, 0u);
    } else if (mode == SoakMode::arena) {
      EXPECT_GE(stats.arena_frames, opts.frames - 1);
    } else {
      EXPECT_GT(stats.arena_frames, 0u);
      EXPECT_LT(stats.arena_frames, opts.frames);
    }
    EXPECT_LE(soak_file_lines(REPORT_WARNING_LOG), LOG_LINES_BOUND);
    EXPECT_LE(soak_file_lines(REPORT_ERROR_LOG), LOG_LINES_BOUND);
  }
};

TEST(SoakChecks, LongRealValidity) {
  uint16_t ok[] = {1234, 5001};
  uint16_t single[] = {7000};
  uint16_t big_limb[] = {10000, 5001};
  uint16_t big_top[] = {0, 10000};
  uint16_t fold_up[] = {4000, 5000};    // 0.4, written with a redundant top
  uint16_t fold_down[] = {6000, 4999};  // -0.4 likewise
  char why[128];
  EXPECT_TRUE(longreal_valid({2, ok}, why, sizeof why));
  EXPECT_TRUE(longreal_valid({1, single}, why, sizeof why));
  EXPECT_FALSE(longreal_valid({0, ok}, why, sizeof why));
  EXPECT_FALSE(longreal_valid({2, big_limb}, why, sizeof why));
  EXPECT_FALSE(longreal_valid({2, big_top}, why, sizeof why));
  EXPECT_FALSE(longreal_valid({2, fold_up}, why, sizeof why));
  EXPECT_FALSE(longreal_valid({2, fold_down}, why, sizeof why));
  // What the navigation produces is canonical.
  LongReal a = LongReal_fromdouble(123.5), b = LongReal_fromdouble(-7000.25);
  LongReal c = LongReal_lincomb(a, b, 1.0, -1.0);
  EXPECT_TRUE(longreal_valid(c, why, sizeof why)) << why;
  LongReal_free(a);
  LongReal_free(b);
  LongReal_free(c);
}

TEST_F(SoakFixture, HeapMode) { run(SoakMode::heap, 11); }
TEST_F(SoakFixture, ArenaMode) { run(SoakMode::arena, 12); }
TEST_F(SoakFixture, MixedMode) { run(SoakMode::mixed, 13); }

// A line moved wholly off screen and then zoomed about the centre goes on
// growing only by what the keys ask for: both ends far out on one side must
// not turn into a runaway zoom in the frames after.
TEST_F(SoakFixture, OffScreenLineZoomsOnlyWhenAsked) {
  const double dt = 1.0 / 60;
  script_key(KEY_RIGHT, true);
  for (int i = 0; i < 90; i++) {
    script_next_frame();
    app_frame(&app, dt);
  }
  script_next_frame();
  script_key(KEY_RIGHT, false);
  script_key(KEY_Z, true);
  script_key(KEY_LSHIFT, true);
  for (int i = 0; i < 360; i++) {  // 6 s at 9 e-folds per second: about e^54
    script_next_frame();
    app_frame(&app, dt);
  }
  script_next_frame();
  script_key(KEY_Z, false);
  script_key(KEY_LSHIFT, false);
  const uint32_t held = app.right_x.count;
  for (int i = 0; i < 120; i++) {
    script_next_frame();
    app_frame(&app, dt);
  }
  char why[128];
  EXPECT_TRUE(longreal_valid(app.left_x, why, sizeof why)) << why;
  EXPECT_TRUE(longreal_valid(app.right_x, why, sizeof why)) << why;
  // e^54 is about 10^23.5: seven limbs of zoom, and idle frames add none.
  EXPECT_LE(held, 12u);
  EXPECT_EQ(app.right_x.count, held);
}

}  // namespace
