// Pictures of the view: ordline --png without a display against screenshots of
// the real window, the viewer started on a view by its command line, bad
// command lines, a poster size, and the P key in the running viewer.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "support/e2e.h"
#include "support/gl_env.h"
#include "support/picture.h"

namespace {

// Text colours looked for in screenshots and pictures: the first in the frame rate's box, the
// other two in the status box.
const uint32_t FPS_COLOUR = 0x8080FF;
const uint32_t SAVED_COLOUR = 0x80FF80, FAILED_COLOUR = 0xFF8080;

// Runs the viewer, the headless program, or both, and compares what they draw. Not every test
// starts a viewer. After a failure both directories are kept, so the pictures can be looked at.
struct Export : ::testing::Test {
  Viewer v;
  std::string dir;
  // Must be set before headless(), which passes them as --size: measure() takes them from the
  // window, and tests without one assign them.
  int W = 0, H = 0;
  Box fps{}, status{};
  void SetUp() override { dir = picture_dir(); }
  void TearDown() override {
    viewer_kill(&v);
    if (!HasFailure()) {
      viewer_remove_dir(&v);
      picture_dir_remove(dir);
    }
  }
  // The viewer's size and the boxes of its texts of the moment; the window the
  // fonts were measured in is closed again so that it covers nothing.
  void measure() {
    ASSERT_TRUE(window_geometry(&v, nullptr, nullptr, &W, &H));
    fps = frame_rate_box(W, H);
    status = status_box(W, H);
    test_gl_close();
    // An empty box would mask nothing and leave the brightness checks no pixels to look at.
    ASSERT_GT(fps.y1, fps.y0);
    sleep_s(0.3);
  }
  std::string size() const { return std::to_string(W) + "x" + std::to_string(H); }
  // Puts --png and --size in front of the test's own options, so these must not repeat them. With
  // W = 864, H = 648 and {"--zoom", "1e6"} the program gets --png, the path in dir, --size 864x648
  // --zoom 1e6. The checks are EXPECTs because an ASSERT cannot be used in a function that returns
  // a value.
  Screenshot headless(std::vector<std::string> args, const std::string& name) {
    std::string err;
    args.insert(args.begin(), {"--png", dir + "/" + name, "--size", size()});
    int rc = ordline_headless(args, dir, &err);
    EXPECT_EQ(rc, 0) << err;
    EXPECT_EQ(err, "") << "nothing on standard error";
    return picture_load(dir + "/" + name);
  }
};

TEST_F(Export, HomePictureIsTheWindowWithoutItsFrameRate) {
  ASSERT_TRUE(viewer_start(&v)) << viewer_stderr(&v);
  measure();
  Screenshot shot = screenshot(&v);
  Screenshot pic = headless({}, "home.png");
  ASSERT_EQ(pic.width, W);
  ASSERT_EQ(pic.height, H);
  std::string where;
  // The frame rate's box is left out of the comparison, since only the window draws it; every
  // other pixel counts.
  EXPECT_EQ(pictures_differ(shot, pic, {fps}, &where), 0) << where;
  // Also shows that the box is in the right place, without which the low reading from the picture
  // would prove nothing.
  EXPECT_GE(shot.brightest(FPS_COLOUR, fps.x0, fps.y0, fps.x1, fps.y1), 200) << "the window shows its frame rate";
  // Dim edges of the focus read-out may share the hue, never at the text's level.
  EXPECT_LT(pic.brightest(FPS_COLOUR, fps.x0, fps.y0, fps.x1, fps.y1), 64) << "the picture does not";
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"home.png"}) << "no temporary left";
}

TEST_F(Export, ViewerStartsOnTheViewThePictureShows) {
  // One list feeds both the viewer and --png, so any difference comes from the drawing and not
  // from the arguments.
  const std::vector<std::string> view = {"--goto", "psi_{0}(Omega_{2})", "--rows", "111111,110001", "--depth", "40"};
  ASSERT_TRUE(viewer_start_args(&v, view)) << viewer_stderr(&v);
  measure();
  Screenshot shot = screenshot(&v);
  Screenshot pic = headless(view, "goto.png");
  std::string where;
  EXPECT_EQ(pictures_differ(shot, pic, {fps}, &where), 0) << where;
  Screenshot home = headless({}, "home.png");
  // Had both programs ignored the options, the comparison above would still pass; this rules that
  // out.
  EXPECT_GT(pictures_differ(home, pic, {fps}), 10000) << "a view of its own, not the home view";
}

TEST_F(Export, ViewTextDrawsThePictureOfTheOptionsItStandsFor) {
  W = 864;  // a picture's size without --size
  H = 648;
  // %7B and %7D stand for the braces, so the goto part decodes to psi_{0}(Omega_{2}), the same
  // text as --goto below.
  const Screenshot by_view =
      headless({"--view", "goto=psi_%7B0%7D(Omega_%7B2%7D)&zoom=1e6&rows=111111,101111&depth=-1"}, "view.png");
  const Screenshot by_options = headless(
      {"--goto", "psi_{0}(Omega_{2})", "--zoom", "1e6", "--rows", "111111,101111", "--depth", "-1"}, "options.png");
  // Neither picture has a frame rate, so nothing is masked.
  EXPECT_EQ(pictures_differ(by_view, by_options, {}), 0);
  const Screenshot home = headless({}, "home.png");
  EXPECT_GT(pictures_differ(home, by_view, {}), 10000) << "a view of its own, not the home view";
}

