/*
 * Checks the arena allocator through its counters and raw chunk pointers. Allocations go to
 * whichever arena `current_memstack` points at, and to the heap when it is null, so each test
 * picks the mode by setting that global before it allocates. The arena tests then compare returned
 * addresses with `chunk_start` and read used and total bytes from `MemStack_usage`, while the heap
 * tests watch the allocation and free counters.
 */
#include "core/memstack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/fresh_dir.h"

namespace {

struct ArenaFixture : ::testing::Test {
  MemStack arena;
  void SetUp() override { MemStack_create(&arena); }
  void TearDown() override {
    // Cleared first, so the global never points at a released arena when the next test starts in
    // heap mode.
    current_memstack = nullptr;
    MemStack_release(&arena);
  }
};

// Every third chunk doubles exactly (1.0, 2.0, 4.0 million), so chunk 33 is 1,000,000 * 2^11 =
// 2,048,000,000, which still fits in an int32_t.
TEST(MemStackSizes, ChunkSizesGrowByCubeRootOfTwo) {
  const struct {
    int chunk;
    int32_t bytes;
  } table[] = {{0, 1000000}, {1, 1300000}, {2, 1700000}, {3, 2000000},
               {4, 2600000}, {5, 3400000}, {6, 4000000}, {33, 2048000000}};
  for (auto& row : table) EXPECT_EQ(MemStack_chunksize(row.chunk), row.bytes) << "chunk " << row.chunk;
}

TEST_F(ArenaFixture, OverflowOpensNextChunkAndResetReusesIt) {
  current_memstack = &arena;
  // Fill chunk 0 exactly: 25,000 terms of 40 bytes.
  for (int i = 0; i < 25000; i++) MemStack_alloc1();
  uint32_t used, total;
  MemStack_usage(&arena, &used, &total);
  EXPECT_EQ(used, 1000000u);
  EXPECT_EQ(total, 1000000u);

  Ord next = MemStack_alloc1();
  EXPECT_EQ(reinterpret_cast<char*>(next.terms), arena.chunk_start[1]);
  MemStack_usage(&arena, &used, &total);
  EXPECT_EQ(used, 1000040u);
  EXPECT_EQ(total, 2300000u);
  // Kept across the reset so that the later comparison proves the same block is handed out again.
  char* chunk1 = arena.chunk_start[1];

  MemStack_reset(&arena);
  MemStack_usage(&arena, &used, &total);
  EXPECT_EQ(used, 0u) << "usage right after a reset";
  EXPECT_EQ(total, 2300000u) << "chunks stay allocated";
  Ord first = MemStack_alloc1();
  EXPECT_EQ(reinterpret_cast<char*>(first.terms), arena.chunk_start[0]) << "first allocation after reset";
  // Starts at 1 because `first` already took one of the 25,000 places; the allocation after the
  // loop is the one that overflows.
  for (int i = 1; i < 25000; i++) MemStack_alloc1();
  Ord again = MemStack_alloc1();
  EXPECT_EQ(reinterpret_cast<char*>(again.terms), chunk1) << "chunk 1 reused, not allocated again";
  EXPECT_EQ(arena.chunk_start[2], nullptr);
  MemStack_usage(&arena, &used, &total);
  EXPECT_EQ(used, 1000040u) << "a reused chunk counts like a new one";
  EXPECT_EQ(total, 2300000u);
  MemStack_release(&arena);
  MemStack_usage(&arena, &used, &total);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(total, 0u);
  MemStack_create(&arena);  // for the fixture's release
}

TEST_F(ArenaFixture, RequestTooLargeForChunkSkipsToOneThatFits) {
  current_memstack = &arena;
  // 1.5 MB does not fit chunk 0 nor chunk 1 (1.3 MB); chunk 2 (1.7 MB) takes it.
  Ord big = MemStack_alloc(1500000 / 40);
  EXPECT_EQ(reinterpret_cast<char*>(big.terms), arena.chunk_start[2]);
  EXPECT_NE(arena.chunk_start[1], nullptr) << "a passed-over chunk stays allocated";
  uint32_t used, total;
  MemStack_usage(&arena, &used, &total);
  // That is 3,800,000 of 4,000,000: only the 200,000 bytes left in chunk 2 still count as free.
  EXPECT_EQ(used, 1000000u + 1300000u + 1500000u) << "idle tails of earlier chunks count as used";
  EXPECT_EQ(total, 4000000u);
}

TEST_F(ArenaFixture, ZeroTermRequestAllocatesNothingInBothModes) {
  uint64_t before = memstack_heap_allocs;
  Ord heap = MemStack_alloc(0);
  EXPECT_EQ(heap.count, 0u);
  EXPECT_EQ(heap.terms, nullptr);
  EXPECT_EQ(memstack_heap_allocs, before);

  current_memstack = &arena;
  // An unchanged bump pointer shows that the empty request consumed no arena space.
  char* bump = arena.bump;
  Ord fromArena = MemStack_alloc(0);
  EXPECT_EQ(fromArena.count, 0u);
  EXPECT_EQ(fromArena.terms, nullptr);
  EXPECT_EQ(arena.bump, bump);
}

TEST_F(ArenaFixture, ReleaseIsSkippedWhileArenaActive) {
  Ord heap = MemStack_alloc(3);
  EXPECT_EQ(heap.count, 3u);
  current_memstack = &arena;
  uint64_t frees = memstack_heap_frees;
  Ord a = MemStack_alloc(2);
  MemStack_release_block(a.terms);
  EXPECT_EQ(memstack_heap_frees, frees);
  // The mode at the time of release decides, so the heap block is given back only once no arena is
  // current.
  current_memstack = nullptr;
  MemStack_release_block(heap.terms);
  EXPECT_EQ(memstack_heap_frees, frees + 1);
}

TEST(MemStackDeath, RequestPastLastChunkIsFatal) {
  FreshDir logs;  // the fatal report is logged there
  // The statement runs in a child process, so its `current_memstack` never reaches other tests,
  // and the pattern is matched against standard error only. The request fits a uint32_t but
  // exceeds the int32_t range of chunk sizes.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the report is printed on standard output
        MemStack arena;
        MemStack_create(&arena);
        current_memstack = &arena;
        // No chunk of the table can hold 3 GB.
        MemStack_bytes(3000000000u);
      },
      ::testing::ExitedWithCode(1), "MemStack exhausted");
}

}  // namespace
