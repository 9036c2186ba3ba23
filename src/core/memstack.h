// MemStack: the chunked bump arena for 40-byte ordinal terms. While an arena is
// active (current_memstack set), every term array comes from it and releases are
// skipped; one reset drops a whole frame's terms. Otherwise terms use the heap.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ordinal/ord.h"

constexpr int MEMSTACK_CHUNKS = 150;
// Chunk 33 (2,048,000,000 bytes) is the last whose size fits in 32 bits.
constexpr int MEMSTACK_LAST_SIZED_CHUNK = 33;

struct MemStack {
  char* chunk_start[MEMSTACK_CHUNKS];
  char* chunk_end[MEMSTACK_CHUNKS];
  char* bump;
  char* current_end;
  int32_t current_index;
  // Running sums for MemStack_usage, so that a read-out costs nothing: bytes
  // of the chunks before the current one, and of every chunk allocated.
  uint32_t used_before;
  uint32_t total_bytes;
};

// The arena that serves term allocations, or null for the heap.
extern MemStack* current_memstack;

// Size in bytes of chunk i: (100000 << i/3) * {10, 13, 17}[i % 3].
int32_t MemStack_chunksize(int i);

void MemStack_create(MemStack* m);
void MemStack_reset(MemStack* m);
void MemStack_release(MemStack* m);
// Bytes used (passed-over chunk tails count as used) and allocated; O(1).
void MemStack_usage(const MemStack* m, uint32_t* used, uint32_t* total);

// Raw allocation of s bytes from the active arena, or from the heap. Every term
// array of the engine comes through here, so the bump of the arena and of the
// current region are inline; the rest (a new chunk, the heap) is not.
inline void* MemStack_bytes(uint32_t s);
// Release of a block from MemStack_bytes: does nothing while an arena is active.
// Every term array is released through here, never with free() directly.
void MemStack_release_block(void* p);

// Heap blocks handed out by MemStack_bytes and released by MemStack_release_block
// since the start of the run: what the ownership tests and the benchmarks count.
extern uint64_t memstack_heap_allocs;
extern uint64_t memstack_heap_frees;


// TermRegion: a small growing bump region for term arrays that live and die
// together (one kept expansion of the plotter). While current_region is set and
// no arena is active, term arrays come from it and releases are skipped; the
// region is dropped as a whole. Its chunks start small (4 KB) so that thousands
// of regions cost little. Sanitizer builds give every array its own heap block,
// freed with the region, so AddressSanitizer still sees each one.
struct TermRegion {
  char* chunk = nullptr;  // current chunk; its first word links to the previous one
  char* bump = nullptr;
  char* end = nullptr;
  uint32_t next_size = 4096;
};
extern TermRegion* current_region;
void TermRegion_release(TermRegion* r);

// Where the inline bump cannot serve: the next arena chunk, a new region
// chunk, or the heap.
void* MemStack_bytes_slow(uint32_t s);

// Region arrays are rounded up to 8 bytes; sanitizer builds always take the slow
// path, which gives every array a block of its own.
constexpr uint32_t TERM_REGION_ALIGN = 8;

inline void* MemStack_bytes(uint32_t s) {
  if (MemStack* m = current_memstack) {
    if (size_t(m->current_end - m->bump) >= s) {
      char* p = m->bump;
      m->bump += s;
      return p;
    }
  } else if (current_region) {
#if !defined(__SANITIZE_ADDRESS__)
    TermRegion* r = current_region;
    const uint32_t a = ((s ? s : 1) + TERM_REGION_ALIGN - 1) & ~(TERM_REGION_ALIGN - 1);
    if (size_t(r->end - r->bump) >= a) {
      char* p = r->bump;
      r->bump += a;
      return p;
    }
#endif
  }
  return MemStack_bytes_slow(s);
}

inline Ord MemStack_alloc1() {
  Ord o;
  o.count = 1;
  o.terms = static_cast<OrdTerm*>(MemStack_bytes(sizeof(OrdTerm)));
  return o;
}

inline Ord MemStack_alloc(uint32_t n) {
  Ord o;
  if (n == 0) return o;
  o.count = n;
  o.terms = static_cast<OrdTerm*>(MemStack_bytes(uint32_t(n * sizeof(OrdTerm))));
  return o;
}
