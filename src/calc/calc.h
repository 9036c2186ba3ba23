// ordline-calc: the commands fs, show, brief, cat and cmp over ordinal texts, one
// command line in, one answer out. Owns a private term arena, active only while
// a command runs and reset after it, which also bounds a command's memory.
#pragma once
#include <cstddef>
#include <string>

// Most elements fs gives, and the default count.
constexpr unsigned CALC_MAX_ELEMENTS = 100000;
constexpr unsigned CALC_DEFAULT_ELEMENTS = 5;
// Longest answer: texts of deep sequences grow fast.
constexpr size_t CALC_MAX_ANSWER = 16u << 20;
// Longest command line read from standard input.
constexpr size_t CALC_MAX_LINE = 1u << 20;
// Most arena bytes one command may use for its ordinals.
constexpr size_t CALC_MAX_ARENA = size_t(512) << 20;

extern const char* const CALC_USAGE;

// Runs one command line. On success returns 1 and sets answer (no newline);
// on failure returns 0 and sets answer to "error: column C: problem", C the
// 1-based column in line.
int calc_command(const char* line, size_t len, std::string* answer);
