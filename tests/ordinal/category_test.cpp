/*
 * Checks the category numbers that Ord_category gives to notations parsed from text, and that they
 * stay the same while an arena is filled, overwritten and reset between calls. The first test is a
 * plain table of inputs and answers; the second switches current_memstack on and off around two
 * fixed inputs.
 */
#include "ordinal/category.h"

#include <gtest/gtest.h>

#include "core/memstack.h"
#include "ord_helpers.h"

namespace {

TEST(OrdCategory, LegendOrder) {
  OrdPool P;
  const struct {
    const char* ordinal;
    uint32_t category;
  } cases[] = {
      {"0", 1},
      {"5", 2},
      {"omega+1", 2},
      {"psi_{0}(Omega)+3", 2},
      {"omega", 5},
      {"psi_{0}(omega)", 5},
      {"psi_{0}(psi_{0}(omega))", 5},
      {"psi_{0}(2)", 4},
      {"psi_{0}(omega+1)", 4},
      {"psi_{0}(Omega+1)", 4},
      {"omega.2", 3},
      {"psi_{0}(omega)+omega", 3},
      {"psi_{0}(Omega).2", 3},
      {"psi_{0}(Omega)", 6},
      {"psi_{0}(Omega.2)", 6},
      {"psi_{0}(psi_{1}(1))", 6},
      {"psi_{0}(psi_{1}(Omega)+Omega)", 6},
      {"psi_{0}(psi_{1}(Omega))", 7},
      {"psi_{0}(psi_{1}(psi_{1}(1)))", 7},
      {"psi_{0}(psi_{1}(psi_{1}(Omega)))", 8},
      {"psi_{0}(psi_{1}(psi_{1}(psi_{1}(Omega))))", 8},
      {"psi_{0}(Omega_{2})", 9},
      {"psi_{0}(Omega_{3})", 9},
      {"psi_{0}(Omega_{omega})", 10},
      {"psi_{0}(Omega_{Omega})", 10},
      {"psi_{0}(I)", 9},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Ord_category(P(c.ordinal)), c.category) << c.ordinal;
  }
  // The name table is indexed by the category number itself, so entry 9 names what
  // psi_{0}(Omega_{2}) got above.
  EXPECT_STREQ(ORD_CATEGORY_NAMES[9], "Bachmann-Howard ordinals");
  EXPECT_EQ(Ord_istower(Ord{}), 1);
  EXPECT_EQ(Ord_istower(P("1")), 1);
  EXPECT_EQ(Ord_istower(P("2")), 0);
}

TEST(OrdCategory, StableAcrossArenaResets) {
  OrdPool P;
  Ord veblen = P("psi_{0}(psi_{1}(Omega))"), fs = P("psi_{0}(psi_{1}(psi_{1}(Omega)))");
  MemStack arena;
  MemStack_create(&arena);
  for (int frame = 0; frame < 3; frame++) {
    current_memstack = &arena;
    // This call runs with the arena active and the one for fs runs after the reset without it, so
    // anything kept in the arena from one call would be overwritten before the next.
    EXPECT_EQ(Ord_category(veblen), 7u);
    // Overwrite whatever the frame's terms were.
    for (int i = 0; i < 1000; i++) {
      Ord junk = MemStack_alloc1();
      std::memset(static_cast<void*>(junk.terms), 0xA5, sizeof(OrdTerm));
    }
    MemStack_reset(&arena);
    current_memstack = nullptr;
    EXPECT_EQ(Ord_category(fs), 8u);
  }
  MemStack_release(&arena);
}

}  // namespace
