// Hostile inputs to the real binaries, each run in a child under a 1 GiB limit
// on address space and a timeout: every one ends within 10 s without a signal,
// an input that names no valid ordinal or view is refused with one line, and
// a costly valid one is answered. A run killed while it writes a picture leaves
// no temporary file behind, and one left by a dead run is cleaned up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/picture.h"

namespace {

constexpr rlim_t LIMIT_BYTES = rlim_t(1) << 30;
constexpr double MOST_SECONDS = 10.0;

struct LimitedRun {
  int status = -1;  // exit status, or -1 after a signal
  int signal = 0;
  double seconds = 0;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs binary with args in dir under the limit, stdin from `input`; killed
// (and reported as a signal) after three times the time allowed.
LimitedRun run_limited(const char* binary, const std::vector<std::string>& args, const std::string& dir,
                const std::string& input = "") {
  const std::string in_path = dir + "/.in", out_path = dir + "/.out", err_path = dir + "/.err";
  std::ofstream(in_path, std::ios::binary) << input;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit rl{LIMIT_BYTES, LIMIT_BYTES};
    setrlimit(RLIMIT_AS, &rl);
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen(in_path.c_str(), "rb", stdin) || !freopen(out_path.c_str(), "wb", stdout) ||
        !freopen(err_path.c_str(), "wb", stderr))
      _exit(127);
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary, argv.data());
    _exit(127);
  }
  LimitedRun r;
  int st = 0;
  for (;;) {
    pid_t done = waitpid(pid, &st, WNOHANG);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == pid) break;
    if (r.seconds > 3 * MOST_SECONDS) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      break;
    }
    usleep(10000);
  }
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  return r;
}

// The lines of a text that hold anything.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream in(s);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) v.push_back(l);
  return v;
}

std::string repeat_joined(const std::string& term, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += (i ? "+" : "") + term;
  return s;
}

struct Case {
  const char* what;
  const char* binary;
  std::vector<std::string> args;
  std::string input;  // standard input
  int status;         // the exit status expected
  std::string says;   // the one line holds this (refusals), or starts with it (answers)
};

struct Bounds : ::testing::Test {
  std::string dir;
  void SetUp() override { dir = picture_dir(); }
  void TearDown() override {
    if (!HasFailure()) picture_dir_remove(dir);
  }
  void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      LimitedRun r = run_limited(c.binary, c.args, dir, c.input);
      EXPECT_EQ(r.signal, 0) << c.what << ": killed by a signal\n" << r.out << r.err;
      EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out.substr(0, 300) << r.err;
      EXPECT_LT(r.seconds, MOST_SECONDS) << c.what;
      // Refusals are one line on standard error (exit 2), or on standard
      // output where the command came from standard input; answers one line.
      const std::string& text = c.status == 2 ? r.err : r.out;
      std::vector<std::string> lines = lines_of(text);
      ASSERT_EQ(lines.size(), 1u) << c.what << "\n" << text.substr(0, 300);
      EXPECT_NE(lines[0].find(c.says), std::string::npos) << c.what << ": " << lines[0].substr(0, 300);
    }
  }
};

TEST_F(Bounds, TheCalculatorAnswersOrRefusesEachHostileTextInTime) {
  const std::string tower = "{omega^{x}}^{[19990]}(2)";
  const std::string ten_towers = repeat_joined(tower, 10);
  // The whole text within its bound: thirteen towers written out take 2.08 MB.
  const std::string thirteen_towers = repeat_joined(tower, 13);
  const char* calc = ORDLINE_CALC_BIN;
  run_cases({
      {"a wide text whose maps each stay within the bound", calc,
       {"show", repeat_joined("{omega^{x}}^{[2000000]}(2)", 200)}, "", 2, "would pass 2097152 bytes"},
      {"a count past 2^64", calc, {"show", "{omega^{x}}^{[18446744073709551620]}(2)"}, "", 2,
       "error: column 20: a map's count passes 2097152"},
      {"a NUL in a line on standard input", calc, {}, std::string("show omega\0x]]]garbage\n", 23), 0,
       "error: column 11: unexpected byte 0x00"},
      {"a control character in an argument", calc, {"cat", "psi_{0}(\x01)"}, "", 2,
       "error: column 13: unexpected byte 0x01"},
      {"cmp of ten deep towers summed, with 1", calc, {"cmp", ten_towers, "1"}, "", 0, "1"},
      {"cmp of a text at the bound", calc, {"cmp", thirteen_towers, tower}, "", 0, "1"},
      {"cat of a deep tower", calc, {"cat", tower}, "", 0, "4 Powers of omega"},
      {"fs of a deep tower", calc, {"fs", tower, "3"}, "", 0, "omega^{omega^{"},
      {"a text nested past the bound", calc, {"show", "{Omega_{x}}^{[30000]}(2)"}, "", 2,
       "nesting deeper than 20000 levels"},
  });
}

