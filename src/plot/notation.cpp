#include "plot/notation.h"

#include <cstdlib>

#include "ordinal/brief.h"
#include "ordinal/markup.h"

GrowArray notation_rows;

std::string notation_switches(const NotationRow& row) {
  std::string s;
  for (uint32_t f : row.flag) s += f ? '1' : '0';
  return s;
}

std::string notation_ordinal_text(Ord a) {
  char* plain = Ord_markup(a, ORD_DEFAULT_ROW);
  std::string compact = markup_brief(plain);
  std::free(plain);
  return compact;
}
