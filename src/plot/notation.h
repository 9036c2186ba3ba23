// The notation rows every label and the focus read-out are written under: a
// GrowArray of NotationRow, seven 32-bit flags each, in the column order n,
// alpha.n, omega^alpha, epsilon_alpha, varphi_alpha(beta), Omega_alpha,
// varphi(alpha,beta,gamma) (the flag indexes of ordinal/markup.h). The
// overlay owns the table (it makes, edits and releases it); the leaf passes
// read it.
#pragma once
#include <cstdint>
#include <string>

#include "core/growarray.h"
#include "ordinal/ord.h"

struct NotationRow {
  uint32_t flag[7];
};
static_assert(sizeof(NotationRow) == 28, "a notation row is seven 32-bit flags");
extern GrowArray notation_rows;

// A row's switches as --rows writes them, "111111" for the default row.
std::string notation_switches(const NotationRow& row);
// An ordinal as ordline-calc reads it, for the frame's description: the
// compact form of its text under the default row. False (and nothing built
// past the bound) when that text would pass DESCRIBE_MAX_ORDINAL_TEXT.
bool notation_ordinal_text(Ord a, std::string* out);
