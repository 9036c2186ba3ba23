// The notation rows every label and the focus read-out are written under: a
// GrowArray of NotationRow, six 32-bit flags each, in the column order n,
// alpha.n, omega^alpha, epsilon_alpha, varphi_alpha(beta), Omega_alpha. The
// overlay owns the table (it makes, edits and releases it); the leaf passes
// read it.
#pragma once
#include <cstdint>

#include "core/growarray.h"

struct NotationRow {
  uint32_t flag[6];
};
static_assert(sizeof(NotationRow) == 24, "a notation row is six 32-bit flags");
extern GrowArray notation_rows;
