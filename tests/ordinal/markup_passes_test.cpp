#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/markup_text.h"
#include "text/text_state.h"

namespace {

using Bytes = std::vector<int>;

// Runs both passes over text in a roomy buffer; returns the marked-up bytes.
Bytes marked(const char* text, uint32_t line_height, bool scripts = true) {
  font_line_height = line_height;
  std::vector<char> buf(std::strlen(text) * 7 + 16, 0);
  std::memcpy(buf.data(), text, std::strlen(text));
  markup_greek(buf.data());
  if (scripts) markup_scripts(buf.data(), 0xFFFFFFFFu, 0, 256);
  size_t n = markup_length(buf.data());
  Bytes out;
  for (size_t i = 0; i < n; i++) out.push_back(uint8_t(buf[i]));
  return out;
}

// Byte-list builders: glyph escapes, size records (16-bit fields), characters.
void glyph(Bytes& b, int low) { b.insert(b.end(), {2, 1, low}); }
void size(Bytes& b, int s, int offset) {
  uint16_t o = uint16_t(int16_t(offset));
  b.insert(b.end(), {5, 2, s & 0xFF, s >> 8, o & 0xFF, o >> 8});
}
void chars(Bytes& b, const char* s) {
  for (; *s; s++) b.push_back(uint8_t(*s));
}

// Reads the size and offset of the size record at byte i.
std::pair<int, int> record_at(const Bytes& b, size_t i) {
  EXPECT_EQ(b[i], 5);
  EXPECT_EQ(b[i + 1], 2);
  return {b[i + 2] | (b[i + 3] << 8), int16_t(uint16_t(b[i + 4] | (b[i + 5] << 8)))};
}

TEST(MarkupScripts, WorkedValuesForLineHeights) {
  const struct {
    uint32_t line_height;
    int size, up, down, size2, up2;
  } rows[] = {{25, 179, 38, -115, 138, 71}, {20, 179, 38, -115, 154, 79},
              {15, 205, 51, -102, 205, 112}, {12, 255, 76, -77, 255, 152}};
  for (auto& r : rows) {
    Bytes up = marked("x^2", r.line_height);
    EXPECT_EQ(record_at(up, 1), std::make_pair(r.size, r.up)) << "L = " << r.line_height;
    EXPECT_EQ(record_at(up, 8), std::make_pair(256, 0));
    Bytes down = marked("x_2", r.line_height);
    EXPECT_EQ(record_at(down, 1), std::make_pair(r.size, r.down)) << "L = " << r.line_height;
    // "x^{y^2}": the inner record is at level 2 inside a "^" group.
    Bytes nested = marked("x^{y^2}", r.line_height);
    EXPECT_EQ(record_at(nested, 8), std::make_pair(r.size2, r.up2)) << "L = " << r.line_height;
    EXPECT_EQ(record_at(nested, 15), std::make_pair(r.size, r.up));
    EXPECT_EQ(record_at(nested, 21), std::make_pair(256, 0));
  }
}

TEST(MarkupScripts, ByteLayouts) {
  Bytes want;
  chars(want, "x");
  size(want, 179, 38);
  chars(want, "2");
  size(want, 256, 0);
  EXPECT_EQ(marked("x^2", 25), want);

  want.clear();
  chars(want, "x");
  size(want, 179, -115);
  chars(want, "n+1");
  size(want, 256, 0);
  EXPECT_EQ(marked("x_{n+1}", 25), want);

  want.clear();
  glyph(want, 23);
  size(want, 179, 38);
  glyph(want, 0);
  size(want, 256, 0);
  EXPECT_EQ(marked("omega^alpha", 25), want);

  want.clear();
  glyph(want, 22);
  size(want, 179, -115);
  chars(want, "0");
  size(want, 256, 0);
  chars(want, "(");
  glyph(want, 47);
  size(want, 179, -115);
  glyph(want, 23);
  size(want, 256, 0);
  chars(want, ")");
  EXPECT_EQ(marked("psi_{0}(Omega_{omega})", 25), want);

  want.clear();
  glyph(want, 22);
  size(want, 179, -115);
  chars(want, "0");
  size(want, 256, 0);
  chars(want, "(");
  glyph(want, 23);
  size(want, 179, 38);
  glyph(want, 23);
  size(want, 138, 71);
  glyph(want, 47);
  chars(want, ".2");
  size(want, 179, 38);
  size(want, 256, 0);
  chars(want, ")");
  EXPECT_EQ(marked("psi_{0}(omega^{omega^{Omega.2}})", 25), want);
}

TEST(MarkupScripts, ArgumentsAndLevels) {
  // A run of letters, of digits, or one other byte is the argument.
  const struct {
    const char* text;
    const char* raised;
  } runs[] = {{"x^ab", "ab"}, {"x^12y", "12"}, {"x^+y", "+"}};
  for (auto& r : runs) {
    Bytes b = marked(r.text, 25);
    std::string arg;
    for (size_t i = 7; i < b.size() && b[i] != 5; i++) arg.push_back(char(b[i]));
    EXPECT_EQ(arg, r.raised) << r.text;
  }
  // With L = 12 the size stays 255 at every level.
  Bytes deep = marked("a^{b^{c^{d}}}", 12);
  std::vector<int> sizes;
  for (size_t i = 0; i < deep.size(); i++) {
    if (deep[i] != 5) continue;
    sizes.push_back(record_at(deep, i).first);
    i += 5;
  }
  EXPECT_EQ(sizes, (std::vector<int>{255, 255, 255, 255, 255, 256}));
  // depth 1: marks inside a group stay characters.
  font_line_height = 25;
  char buf[64] = "x^{y^2}";
  markup_scripts(buf, 1, 0, 256);
  EXPECT_EQ(std::string(buf + 7, 3), "y^2");
  // A mark with no argument, and an unclosed group, keep every byte.
  Bytes end = marked("x^", 25);
  EXPECT_EQ(end, (Bytes{'x', '^'}));
  Bytes open = marked("x^{ab", 25);
  Bytes want{'x'};
  size(want, 179, 38);
  chars(want, "ab");
  size(want, 256, 0);
  EXPECT_EQ(open, want);
}

// Where a braced argument ends: at its own closing brace past nested and
// unclosed groups, stray closing braces and records whose payload holds
// brace bytes.
TEST(MarkupScripts, GroupEnds) {
  // (No 0 byte in the payload: the helper reads the text up to its first 0.)
  const char tab[] = {char(TEXT_FORMAT), char(FORMAT_TAB), '{', '}', '{', '{', 0};
  const std::string with_record = std::string("x^{") + std::string(tab, TEXT_FORMAT_BYTES) + "y}z";
  Bytes record;
  chars(record, "x");
  size(record, 179, 38);
  record.insert(record.end(), {5, 1, '{', '}', '{', '{'});
  chars(record, "y");
  size(record, 256, 0);
  chars(record, "z");
  EXPECT_EQ(marked(with_record.c_str(), 25), record);

  // The expected bytes as pieces: characters, or a size record (size, offset)
  // at line height 25: one level up (U), two levels up (U2), back on the line (B).
  struct Piece {
    const char* chars;
    int size, offset;
  };
  const Piece U{nullptr, 179, 38}, U2{nullptr, 138, 71}, B{nullptr, 256, 0};
  auto C = [](const char* t) { return Piece{t, 0, 0}; };
  const struct {
    const char* text;
    std::vector<Piece> want;
  } cases[] = {
      {"x^{a^{b}c}d^{e", {C("x"), U, C("a"), U2, C("b"), U, C("c"), B, C("d"), U, C("e"), B}},
      {"a}^{b}c}", {C("a}"), U, C("b"), B, C("c}")}},
      // Unclosed groups inside an unclosed group run to the text's end.
      {"x^{a^{b{c", {C("x"), U, C("a"), U2, C("b{c"), U, B}},
      {"x^{{a}^{b}}y", {C("x"), U, C("{a}"), U2, C("b"), U, B, C("y")}},
  };
  for (const auto& c : cases) {
    Bytes want;
    for (const Piece& p : c.want) p.chars ? chars(want, p.chars) : size(want, p.size, p.offset);
    EXPECT_EQ(marked(c.text, 25), want) << c.text;
  }
}

// A text nested thousands of levels deep: each level opens one record and
// closes it, in order, and the passes run again over another text in the
// same buffers give that text's own layout.
TEST(MarkupScripts, DeepNesting) {
  const int levels = 3000;
  std::string text;
  for (int k = 0; k < levels; k++) text += "a^{";
  text += "b";
  for (int k = 0; k < levels; k++) text += "}";
  const Bytes b = marked(text.c_str(), 25);
  size_t records = 0, letters = 0;
  for (size_t i = 0; i < b.size(); i += b[i] == 5 ? 6 : 1) {
    if (b[i] == 5) records++;
    else letters++;
  }
  EXPECT_EQ(records, size_t(2 * levels));
  EXPECT_EQ(letters, size_t(levels + 1));
  EXPECT_EQ(b[0], 'a');
  EXPECT_EQ(record_at(b, 1), std::make_pair(179, 38));
  EXPECT_EQ(record_at(b, b.size() - 6), std::make_pair(256, 0));
  Bytes want;
  chars(want, "x");
  size(want, 179, -115);
  chars(want, "n+1");
  size(want, 256, 0);
  EXPECT_EQ(marked("x_{n+1}", 25), want);
}

TEST(MarkupGreek, NamesAndLengths) {
  const struct {
    const char* text;
    Bytes bytes;
  } cases[] = {
      {"mu", {2, 1, 11}},
      {"eta", {2, 1, 6}},
      {"upsilon", {2, 1, 19}},
      {"beta", {2, 1, 1}},
      {"theta", {2, 1, 7}},
      {"phi", {2, 1, 20}},
      {"psi", {2, 1, 22}},
      {"epsilon", {2, 1, 4}},
      {"Omega", {2, 1, 47}},
      {"OMEGA", {2, 1, 47}},
      {"vArPhI", {2, 1, 51}},
      {"varomega", {2, 1, 52}},
      {"alphabet", {2, 1, 0, 'b', 'e', 't'}},
      {"a mu b", {'a', ' ', 2, 1, 11, ' ', 'b'}},
      {"plain text (1+2)", {'p', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't', ' ', '(', '1', '+', '2', ')'}},
  };
  for (auto& c : cases) EXPECT_EQ(marked(c.text, 25, false), c.bytes) << c.text;
  EXPECT_EQ(marked("plain text (1+2)", 25, true), cases[14].bytes);
}

// Greek letters typed in UTF-8 become the same glyph records as their names.
TEST(MarkupUtf8Greek, LettersBecomeTheGlyphsOfTheirNames) {
  const struct {
    const char* typed;
    const char* named;  // the same text with names, through markup_greek
  } table[] = {
      {"\u03c9", "omega"},        {"\u03a9_{2}", "Omega_{2}"}, {"\u03c8_{0}(\u03a9)", "psi_{0}(Omega)"},
      {"\u03b5_{0}", "epsilon_{0}"}, {"\u03f5", "epsilon"},   {"\u03c6_{2}(0)", "varphi_{2}(0)"},
      {"\u03d5", "phi"},          {"\u03b1\u03c1\u03c3", "alpharhosigma"}, {"\u03c2", "sigma"},
      {"\u0391\u03a1\u03a3", "AlphaRhoSigma"},
  };
  for (const auto& row : table) {
    char out[64];
    size_t n = markup_utf8_greek(row.typed, std::strlen(row.typed), out, sizeof out);
    Bytes got(out, out + n);
    for (int& c : got) c = uint8_t(c);
    EXPECT_EQ(got, marked(row.named, 20, false)) << row.named;
  }
}

TEST(MarkupUtf8Greek, OtherBytesRecordBytesAndTheBufferEnd) {
  char out[16];
  EXPECT_EQ(markup_utf8_greek("omega+1", 7, out, sizeof out), 7u);
  EXPECT_STREQ(out, "omega+1") << "names stay as typed";
  // U+03AA and a lone lead byte are no Greek letters: copied; bytes 2 and 5 would read as records.
  const char odd[] = "\xce\xaa\x02\x05\xcf";
  size_t n = markup_utf8_greek(odd, std::strlen(odd), out, sizeof out);
  EXPECT_EQ(std::string(out, n), std::string("\xce\xaa??\xcf"));
  // Never a record cut short: room for one glyph record of the two.
  n = markup_utf8_greek("\u03c9\u03c9", 4, out, 5);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(markup_length(out), 3u);
}

}  // namespace

