// The compact spelling through the markup passes and the built-in font: the
// braces of a map and the brackets of its count are characters the font
// draws, a map's count is a superscript, its hole a script of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "font_fixture.h"
#include "support/gl_env.h"
#include "text/draw.h"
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

// Drawn on a real context: the braces and brackets of a map are lit glyphs
// (the text with them blanked out lights fewer pixels by their ink).
TEST(BriefMarkup, MapsDrawTheirBracesAndBrackets) {
  constexpr int W = 1000, H = 120;
  const char* why = "";
  ASSERT_TRUE(test_gl_open(W, H, &why)) << why;
  font_registry_clear();
  font_gl_forget();
  font_gl_hooks = FontGlHooks{0, nullptr};
  font_startup();
  ASSERT_NE(current_font, nullptr);
  auto lit = [&](std::string plain) {
    char* m = Ord_display_plain(strdup(plain.c_str()));
    test_gl_clear();
    text_draw_alone(m, 0xffffff, 10, 20);
    std::free(m);
    int w = 0, h = 0;
    std::vector<uint32_t> px = test_read_frame(&w, &h);
    long n = 0;
    for (uint32_t p : px) n += (p & 0xff) > 0x80;
    return n;
  };
  const std::string compact = "{psi_{0}(Omega_{Omega_{x}})}^{[237]}(epsilon_{0})";
  // Blank the map's own braces (its first byte and the one before ^{[) and the
  // count's brackets.
  std::string blank = compact;
  for (size_t at : {size_t(0), compact.find("}^{["), compact.find('['), compact.find(']')}) blank[at] = ' ';
  long all = lit(compact), without = lit(blank);
  EXPECT_GT(all - without, 4 * 40) << all << " lit pixels, " << without << " without the four marks";
  font_registry_clear();
  font_gl_forget();
}

}  // namespace
