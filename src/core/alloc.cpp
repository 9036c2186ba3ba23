#include "core/alloc.h"

#include <unistd.h>

#include <cstring>
#include <new>

#include "diag/report.h"

namespace {

bool reporting = false;

void new_failed() { mem_out_of_memory(); }

// operator new (std::string, std::vector, new T) reports as malloc does
// rather than throwing std::bad_alloc past code that never catches it.
const bool new_handler_installed = (std::set_new_handler(new_failed), true);

}  // namespace

void mem_out_of_memory() {
  static const char text[] = "out of memory";
  if (!reporting) {
    reporting = true;
    report_inner("alloc", __LINE__, REPORT_FATAL, text, 0);
  }
  // The report itself could not be made: say it with no allocation at all.
  const char line[] = "\nout of memory\n";
  ssize_t ignored = write(2, line, sizeof line - 1);
  (void)ignored;
  (void)new_handler_installed;
  _exit(1);
}

char* mem_strdup(const char* s) {
  size_t n = std::strlen(s) + 1;
  char* p = static_cast<char*>(mem_alloc(n));
  std::memcpy(p, s, n);
  return p;
}
