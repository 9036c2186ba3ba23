// GrowArray: the one growable array of fixed-size elements. Capacity grows and
// shrinks by a fill percentage (60 everywhere here); the block under it grows
// by doubling. An optional mirror pointer always holds the current data
// pointer, also after the block moves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct GrowArray {
  void* data = nullptr;
  void** mirror = nullptr;       // if set, *mirror == data at all times
  uint32_t count = 0;
  uint32_t capacity = 0;
  uint32_t mincapacity = 1;
  uint32_t elemsize = 0;
  float fillpercent = 60.0f;
  // Elements the block has room for, capacity or more: growth past capacity
  // stays in the block while it fits, and the block itself at least doubles,
  // so that the engine's long-growing arrays are copied a few times, not at
  // every step of the fill percentage.
  uint32_t reserved = 0;
};

// Minimum capacity used for every array the system creates.
extern uint32_t growarray_default_mincapacity;

void GrowArray_create(GrowArray* a, uint32_t elemsize, uint32_t mincapacity = growarray_default_mincapacity,
                      float fillpercent = 60.0f);
// Appends a copy of elem and returns its index. The engine appends on every
// fundamental sequence, so the append into room is inline and the growth not.
inline uint32_t GrowArray_append(GrowArray* a, const void* elem);
// Grows a full array by the fill percentage, then appends.
uint32_t GrowArray_append_grow(GrowArray* a, const void* elem);
void GrowArray_remove_unordered(GrowArray* a, uint32_t index);
void GrowArray_release(GrowArray* a);
void GrowArray_set_mirror(GrowArray* a, void** mirror);

template <class T>
inline T* GrowArray_items(const GrowArray* a) {
  return static_cast<T*>(a->data);
}
template <class T>
inline T& GrowArray_at(const GrowArray* a, uint32_t i) {
  return static_cast<T*>(a->data)[i];
}

inline uint32_t GrowArray_append(GrowArray* a, const void* elem) {
  if (a->count >= a->capacity) return GrowArray_append_grow(a, elem);
  char* slot = static_cast<char*>(a->data) + size_t(a->count) * a->elemsize;
  // Elements of whole words (the engine's 16-byte values) are copied word by
  // word in place of a call to memcpy, which costs more than the copy. g++
  // cannot see that elemsize matches the caller's object and warns wrongly.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
  if (a->elemsize % sizeof(uint64_t) == 0) {
    const char* from = static_cast<const char*>(elem);
    for (uint32_t k = 0; k < a->elemsize; k += sizeof(uint64_t)) {
      uint64_t w;
      std::memcpy(&w, from + k, sizeof w);
      std::memcpy(slot + k, &w, sizeof w);
    }
  } else {
    std::memcpy(slot, elem, a->elemsize);
  }
#pragma GCC diagnostic pop
  return a->count++;
}
