// Ordinal values in the extended Buchholz notation: a finite sum of terms
// coef * psi_sub(arg), most significant first. Values are immutable; operations
// build new top-level term arrays and share subscripts and arguments by pointer.
#pragma once
#include <cstdint>

struct OrdTerm;

struct Ord {
  uint32_t count = 0;          // number of terms; 0 is the ordinal 0
  OrdTerm* terms = nullptr;    // null when count is 0
};

struct OrdTerm {
  uint32_t coef;  // k >= 1, or ORD_HOLE / ORD_I
  Ord sub;        // subscript nu
  Ord arg;        // argument alpha
};

static_assert(sizeof(Ord) == 16, "an Ord occupies 16 bytes in lists");
static_assert(sizeof(OrdTerm) == 40, "a term occupies 40 bytes of arena space");

// Placeholder x of a hole function; never part of an ordinal value.
constexpr uint32_t ORD_HOLE = 0;
// The term I, the least ordinal with Omega_I = I; only the argument of psi_0(I).
constexpr uint32_t ORD_I = 0xFFFFFFFFu;
