// Fuzzes the compact spelling with the bounds on what it costs: a text either
// is refused at a byte inside it, or writes out within CALC_MAX_EXPANDED bytes
// with every count it accepted within that bound and at least 2; the texts
// written out short enough to read are read with work (term arrays made)
// linear in their length, and a refusal's column counts characters as the
// byte column does.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/parse.h"
#include "core/bigstack.h"
#include "core/limits.h"
#include "core/memstack.h"
#include "ordinal/brief.h"

// Full texts read here at most: the reading of the longest ones is measured
// by the table tests; this keeps runs fast.
static const size_t FUZZ_MAX_READ = 1u << 16;
// Term arrays made per byte read, and a constant for the shortest texts.
static const uint64_t FUZZ_ARRAYS_PER_BYTE = 64, FUZZ_ARRAYS_BASE = 4096;

namespace {

struct Input {
  std::string_view text;
};

size_t characters(std::string_view s) {
  size_t c = 0;
  for (unsigned char b : s) c += (b & 0xC0) != 0x80;
  return c;
}

// Every count written ^{[digits]} in an accepted text lies in [2, bound]; each
// of a,b in a count a,b,... and each count of a list k1,...,km lies in
// [1, bound]: compared by their digits, so no reading of them can wrap.
void check_counts(std::string_view t) {
  const std::string bound = std::to_string(CALC_MAX_EXPANDED);
  for (size_t i = t.find("^{["); i != std::string_view::npos; i = t.find("^{[", i + 1)) {
    size_t j = i + 3, end = j;
    while (end < t.size() && ((t[end] >= '0' && t[end] <= '9') || t[end] == ',')) end++;
    if (end == j) continue;  // a script holding '[' would have been refused
    const bool progression = t.substr(end, 3) == "...";
    const bool list = !progression && t.substr(j, end - j).find(',') != std::string_view::npos;
    for (size_t k = j; k < end; j = ++k) {
      while (k < end && t[k] != ',') k++;
      std::string_view digits = t.substr(j, k - j);
      if (digits.empty()) continue;  // the ',' before "..."
      if (digits.size() > bound.size() || (digits.size() == bound.size() && digits > bound)) std::abort();
      if (digits.size() == 1 && digits[0] < (list || progression ? '1' : '2')) std::abort();
    }
  }
}

void one_input(void* arg) {
  const std::string_view t = static_cast<const Input*>(arg)->text;
  BriefExpansion e = brief_expand(t, CALC_MAX_EXPANDED, CALC_MAX_DEPTH);
  if (e.ok) {
    if (e.text.size() > CALC_MAX_EXPANDED) std::abort();
    if (e.docs[e.top].length != e.text.size()) std::abort();
    check_counts(t);
  } else {
    if (e.error_at > t.size() || e.message.empty()) std::abort();
  }
  if (e.ok && e.text.size() > FUZZ_MAX_READ) return;
  const uint64_t before = memstack_heap_allocs;
  CalcParse p = calc_parse(t.data(), t.size());
  const uint64_t made = memstack_heap_allocs - before;
  const uint64_t read = t.size() + (e.ok ? e.text.size() : 0);
  if (made > FUZZ_ARRAYS_BASE + FUZZ_ARRAYS_PER_BYTE * read) std::abort();
  if (p.ok) {
    Ord_free(p.value);
    return;
  }
  if (p.column < 1 || p.column > t.size() + 1 || p.message[0] == 0) std::abort();
  if (p.char_column != characters(t.substr(0, p.column - 1)) + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{std::string_view(reinterpret_cast<const char*>(data), size)};
  run_with_big_stack(one_input, &in);
  return 0;
}