TEST_F(Bounds, TheViewerRefusesHostileViewsAndSizesInTime) {
  const std::string out = "out.png";
  const char* ordline = ORDLINE_BIN;
  run_cases({
      {"a frame one pixel high", ordline, {"--png", out, "--size", "864x1"}, "", 2,
       "--size 864x1: width must be at least 64 and height at least 48"},
      {"a picture past the memory bound", ordline, {"--png", out, "--size", "16384x16384"}, "", 2,
       "more than the bound of 512 MiB"},
      {"a Greek key with a broken escape", ordline, {"--png", out, "--view", "\xCF\x89\xCF\x89=%zz"}, "", 2,
       "--view: column 4: \xCF\x89\xCF\x89: a broken %XX escape"},
      {"a NUL in the zoom", ordline, {"--png", out, "--view", "zoom=1e6%00junk"}, "", 2,
       "--view: column 9: zoom: unexpected byte 0x00"},
      {"a NUL in the depth", ordline, {"--png", out, "--view", "depth=5%00junk"}, "", 2,
       "--view: column 8: depth: unexpected byte 0x00"},
      {"a NUL in the rows", ordline, {"--png", out, "--view", "rows=111111%00junk"}, "", 2,
       "--view: column 12: rows: unexpected byte 0x00"},
      {"a NUL in the ordinal", ordline, {"--png", out, "--view", "goto=omega%00junk"}, "", 2,
       "--view: column 11: goto: unexpected byte 0x00"},
      {"a newline in an option's value", ordline, {"--png", out, "--zoom", "1e6\njunk"}, "", 2,
       "--zoom: column 4: unexpected byte 0x0a"},
      {"a control character in --goto", ordline, {"--png", out, "--goto", "omega\x1b[2J"}, "", 2,
       "--goto: column 6: unexpected byte 0x1b"},
      {"a compact ordinal past the bound", ordline,
       {"--png", out, "--goto", repeat_joined("{omega^{x}}^{[2000000]}(2)", 200)}, "", 2,
       "would pass 2097152 bytes"},
  });
  for (const std::string& n : files_in(dir)) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
}

// Placing an uncountable ordinal ends in time under the limit with one line,
// whichever way it ends (a refusal, or the report of memory run out).
TEST_F(Bounds, PlacementsOfHostileOrdinalsEndInTimeWithOneLine) {
  for (const char* target : {"Omega", "I", "psi_{1}(0)"}) {
    LimitedRun r = run_limited(ORDLINE_BIN, {"--png", "out.png", "--goto", target, "--zoom", "1e6"}, dir);
    EXPECT_EQ(r.signal, 0) << target << "\n" << r.out << r.err;
    EXPECT_LT(r.seconds, MOST_SECONDS) << target;
    if (r.status != 0) {
      EXPECT_EQ(lines_of(r.out + r.err).size(), 1u) << target << "\n" << r.out << r.err;
    }
  }
  for (const std::string& n : files_in(dir)) EXPECT_EQ(n.find(".part"), std::string::npos) << n;
}

TEST_F(Bounds, AKilledPictureLeavesNoTemporaryAndADeadOnesIsRemoved) {
  // A temporary of a run that is gone, and one of a run still alive.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string stale = "out.png." + std::to_string(dead) + ".part";
  const std::string alive = "out.png." + std::to_string(getpid()) + ".part";
  std::ofstream(dir + "/" + stale) << "left by a killed run";
  std::ofstream(dir + "/" + alive) << "being written";
  // A poster takes long enough to be killed while it is drawn and written.
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(ORDLINE_BIN, ORDLINE_BIN, "--png", "poster.png", "--size", "6000x4000", static_cast<char*>(nullptr));
    _exit(127);
  }
  sleep_s(0.6);
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, WNOHANG), 0) << "the poster was done before it could be killed";
  kill(pid, SIGKILL);
  waitpid(pid, &st, 0);
  for (const std::string& n : files_in(dir)) EXPECT_EQ(n.rfind("poster.png", 0), std::string::npos) << n;
  // The next picture of that name removes the dead run's temporary only.
  LimitedRun r = run_limited(ORDLINE_BIN, {"--png", "out.png", "--size", "64x48"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> names = files_in(dir);
  EXPECT_EQ(std::count(names.begin(), names.end(), stale), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), alive), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "out.png"), 1);
}

}  // namespace
