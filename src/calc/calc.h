// ordline-calc: the commands fs, show, brief, cat and cmp over ordinal texts, one
// command line in, one answer out. Owns a private term arena, active only while
// a command runs and reset after it, which also bounds a command's memory.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/limits.h"

extern const char* const CALC_USAGE;

// One command's answer, as the two spellings of the output need it.
struct CalcResult {
  int ok = 0;
  std::string value;                // ok: the answer (fs: the elements joined by single spaces)
  std::vector<std::string> values;  // ok, fs only: the elements one by one
  bool is_list = false;             // fs: the answer is the list values
  size_t column = 0;                // failure: 1-based column in characters
  std::string error;                // failure: the problem, without "error: column C: "
};

// Runs one command line into result; returns result->ok.
int calc_run(const char* line, size_t len, CalcResult* result);
// Runs one command line. On success returns 1 and sets answer (no newline);
// on failure returns 0 and sets answer to "error: column C: problem", C the
// 1-based column in line.
int calc_command(const char* line, size_t len, std::string* answer);
// The answer as one line of JSON (no newline): {"ok": true, "value": "..."},
// fs's value an array of strings, or {"ok": false, "error": "...", "column": C}.
// Bytes that are not UTF-8 are written as U+FFFD, so the line is always JSON.
std::string calc_json(const CalcResult& result);
