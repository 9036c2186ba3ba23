/*
 * Hands out the engine's term arrays from one of three sources, tried in order: the active arena,
 * the active region, the heap. The inline MemStack_bytes bumps a pointer within the current chunk
 * and comes here when that chunk has no room or neither is active. An arena then moves on to a
 * later, larger chunk, and a region links in a new one. Both give their memory back as a whole,
 * while heap blocks go back singly through MemStack_release_block.
 */
#include "core/memstack.h"

#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "diag/report.h"

MemStack* current_memstack = nullptr;
TermRegion* current_region = nullptr;
uint64_t memstack_heap_allocs = 0;
uint64_t memstack_heap_frees = 0;

// Chunk 4 is (100000 << 1) * 13 = 2,600,000 bytes; three steps up double the size.
int32_t MemStack_chunksize(int i) {
  static const int32_t mult[3] = {10, 13, 17};
  return int32_t((100000u << (i / 3)) * uint32_t(mult[i % 3]));
}

void MemStack_create(MemStack* m) {
  std::memset(m, 0, sizeof *m);
  int32_t size = MemStack_chunksize(0);
  m->chunk_start[0] = static_cast<char*>(mem_alloc(size_t(size)));
  m->chunk_end[0] = m->chunk_start[0] + size;
  m->bump = m->chunk_start[0];
  m->current_end = m->chunk_end[0];
  m->current_index = 0;
  m->used_before = 0;
  m->total_bytes = uint32_t(size);
}

// The chunks stay allocated, so later allocations walk through them again without asking the heap.
void MemStack_reset(MemStack* m) {
  m->current_index = 0;
  m->used_before = 0;
  m->bump = m->chunk_start[0];
  m->current_end = m->chunk_end[0];
}

void MemStack_release(MemStack* m) {
  for (int i = 0; i < MEMSTACK_CHUNKS && m->chunk_start[i]; i++) {
    std::free(m->chunk_start[i]);
    m->chunk_start[i] = m->chunk_end[i] = nullptr;
  }
  m->bump = m->current_end = nullptr;
  m->current_index = 0;
  m->used_before = m->total_bytes = 0;
}

void MemStack_usage(const MemStack* m, uint32_t* used, uint32_t* total) {
  *used = m->bump ? m->used_before + uint32_t(m->bump - m->chunk_start[m->current_index]) : 0;
  *total = m->total_bytes;
}

namespace {

constexpr uint32_t REGION_LINK = 16;  // link word, padded to keep terms 16-byte aligned
constexpr uint32_t REGION_MAX_CHUNK = 1u << 20;

void* region_alloc(TermRegion* r, uint32_t s) {
  if (s == 0) s = 1;
  s = (s + TERM_REGION_ALIGN - 1) & ~(TERM_REGION_ALIGN - 1);
#if defined(__SANITIZE_ADDRESS__)
  // One block per array, chained through a link word in front of it.
  char* block = static_cast<char*>(mem_alloc(REGION_LINK + s));
  *reinterpret_cast<char**>(block) = r->chunk;
  r->chunk = block;
  return block + REGION_LINK;
#else
  if (size_t(r->end - r->bump) < s) {
    // In a new region a 5000-byte request needs 5016 bytes with its link, so size doubles from
    // 4096 to 8192, while next_size moves on from its own value.
    uint32_t size = r->next_size;
    while (size < REGION_LINK + s) size *= 2;
    char* chunk = static_cast<char*>(mem_alloc(size));
    *reinterpret_cast<char**>(chunk) = r->chunk;
    r->chunk = chunk;
    r->bump = chunk + REGION_LINK;
    r->end = chunk + size;
    if (r->next_size < REGION_MAX_CHUNK) r->next_size *= 2;
  }
  char* p = r->bump;
  r->bump += s;
  return p;
#endif
}

}  // namespace

void TermRegion_release(TermRegion* r) {
  for (char* chunk = r->chunk; chunk;) {
    // The link lies inside the chunk, so it must be read before the free.
    char* previous = *reinterpret_cast<char**>(chunk);
    std::free(chunk);
    chunk = previous;
  }
  *r = TermRegion{};
}

void* MemStack_bytes_slow(uint32_t s) {
  MemStack* m = current_memstack;
  if (!m && current_region) return region_alloc(current_region, s);
  if (!m) {
    memstack_heap_allocs++;
    return mem_alloc(s ? s : 1);
  }
  if (size_t(m->current_end - m->bump) >= s) {
    char* p = m->bump;
    m->bump += s;
    return p;
  }
  // A chunk too small for s is passed over and the next one tried; chunks kept by a reset are used
  // again.
  for (int i = m->current_index + 1;; i++) {
    if (i >= MEMSTACK_CHUNKS || i > MEMSTACK_LAST_SIZED_CHUNK) {
      report_inner("memstack", __LINE__, REPORT_FATAL,
                   "MemStack exhausted: a frame needs more than the arena's 34 chunks (about 10 GB)", 0);
    }
    m->used_before += uint32_t(m->chunk_end[m->current_index] - m->chunk_start[m->current_index]);
    m->current_index = i;
    if (!m->chunk_start[i]) {
      int32_t size = MemStack_chunksize(i);
      m->chunk_start[i] = static_cast<char*>(mem_alloc(size_t(size)));
      m->chunk_end[i] = m->chunk_start[i] + size;
      m->total_bytes += uint32_t(size);
    }
    m->bump = m->chunk_start[i];
    m->current_end = m->chunk_end[i];
    if (size_t(m->current_end - m->bump) >= s) {
      char* p = m->bump;
      m->bump += s;
      return p;
    }
  }
}

// What is active now decides, not where p came from, so a block must be released under the same
// setting it was allocated in.
void MemStack_release_block(void* p) {
  if (current_memstack || current_region || !p) return;
  memstack_heap_frees++;
  std::free(p);
}
