#include "support/fresh_dir.h"

#include <ftw.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {
// Passes the directory to a death test's child, which re-executes the test
// binary and runs the test body again from the start.
const char* const FRESH_DIR_ENV = "ORDLINE_TEST_FRESH_DIR";

int remove_entry(const char* p, const struct stat*, int, FTW*) { return std::remove(p); }
}  // namespace

FreshDir::FreshDir() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) previous = cwd;
  if (const char* given = std::getenv(FRESH_DIR_ENV)) {
    if (chdir(given) == 0) path = given;
    return;
  }
  char tmpl[] = "/tmp/ordline-test-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return;
  path = tmpl;
  owned = true;
  setenv(FRESH_DIR_ENV, tmpl, 1);
}

FreshDir::~FreshDir() {
  if (!owned) return;
  unsetenv(FRESH_DIR_ENV);
  if (!previous.empty() && chdir(previous.c_str()) != 0) return;
  nftw(path.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
}
