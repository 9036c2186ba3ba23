// The compact spelling through the markup passes and the built-in font: the
// braces of a map and the brackets of its count are characters the font
// draws, a map's count is a superscript, its hole a script of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "font_fixture.h"
#include "ordinal/brief.h"
#include "ordinal/markup.h"
#include "text/markup_text.h"

namespace {

// The marked-up text as visible characters, a Greek glyph as <n>, each run of
// characters at one raised offset in ^( ), at one lowered offset in _( ).
std::string visible(const char* m) {
  std::string r;
  int16_t offset = 0;
  for (const char* p = m; *p;) {
    uint8_t c = uint8_t(*p);
    if (c == TEXT_GLYPH) {
      r += "<" + std::to_string((uint8_t(p[1]) << 8) | uint8_t(p[2])) + ">";
    } else if (c == TEXT_FORMAT) {
      int16_t next;
      std::memcpy(&next, p + 4, 2);
      if (offset != 0) r += ")";
      if (next != 0) r += next > 0 ? "^(" : "_(";
      offset = next;
    } else {
      r += char(c);
    }
    p += markup_step(p);
  }
  return r;
}

TEST(BriefMarkup, MapsRenderWithTheBuiltInFont) {
  BitmapFont* f = register_builtin_metrics();
  // The characters the spelling adds are drawn glyphs, not the 1-pixel placeholder.
  for (char c : {'{', '}', '[', ']', 'x', '(', ')'}) EXPECT_GT(f->glyph_width[uint8_t(c)], 4u) << c;

  font_line_height = 25;
  const struct {
    const char* plain;
    const char* visible;
  } cases[] = {
      {"{omega^{x}}^{[237]}(epsilon_{0})", "{<279>^(x)}^([237])(<260>_(0))"},
      {"psi_{0}({Omega_{x}}^{[3]}(2))", "<278>_(0)({<303>_(x)}^([3])(2))"},
      // A map inside a script: its braces are characters of the script, its
      // hole and count scripts of the script.
      {"omega^{{omega^{x}}^{[2]}(2)}", "<279>^({<279>)^(x)^(})^([2])^((2))"},
  };
  for (const auto& c : cases) {
    char* m = Ord_display_plain(strdup(c.plain));
    EXPECT_EQ(visible(m), c.visible) << c.plain;
    std::free(m);
  }
}

}  // namespace
