// A fresh temporary working directory for a test whose code writes files on
// purpose (the log files of a provoked fatal report or warning): the test runs
// inside it, and it is removed afterwards, so that a log file next to the build
// always means a real fault.
#pragma once
#include <string>

struct FreshDir {
  std::string path;      // empty when the directory could not be made
  std::string previous;  // the working directory before
  bool owned = false;    // false in a death test's re-executed child, which reuses its parent's
  FreshDir();
  ~FreshDir();
  FreshDir(const FreshDir&) = delete;
  FreshDir& operator=(const FreshDir&) = delete;
};
