// Fuzzes markup_greek then markup_scripts over source texts (bytes 2 and 5,
// which start records, do not occur in source texts and are dropped), at the
// line height given by the first byte; checks the output stays in its room.
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/markup_text.h"
#include "text/text_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  font_line_height = data[0];
  std::vector<char> src;
  for (size_t i = 1; i < size && data[i] != 0; i++) {
    if (data[i] != TEXT_GLYPH && data[i] != TEXT_FORMAT) src.push_back(char(data[i]));
  }
  // Room for the growth: at most 11 bytes for every 2 source bytes, plus one
  // byte for each two-letter Greek name.
  size_t room = src.size() * 7 + 16;
  std::vector<char> buf(room + 64, 0);
  if (!src.empty()) std::memcpy(buf.data(), src.data(), src.size());
  markup_greek(buf.data());
  markup_scripts(buf.data(), 0xFFFFFFFFu, 0, 256);
  if (markup_length(buf.data()) > room) __builtin_trap();
  return 0;
}
