// Frames read through their descriptions (ordline --png ... --describe): the
// real binary without a display, real Mesa, on the home view and deep views
// (zooms about the start view's centre, near the eight named ordinals, the
// end views of random descents) at two sizes. Every frame's description is
// complete, its boxes hold the pixels, its texts are faithful and its read-out
// names the ordinal placed at the centre; the layout properties hold on the
// views listed as passing today. And the option's own paths: refusals and
// write failures leave no file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "plot/labels.h"
#include "plot/notation.h"
#include "support/description.h"
#include "support/descent.h"
#include "support/picture.h"

namespace {

struct View {
  std::string name;
  std::vector<std::string> args;
  std::string target;  // the --goto ordinal, or empty
  // A random descent's end view: --goto the ordinal `steps` steps below
  // psi_0(I), made when the test runs (listing the tests stays quick).
  uint32_t seed = 0;
  int steps = 0;
};

// The longest ordinal text passed on the command line: one argument may have
// at most 128 KiB.
constexpr size_t MOST_ARGUMENT_BYTES = 100000;

// The ordinal reached from psi_0(I) by `steps` random descent steps, as
// ordline-calc reads it.
std::string descent_text(uint32_t seed, int steps) {
  struct Job {
    uint32_t seed;
    int steps;
    std::string text;
  } job{seed, steps, {}};
  // Deep ordinals are walked recursively: on a stack to match.
  run_with_big_stack(
      [](void* p) {
        Job* j = static_cast<Job*>(p);
        CalcParse top = calc_parse("psi_{0}(I)", 10);
        std::mt19937 rng(j->seed);
        Ord cur = Ord_copy(top.value);
        for (int i = 0; i < j->steps; i++) cur = descent_step(cur, top.value, rng);
        notation_ordinal_text(cur, &j->text);
        Ord_free(cur);
        Ord_free(top.value);
      },
      &job);
  return job.text;
}

std::vector<View> views() {
  std::vector<View> v;
  v.push_back({"home", {}, ""});
  for (int k : {20, 60, 100, 150}) v.push_back({"zoom1e" + std::to_string(k), {"--zoom", "1e" + std::to_string(k)}, ""});
  const char* const named[8] = {"feferman_schutte", "ackermann", "small_veblen", "large_veblen",
                                "bachmann_howard", "buchholz", "takeuti_feferman_buchholz", "extended_buchholz"};
  for (int k = 0; k < 8; k++)
    v.push_back({std::string(named[k]) + "_1e60", {"--goto", namedordinals[k].notation, "--zoom", "1e60"},
                 namedordinals[k].notation});
  v.push_back({"bachmann_howard_1e150", {"--goto", namedordinals[4].notation, "--zoom", "1e150"},
               namedordinals[4].notation});
  // Two rows: every label twice, the read-out under row 0.
  v.push_back({"buchholz_two_rows", {"--goto", namedordinals[5].notation, "--zoom", "1e20", "--rows", "111111,100011"},
               namedordinals[5].notation});
  for (auto [seed, steps] : {std::pair{1u, 40}, std::pair{2u, 60}, std::pair{4u, 120}, std::pair{6u, 30},
                             std::pair{7u, 70}, std::pair{8u, 45}})
    v.push_back({"descent" + std::to_string(steps) + "_seed" + std::to_string(seed), {}, "", seed, steps});
  // Texts whose full texts pass FIT_MAX_PLAIN, so that the labels' sources
  // are only beginnings; placing them takes seconds, minutes under
  // AddressSanitizer.
#if !defined(__SANITIZE_ADDRESS__)
  for (auto [seed, steps] : {std::pair{3u, 50}, std::pair{5u, 95}, std::pair{9u, 110}})
    v.push_back({"descent" + std::to_string(steps) + "_seed" + std::to_string(seed), {}, "", seed, steps});
#endif
  return v;
}

struct Case {
  View view;
  int width, height;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.view.name << " at " << c.width << "x" << c.height; }

std::vector<Case> cases() {
  std::vector<Case> c;
  for (const View& v : views())
    for (auto [w, h] : {std::pair{864, 648}, std::pair{1280, 960}}) c.push_back({v, w, h});
  return c;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.view.name + "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// The properties of the texts' layout. Each holds on every view; a property
// found to fail somewhere may list the views where it holds meanwhile (the
// others are printed), until it holds everywhere again.
struct Layout {
  const char* property;
  std::vector<std::string> (*check)(const FrameRead&, const Screenshot&);
  bool everywhere;                 // holds on every view
  std::set<std::string> passing;  // else the case names where it holds
};

std::vector<std::string> faithful(const FrameRead& d, const Screenshot&) { return frame_faithful(d); }
std::vector<std::string> distinct(const FrameRead& d, const Screenshot&) { return frame_distinct(d); }
std::vector<std::string> min_glyph_8(const FrameRead& d, const Screenshot&) { return frame_min_glyph(d, 8.0); }
std::vector<std::string> labelled(const FrameRead& d, const Screenshot&) {
  for (const FrameText& t : d.texts)
    if (t.kind == "label") return {};
  return {"no label is drawn"};
}

const std::vector<Layout>& layouts() {
  static const std::vector<Layout> l = {
      {"faithful texts", faithful, true, {}},
      {"no overlap", frame_no_overlap, true, {}},
      {"distinct texts", distinct, true, {}},
      {"glyphs of 8 px at 960", min_glyph_8, true, {}},
      {"labels drawn", labelled, true, {}},
  };
  return l;
}

struct Describe : ::testing::TestWithParam<Case> {
  std::string dir;
  void SetUp() override { dir = picture_dir(); }
  void TearDown() override {
    if (!HasFailure()) picture_dir_remove(dir);
  }
};

TEST_P(Describe, FrameIsDescribedCompletelyAndFaithfully) {
  Case c = GetParam();
  if (c.view.steps) {
    // Fewer steps where the text would not go on a command line or nests
    // deeper than ordinal texts may.
    for (int steps = c.view.steps; steps > 0; steps -= 5) {
      c.view.target = descent_text(c.view.seed, steps);
      if (c.view.target.size() > MOST_ARGUMENT_BYTES) continue;
      CalcParse p = calc_parse(c.view.target.data(), c.view.target.size());
      if (p.ok) Ord_free(p.value);
      if (p.ok) {
        std::printf("[ descent  ] seed %u, %d steps: %zu characters\n", c.view.seed, steps, c.view.target.size());
        break;
      }
    }
    c.view.args = {"--goto", c.view.target};
  }
  std::vector<std::string> args = c.view.args;
  args.insert(args.end(), {"--size", std::to_string(c.width) + "x" + std::to_string(c.height)});
  FrameRun run = frame_run(args, dir, "frame");
  ASSERT_EQ(run.problem, "");
  const FrameRead& d = run.frame;
  ASSERT_EQ(d.width, c.width);
  ASSERT_EQ(d.height, c.height);
  std::set<std::string> kinds;
  for (const FrameText& t : d.texts) kinds.insert(t.kind);
  for (const char* k : {"readout", "legend", "rows"}) EXPECT_TRUE(kinds.count(k)) << "no " << k;
  EXPECT_GT(std::count_if(d.strip.begin(), d.strip.end(), [](const Box& b) { return b.y0 < b.y1; }), 0)
      << "the strip is described";

  auto complete = frame_complete(d, run.picture);
  EXPECT_TRUE(complete.empty()) << problems_text(complete);
  auto lit = frame_boxes_lit(d, run.picture);
  EXPECT_TRUE(lit.empty()) << problems_text(lit);
  if (!c.view.target.empty()) {
    auto readout = frame_readout_names(d, c.view.target);
    EXPECT_TRUE(readout.empty()) << problems_text(readout);
  }

  const std::string name = case_name(::testing::TestParamInfo<Case>(c, 0));
  for (const Layout& l : layouts()) {
    auto problems = l.check(d, run.picture);
    if (l.everywhere || l.passing.count(name)) {
      EXPECT_TRUE(problems.empty()) << l.property << ":" << problems_text(problems);
    } else if (!problems.empty()) {
      std::printf("[ layout   ] %s: %s fails today:%s\n", name.c_str(), l.property, problems_text(problems, 3).c_str());
    } else {
      std::printf("[ layout   ] %s: %s holds\n", name.c_str(), l.property);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Views, Describe, ::testing::ValuesIn(cases()), case_name);

}  // namespace

namespace {

struct DescribeOption : ::testing::Test {
  std::string dir;
  void SetUp() override { dir = picture_dir(); }
  void TearDown() override {
    if (!HasFailure()) picture_dir_remove(dir);
  }
};

// Describing a frame records it as it is drawn and changes none of its pixels.
TEST_F(DescribeOption, PictureIsTheSameWithAndWithoutItsDescription) {
  const std::vector<std::vector<std::string>> views = {
      {}, {"--goto", "psi_{0}(Omega_{2})", "--zoom", "1e150", "--size", "1280x960"}, {"--zoom", "1e60"}};
  for (size_t i = 0; i < views.size(); i++) {
    FrameRun described = frame_run(views[i], dir, "view" + std::to_string(i));
    ASSERT_EQ(described.problem, "");
    std::vector<std::string> args = {"--png", dir + "/plain.png"};
    args.insert(args.end(), views[i].begin(), views[i].end());
    std::string err;
    ASSERT_EQ(ordline_headless(args, dir, &err), 0) << err;
    Screenshot plain = picture_load(dir + "/plain.png");
    std::string where;
    EXPECT_EQ(pictures_differ(plain, described.picture, {}, &where), 0) << "view " << i << ": " << where;
  }
}

// A link's view text takes the place of the options it stands for.
TEST_F(DescribeOption, ViewTextIsDescribedAsItsOptions) {
  const std::string target = "psi_{0}(Omega_{omega})";
  FrameRun run = frame_run({"--view", "goto=psi_%7B0%7D(Omega_%7Bomega%7D)&zoom=1e30&rows=111111,110001"}, dir, "view");
  ASSERT_EQ(run.problem, "");
  auto readout = frame_readout_names(run.frame, target);
  EXPECT_TRUE(readout.empty()) << problems_text(readout);
  std::set<std::string> rows;
  for (const FrameText& t : run.frame.texts)
    if (t.kind == "label") rows.insert(t.row);
  EXPECT_EQ(rows, (std::set<std::string>{"1111110", "1100010"})) << "labels are written under both rows";
  auto faithful = frame_faithful(run.frame);
  EXPECT_TRUE(faithful.empty()) << problems_text(faithful);
}

// Refusals and write failures: one line on standard error, status 2, and
// neither the picture nor its description left behind, whole or in part.
TEST_F(DescribeOption, RefusalsAndFailuresLeaveNoFile) {
  mkdir((dir + "/folder.json").c_str(), 0755);
  struct Bad {
    std::vector<std::string> args;
    const char* says;
  };
  const Bad bad[] = {
      {{"--describe", "d.json"}, "--describe: needs --png"},
      {{"--png", "p.png", "--describe", "p.png"}, "is the picture's own file"},
      {{"--png", "p.png", "--describe"}, "--describe: missing value"},
      {{"--png", "p.png", "--describe", "d.json", "--describe", "e.json"}, "--describe: given twice"},
      {{"--png", "p.png", "--describe", "no-such-folder/d.json"}, "cannot write no-such-folder/d.json"},
      {{"--png", "p.png", "--describe", "folder.json"}, "cannot write folder.json: it is a folder"},
      {{"--png", "no-such-folder/p.png", "--describe", "d.json"}, "cannot write no-such-folder/p.png"},
      {{"--png", "p.png", "--describe", "d.json", "--goto", "psi_{0}(Omega_{Omega_{Omega}}"}, "--goto"},
  };
  for (const Bad& b : bad) {
    std::string err;
    const int status = ordline_headless(b.args, dir, &err);
    EXPECT_EQ(status, 2) << b.says;
    EXPECT_NE(err.find(b.says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"folder.json"}) << b.says;
  }
}

// The description replaces an earlier one whole, as the picture does.
TEST_F(DescribeOption, DescriptionReplacesAnEarlierOne) {
  FILE* f = std::fopen((dir + "/frame.json").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(std::string(1 << 20, 'x').c_str(), f);
  std::fclose(f);
  FrameRun run = frame_run({}, dir, "frame");
  EXPECT_EQ(run.problem, "");
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{"frame.json", "frame.png", "frame.sh"}));
}

}  // namespace
