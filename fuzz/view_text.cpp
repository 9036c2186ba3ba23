// Fuzzes the text of a view, as --view and the web page's links (the fragment
// after '#') hold it: any text is either refused with one line naming a column
// inside the text shown (counted in characters) or sets options within their
// bounds; the work it costs (term arrays made) is linear in its length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/options.h"
#include "core/bigstack.h"
#include "core/limits.h"
#include "core/memstack.h"
#include "ordinal/normal_form.h"

static const uint64_t FUZZ_ARRAYS_PER_BYTE = 64, FUZZ_ARRAYS_BASE = 4096;

namespace {

size_t characters(const std::string& s) {
  size_t c = 0;
  for (unsigned char b : s) c += (b & 0xC0) != 0x80;
  return c;
}

void one_input(void* arg) {
  const std::string& text = *static_cast<const std::string*>(arg);
  AppOptions o;
  char err[700] = {0};
  ViewRefusal why;
  const uint64_t before = memstack_heap_allocs;
  const bool ok = options_parse_view(text.c_str(), &o, err, sizeof err, &why);
  if (memstack_heap_allocs - before > FUZZ_ARRAYS_BASE + FUZZ_ARRAYS_PER_BYTE * text.size()) std::abort();
  if (ok) {
    if (o.has_zoom && !(o.zoom_decades >= 0 && o.zoom_decades <= OPTIONS_MAX_DECADES)) std::abort();
    if (o.has_depth && o.depth < -1) std::abort();
    for (const NotationRow& r : o.rows)
      for (uint32_t f : r.flag)
        if (f > 1) std::abort();
    if (o.has_goto && !Ord_isnormal(o.goto_target, nullptr)) std::abort();
  } else {
    // One line, the column inside what the box shows (or just past its end).
    if (std::strchr(err, '\n') || std::strncmp(err, "ordline: --view: column ", 24) != 0) std::abort();
    if (why.column < 1 || why.column > characters(why.shown) + 1 || why.reason.empty()) std::abort();
    if (std::strtoul(err + 24, nullptr, 10) != why.column) std::abort();
  }
  options_release(&o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // as a link or an argument holds it: no NUL
  run_with_big_stack(one_input, &text);
  return 0;
}