TEST_F(Export, BadCommandLinesGiveOneLineAndStatusTwoAndNoFile) {
  const std::string out = dir + "/out.png";
  struct Case {
    std::vector<std::string> args;
    const char* says;  // part of the line
  };
  // Each row breaks one rule, several of them just past the limit: 63 is one below the least
  // width. 16385x100 is only 1638500 pixels, so it gets past the memory bound and reaches the
  // limit of OpenGL, which the row expects to be below 16385.
  const Case cases[] = {
      {{"--png", out, "--size", "0x0"}, "width must be at least 64 and height at least 48"},
      {{"--png", out, "--size", "864x1"}, "width must be at least 64 and height at least 48"},
      {{"--png", out, "--size", "63x648"}, "width must be at least 64 and height at least 48"},
      {{"--png", out, "--size", "100000x100000"}, "more than the bound of 512 MiB"},
      {{"--png", out, "--size", "16384x16384"}, "more than the bound of 512 MiB"},
      {{"--png", out, "--size", "16385x100"}, "this OpenGL draws at most"},
      {{"--png", out, "--size", "800x"}, "WIDTHxHEIGHT"},
      {{"--png", out, "--size", "-8x8"}, "WIDTHxHEIGHT"},
      {{"--png", out, "--zoom", "1e"}, "1eK"},
      {{"--png", out, "--zoom", "10e6"}, "1eK"},
      {{"--png", out, "--zoom", "1e5000"}, "at most"},
      {{"--png", out, "--rows", "11111"}, "seven (or six) switches"},
      {{"--png", out, "--rows", "111111,"}, "seven (or six) switches"},
      {{"--png", out, "--rows", "1111a1"}, "seven (or six) switches"},
      {{"--png", out, "--rows", "11111111"}, "seven (or six) switches"},
      {{"--png", out, "--rows", "1111112"}, "seven (or six) switches"},
      {{"--png", out, "--depth", "-2"}, "whole number"},
      {{"--png", out, "--depth", "4x"}, "whole number"},
      {{"--png", out, "--goto", "psi_{0}("}, "column"},
      {{"--png", out, "--goto", "epsilon_{0}+"}, "column"},
      {{"--png", out, "--frobnicate"}, "unknown option"},
      {{"--png", out, "stray"}, "unknown option"},
      {{"--png", out, "--png", out}, "twice"},
      {{"--png", out, "--size"}, "missing value"},
      {{"--png"}, "missing value"},
      {{"--png", dir + "/no-such-folder/out.png"}, "No such file or directory"},
      {{"--png", dir}, "folder"},
      {{"--png", "/dev/null"}, "not a regular file"},
      {{"--png", "/proc/out.png"}, "cannot write"},
      {{"--size", "640x480"}, "needs --png"},
      {{"--png", out, "--view", "zoom=1ex"}, "--view: column 6: zoom 1ex"},
      {{"--png", out, "--view", "goto=psi_{0}("}, "--view: column"},
      {{"--png", out, "--view", "size=10x10"}, "unknown part"},
      {{"--png", out, "--view"}, "missing value"},
  };
  for (const Case& c : cases) {
    std::string cmd;
    for (const std::string& a : c.args) cmd += a + " ";
    std::string err;
    EXPECT_EQ(ordline_headless(c.args, dir, &err), 2) << cmd;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << cmd << err;
    // rfind from position 0 can match only at the start, so this asks that the line begins with
    // the program's name.
    EXPECT_EQ(err.rfind("ordline: ", 0), 0u) << cmd << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << cmd << err;
    // The directory is shared by all rows, so a file left by one would also fail the rows after
    // it.
    EXPECT_TRUE(files_in(dir).empty()) << cmd << ": a file was left behind";
  }
}

TEST_F(Export, BadOrdinalEndsTheViewerBeforeAnyWindow) {
  // Other viewers may be open on the display, so the list of windows is compared with itself and
  // not with an empty one.
  const std::string before = sh("xdotool search --name '^Ordinal numbers' 2>/dev/null");
  std::string err;
  EXPECT_EQ(ordline_on_display({"--goto", "psi_{0}(Omega"}, dir, &err), 2);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("--goto"), std::string::npos) << err;
  EXPECT_EQ(sh("xdotool search --name '^Ordinal numbers' 2>/dev/null"), before) << "no window was opened";
}

