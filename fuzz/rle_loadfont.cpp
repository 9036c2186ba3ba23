// Fuzzes the packed-font reader and the GL-free part of loading: the input is
// unpacked with rle_decode, then laid out as glyph data and rasterised.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  uint32_t n = uint32_t(size);
  unsigned char* block = static_cast<unsigned char*>(std::malloc(n ? n : 1));
  if (n) std::memcpy(block, data, n);
  rle_decode(&block, &n);
  // The unpacked bytes as glyph data, and the raw input too (records need not
  // come out of a run-length pass to reach the loader).
  for (int pass = 0; pass < 2; pass++) {
    const unsigned char* glyphs = pass ? data : block;
    uint32_t len = pass ? uint32_t(size) : n;
    static BitmapFont font;
    int32_t fits = font_pack(glyphs, len, 2048, &font);
    if (fits && uint64_t(font.atlas_width) * font.atlas_height <= (1u << 20)) {
      std::vector<unsigned char> rgba(size_t(font.atlas_width) * font.atlas_height * 4);
      font_rasterise(glyphs, len, &font, rgba.data());
    }
  }
  std::free(block);
  return 0;
}
