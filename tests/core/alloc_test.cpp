// Running out of memory is one fatal report, never a null pointer met later:
// each way the system takes heap memory (the checked routines, the term
// arrays of the heap mode and of an arena's next chunk, operator new) is run
// out in a child under a limit on address space, which must end with status
// 1, "out of memory" on the console and one line in the error log.
#include "core/alloc.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/memstack.h"
#include "diag/report.h"
#include "support/fresh_dir.h"

namespace {

std::string slurp(const char* path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The process's address space now, from /proc/self/statm (pages).
rlim_t address_space_now() {
  unsigned long pages = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

struct Outcome {
  int status = -1;
  std::string out;
};

// Runs take() in a child allowed 64 MB more address space than it has; its
// standard output goes to a file in the test's directory.
template <class F>
Outcome run_out_of_memory(F take) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("child.out", "w", stdout)) _exit(99);
    const rlim_t room = address_space_now() + (rlim_t(64) << 20);
    struct rlimit rl{room, room};
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(98);
    take();
    _exit(0);  // the memory came after all: no report
  }
  int st = 0;
  waitpid(pid, &st, 0);
  Outcome o;
  o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
  o.out = slurp("child.out");
  std::remove("child.out");
  return o;
}

TEST(Alloc, RunningOutOfMemoryIsOneFatalReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves its shadow memory beyond any such limit";
#endif
  const struct {
    const char* what;
    void (*take)();
  } ways[] = {
      {"mem_alloc", [] { mem_alloc(size_t(1) << 30); }},
      {"mem_calloc", [] { mem_calloc(size_t(1) << 20, 1024); }},
      {"mem_realloc", [] { mem_realloc(mem_alloc(16), size_t(1) << 30); }},
      // Each block is written, as its user would: unchecked, a null one crashes.
      {"term arrays from the heap", [] {
         for (;;) static_cast<char*>(MemStack_bytes(uint32_t(1) << 24))[0] = 1;
       }},
      {"an arena's next chunk", [] {
         static MemStack arena;
         MemStack_create(&arena);
         current_memstack = &arena;
         for (;;) static_cast<char*>(MemStack_bytes(uint32_t(1) << 24))[0] = 1;
       }},
      {"operator new", [] {
         std::vector<std::vector<char>> blocks;
         for (;;) blocks.emplace_back(size_t(1) << 24, 'x');
       }},
  };
  for (const auto& w : ways) {
    FreshDir dir;
    ASSERT_FALSE(dir.path.empty());
    Outcome o = run_out_of_memory(w.take);
    EXPECT_EQ(o.status, 1) << w.what << ": " << o.out;
    EXPECT_EQ(o.out, "\nout of memory\n") << w.what;
    const std::string log = slurp(REPORT_ERROR_LOG);
    EXPECT_NE(log.find(" out of memory\n"), std::string::npos) << w.what << ": " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << w.what << ": " << log;
    std::remove(REPORT_ERROR_LOG);
  }
}

}  // namespace