// The plain spelling read back from marked-up text: the two passes undone on
// the texts the viewer draws, at the line heights of its fonts.
TEST(MarkupPlain, ReadsBackWhatThePassesMade) {
  const char* const texts[] = {
      "psi_{0}(Omega_{omega})",
      "psi_{0}(omega^{omega^{Omega.2}})",
      "varphi_{2}(0)+epsilon_{Omega_{3}}.4",
      "{psi_{0}(Omega_{Omega_{x}})}^{[237]}(epsilon_{0})",
      "omega^{Omega_{omega^{2}}}",
      "psi_{0}(Omega_{Omega_{\x85}})+1",
  };
  for (uint32_t L : {25u, 32u, 80u})
    for (const char* t : texts) {
      Bytes b = marked(t, L);
      std::string m(b.begin(), b.end());
      std::string want = t;
      const size_t mark = want.find('\x85');
      if (mark != std::string::npos) want.replace(mark, 1, "...");
      EXPECT_EQ(markup_plain(m.data(), m.size()), want) << "line height " << L;
    }
}

TEST(MarkupPlain, SpellsGlyphsAndCutTexts) {
  // Typed Greek letters are glyph records of their own.
  char out[64];
  const char* typed = "\xCF\x88\xE2\x82\x80(\xCE\xA9)";  // psi, a subscript zero, (Omega)
  const size_t n = markup_utf8_greek(typed, std::strlen(typed), out, sizeof out);
  EXPECT_EQ(markup_plain(out, n), "psi\xE2\x82\x80(Omega)");
  // A text drawn only up to a byte keeps the scripts open there.
  Bytes b = marked("omega^{omega^{2}}+1", 25);
  std::string m(b.begin(), b.end());
  EXPECT_EQ(markup_plain(m.data(), 3 + 6 + 3 + 6 + 1), "omega^{omega^{2");
}