TEST_F(Export, PosterSizeScalesTheFontsWithTheHeight) {
  W = 3840;
  H = 2160;
  Screenshot pic = headless({"--goto", "psi_{0}(Omega_{2})", "--zoom", "1e6"}, "poster.png");
  ASSERT_EQ(pic.width, 3840);
  ASSERT_EQ(pic.height, 2160);
  // The overlay font is H/30 = 72 px high here: legend row 9 ("Buchholz
  // ordinals") lies below nine of its lines.
  Box f = frame_rate_box(W, H);
  // The height of the frame rate's box serves as the line height for finding legend rows.
  const int L = f.y1 - f.y0;
  EXPECT_GE(L, 60);
  // Rows count from 0 at the top, in the right quarter of the picture. With L = 72 this is x from
  // 2880 to 3840 and y from 648 to 720.
  EXPECT_GE(pic.brightest(0x404040, 3 * W / 4, 9 * L, W, 10 * L), 45);
  EXPECT_EQ(pic.count_lit(3 * W / 4, 10 * L + 4, W, 11 * L), 0) << "and nothing below it";
  // 3840 * 2160 / 200 = 41472 lit pixels at least.
  EXPECT_GT(pic.count_lit(0, 0, W, H), W * H / 200) << "the strip and its labels";
}

// Name of the file P writes at time t.
std::string picture_name(time_t t) {
  // The name has 27 characters and resolves to one second of local time. It has to agree with the
  // viewer's own naming, because the test with folders in the way relies on it.
  char name[64];
  tm local;
  localtime_r(&t, &local);
  strftime(name, sizeof name, "ordline-%Y%m%d-%H%M%S.png", &local);
  return name;
}

// The key is held for 0.1 s so that a frame of the viewer sees it down.
void press_p(const Viewer& v) {
  sh("xdotool windowfocus --sync " + v.window_id + " keydown p sleep 0.1 keyup p 2>/dev/null");
}

TEST_F(Export, PSavesTheFrameOnScreenAndSaysSo) {
  ASSERT_TRUE(viewer_start(&v)) << viewer_stderr(&v);
  measure();
  press_p(v);
  std::vector<std::string> saved;
  // Polls for up to 50 * 0.1 = 5 s. The pattern must match the whole name, so a temporary ending
  // in .part is not taken for the finished picture, and a second picture found in the same pass
  // would fail the count below.
  for (int i = 0; i < 50 && saved.empty(); i++, sleep_s(0.1))
    for (const std::string& n : files_in(v.dir))
      if (std::regex_match(n, std::regex("ordline-[0-9]{8}-[0-9]{6}\\.png"))) saved.push_back(n);
  ASSERT_EQ(saved.size(), 1u) << "one file named by the clock";
  // Taken at once, before the picture is loaded, since the notice stays only about two seconds.
  Screenshot shot = screenshot(&v);
  Screenshot pic = picture_load(v.dir + "/" + saved[0]);
  std::string where;
  // The window now shows two texts the picture lacks, the frame rate and the notice, so both boxes
  // are masked.
  EXPECT_EQ(pictures_differ(shot, pic, {fps, status}, &where), 0) << where;
  EXPECT_GE(shot.brightest(SAVED_COLOUR, status.x0, status.y0, status.x1, status.y1), 200) << "\"saved ...\"";
  EXPECT_EQ(pic.brightest(SAVED_COLOUR, status.x0, status.y0, status.x1, status.y1), 0);
  EXPECT_LT(pic.brightest(FPS_COLOUR, fps.x0, fps.y0, fps.x1, fps.y1), 64) << "no frame rate in the picture";
  // The viewer's frame had kept expansions; --png draws a cold one.
  Screenshot cold = headless({}, "home.png");
  // Nothing is masked: neither picture carries a frame rate or a notice, so they have to agree
  // everywhere.
  EXPECT_EQ(pictures_differ(pic, cold, {}, &where), 0) << where;
  sleep_s(2.2);
  Screenshot later = screenshot(&v);
  EXPECT_EQ(later.brightest(SAVED_COLOUR, status.x0, status.y0, status.x1, status.y1), 0) << "gone after two seconds";
  for (const std::string& n : files_in(v.dir)) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
  focus_and_key(&v, "q");
  EXPECT_EQ(viewer_wait(&v, 10.0), 0);
}

TEST_F(Export, PThatCannotWriteShowsWhyAndWarns) {
  ASSERT_TRUE(viewer_start(&v)) << viewer_stderr(&v);
  measure();
  // Folders in the way of every name P may choose in the next seconds.
  time_t now = time(nullptr);
  // 31 folders, one for each second from now - 1 to now + 29, so P meets a folder even though
  // making them and pressing the key takes a while.
  for (int s = -1; s < 30; s++) sh("mkdir -p '" + v.dir + "/" + picture_name(now + s) + "'");
  press_p(v);
  sleep_s(0.5);
  // Taken while the message is still up; the log is read only afterwards.
  Screenshot shot = screenshot(&v);
  EXPECT_GE(shot.brightest(FAILED_COLOUR, status.x0, status.y0, status.x1, status.y1), 200) << "the reason, in red";
  sleep_s(0.3);
  std::string warnings = sh("cat '" + v.dir + "/warnings.log' 2>/dev/null");
  EXPECT_NE(warnings.find("it is a folder"), std::string::npos) << warnings;
  for (const std::string& n : files_in(v.dir)) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
  focus_and_key(&v, "q");
  EXPECT_EQ(viewer_wait(&v, 10.0), 0) << "a failed picture does not end the viewer";
}

}  // namespace
