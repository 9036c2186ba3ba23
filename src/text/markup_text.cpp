// Sections: Greek names; script layout.
#include "text/markup_text.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "text/text_state.h"

size_t markup_length(const char* text) {
  size_t n = 0;
  while (text[n] != 0) n += markup_step(text + n);
  return n;
}

// ---- Greek names -------------------------------------------------------------

namespace {

// Tried in this order at every position, so "beta" wins over "eta", "epsilon"
// over "psi"; glyph = GREEK_GLYPH_BASE + index (+24 for an uppercase first letter).
const char* const GREEK_NAMES[24] = {"alpha", "beta", "gamma",   "delta", "epsilon", "zeta", "eta",     "theta",
                                     "iota",  "kappa", "lambda", "mu",    "nu",      "xi",   "omicron", "pi",
                                     "rho",   "sigma", "tau",    "upsilon", "phi",   "chi",  "psi",     "omega"};
// Uppercase forms of the Greek glyphs start this far after the lowercase ones.
constexpr uint32_t GREEK_UPPER_OFFSET = 24;

struct Variant {
  const char* name;
  uint32_t glyph;
};
// Variant names have fixed glyphs and no uppercase forms.
const Variant GREEK_VARIANTS[5] = {
    {"varomega", 308}, {"varphi", 307}, {"vartheta", 306}, {"varzeta", 305}, {"vardelta", 304}};

// The names (0..23) and variants (24..28) that start with each lowercase
// letter, in the order they are tried: a byte that starts none (digits,
// braces, most letters of a long text) costs one look-up instead of 29 tries.
struct NameList {
  uint32_t count = 0;
  uint32_t index[29] = {};
};
struct NameTable {
  NameList by_letter[26];
  NameList none;
  NameTable() {
    for (uint32_t i = 0; i < 29; i++) {
      const char first = i < 24 ? GREEK_NAMES[i][0] : GREEK_VARIANTS[i - 24].name[0];
      NameList& l = by_letter[first - 'a'];
      l.index[l.count++] = i;
    }
  }
};
const NameList& names_starting(char c) {
  static const NameTable table;
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return c >= 'a' && c <= 'z' ? table.by_letter[c - 'a'] : table.none;
}

size_t match_name(const char* p, const char* name) {
  size_t i = 0;
  for (; name[i]; i++) {
    char c = p[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != name[i]) return 0;
  }
  return i;
}

void put_glyph(std::string& out, uint32_t glyph) {
  out.push_back(char(TEXT_GLYPH));
  out.push_back(char(glyph >> 8));
  out.push_back(char(glyph & 0xFF));
}

}  // namespace

namespace {
// The glyph of a Greek code point, 0 for any other. phi (U+03C6) is the loopy
// form the labels draw for varphi; the phi symbol (U+03D5) the straight one.
uint32_t greek_glyph(uint32_t cp) {
  if (cp == 0x3C6) return 307;
  if (cp == 0x3D5) return GREEK_GLYPH_BASE + 20;
  if (cp == 0x3F5) return GREEK_GLYPH_BASE + 4;
  for (uint32_t first : {0x391u, 0x3B1u}) {
    if (cp < first || cp > first + 24) continue;
    uint32_t i = cp - first;
    if (i == 17) {
      if (first == 0x391u) return 0;  // U+03A2 is unassigned
      return GREEK_GLYPH_BASE + 17;    // final sigma
    }
    if (i > 17) i--;
    return GREEK_GLYPH_BASE + i + (first == 0x391u ? GREEK_UPPER_OFFSET : 0);
  }
  return 0;
}
}  // namespace

size_t markup_utf8_greek(const char* text, size_t len, char* out, size_t out_size) {
  size_t o = 0;
  if (out_size == 0) return 0;
  for (size_t p = 0; p < len;) {
    const auto b0 = uint8_t(text[p]);
    uint32_t glyph = 0;
    if ((b0 & 0xE0) == 0xC0 && p + 1 < len && (uint8_t(text[p + 1]) & 0xC0) == 0x80)
      glyph = greek_glyph(((b0 & 0x1Fu) << 6) | (uint8_t(text[p + 1]) & 0x3Fu));
    if (glyph) {
      if (o + TEXT_GLYPH_BYTES > out_size - 1) break;
      out[o++] = char(TEXT_GLYPH);
      out[o++] = char(glyph >> 8);
      out[o++] = char(glyph & 0xFF);
      p += 2;
      continue;
    }
    // A byte that would read as a record or an end is no character of a typed text.
    if (o + 1 > out_size - 1) break;
    out[o++] = (b0 == 0 || b0 == TEXT_GLYPH || b0 == TEXT_FORMAT) ? '?' : char(b0);
    p++;
  }
  out[o] = 0;
  return o;
}

