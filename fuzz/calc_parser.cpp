// Fuzzes the ordinal-text parser: any bytes either fail with one message and a
// column inside the text, or parse to a value in normal form whose texts under
// several notation rows (one of them picked by the input), and their compact
// forms, read back to the same ordinal.
// Runs on the big stack the calculator and the viewer use: values as deep as
// the text are printed and compared recursively.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "ordinal/brief.h"
#include "ordinal/category.h"
#include "ordinal/markup.h"
#include "ordinal/normal_form.h"

// Answers past this are refused by the calculator too; keeps runs fast.
static const size_t FUZZ_MAX_TEXT = 1u << 16;

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
};

void check_row(Ord a, const uint32_t* row) {
  size_t len = 0;
  char* t = Ord_markup_bounded(a, row, FUZZ_MAX_TEXT, &len);
  if (!t) return;
  CalcParse q = calc_parse(t, len);
  if (!q.ok) {
    // Only the bound on nesting may stop a text the viewer writes.
    if (std::strncmp(q.message, "nesting deeper than", 19) != 0) std::abort();
  } else {
    if (Ord_compare(q.value, a) != 0) std::abort();
    Ord_free(q.value);
    // Its compact form (maps and names) is no longer and reads back the same.
    const std::string b = markup_brief(std::string_view(t, len));
    if (b.size() > len) std::abort();
    if (b != std::string_view(t, len)) {
      CalcParse r = calc_parse(b.data(), b.size());
      if (!r.ok || Ord_compare(r.value, a) != 0) std::abort();
      Ord_free(r.value);
    }
  }
  std::free(t);
}

void one_input(void* arg) {
  const Input& in = *static_cast<const Input*>(arg);
  CalcParse p = calc_parse(reinterpret_cast<const char*>(in.data), in.size);
  if (!p.ok) {
    if (p.column < 1 || p.column > in.size + 1 || p.message[0] == 0) std::abort();
    if (p.char_column < 1 || p.char_column > p.column) std::abort();
    return;
  }
  if (!Ord_isnormal(p.value, nullptr)) std::abort();
  uint32_t pick = 0;
  for (size_t i = 0; i < in.size; i++) pick = pick * 31 + in.data[i];
  uint32_t picked[ROW_FLAGS];
  for (uint32_t f = 0; f < ROW_FLAGS; f++) picked[f] = (pick >> f) & 1;
  static const uint32_t rows[3][ROW_FLAGS] = {{1, 1, 1, 1, 1, 1}, {1, 1, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0}};
  for (const uint32_t* row : rows) check_row(p.value, row);
  check_row(p.value, picked);
  Ord a = p.value;
  if (a.count == 0 || (a.terms[0].sub.count == 0 && !OrdTerm_isI(a.terms[0]))) {
    uint32_t c = Ord_category(a);
    if (c < 1 || c > 10) std::abort();
  }
  Ord_free(p.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  run_with_big_stack(one_input, &in);
  return 0;
}
