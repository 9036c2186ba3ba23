/*
 * Holds the notation rows and writes a row's switches or an ordinal's shortened default-row text
 * as strings.
 */
#include "plot/notation.h"

#include <cstdlib>

#include "core/limits.h"
#include "ordinal/brief.h"
#include "ordinal/markup.h"

GrowArray notation_rows;

std::string notation_switches(const NotationRow& row) {
  std::string s;
  // Any nonzero flag counts as 1, so flags 2, 0, 1 give "101".
  for (uint32_t f : row.flag) s += f ? '1' : '0';
  return s;
}

bool notation_ordinal_text(Ord a, std::string* out) {
  char* plain = Ord_markup_bounded(a, ORD_DEFAULT_ROW, DESCRIBE_MAX_ORDINAL_TEXT, nullptr);
  // On false, *out keeps its old value.
  if (!plain) return false;
  *out = markup_brief(plain);
  std::free(plain);
  return true;
}
