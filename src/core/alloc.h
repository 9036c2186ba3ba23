// Checked heap allocation: every heap block of the system comes from here, so
// that running out of memory is one fatal report ("out of memory") through the
// diagnostics instead of a null pointer met later. The checks cost one null
// test; operator new's failures (std::string, std::vector) end the same way.
#pragma once
#include <cstddef>
#include <cstdlib>

// Reports "out of memory" fatally (diag/report.h) and never returns. Met again
// while that report is made (its own records need memory), writes the line
// straight to standard error and ends the process with status 1.
[[noreturn]] void mem_out_of_memory();

// malloc, calloc and realloc that never return null. A request for 0 bytes
// gets a block of 1, so a result is always a block of its own.
inline void* mem_alloc(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) [[unlikely]] mem_out_of_memory();
  return p;
}
inline void* mem_calloc(size_t count, size_t size) {
  void* p = std::calloc(count ? count : 1, size ? size : 1);
  if (!p) [[unlikely]] mem_out_of_memory();
  return p;
}
inline void* mem_realloc(void* block, size_t n) {
  void* p = std::realloc(block, n ? n : 1);
  if (!p) [[unlikely]] mem_out_of_memory();
  return p;
}
// A heap copy of a NUL-terminated text.
char* mem_strdup(const char* s);

template <typename T>
T* mem_alloc_of(size_t count) {
  return static_cast<T*>(mem_alloc(count * sizeof(T)));
}
