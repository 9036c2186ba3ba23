// Fuzzes font_parse_spec over a registered font with the built-in metrics, and
// text_width over the same bytes taken as marked-up text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/draw.h"
#include "text/font.h"

namespace {

BitmapFont* builtin_metrics() {
  uint32_t n = builtin_font_rle_size;
  unsigned char* block = static_cast<unsigned char*>(std::malloc(n));
  std::memcpy(block, builtin_font_rle, n);
  rle_decode(&block, &n);
  BitmapFont local{};
  font_pack(block, n, 2048, &local);
  std::free(block);
  local.name = const_cast<char*>("fullsize");
  BitmapFont* f = font_clone(&local);
  f->spec = FontSpec{f, 1.0f, 1.0f, 0.0f, 0.0f, FONT_GLYPHS, 0};
  font_make_current(f);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BitmapFont* fullsize = builtin_metrics();
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  FontSpec s;
  font_parse_spec(text.c_str(), &s);
  if (s.base != fullsize) std::abort();
  // Select the variant and measure; then drop what was built, so the registry stays small.
  font_select(s);
  // Marked-up text needs its records whole: pad so a record cut by the end stays inside.
  std::string marked = text + std::string(8, '\0');
  (void)text_width(marked.c_str());
  while (font_registry.count > 1) {
    BitmapFont* last = GrowArray_at<BitmapFont*>(&font_registry, font_registry.count - 1);
    if (last == fullsize) break;
    font_delete(last);
  }
  font_make_current(fullsize);
  return 0;
}
