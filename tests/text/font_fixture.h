// Shared set-up of the text tests: the unpacked built-in glyph data, and a
// registered "fullsize" record with the built-in metrics for tests without GL.
#pragma once
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/font.h"

inline std::vector<unsigned char> builtin_glyph_data() {
  uint32_t n = builtin_font_rle_size;
  unsigned char* block = static_cast<unsigned char*>(std::malloc(n));
  std::memcpy(block, builtin_font_rle, n);
  rle_decode(&block, &n);
  std::vector<unsigned char> out(block, block + n);
  std::free(block);
  return out;
}

// The built-in font's tables laid out at a 2048 limit, registered and current,
// without a texture (texture 0), as loadfont would leave them.
inline BitmapFont* register_builtin_metrics() {
  std::vector<unsigned char> data = builtin_glyph_data();
  BitmapFont local{};
  font_pack(data.data(), uint32_t(data.size()), 2048, &local);
  local.name = const_cast<char*>("fullsize");
  BitmapFont* f = font_clone(&local);
  f->spec = FontSpec{f, 1.0f, 1.0f, 0.0f, 0.0f, FONT_GLYPHS, 0};
  if (!current_font) font_make_current(f);
  return f;
}
