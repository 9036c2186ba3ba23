/*
 * Checks the reporting calls from outside, by their return value, exit status, standard output and
 * the lines they leave in two log files. The logs are opened by relative name, so the tests that
 * inspect them first move into a fresh directory and then read the files back. Fatal reports end
 * the process and run in death-test children, while questions run in a forked child that hands its
 * answer back as exit status. The context stack and report_handler belong to the whole process, so
 * tests measure depth against a starting value and put the old handler back.
 */
#include "diag/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/fresh_dir.h"

namespace {

// A file that cannot be opened gives an empty vector, so an empty result means either no file or
// no lines.
std::vector<std::string> read_lines(const char* path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Each test runs in a fresh directory, so the log files it finds are its own.
struct InTempDir : ::testing::Test {
  std::string old_dir, dir;
  void SetUp() override {
    char buf[4096];
    old_dir = getcwd(buf, sizeof buf);
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/ordline-report-XXXXXX";
    dir = mkdtemp(tmpl);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    // The log names are relative, so they are removed before leaving the directory, and rmdir
    // works only once it is empty.
    std::remove(REPORT_ERROR_LOG);
    std::remove(REPORT_WARNING_LOG);
    EXPECT_EQ(chdir(old_dir.c_str()), 0);
    rmdir(dir.c_str());
  }
};

// regex_match has to cover the whole line; group 1 is the text after the time stamp.
const std::regex stamped(R"(\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2} (.*))");

TEST_F(InTempDir, FatalLogsOneErrorLineAndExitsWithOne) {
  EXPECT_EXIT(report_inner("ord", 102, REPORT_FATAL, "window width is zero", 0), ::testing::ExitedWithCode(1),
              "");
  auto errors = read_lines(REPORT_ERROR_LOG);
  ASSERT_EQ(errors.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(errors[0], m, stamped)) << errors[0];
  EXPECT_EQ(m[1], "window width is zero");
  EXPECT_TRUE(read_lines(REPORT_WARNING_LOG).empty());
}

TEST_F(InTempDir, FatalPrintsTextBetweenNewlinesOnStdout) {
  EXPECT_EXIT(
      {
        // Standard output goes to the test's stderr so the death test can see it.
        dup2(2, 1);
        report_inner("ord", 1, REPORT_FATAL, "the message", 1);
      },
      ::testing::ExitedWithCode(1), "\nthe message\n");
}

TEST_F(InTempDir, WarningLogsToBothFilesAndReturns) {
  char text[] = "Retry loop needed in segment()";
  // Read before the report: if this is the first report of the process the depth is 0, and the
  // warning itself creates the stack with one entry.
  uint32_t depth = report_stack_depth();
  testing::internal::CaptureStdout();
  EXPECT_EQ(report_inner("PlotSegment2", 242, REPORT_WARNING, text, 1), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\nRetry loop needed in segment()\n");
  EXPECT_EQ(report_stack_depth(), depth == 0 ? 1u : depth) << "a warning leaves the stack as it was";
  for (const char* log : {REPORT_WARNING_LOG, REPORT_ERROR_LOG}) {
    auto lines = read_lines(log);
    ASSERT_EQ(lines.size(), 1u) << log;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, stamped)) << lines[0];
    EXPECT_EQ(m[1], text);
  }
}

TEST_F(InTempDir, UnopenableLogChangesNothingElse) {
  ASSERT_EQ(mkdir(REPORT_WARNING_LOG, 0700), 0);  // a directory where the log would go
  testing::internal::CaptureStdout();
  EXPECT_EQ(report_inner("x", 1, REPORT_WARNING, "still printed", 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nstill printed\n");
  EXPECT_EQ(read_lines(REPORT_ERROR_LOG).size(), 1u);
  rmdir(REPORT_WARNING_LOG);
}

std::vector<std::pair<int32_t, std::string>> seen;
// The handler has no parameter for test data, so it records into a global. Setting answer to 1 is
// what makes the question below return 1.
void recording_handler(ReportRecord* r) {
  seen.emplace_back(r->kind, r->text ? r->text : "");
  if (r->kind == REPORT_QUESTION) r->answer = 1;
}

TEST(ReportStack, BeginEndRestoresStackAndHandlerSeesContextTwice) {
  report_inner("t", 1, REPORT_MESSAGE, "hello", 1);  // makes sure the stack exists
  uint32_t depth = report_stack_depth();
  ReportHandler old = report_handler;
  report_handler = recording_handler;
  seen.clear();
  std::string context = "loading";
  report_inner("t", 2, REPORT_BEGIN, context.c_str(), 1);
  context = "overwritten";  // the copied text must not follow the caller's buffer
  EXPECT_EQ(report_stack_depth(), depth + 1);
  EXPECT_EQ(report_inner("t", 3, REPORT_QUESTION, "sure?", 0), 1);
  EXPECT_EQ(report_stack_depth(), depth + 1) << "a question is transient";
  report_inner("t", 4, REPORT_END, nullptr, 0);
  // Restored before the first ASSERT, which would leave the test early and let later tests run
  // with the recording handler.
  report_handler = old;
  EXPECT_EQ(report_stack_depth(), depth);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(int32_t(REPORT_BEGIN), std::string("loading")));
  EXPECT_EQ(seen[1].first, REPORT_QUESTION);
  // REPORT_END was given a null text, so "loading" can only come from the stored context.
  EXPECT_EQ(seen[2], std::make_pair(int32_t(REPORT_END), std::string("loading")));
  EXPECT_EQ(report_stack_at(report_stack_depth() - 1)->text, nullptr) << "the closed context is cleared";
}

TEST(ReportStackDeath, EndWithoutContextAndUnknownKindAreFatal) {
  FreshDir logs;  // the fatal reports are logged there
  EXPECT_EXIT(
      {
        dup2(2, 1);
        report_inner("t", 1, REPORT_END, nullptr, 0);
      },
      ::testing::ExitedWithCode(1), "Trying to pop empty stack in report_inner");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        report_inner("t", 1, 4, "x", 0);
      },
      ::testing::ExitedWithCode(1), "Unknown ReportType in report_inner");
}

// Runs a question in a child with the given standard input; returns the answer.
int ask_with_stdin(const char* input, bool close_input) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // With its own copy of the write end open, the child would never see the end of its input.
    close(fds[1]);
    dup2(fds[0], 0);
    freopen("/dev/null", "w", stdout);
    // _exit carries the answer as status and skips the exit handlers and buffers inherited from
    // the parent.
    _exit(report_inner("t", 1, REPORT_QUESTION, "Continue?", 0));
  }
  close(fds[0]);
  if (!close_input || input[0]) {
    ssize_t n = write(fds[1], input, std::string(input).size());
    (void)n;
  }
  // Closed before waiting: a child reading an empty input would otherwise block, and waitpid with
  // it.
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, distinct from the answers 0 and 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReportQuestion, RepliesAreReadWithinTheirBuffer) {
  EXPECT_EQ(ask_with_stdin("y\n", false), 1);
  EXPECT_EQ(ask_with_stdin("Yes\n", false), 1);
  EXPECT_EQ(ask_with_stdin("  no\n", false), 0);
  EXPECT_EQ(ask_with_stdin("", true), 0) << "closed input answers no";
  std::string long_reply(5000, 'y');
  long_reply += "\n";
  EXPECT_EQ(ask_with_stdin(long_reply.c_str(), false), 1) << "a reply longer than the buffer";
}

}  // namespace
