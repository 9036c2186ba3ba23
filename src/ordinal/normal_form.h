// Buchholz's normal form of ordinal terms, read with ordinal subscripts: the
// terms the notation itself produces, on which comparing terms compares the
// ordinals they stand for. Stateless; allocates nothing, but for the memo of
// comparisons a caller may keep across checks (OrdCompareMemo).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ordinal/ord.h"

// Results of comparisons by the arrays compared, for a caller that checks
// many terms of one deep value: the check of psi_nu(alpha) compares elements
// of G_nu(alpha) with alpha, and each step of a chain psi_0(psi_0(...))
// compares the chain below it again, which without the memo costs time
// quadratic in the chain's depth. Valid while the arrays compared live and
// stay unchanged (the parser's, until it ends).
struct OrdCompareMemo {
  struct Key {
    const OrdTerm* a;
    const OrdTerm* b;
    uint64_t counts;
    bool operator==(const Key& o) const { return a == o.a && b == o.b && counts == o.counts; }
  };
  // Open addressing in one block: a deep text makes hundreds of thousands of
  // entries, which a table of nodes allocates (and frees) one by one.
  struct Slot {
    Key key;
    int8_t result;  // -1, 0, 1; 2 marks an empty slot
  };
  std::vector<Slot> slots;
  size_t used = 0;

  static size_t hash(const Key& k) {
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.a)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(reinterpret_cast<uintptr_t>(k.b)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= k.counts * 0xC2B2AE3D27D4EB4Full;
    return size_t(h ^ (h >> 29));
  }
  // The result stored for k, or null.
  const int8_t* find(const Key& k) const {
    if (slots.empty()) return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      if (slots[i].result == 2) return nullptr;
      if (slots[i].key == k) return &slots[i].result;
    }
  }
  // Stores r for k unless k has a result already.
  void put(const Key& k, int8_t r) {
    if (2 * (used + 1) > slots.size()) grow();
    const size_t mask = slots.size() - 1;
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      if (slots[i].result == 2) {
        slots[i] = Slot{k, r};
        used++;
        return;
      }
      if (slots[i].key == k) return;
    }
  }
  void grow() {
    std::vector<Slot> before(slots.empty() ? 1024 : 2 * slots.size(), Slot{Key{nullptr, nullptr, 0}, 2});
    before.swap(slots);
    used = 0;
    for (const Slot& s : before)
      if (s.result != 2) put(s.key, s.result);
  }
};

// Whether psi_nu(alpha), nu and alpha already in normal form, is: every xi of
// G_nu(alpha) lies below alpha. G_nu(alpha) collects, through sums, arguments
// and subscripts, the argument xi of every subterm psi_u(xi) with u >= nu,
// together with G_nu(xi) and G_nu(u). Returns 1, or 0 with *offender set to an
// element of G_nu(alpha) that is not below alpha. psi_0(I) is in normal form.
// With a memo, comparisons already made (by any earlier check with it) are not made again.
int Ord_psi_isnormal(Ord nu, Ord alpha, Ord* offender, OrdCompareMemo* memo = nullptr);
// Ord_psi_isnormal walks G_nu(alpha) recursively this many levels deep and
// on an explicit stack in heap memory below (the browser's native stack is
// about 1 MB); a test sets 0 to take the explicit stack from the start.
constexpr uint32_t NORMAL_WALK_NATIVE_LEVELS = 96;
extern uint32_t normal_walk_native_levels;

// Where a value fails: the term (within its sum) and what is wrong with it.
struct OrdNormalFault {
  const OrdTerm* term = nullptr;
  Ord offender;             // for ORD_FAULT_COLLAPSE: the element of G not below the argument
  enum Kind : uint32_t {
    ORD_FAULT_NONE,
    ORD_FAULT_HOLE,         // a hole, which no ordinal value contains
    ORD_FAULT_I,            // I elsewhere than alone or as the argument of psi_0
    ORD_FAULT_ORDER,        // the term is not above the next term of its sum
    ORD_FAULT_COLLAPSE,     // psi_nu(alpha) with an element of G_nu(alpha) not below alpha
  } kind = ORD_FAULT_NONE;
};

// Whether the value a is in normal form: the terms of every sum strictly
// decrease, I stands alone or as the argument of psi_0, and every term
// psi_nu(alpha) satisfies Ord_psi_isnormal. Returns 1, or 0 with *fault set to
// the innermost failing term found first. Recursion as deep as the value.
int Ord_isnormal(Ord a, OrdNormalFault* fault);
