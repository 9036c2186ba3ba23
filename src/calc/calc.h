// ordline-calc: the commands fs, show, brief, cat and cmp over ordinal texts, one
// command line in, one answer out. Owns a private term arena, active only while
// a command runs and reset after it, which also bounds a command's memory.
#pragma once
#include <cstddef>
#include <string>

#include "core/limits.h"

extern const char* const CALC_USAGE;

// Runs one command line. On success returns 1 and sets answer (no newline);
// on failure returns 0 and sets answer to "error: column C: problem", C the
// 1-based column in line.
int calc_command(const char* line, size_t len, std::string* answer);
