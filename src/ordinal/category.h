// Ordinal categories 1..10 in legend order (zero, successors, ..., Buchholz
// ordinals), by how far up the notation an ordinal reaches. Owns three
// constants (Omega, psi_1(Omega), psi_1(psi_1(Omega))) in static storage.
#pragma once
#include <cstdint>

#include "ordinal/ord.h"

constexpr uint32_t ORD_CATEGORIES = 10;
// Legend texts, indexed by category number; entry 0 is empty (no category).
extern const char* const ORD_CATEGORY_NAMES[ORD_CATEGORIES + 1];

// Category of a countable ordinal of the notation (psi_0(I) included).
uint32_t Ord_category(Ord a);
// 0, 1, omega, omega^omega, ...: one term with coefficient 1 and empty
// subscript at every level, down to 0.
int Ord_istower(Ord a);
