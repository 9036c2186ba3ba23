/*
 * Keeps a stack of report records whose top is a slot for the current message, with the open
 * contexts below it. report_inner fills a record and passes it to the installed handler, by
 * default the console one, which prints, logs or asks. Beginning a context leaves its record in
 * place and pushes an empty slot; ending it pops that slot and shows the context's record once
 * more. A fatal report does not return.
 */
#include "diag/report.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/alloc.h"
#include "core/growarray.h"

const char* const REPORT_ERROR_LOG = "graphics_error.log";
const char* const REPORT_WARNING_LOG = "warnings.log";

ReportHandler report_handler = report_console_handler;
void (*report_fatal_shutdown)() = nullptr;

namespace {

GrowArray report_stack;
bool report_stack_made = false;

// The pointer holds only until the next push or removal, either of which may move the block.
ReportRecord* top() { return &GrowArray_at<ReportRecord>(&report_stack, report_stack.count - 1); }

// Only text copied by report_inner is freed; borrowed text is just forgotten.
void free_text(ReportRecord* r) {
  if (r->text_owned) std::free(r->text);
  r->text = nullptr;
  r->text_owned = 0;
}

void push_empty() {
  ReportRecord empty{};
  GrowArray_append(&report_stack, &empty);
}

// One line "<UTC time stamp> <text>" appended to a log file. A log that cannot
// be opened is skipped: the report itself still reaches the console.
void log_line(const char* path, const char* text) {
  char stamp[30];
  time_t now = time(nullptr);
  struct tm utc;
  gmtime_r(&now, &utc);
  strftime(stamp, sizeof stamp, "%Y-%b-%d %H:%M:%S", &utc);
  // Opening and closing the file for each line gets the text written out before a fatal report
  // exits.
  FILE* f = std::fopen(path, "a");
  if (!f) return;
  std::fprintf(f, "%s %s\n", stamp, text ? text : "");
  std::fclose(f);
}

}  // namespace

uint32_t report_stack_depth() { return report_stack_made ? report_stack.count : 0; }

const ReportRecord* report_stack_at(uint32_t i) { return &GrowArray_at<ReportRecord>(&report_stack, i); }

void report_console_handler(ReportRecord* r) {
  const char* text = r->text ? r->text : "";
  switch (r->kind) {
    case REPORT_FATAL:
      log_line(REPORT_ERROR_LOG, text);
      std::printf("\n%s\n", text);
      std::fflush(stdout);
      if (report_fatal_shutdown) report_fatal_shutdown();
      std::exit(1);
    case REPORT_WARNING:
      log_line(REPORT_WARNING_LOG, text);
      log_line(REPORT_ERROR_LOG, text);
      std::printf("\n%s\n", text);
      std::fflush(stdout);
      return;
    case REPORT_QUESTION: {
      std::printf("%s (Y/N) ", text);
      std::fflush(stdout);
      char reply[1008];
      // The width keeps the word inside the buffer; closed input answers no.
      if (std::scanf("%1007s", reply) != 1) {
        r->answer = 0;
        return;
      }
      r->answer = std::tolower(static_cast<unsigned char>(reply[0])) == 'y' ? 1 : 0;
      return;
    }
    // Messages, begins and ends all come here, so a context's text is printed again when it ends.
    default:
      if (r->text) std::printf("%s", r->text);
      std::printf("\n");
      return;
  }
}

// With "a" begun, the stack is [a, empty]; a message "b" makes it [a, b]; the end drops b, shows a
// with kind REPORT_END and blanks it, leaving [empty].
int32_t report_inner(const char* file, int32_t line, int32_t kind, const char* text, int32_t copy) {
  if (!report_stack_made) {
    GrowArray_create(&report_stack, sizeof(ReportRecord));
    push_empty();
    report_stack_made = true;
  }
  if (kind == REPORT_END) {
    // The bottom record is never popped, so a single record means no context is open.
    if (report_stack.count < 2) {
      report_inner("report", 92, REPORT_FATAL, "Trying to pop empty stack in report_inner", 0);
      return 0;
    }
    free_text(top());
    GrowArray_remove_unordered(&report_stack, report_stack.count - 1);
    ReportRecord* ctx = top();
    ctx->kind = REPORT_END;
    report_handler(ctx);
    // The handler may itself report and so move the stack, hence the top is looked up again.
    ctx = top();
    free_text(ctx);
    *ctx = ReportRecord{};
    return 0;
  }
  if (kind != REPORT_MESSAGE && kind != REPORT_BEGIN && kind != REPORT_FATAL && kind != REPORT_WARNING &&
      kind != REPORT_QUESTION) {
    report_inner("report", 126, REPORT_FATAL, "Unknown ReportType in report_inner", 0);
    return 0;
  }
  ReportRecord rec{};
  rec.kind = kind;
  rec.file = file;
  rec.line = line;
  if (copy && text) {
    size_t n = std::strlen(text);
    rec.text = static_cast<char*>(mem_alloc(n + 1));
    std::memcpy(rec.text, text, n + 1);
    rec.text_owned = 1;
  } else {
    // Uncopied text must outlive its record: until the next message in that slot, or for a context
    // until its end.
    rec.text = const_cast<char*>(text);
    rec.text_owned = 0;
  }
  rec.answer = 0;

  // Warnings and questions get a passing record of their own, so the message in the top slot
  // survives them.
  if (kind == REPORT_WARNING || kind == REPORT_QUESTION) {
    GrowArray_append(&report_stack, &rec);
    report_handler(top());
    ReportRecord* r = top();
    int32_t answer = r->answer;
    free_text(r);
    GrowArray_remove_unordered(&report_stack, report_stack.count - 1);
    return answer;
  }
  ReportRecord* cur = top();
  free_text(cur);
  *cur = rec;
  report_handler(cur);
  int32_t answer = top()->answer;
  if (kind == REPORT_BEGIN) push_empty();
  if (kind == REPORT_FATAL) {
    // The console handler has already ended the process; another handler may not.
    if (report_fatal_shutdown) report_fatal_shutdown();
    std::exit(1);
  }
  return answer;
}
