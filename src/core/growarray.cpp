#include "core/growarray.h"

#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "diag/report.h"

uint32_t growarray_default_mincapacity = 1;

namespace {

// Fraction of the capacity in use right after a resize.
double fill_factor(const GrowArray* a) { return a->fillpercent * 0.005 + 0.5; }

constexpr uint64_t MAX_BLOCK = 0xFFFFFFFFull;

// A block of room elements in place of the current one; the elements below
// min(count, room) survive, and realloc may grow the block in place.
void reallocate(GrowArray* a, uint32_t room) {
  uint64_t bytes = uint64_t(room) * a->elemsize;
  void* block = mem_realloc(a->data, bytes ? size_t(bytes) : 1);
  a->data = block;
  a->reserved = room;
  if (a->mirror) *a->mirror = block;
}

// Capacity c, from the block when it has room, else from a block of at least
// twice the room (or just c near the 4 GiB limit).
void set_capacity(GrowArray* a, uint32_t c) {
  if (uint64_t(c) * a->elemsize > MAX_BLOCK) {
    report_inner("growarray", __LINE__, REPORT_FATAL, "GrowArray capacity exceeds 4 GiB", 0);
  }
  if (c > a->reserved) {
    uint64_t room = uint64_t(a->reserved) * 2;
    if (room < c || room * a->elemsize > MAX_BLOCK) room = c;
    reallocate(a, uint32_t(room));
  }
  a->capacity = c;
}

}  // namespace

void GrowArray_create(GrowArray* a, uint32_t elemsize, uint32_t mincapacity, float fillpercent) {
  a->count = 0;
  a->mincapacity = mincapacity;
  a->capacity = mincapacity ? mincapacity : 1;
  a->elemsize = elemsize;
  a->fillpercent = fillpercent;
  a->mirror = nullptr;
  uint64_t bytes = uint64_t(a->capacity) * elemsize;
  a->data = mem_alloc(bytes ? size_t(bytes) : 1);
  a->reserved = a->capacity;
}

void GrowArray_set_mirror(GrowArray* a, void** mirror) {
  a->mirror = mirror;
  if (mirror) *mirror = a->data;
}

uint32_t GrowArray_append_grow(GrowArray* a, const void* elem) {
  double grown = (double(a->count) + 1.0) / fill_factor(a);
  if (grown >= 4294967295.0) {
    report_inner("growarray", __LINE__, REPORT_FATAL, "GrowArray capacity exceeds 4 GiB", 0);
  }
  set_capacity(a, uint32_t(grown));
  std::memcpy(static_cast<char*>(a->data) + size_t(a->count) * a->elemsize, elem, a->elemsize);
  return a->count++;
}

void GrowArray_remove_unordered(GrowArray* a, uint32_t index) {
  if (a->count == 0) return;  // nothing to remove: count - 1 must not wrap
  uint32_t last = a->count - 1;
  if (index > last) return;
  if (index < last) {
    std::memcpy(static_cast<char*>(a->data) + size_t(index) * a->elemsize,
                static_cast<char*>(a->data) + size_t(last) * a->elemsize, a->elemsize);
  }
  a->count = last;
  if (0.01 * a->fillpercent > double(float(last) / float(a->capacity)) && a->mincapacity < a->capacity) {
    uint32_t shrunk = uint32_t(double(last) / fill_factor(a));
    if (shrunk < a->mincapacity) shrunk = a->mincapacity;
    if (shrunk == 0) shrunk = 1;
    // Shrinking gives the memory back: the block is cut to the new capacity.
    reallocate(a, shrunk);
    a->capacity = shrunk;
  }
}

void GrowArray_release(GrowArray* a) {
  if (a->mirror) *a->mirror = nullptr;
  std::free(a->data);
  a->data = nullptr;
  a->count = 0;
  a->capacity = 0;
  a->reserved = 0;
}