char* markup_greek(char* text) {
  size_t len = markup_length(text);
  std::string out;
  out.reserve(len + len / 2 + 1);
  size_t p = 0;
  while (p < len) {
    size_t step = markup_step(text + p);
    if (step != 1) {
      // Records already present are kept whole; their payload bytes are no text.
      out.append(text + p, step);
      p += step;
      continue;
    }
    size_t n = 0;
    uint32_t glyph = 0;
    const NameList& tries = names_starting(text[p]);
    for (uint32_t t = 0; t < tries.count && !n; t++) {
      const uint32_t i = tries.index[t];
      if (i < 24) {
        n = match_name(text + p, GREEK_NAMES[i]);
        glyph = GREEK_GLYPH_BASE + i + (int8_t(text[p]) <= 0x60 ? GREEK_UPPER_OFFSET : 0);
      } else {
        n = match_name(text + p, GREEK_VARIANTS[i - 24].name);
        glyph = GREEK_VARIANTS[i - 24].glyph;
      }
    }
    if (n) {
      put_glyph(out, glyph);
      p += n;
    } else {
      out.push_back(text[p]);
      p++;
    }
  }
  std::memcpy(text, out.data(), out.size());
  text[out.size()] = 0;
  return text;
}

// ---- plain spelling ------------------------------------------------------------

namespace {
void put_name(std::string& out, uint32_t glyph) {
  for (const Variant& v : GREEK_VARIANTS)
    if (v.glyph == glyph) {
      out += v.name;
      return;
    }
  const uint32_t i = glyph - GREEK_GLYPH_BASE;
  if (glyph < GREEK_GLYPH_BASE || i >= 2 * GREEK_UPPER_OFFSET) {
    out += '?';  // no letter the passes make
    return;
  }
  const size_t at = out.size();
  out += GREEK_NAMES[i % GREEK_UPPER_OFFSET];
  if (i >= GREEK_UPPER_OFFSET) out[at] = char(out[at] - 'a' + 'A');
}
}  // namespace

std::string markup_plain(const char* text, size_t length) {
  std::string out;
  out.reserve(length + length / 4);
  // The size and offset of each open script level; a record equal to the
  // level around the innermost one closes it (it restores that level).
  struct Level {
    uint16_t size;
    int16_t offset;
  };
  std::vector<Level> levels{Level{256, 0}};
  for (size_t p = 0; p < length;) {
    const auto c = uint8_t(text[p]);
    const size_t step = markup_step(text + p);
    if (p + step > length) break;
    if (c == TEXT_GLYPH) {
      const uint32_t glyph = (uint32_t(uint8_t(text[p + 1])) << 8) | uint8_t(text[p + 2]);
      if (glyph < GREEK_GLYPH_BASE && glyph != TEXT_ELLIPSIS)
        out += char(glyph);
      else if (glyph == TEXT_ELLIPSIS)
        out += "...";
      else
        put_name(out, glyph);
    } else if (c == TEXT_FORMAT) {
      if (uint8_t(text[p + 1]) == FORMAT_SIZE) {
        const auto* op = reinterpret_cast<const uint8_t*>(text + p + 2);
        const Level l{uint16_t(op[0] | (op[1] << 8)), int16_t(uint16_t(op[2] | (op[3] << 8)))};
        const Level& outer = levels[levels.size() > 1 ? levels.size() - 2 : 0];
        if (levels.size() > 1 && l.size == outer.size && l.offset == outer.offset) {
          levels.pop_back();
          out += '}';
        } else {
          out += l.offset > levels.back().offset ? "^{" : "_{";
          levels.push_back(l);
        }
      }
    } else if (c == TEXT_ELLIPSIS) {
      out += "...";
    } else {
      out += char(c);
    }
    p += step;
  }
  return out;
}

// ---- script layout -------------------------------------------------------------

