// The texts of a frame share vertex arrays; on a real GL context the pictures
// are those of drawing every text as an array of its own, byte for byte, on
// views whose labels cross the window's edges (rows rising past the top, the
// notation rows' cells at the bottom, labels starting left of the window).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/growarray.h"
#include "ordinal/markup.h"
#include "platform/input.h"
#include "plot/notation.h"
#include "support/app_view.h"
#include "support/gl_env.h"
#include "text/draw.h"

namespace {

struct ArrayView {
  const char* name;
  const char* ordinal;  // null: the home view
  double decades;
  std::vector<std::vector<uint8_t>> extra_rows;  // notation rows after row 0
};

const ArrayView array_views[] = {
    {"home", nullptr, 0, {}},
    {"home_rows", nullptr, 0, {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1}}},
    {"bachmann_howard_1e6", "psi_{0}(Omega_{2})", 6, {}},
    {"ackermann_1e6_rows", "psi_{0}(psi_{1}(psi_{1}(Omega.2)))", 6, {{1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1}}},
    {"epsilon0_1e150_rows", "psi_{0}(Omega)", 150, {{0, 0, 0, 0, 0, 1}}},
    {"buchholz_1e150_rows", "psi_{0}(Omega_{omega})", 150, {{1, 1, 0, 0, 1, 1}, {0, 0, 1, 1, 0, 0}}},
    {"extended_buchholz_1e150_rows", "psi_{0}(I)", 150, {{1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1}}},
};

void PrintTo(const ArrayView& v, std::ostream* os) { *os << v.name; }

std::vector<uint32_t> picture(const ArrayView& v, bool batching, std::string* why) {
  text_batching = batching;
  input_reset();
  AppState app;
  app_start(&app);
  for (const std::vector<uint8_t>& flags : v.extra_rows) {
    NotationRow row{};
    for (size_t j = 0; j < flags.size() && j < ROW_FLAGS; j++) row.flag[j] = flags[j];
    GrowArray_append(&notation_rows, &row);
  }
  std::vector<uint32_t> px;
  if (!v.ordinal || test_app_view(&app, v.ordinal, v.decades, why)) {
    int W = 0, H = 0;
    px = test_app_frame_on_big_stack(&app, &W, &H);
  }
  app_finish(&app);
  text_batching = true;
  return px;
}

struct TextArrays : ::testing::TestWithParam<ArrayView> {};

TEST_P(TextArrays, SharedArraysDrawTheSamePicture) {
  const char* why = "";
  ASSERT_TRUE(test_gl_open(864, 648, &why)) << why;
  std::string placed;
  const std::vector<uint32_t> alone = picture(GetParam(), false, &placed);
  ASSERT_FALSE(alone.empty()) << placed;
  const std::vector<uint32_t> shared = picture(GetParam(), true, &placed);
  ASSERT_EQ(shared.size(), alone.size());
  size_t lit = 0, differ = 0, first = 0;
  for (size_t i = 0; i < alone.size(); i++) {
    lit += (alone[i] & 0xFFFFFFu) != 0;
    if (alone[i] != shared[i] && differ++ == 0) first = i;
  }
  EXPECT_GT(lit, 5000u) << "the frame shows its strip and texts";
  EXPECT_EQ(differ, 0u) << "first at x " << first % 864 << ", y " << first / 864;
}

INSTANTIATE_TEST_SUITE_P(Views, TextArrays, ::testing::ValuesIn(array_views),
                         [](const ::testing::TestParamInfo<ArrayView>& info) { return std::string(info.param.name); });

}  // namespace
