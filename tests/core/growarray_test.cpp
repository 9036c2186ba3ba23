#include "core/growarray.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "support/fresh_dir.h"

namespace {

TEST(GrowArray, CapacitySequenceAndMirrorFollowEveryReallocation) {
  GrowArray a;
  GrowArray_create(&a, sizeof(int));
  void* mirror = nullptr;
  GrowArray_set_mirror(&a, &mirror);
  EXPECT_EQ(a.capacity, 1u);
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 36; i++) {
    uint32_t before = a.capacity;
    EXPECT_EQ(GrowArray_append(&a, &i), uint32_t(i));
    if (a.capacity != before) capacities.push_back(a.capacity);
    EXPECT_EQ(mirror, a.data);
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{2, 3, 5, 7, 10, 13, 17, 22, 28, 36}));
  for (int i = 0; i < 36; i++) EXPECT_EQ(GrowArray_at<int>(&a, i), i);
  GrowArray_release(&a);
  EXPECT_EQ(mirror, nullptr) << "release clears the mirror's variable";
}

TEST(GrowArray, RemoveMovesLastIntoGapAndShrinks) {
  GrowArray a;
  GrowArray_create(&a, sizeof(int));
  void* mirror = nullptr;
  GrowArray_set_mirror(&a, &mirror);
  for (int i = 0; i < 6; i++) GrowArray_append(&a, &i);
  // 6 elements reach capacity 7; grow to 10 for the textbook case.
  for (int i = 6; i < 8; i++) GrowArray_append(&a, &i);
  ASSERT_EQ(a.capacity, 10u);
  GrowArray_remove_unordered(&a, 7);
  GrowArray_remove_unordered(&a, 6);
  ASSERT_EQ(a.count, 6u);
  ASSERT_EQ(a.capacity, 10u) << "6 of 10 is not below 60 %";

  GrowArray_remove_unordered(&a, 1);  // last (5) moves into slot 1
  EXPECT_EQ(a.count, 5u);
  EXPECT_EQ(a.capacity, 6u) << "5 of 10 is below 60 %: shrink to trunc(5 / 0.8)";
  EXPECT_EQ(mirror, a.data);
  EXPECT_EQ((std::vector<int>(GrowArray_items<int>(&a), GrowArray_items<int>(&a) + 5)),
            (std::vector<int>{0, 5, 2, 3, 4}));

  GrowArray_remove_unordered(&a, 4);  // the last element: nothing moves
  EXPECT_EQ((std::vector<int>(GrowArray_items<int>(&a), GrowArray_items<int>(&a) + 4)),
            (std::vector<int>{0, 5, 2, 3}));
  GrowArray_remove_unordered(&a, 99);  // out of range: unchanged
  EXPECT_EQ(a.count, 4u);
  GrowArray_release(&a);
}

TEST(GrowArray, RemovingOnlyElementShrinksToMinimumAndEmptyRemoveIsHarmless) {
  GrowArray a;
  GrowArray_create(&a, 24);
  char row[24] = {1};
  GrowArray_append(&a, row);
  GrowArray_append(&a, row);
  ASSERT_EQ(a.capacity, 2u);
  GrowArray_remove_unordered(&a, 0);
  GrowArray_remove_unordered(&a, 0);
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(a.capacity, 1u);
  GrowArray_remove_unordered(&a, 0);
  GrowArray_remove_unordered(&a, 0xFFFFFFFFu);
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(a.capacity, 1u);
  GrowArray_release(&a);
}

// The block under the capacity at least doubles when it moves, so a long
// growth copies the elements a few times: capacity still follows the fill
// percentage at every step, and the elements survive each move and a shrink.
TEST(GrowArray, BlockDoublesUnderTheCapacitySequence) {
  GrowArray a;
  GrowArray_create(&a, sizeof(uint64_t));
  void* mirror = nullptr;
  GrowArray_set_mirror(&a, &mirror);
  const int n = 100000;
  int blocks = 0, steps = 0;
  uint32_t expected_capacity = 1;
  for (int i = 0; i < n; i++) {
    const uint32_t capacity_before = a.capacity, room_before = a.reserved;
    const uint64_t v = uint64_t(i) * 2654435761u;
    GrowArray_append(&a, &v);
    if (a.capacity != capacity_before) {
      steps++;
      expected_capacity = uint32_t((double(i) + 1.0) / 0.8);
      ASSERT_EQ(a.capacity, expected_capacity) << "capacity after " << i + 1 << " appends";
    }
    blocks += a.reserved != room_before;
    ASSERT_EQ(mirror, a.data);
    ASSERT_LE(a.capacity, a.reserved);
  }
  EXPECT_GT(steps, 40) << "the capacity grows by the fill percentage";
  EXPECT_LE(blocks, 20) << "the block doubles: about log2(n) new blocks, not one per capacity step";
  for (int i = 0; i < n; i++) ASSERT_EQ(GrowArray_at<uint64_t>(&a, i), uint64_t(i) * 2654435761u) << i;
  // Removing from the end shrinks the capacity and the block with it.
  for (int i = n - 1; i >= 10; i--) GrowArray_remove_unordered(&a, uint32_t(i));
  EXPECT_LT(a.capacity, 20u);
  EXPECT_EQ(a.reserved, a.capacity) << "a shrink gives the memory back";
  EXPECT_EQ(mirror, a.data);
  for (int i = 0; i < 10; i++) EXPECT_EQ(GrowArray_at<uint64_t>(&a, i), uint64_t(i) * 2654435761u) << i;
  GrowArray_release(&a);
}

TEST(GrowArrayDeath, CapacityBeyondFourGibIsFatal) {
  FreshDir logs;  // the fatal report is logged there
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the report is printed on standard output
        GrowArray a;
        GrowArray_create(&a, 0x40000000u);  // 1 GiB elements, never touched
        char dummy = 0;
        a.capacity = 3;                      // claim a full array of 3: growing to 5 needs 5 GiB
        a.count = 3;
        GrowArray_append(&a, &dummy);
      },
      ::testing::ExitedWithCode(1), "GrowArray capacity exceeds 4 GiB");
}

}  // namespace
