// Font name strings, variant scores, reuse, selection and deletion over the
// built-in metrics (no texture needed), and text measuring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "font_fixture.h"
#include "text/draw.h"
#include "text/markup_text.h"

namespace {

// Every test here starts from a registry holding just the built-in "fullsize" record, 74 rows high
// and without a texture, and works up from it. A name string is parsed into a FontSpec,
// font_variant scores that spec against the registered records and reuses or builds one, and
// selecting makes the result current, which sets the line height and the text widths. Registry,
// current font and current spec are globals shared by the whole binary, so they are cleared on
// both sides of each test.
class FontSpecs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing must come first: register_builtin_metrics makes its record current only when no
    // font is current, so a font left over from an earlier test would stay selected.
    font_registry_clear();
    fullsize = register_builtin_metrics();
  }
  void TearDown() override { font_registry_clear(); }
  FontSpec parse(const char* text) {
    FontSpec s;
    font_parse_spec(text, &s);
    return s;
  }
  BitmapFont* fullsize = nullptr;
};

TEST_F(FontSpecs, BuiltinMetrics) {
  EXPECT_EQ(fullsize->max_height, 74u);
  EXPECT_EQ(current_font, fullsize);
  EXPECT_EQ(font_line_height, 74u);
}

// Modifiers apply from left to right. Width and height multiply (3 then 50% gives 1.5), while skew
// and boldness add (10% then 37px gives 0.1 + 0.5 = 0.6). Pixel values for width, height and skew
// are divided by the line height 74, so width=37px is 0.5. A degree sign, as one Latin-1 byte or
// as UTF-8, turns the number into its tangent. Unknown keys are skipped, and an unknown font name
// falls back to fullsize.
TEST_F(FontSpecs, ParseCases) {
  const float px25 = 0.33783785f;
  struct Case {
    const char* text;
    float width, height, skew, boldness;
  };
  const Case cases[] = {
      {"fullsize", 1, 1, 0, 0},
      {"FULLSIZE:scale=25px", px25, px25, 0, 0},
      {"fullsize:SIZE=25px", px25, px25, 0, 0},
      {"fullsize:width=50%:height=2", 0.5f, 2.0f, 0, 0},
      {"fullsize:scale=200%", 2, 2, 0, 0},
      {"fullsize:scale=3", 3, 3, 0, 0},
      {"fullsize:width=37px", 0.5f, 1, 0, 0},
      {"fullsize:height=3:height=50%", 1, 1.5f, 0, 0},
      {"fullsize:big:small", 1, 1, 0, 0},
      {"fullsize:big", 1.5f, 1.5f, 0, 0},
      {"fullsize:bold:italic", 1.1f, 1, 0.4f, 0.05f},
      {"fullsize:demibold:black", 1.2f, 1, 0, 0.11f},
      {"fullsize:skew=30\xb0", 1, 1, 0.57735026f, 0},
      {"fullsize:angle=30\xc2\xb0", 1, 1, 0.57735026f, 0},
      {"fullsize:skew=30", 1, 1, 30, 0},
      {"fullsize:skew=30%\xb0", 1, 1, 0.57735026f, 0},  // degrees before percent
      {"fullsize:skew=10%:skew=37px", 1, 1, 0.6f, 0},
      {"fullsize:boldness=10%:boldness=1", 1, 1, 0, 1.1f},
      {"fullsize:scale=2:normal", 1, 1, 0, 0},
      // A value key without a number leaves the FontSpec as it was.
      {"fullsize:scale", 1, 1, 0, 0},
      {"fullsize:scale=", 1, 1, 0, 0},
      {"fullsize:width=px", 1, 1, 0, 0},
      {"fullsize:wobble=3:big=7", 1.5f, 1.5f, 0, 0},
      {"nosuchfont:scale=2", 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    FontSpec s = parse(c.text);
    EXPECT_EQ(s.base, fullsize) << c.text;
    EXPECT_NEAR(s.width, c.width, 1e-6) << c.text;
    EXPECT_NEAR(s.height, c.height, 1e-6) << c.text;
    EXPECT_NEAR(s.skew, c.skew, 1e-6) << c.text;
    EXPECT_NEAR(s.boldness, c.boldness, 1e-6) << c.text;
  }
  // The last bit matters: the next smaller float times 74 falls below 25, and a line height cut to
  // a whole number would then be 24.
  EXPECT_EQ(parse("fullsize:scale=25px").width, px25) << "exactly the single-precision value";
  // Boldness in pixels is relative to the widest glyph, unlike the other pixel values, which use
  // the line height.
  EXPECT_NEAR(parse("fullsize:boldness=83px").boldness, 83.0 / fullsize->max_width, 1e-6);
  EXPECT_EQ(parse("fullsize").loaded_glyphs, FONT_GLYPHS) << "a named record supplies its whole spec";
  // A modifier, even one that changes no measure, resets the glyph count to 0, so the spec no
  // longer passes for the loaded font itself.
  EXPECT_EQ(parse("fullsize:normal").loaded_glyphs, 0u);
}

// Heights are cut, not rounded: 24 / 74 in single precision is slightly too small, so times 74 it
// gives 23.99999 and a line of 23.
TEST_F(FontSpecs, LineHeightsOfSelectedSizes) {
  struct Case {
    const char* text;
    uint32_t line;
  };
  const Case cases[] = {{"fullsize:scale=25px", 25}, {"fullsize:scale=24px", 23}, {"fullsize:scale=36px", 36},
                        {"fullsize:scale=15px", 15}, {"fullsize:scale=50%", 37},
                        // Sizes no caller asks for saturate instead of leaving the range.
                        {"fullsize:scale=-2", 0}, {"fullsize:scale=1e30", UINT32_MAX}};
  for (const Case& c : cases) {
    // Without this, 24px would settle on the 25px record, which is 4 % away, and report 25.
    font_registry_clear();  // each size builds its own variant
    register_builtin_metrics();
    font_select(parse(c.text));
    EXPECT_EQ(font_line_height, c.line) << c.text;
    EXPECT_TRUE(std::isfinite(text_width("Ax"))) << c.text;
  }
}

// Modifiers start from the named record's own spec, so bold multiplies the width 0.3378 by 1.1 and
// does not restart from 1. Names match as a whole and regardless of case.
TEST_F(FontSpecs, ModifiersActOnANamedVariant) {
  FontSpec n = parse("fullsize:scale=25px");
  BitmapFont* c = font_clone(font_variant(n));
  std::free(c->name);
  c->name = strdup("normal");
  FontSpec s = parse("normal:bold:italic");
  EXPECT_FLOAT_EQ(s.width, n.width * 1.1f);
  EXPECT_EQ(s.height, n.height);
  EXPECT_FLOAT_EQ(s.skew, 0.4f);
  EXPECT_FLOAT_EQ(s.boldness, 0.05f);
  EXPECT_EQ(font_exists("Normal:bold"), 1) << "only the name part counts";
  EXPECT_EQ(font_exists("norm"), 0);
  EXPECT_EQ(font_exists(""), 0);
}

// A score above 0 means the record may stand in for the request, and 1 is an exact match. The
// candidate g is a local copy that is never registered, so its spec can be changed freely.
TEST_F(FontSpecs, Scores) {
  FontSpec want = parse("fullsize:scale=25px");
  BitmapFont g = *fullsize;
  g.spec = want;
  EXPECT_FLOAT_EQ(font_variant_score(&want, &g), 1.0f);
  g.spec.skew = want.skew + 0.05f;
  EXPECT_LE(font_variant_score(&want, &g), 0.0f) << "skew 0.05 apart never fits";
  g.spec = want;
  g.spec.boldness = 0.02f;
  EXPECT_LE(font_variant_score(&want, &g), 0.0f) << "boldness 0.02 apart never fits";
  g.spec = want;
  g.spec.width = want.width * 1.04f;
  g.spec.height = want.height * 1.04f;
  EXPECT_GT(font_variant_score(&want, &g), 0.0f) << "within 5 % on both axes fits";
  g.spec.width = want.width * 1.11f;
  EXPECT_LE(font_variant_score(&want, &g), 0.0f);
  // Near scale 0 the pixel term is the smaller one: twice the widest glyph's difference.
  FontSpec tiny = want;
  tiny.width = tiny.height = 0.001f;
  g.spec = tiny;
  g.spec.width = 0.002f;
  // The width is doubled here, far beyond the relative difference rejected above, yet the widest
  // glyph changes by only 0.001 x max_width pixels, so the record still fits.
  EXPECT_NEAR(font_variant_score(&tiny, &g), 1.0f - 0.001f * fullsize->max_width, 1e-4);
  BitmapFont other = g;
  other.spec.base = &other;
  // Records of another base font are ruled out by a fixed score, however close their measures are.
  EXPECT_EQ(font_variant_score(&want, &other), -1000.0f);
}

// Against 25px, 26px and 24px are 4 % off and share its record, while 30px is 20 % off and gets a
// new one. A variant shares its base's texture and metrics. Its name lists the fields that differ
// from the defaults in a fixed order, so boldness precedes skew although the request had italic
// first.
TEST_F(FontSpecs, VariantsAreReusedWithinFivePercent) {
  BitmapFont* v25 = font_variant(parse("fullsize:scale=25px"));
  ASSERT_NE(v25, fullsize);
  EXPECT_STREQ(v25->name, "fullsize:width=0.337838:height=0.337838");
  EXPECT_EQ(v25->spec.base, fullsize);
  EXPECT_EQ(v25->spec.loaded_glyphs, 0u);
  EXPECT_EQ(v25->texture, fullsize->texture);
  EXPECT_EQ(v25->max_width, fullsize->max_width);
  const uint32_t count = font_registry.count;
  EXPECT_EQ(font_variant(parse("fullsize:scale=26px")), v25);
  EXPECT_EQ(font_variant(parse("fullsize:scale=24px")), v25);
  EXPECT_EQ(font_registry.count, count) << "nothing built for a near size";
  BitmapFont* v30 = font_variant(parse("fullsize:scale=30px"));
  EXPECT_NE(v30, v25);
  EXPECT_EQ(font_registry.count, count + 1);
  BitmapFont* bold = font_variant(parse("fullsize:scale=25px:italic:boldness=0.5"));
  EXPECT_STREQ(bold->name, "fullsize:width=0.337838:height=0.337838:boldness=0.5:skew=0.4");
  // Two records with the same spec: the one at the higher position wins.
  BitmapFont* twin = font_clone(v25);
  // This same text was answered with v25 before, so a kept answer must also give way when a record
  // is added.
  EXPECT_EQ(font_variant(parse("fullsize:scale=25px")), twin);
}

// Answers are kept per variant text asked for: a deleted record is never given again, even when
// a new record brings the registry back to its old length.
TEST_F(FontSpecs, KeptVariantsFollowDeletions) {
  const FontSpec s26 = parse("fullsize:scale=26px");
  BitmapFont* v25 = font_variant(parse("fullsize:scale=25px"));
  ASSERT_EQ(font_variant(s26), v25);
  const uint32_t count = font_registry.count;
  font_delete(v25);
  BitmapFont* v40 = font_clone(fullsize);
  v40->spec.width = v40->spec.height = parse("fullsize:scale=40px").height;
  v40->spec.loaded_glyphs = 0;
  ASSERT_EQ(font_registry.count, count) << "one record out, one in";
  // Neither remaining record fits 26px: fullsize has height 1 and v40 about 0.54, against 0.35
  // asked for.
  BitmapFont* got = font_variant(s26);
  bool registered = false;
  // The result is looked up in the registry and not compared with v25, because a new record may be
  // allocated at the freed address.
  for (uint32_t i = 0; i < font_registry.count; i++) registered = registered || GrowArray_at<BitmapFont*>(&font_registry, i) == got;
  EXPECT_TRUE(registered);
  EXPECT_NE(got, v40);
  EXPECT_FLOAT_EQ(got->spec.height, s26.height) << "built anew for 26 px";
}

TEST_F(FontSpecs, SelectAndSelectNamed) {
  FontSpec s = parse("fullsize:scale=25px");
  font_select(s);
  BitmapFont* chosen = current_font;
  // current_spec holds the request and current_font the record that serves it. The line height
  // follows the record: asking for 25.5px still gives 25.
  EXPECT_EQ(std::memcmp(&current_spec, &s, sizeof s), 0);
  // A near request settles on the same record but remembers what was asked.
  FontSpec near = parse("fullsize:scale=25.5px");
  font_select(near);
  EXPECT_EQ(current_font, chosen);
  EXPECT_EQ(current_spec.width, near.width);
  EXPECT_EQ(font_line_height, 25u);
  const uint32_t count = font_registry.count;
  font_select(near);
  EXPECT_EQ(font_registry.count, count);

  // The refresh leaves "normal" current, whatever was selected before it.
  font_refresh_named(750);
  EXPECT_STREQ(current_font->name, "normal");
  BitmapFont* normal = current_font;
  font_select_named("NORMAL");
  EXPECT_EQ(current_font, normal);
  font_select_named("legend");
  EXPECT_EQ(font_line_height, 15u);
  font_select_named("bigger");
  EXPECT_EQ(font_line_height, 62u);  // 750 / 12
  font_select_named("fullsize");
  EXPECT_EQ(current_font, fullsize);
  EXPECT_EQ(font_line_height, 74u);
}

TEST_F(FontSpecs, RefreshKeepsTheRegistrySmall) {
  struct Case {
    int32_t height;
    uint32_t normal, bigger, legend;
  };
  // The expected sizes fit height / 30, / 12 and / 50, cut to whole pixels, with lower bounds of
  // 25, 50 and 15. At 1080 that gives 36, 90 and 21 (from 21.6); at 480 all three rest on their
  // bounds.
  const Case cases[] = {{750, 25, 62, 15}, {600, 25, 50, 15}, {1080, 36, 90, 21}, {480, 25, 50, 15}};
  for (const Case& c : cases) {
    uint32_t sizes[3];
    uint32_t after_first = 0;
    for (int frame = 0; frame < 6; frame++) {
      font_refresh_named(c.height);
      // The count is taken after the second frame, so a height change has two frames to settle.
      // The registry is not cleared between heights, so each case starts with the records of the
      // one before.
      if (frame == 1) after_first = font_registry.count;
    }
    EXPECT_EQ(font_registry.count, after_first) << "frames at one height add no records";
    const char* names[3] = {"normal", "bigger", "legend"};
    for (int i = 0; i < 3; i++) {
      font_select_named(names[i]);
      sizes[i] = font_line_height;
    }
    EXPECT_EQ(sizes[0], c.normal) << c.height;
    EXPECT_EQ(sizes[1], c.bigger) << c.height;
    EXPECT_EQ(sizes[2], c.legend) << c.height;
  }
}

TEST_F(FontSpecs, DeletingTheCurrentFont) {
  BitmapFont* v = font_variant(parse("fullsize:scale=25px"));
  font_make_current(v);
  font_delete(v);
  EXPECT_EQ(current_font, fullsize) << "the only record left becomes current";
  EXPECT_EQ(font_line_height, 74u);
  // From here the fixture's fullsize pointer dangles and must not be read; TearDown clears the
  // registry without using it.
  font_delete(fullsize);
  EXPECT_EQ(current_font, nullptr) << "no record left: no font is current";
  EXPECT_EQ(font_line_height, 0u);
  EXPECT_EQ(font_registry.count, 0u);
  EXPECT_EQ(text_width("A"), 0.0f);
}

class TextWidth : public FontSpecs {
 protected:
  void SetUp() override {
    FontSpecs::SetUp();
    font_refresh_named(750);  // "normal" at 25 pixels
  }
};

// The glyph number is stored high byte first, whereas format() stores its value low byte first.
// Both can put zero bytes inside the string, so measuring has to step over these operands and not
// take them for the terminator.
std::string glyph(uint32_t g) { return std::string{char(TEXT_GLYPH), char(g >> 8), char(g & 255)}; }
std::string format(uint8_t sub, uint32_t v) {
  return std::string{char(TEXT_FORMAT), char(sub), char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
// Size in 1/256 units goes in the low half and the offset in the high half. The cast through
// uint16_t gives a negative offset its plain 16-bit pattern.
std::string size_record(uint16_t size, int16_t offset) {
  return format(FORMAT_SIZE, uint32_t(size) | (uint32_t(uint16_t(offset)) << 16));
}

// Advances are whole pixels: "A" is 40 columns, 13.5 pixels at this scale, and comes to 16 with
// spacing. A tab moves to an absolute position: four "A" reach 64, the tab jumps to 100 and "x"
// ends at 113. Colour and the other format records add no width.
TEST_F(TextWidth, Advances) {
  ASSERT_EQ(font_line_height, 25u);
  struct Case {
    std::string text;
    float width;
  };
  const Case cases[] = {
      {"A", 16},
      {"x", 13},
      {" ", 5},
      {"", 0},
      {"AxA x", 16 + 13 + 16 + 5 + 13},
      {"A\nx", 29},  // a line break adds nothing
      {glyph(65), 16},
      {glyph(512) + "A" + glyph(65535), 16},  // outside the tables: nothing
      {"AAAA" + format(FORMAT_TAB, 100) + "x", 113},
      {"A" + format(FORMAT_COLOUR, 0xff0000) + format(9, 0) + format(0x82, 0) + "A", 32},
      // A script: the glyph at scale 0.23622255 (179/256), with the starting spacing 2.5.
      {"x" + size_record(179, 38) + "2" + size_record(256, 0) + "x",
       float(13 + int(3.0 + double(0.23622255f * float(fullsize->glyph_width['2']))) + 13)},
  };
  for (const Case& c : cases) EXPECT_EQ(text_width(c.text.c_str()), c.width) << c.text;
  EXPECT_EQ(text_width(nullptr), text_width("NULL?"));
  EXPECT_GT(text_width(nullptr), 0.0f);
}

// Bold counts twice: its width factor 1.1 is part of the scale, and its boldness 0.05 widens the
// glyph by a further 1.05. The plain "A" is 16.
TEST_F(TextWidth, BoldAddsToEveryGlyph) {
  font_select_named("normal:bold");
  // width 1.1 x 0.33783785 x 40 x 1.05 + 3 = 18.6
  EXPECT_EQ(text_width("A"), 18);
}

}  // namespace
