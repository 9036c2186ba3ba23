// Diagnostics: one routine, report_inner, takes every message, context, warning,
// question and fatal error; a stack of report records holds the open contexts.
// The console handler prints and logs; a fatal report ends the process with 1.
#pragma once
#include <cstdint>

enum ReportType : int32_t {
  REPORT_MESSAGE = 1,
  REPORT_BEGIN = 2,
  REPORT_END = 3,
  REPORT_FATAL = 5,
  REPORT_WARNING = 6,
  REPORT_QUESTION = 7,
};

struct ReportRecord {
  int32_t kind;
  const char* file;  // not owned
  int32_t line;
  char* text;
  int32_t text_owned;
  int32_t answer;
};

// Returns the record's answer after the handler has seen it (questions), else 0.
int32_t report_inner(const char* file, int32_t line, int32_t kind, const char* text, int32_t copy);

// The installed handler; the console handler unless a test replaces it.
using ReportHandler = void (*)(ReportRecord* r);
extern ReportHandler report_handler;
void report_console_handler(ReportRecord* r);
// Run after a fatal report is logged and before the process ends: the viewer
// shuts its window system down here. Null (nothing to shut down) by default.
extern void (*report_fatal_shutdown)();

// Number of records on the report stack (at least 1 once anything was reported).
uint32_t report_stack_depth();
// The record at position i from the bottom of the stack.
const ReportRecord* report_stack_at(uint32_t i);

// Log file names, in the working directory.
extern const char* const REPORT_ERROR_LOG;    // "graphics_error.log"
extern const char* const REPORT_WARNING_LOG;  // "warnings.log"