namespace {

// Scripts stay at least 12 pixels tall: 3072 / 256.
constexpr double SCRIPT_FLOOR_NUMERATOR = 3072.0;
constexpr double SCRIPT_SIZE_MAX = 255.0;
// Each nesting level shrinks: the reciprocal of the size grows by 3/1792.
constexpr double SCRIPT_SHRINK = 1792.0;
// A script is raised or lowered by 0.3 of the enclosing size.
constexpr float SCRIPT_RAISE = 0.3f;

int32_t nearest_clamped(double x) {
  double r = std::trunc(x + 0.5);
  if (!(r > -32768.0)) return -32768;
  if (r > 65535.0) return 65535;
  return int32_t(r);
}

void put_size(std::string& out, uint16_t size, int16_t offset) {
  char rec[TEXT_FORMAT_BYTES] = {char(TEXT_FORMAT), char(FORMAT_SIZE),      char(size & 0xFF),
                                 char(size >> 8),   char(uint16_t(offset) & 0xFF), char(uint16_t(offset) >> 8)};
  out.append(rec, TEXT_FORMAT_BYTES);
}

// The open groups while their ends are found, and the laid-out text: kept
// from call to call, as the labels run both passes over many texts a frame.
std::vector<uint32_t> group_open;
std::string scripts_out;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where each group of the text being laid out ends: for the byte offset of a
// '{' the offset of its matching '}', or the text's length when it has none.
// Found once for the whole text, so that nested groups are not scanned again
// at every level (a text nested a thousand levels deep would be scanned a
// thousand times). A group inside a closed group closes inside it, so the
// ends hold for every part the layout recurses into.
std::vector<uint32_t> group_end;

void find_group_ends(const char* text, size_t len) {
  group_end.resize(len);
  std::vector<uint32_t>& open = group_open;
  open.clear();
  size_t q = 0;
  while (q < len) {
    const size_t st = markup_step(text + q);
    if (st == 1 && text[q] == '{') {
      open.push_back(uint32_t(q));
    } else if (st == 1 && text[q] == '}' && !open.empty()) {
      group_end[open.back()] = uint32_t(q);
      open.pop_back();
    }
    q += st;
  }
  for (uint32_t a : open) group_end[a] = uint32_t(len);
}

// in[0, len) lies at offset `at` of the text the ends were found for.
void scripts(const char* in, size_t at, size_t len, std::string& out, uint32_t depth, int16_t y0, int16_t s) {
  double floor_size = std::fmin(SCRIPT_FLOOR_NUMERATOR / double(font_line_height), SCRIPT_SIZE_MAX);
  int32_t size1 = nearest_clamped(floor_size);
  int32_t size2 = nearest_clamped(double(s) * SCRIPT_SHRINK / (3.0 * double(s) + SCRIPT_SHRINK));
  int32_t script_size = size1 > size2 ? size1 : size2;
  float h = float(s - script_size) * 0.5f;

  size_t p = 0;
  while (p < len) {
    size_t step = markup_step(in + p);
    char c = in[p];
    if (step != 1 || (c != '^' && c != '_') || p + 1 >= len || uint8_t(in[p + 1]) == TEXT_FORMAT) {
      // A mark at the very end, or before a format record, has no argument: kept.
      out.append(in + p, step > len - p ? len - p : step);
      p += step;
      continue;
    }
    float r = c == '^' ? float(s) * SCRIPT_RAISE : float(s) * -SCRIPT_RAISE;
    int16_t o = int16_t(int32_t(std::trunc(r + float(y0) - h)));
    size_t a = p + 1;  // start of the argument
    char k = in[a];
    put_size(out, uint16_t(script_size), o);
    if (k == '{') {
      // The group runs to its matching brace, or to the end of an unclosed text.
      size_t q = size_t(group_end[at + a]) - at;
      if (q > len) q = len;
      if (depth - 1 != 0) {
        scripts(in + a + 1, at + a + 1, q - (a + 1), out, depth - 1, int16_t(int32_t(std::trunc(r - h)) + y0),
                int16_t(script_size));
      } else {
        out.append(in + a + 1, q - (a + 1));
      }
      put_size(out, uint16_t(s), y0);
      p = q < len ? q + 1 : len;
      continue;
    }
    size_t q = a;
    if (is_letter(k)) {
      while (q < len && is_letter(in[q])) q++;
    } else if (is_digit(k)) {
      while (q < len && is_digit(in[q])) q++;
    } else if (uint8_t(k) == TEXT_GLYPH) {
      while (q < len && uint8_t(in[q]) == TEXT_GLYPH) q += TEXT_GLYPH_BYTES;
      if (q > len) q = len;
    } else {
      q = a + 1;
    }
    out.append(in + a, q - a);
    put_size(out, uint16_t(s), y0);
    p = q;
  }
}

}  // namespace

void markup_scripts(char* text, uint32_t depth, int16_t y0, int16_t s) {
  size_t len = markup_length(text);
  std::string& out = scripts_out;
  out.clear();
  out.reserve(len * 2 + 16);
  find_group_ends(text, len);
  scripts(text, 0, len, out, depth, y0, s);
  std::memcpy(text, out.data(), out.size());
  text[out.size()] = 0;
}
