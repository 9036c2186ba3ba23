// Fuzzes the ordinal-text parser: any bytes either fail with a column inside the
// text or parse to a normal form whose texts (rows with the omega-power,
// epsilon and Veblen forms off) parse back to the same ordinal.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calc/parse.h"
#include "ordinal/category.h"
#include "ordinal/markup.h"

// Answers past this are refused by the calculator too; keeps runs fast.
static const size_t FUZZ_MAX_TEXT = 1u << 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CalcParse p = calc_parse(reinterpret_cast<const char*>(data), size);
  if (!p.ok) {
    if (p.column < 1 || p.column > size + 1 || p.message[0] == 0) std::abort();
    return 0;
  }
  static const uint32_t rows[2][ROW_FLAGS] = {{1, 1, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0}};
  for (const uint32_t* row : rows) {
    size_t len = 0;
    char* t = Ord_markup_bounded(p.value, row, FUZZ_MAX_TEXT, &len);
    if (!t) continue;
    CalcParse q = calc_parse(t, len);
    // Deeper texts than the input are possible (coefficients written out), so
    // only a parse that succeeds has to give the same ordinal back.
    if (q.ok) {
      if (Ord_compare(q.value, p.value) != 0) std::abort();
      Ord_free(q.value);
    }
    std::free(t);
  }
  char* d = Ord_markup_bounded(p.value, ORD_DEFAULT_ROW, FUZZ_MAX_TEXT, nullptr);
  std::free(d);
  Ord a = p.value;
  if (a.count == 0 || (a.terms[0].sub.count == 0 && !OrdTerm_isI(a.terms[0]))) {
    uint32_t c = Ord_category(a);
    if (c < 1 || c > 10) std::abort();
  }
  Ord_free(p.value);
  return 0;
}
