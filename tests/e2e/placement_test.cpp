// Hostile placements on the real binary: ordinals the line does not hold
// (uncountable, above psi_0(I), past the counting wall), with and without a
// zoom, as options, as a view text and in the window viewer. Each run has an
// address-space limit and a hard timeout of its own; each must end within
// 10 s, use less than 1 GiB, and be refused in one line with its own reason
// and exit status 2.
#include <gtest/gtest.h>
#include <fcntl.h>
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

#include "support/picture.h"

namespace {

// The run reserves a 1 GiB stack for deep ordinals and maps Mesa's driver:
// address space beyond what it uses. The limit stops a runaway; the peak of
// what it really used is checked against MEMORY_BOUND.
constexpr rlim_t ADDRESS_LIMIT = rlim_t(3) << 30;
constexpr long MEMORY_BOUND_KB = 1L << 20;  // 1 GiB
constexpr double TIME_BOUND_S = 10.0;

struct LimitedRun {
  int status = -1;  // exit status, -1 when killed or signalled
  double seconds = 0;
  long peak_kb = 0;
  std::string err;
};

// Runs build/ordline with args in dir under the limits; without a display
// when headless.
LimitedRun run_limited(const std::vector<std::string>& args, const std::string& dir, bool headless) {
  LimitedRun r;
  const std::string err_path = dir + "/stderr.txt";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (headless) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    rlimit as{ADDRESS_LIMIT, ADDRESS_LIMIT};
    setrlimit(RLIMIT_AS, &as);
    std::vector<char*> argv{const_cast<char*>(ORDLINE_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ORDLINE_BIN, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &use);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == pid) break;
    if (r.seconds > TIME_BOUND_S + 5) {  // well past the bound: end it and say so
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &use);
      break;
    }
    usleep(20000);
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peak_kb = use.ru_maxrss;
  std::ifstream in(err_path);
  std::stringstream text;
  text << in.rdbuf();
  r.err = text.str();
  return r;
}

const char* const UNCOUNTABLE = "the ordinal is uncountable: the line holds the countable ordinals up to psi_{0}(I)";
const char* const ABOVE = "the ordinal lies above psi_{0}(I), the line's right end";
const char* const WALL = "the ordinal lies beyond the zoom limit of the line";

struct Case {
  std::vector<std::string> args;
  const char* reason;
};

void expect_refused(const Case& c, const std::string& dir, bool headless) {
  std::string cmd;
  for (const std::string& a : c.args) cmd += a + " ";
  const LimitedRun r = run_limited(c.args, dir, headless);
  EXPECT_EQ(r.status, 2) << cmd << r.err;
  EXPECT_LT(r.seconds, TIME_BOUND_S) << cmd;
  EXPECT_LT(r.peak_kb, MEMORY_BOUND_KB) << cmd;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << cmd << r.err;
  EXPECT_EQ(r.err, std::string("ordline: --goto: ") + c.reason + "\n") << cmd;
}

TEST(HostilePlacement, PicturesRefuseWhatTheLineDoesNotHoldAtOnce) {
  const std::string dir = picture_dir();
  const std::string out = dir + "/out.png";
  const Case cases[] = {
      {{"--png", out, "--goto", "Omega", "--zoom", "1e6"}, UNCOUNTABLE},
      {{"--png", out, "--goto", "Omega"}, UNCOUNTABLE},
      {{"--png", out, "--goto", "I", "--zoom", "1e6"}, UNCOUNTABLE},
      {{"--png", out, "--goto", "psi_{1}(0)", "--zoom", "1e6"}, UNCOUNTABLE},
      {{"--png", out, "--goto", "psi_{0}(I)+1", "--zoom", "1e6"}, ABOVE},
      {{"--png", out, "--goto", "psi_{0}(I)+1"}, ABOVE},
      {{"--png", out, "--view", "goto=Omega&zoom=1e6"}, UNCOUNTABLE},
      {{"--png", out, "--view", "goto=psi_%7B0%7D(I)%2B1&zoom=1e3"}, ABOVE},
      {{"--png", out, "--goto", "5000"}, WALL},
      {{"--png", out, "--goto", "5000", "--zoom", "1e3"}, WALL},
      {{"--png", out, "--goto", "5000", "--zoom", "1e1000"}, WALL},
      {{"--png", out, "--goto", "omega.4294967294", "--zoom", "1e6"}, WALL},
      {{"--png", out, "--goto", "{omega^{x}}^{[19990]}(2)", "--zoom", "1e6"}, WALL},
      {{"--png", out, "--view", "goto=5000&zoom=1e3"}, WALL},
  };
  for (const Case& c : cases) {
    expect_refused(c, dir, true);
    EXPECT_TRUE(files_in(dir).size() == 1) << "only the run's stderr.txt, no picture";
  }
  if (!::testing::Test::HasFailure()) picture_dir_remove(dir);
}

TEST(HostilePlacement, TheWindowViewerRefusesTheSame) {
  const std::string dir = picture_dir();
  const Case cases[] = {
      {{"--goto", "Omega", "--zoom", "1e6"}, UNCOUNTABLE},
      {{"--goto", "psi_{0}(I)+1"}, ABOVE},
      {{"--goto", "5000", "--zoom", "1e3"}, WALL},
  };
  for (const Case& c : cases) expect_refused(c, dir, false);
  if (!::testing::Test::HasFailure()) picture_dir_remove(dir);
}

// What lies on the line is placed, with a zoom too: the refusals above are
// the ordinals', not the options'.
TEST(HostilePlacement, NeighboursOfTheRefusedArePlaced) {
  const std::string dir = picture_dir();
  const std::string out = dir + "/out.png";
  const std::vector<std::vector<std::string>> placed = {
      {"--png", out, "--goto", "psi_{0}(I)", "--zoom", "1e6"},
      {"--png", out, "--goto", "999", "--zoom", "1e3"},
      {"--png", out, "--goto", "{omega^{x}}^{[900]}(2)"},
  };
  for (const auto& args : placed) {
    const LimitedRun r = run_limited(args, dir, true);
    EXPECT_EQ(r.status, 0) << args[3] << r.err;
    EXPECT_EQ(r.err, "") << args[3];
    EXPECT_LT(r.peak_kb, MEMORY_BOUND_KB) << args[3];
  }
  if (!::testing::Test::HasFailure()) picture_dir_remove(dir);
}

}  // namespace
