/*
 * Turns the command line, or a single view text, into an AppOptions and applies that to the
 * viewer. Each option's parser fills in the options or writes a refusal, and the view text reuses
 * the parsers for zoom and rows while tracking where in the decoded text a problem lies. After
 * parsing, options_apply places the target, zooms, and sets the notation rows and the depth limit,
 * which are global state. The goto ordinal stays owned by the options until options_release.
 * options_view_text goes the other way and writes a text that options_parse_view reads back.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/flight.h"
#include "calc/parse.h"
#include "core/growarray.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/locate.h"
#include "plot/segment.h"
#include "text/font.h"
#include "text/text_state.h"

AppOptions app_options;

const char* const OPTIONS_USAGE =
    "usage: ordline [--goto ORDINAL] [--zoom 1eK] [--rows 1111110,...] [--depth N]\n"
    "       ordline --png FILE [--describe OUT.json] [--size WxH] [--goto ORDINAL] [--zoom 1eK] [--rows 1111110,...]\n"
    "                [--depth N]\n"
    "  --png FILE     draw one frame without a window and write it as a PNG picture\n"
    "  --describe OUT.json  with --png: also write every text the frame drew, as JSON:\n"
    "                 {\"size\": [W, H], \"texts\": [{\"kind\", \"ordinal\", \"row\", \"shown\", \"box\",\n"
    "                 \"lines\", \"min_glyph_px\"}, ...], \"strip\": [[y0, y1] or null per pixel column]}\n"
    "  --size WxH     size of the picture in pixels (default 864x648)\n"
    "  --goto ORD     start with ORD under the centre line, written as ordline-calc reads it\n"
    "  --zoom 1eK     zoom 10^K about the centre line (on the --goto ordinal)\n"
    "  --rows R,...   notation rows, seven switches 0/1 each (six: the seventh off), row 0 first\n"
    "  --depth N      depth limit of the subdivision (-1: none)\n"
    "  --view TEXT    the four above as one text, as the web page's links hold it:\n"
    "                 goto=ORD&zoom=1eK&rows=R,...&depth=N (values URL-encoded)\n";

namespace {

// The centre of the view: the centre line's column, as navigation zooms about it.
double centre_of(int32_t width) { return double(width / 2); }
// Largest factor of one exact zoom step (LongReal_lincomb takes coefficients below 10^4).
constexpr double ZOOM_STEP_DECADES = 3.0;

// Returns false whatever it is given, so that a parser can refuse in one return statement. With a
// null value the message names just the option, as for a missing value.
bool fail(char* err, size_t err_size, const char* option, const char* value, const char* why) {
  if (value)
    std::snprintf(err, err_size, "ordline: %s %s: %s", option, value, why);
  else
    std::snprintf(err, err_size, "ordline: %s: %s", option, why);
  return false;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so a two-byte Greek letter adds 1.
size_t utf8_chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A decimal integer filling the whole text, within [lo, hi].
bool whole_integer(const char* s, long long lo, long long hi, long long* out) {
  if (!*s) return false;
  const char* p = s;
  if (*p == '-') p++;
  if (!*p) return false;
  for (const char* q = p; *q; q++)
    if (*q < '0' || *q > '9') return false;
  // Twelve digits at most keep strtoll far from overflow. Leading zeros count too, so thirteen
  // zeros are refused although their value is 0.
  if (std::strlen(p) > 12) return false;
  errno = 0;
  long long v = std::strtoll(s, nullptr, 10);
  if (errno || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool parse_size(const char* s, AppOptions* o, char* err, size_t n) {
  const char* x = std::strchr(s, 'x');
  if (!x) return fail(err, n, "--size", s, "expected WIDTHxHEIGHT, e.g. 1280x960");
  std::string w(s, size_t(x - s));
  long long W = 0, H = 0;
  // whole_integer accepts a leading minus, so "-0" would pass the lower bound of 0; the two extra
  // tests refuse it on either side. The upper bound here is merely generous, as the real limits
  // follow with messages of their own.
  if (!whole_integer(w.c_str(), 0, 1LL << 40, &W) || !whole_integer(x + 1, 0, 1LL << 40, &H) || w[0] == '-' ||
      x[1] == '-')
    return fail(err, n, "--size", s, "expected WIDTHxHEIGHT, e.g. 1280x960");
  if (W < OPTIONS_MIN_WIDTH || H < OPTIONS_MIN_HEIGHT) {
    char why[128];
    std::snprintf(why, sizeof why, "width must be at least %d and height at least %d: a smaller frame shows nothing",
                  int(OPTIONS_MIN_WIDTH), int(OPTIONS_MIN_HEIGHT));
    return fail(err, n, "--size", s, why);
  }
  // Two sides of twelve digits each would overflow the 64-bit product below, so the sides are
  // bounded before they are multiplied.
  if (W > OPTIONS_MAX_SIDE || H > OPTIONS_MAX_SIDE) {
    char why[96];
    std::snprintf(why, sizeof why, "width and height must be at most %d", int(OPTIONS_MAX_SIDE));
    return fail(err, n, "--size", s, why);
  }
  // Refused before any buffer is made, whatever the GL could draw.
  const uint64_t bytes = uint64_t(W) * uint64_t(H) * OPTIONS_PICTURE_BYTES_PER_PIXEL;
  if (bytes > OPTIONS_MAX_PICTURE_BYTES) {
    char why[160];
    std::snprintf(why, sizeof why, "too large: its buffers would take about %llu MiB, more than the bound of %llu MiB",
                  (unsigned long long)(bytes >> 20), (unsigned long long)(OPTIONS_MAX_PICTURE_BYTES >> 20));
    return fail(err, n, "--size", s, why);
  }
  // Stored only after the last check, so a refused size leaves the earlier width and height in
  // place.
  o->width = int32_t(W);
  o->height = int32_t(H);
  return true;
}

bool parse_zoom(const char* s, AppOptions* o, char* err, size_t n) {
  const char* bad = "expected 1eK with K a decimal number of at least 0, e.g. 1e6";
  if (std::strncmp(s, "1e", 2) != 0) return fail(err, n, "--zoom", s, bad);
  const char* k = s + 2;
  // The form is checked by hand because strtod would also take a sign, an exponent or "inf". So
  // "1e6" and "1e2.5" pass, while "1e", "1e.5", "1e2." and "1e-3" are refused.
  size_t digits = std::strspn(k, "0123456789");
  if (digits == 0) return fail(err, n, "--zoom", s, bad);
  const char* rest = k + digits;
  if (*rest == '.') {
    size_t frac = std::strspn(rest + 1, "0123456789");
    if (frac == 0) return fail(err, n, "--zoom", s, bad);
    rest += 1 + frac;
  }
  if (*rest) return fail(err, n, "--zoom", s, bad);
  double K = std::strtod(k, nullptr);
  // Written as a negated <= so that a NaN would be refused as well. A run of digits too long for a
  // double becomes infinity and ends here too.
  if (!(K <= OPTIONS_MAX_DECADES)) {
    char why[64];
    std::snprintf(why, sizeof why, "K must be at most %g", OPTIONS_MAX_DECADES);
    return fail(err, n, "--zoom", s, why);
  }
  o->has_zoom = true;
  o->zoom_decades = K;
  return true;
}

bool parse_rows(const char* s, AppOptions* o, char* err, size_t n) {
  // A second set of rows replaces the first instead of adding to it.
  o->rows.clear();
  const char* p = s;
  for (;;) {
    size_t len = std::strcspn(p, ",");
    // Six switches are a row from before the seventh column: it stays off.
    if ((len != 7 && len != 6) || std::strspn(p, "01") < len)
      return fail(err, n, "--rows", s, "expected rows of seven (or six) switches 0 or 1, separated by commas, e.g. 1111111,1011110");
    NotationRow row{};
    for (size_t j = 0; j < len; j++) row.flag[j] = p[j] == '1' ? 1u : 0u;
    o->rows.push_back(row);
    if (!p[len]) break;
    // Behind a comma another row must follow: for "1111110," the next length is 0 and the text is
    // refused.
    p += len + 1;
  }
  return true;
}

bool parse_goto(const char* s, AppOptions* o, char* err, size_t n) {
  CalcParse parsed = calc_parse(s, std::strlen(s));
  if (!parsed.ok) {
    char why[320];
    std::snprintf(why, sizeof why, "column %zu: %s", parsed.char_column, parsed.message);
    return fail(err, n, "--goto", nullptr, why);
  }
  // The options own the target. An earlier one is freed only after the new text has parsed, so a
  // refused ordinal leaves the old target in place.
  if (o->has_goto) Ord_free(o->goto_target);
  o->goto_target = parsed.value;
  o->has_goto = true;
  return true;
}

// The options that take a value.
const char* const VALUED[] = {"--png", "--describe", "--size", "--goto", "--zoom", "--rows", "--depth", "--view"};

bool valued(const char* name) {
  for (const char* v : VALUED)
    if (std::strcmp(v, name) == 0) return true;
  return false;
}

}  // namespace

// A repeated --size, --goto, --zoom, --rows or --depth overrides the earlier one, whereas --png
// and --describe refuse a repetition. Checks that relate two options wait until the loop is over,
// so the order of the arguments does not matter to them. After a failure o may still hold what
// earlier options set, an owned ordinal included, so options_release is due either way.
bool options_parse(int argc, char** argv, AppOptions* o, char* err, size_t err_size) {
  std::vector<const char*> unknown;
  bool has_size = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool inline_value = false;
    size_t eq = arg.find('=');
    // Splits at the first '=' only, so the value may hold more of them: --view=goto=1&depth=3
    // gives the name --view and the value goto=1&depth=3.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inline_value = true;
    }
    if (name == "--help" || name == "-h") {
      o->help = true;
      continue;
    }
    if (!valued(name.c_str())) {
      // Collected instead of refused at once, because only a run with --png refuses unknown
      // arguments and --png may still come later. Without it they are passed over.
      unknown.push_back(argv[i]);
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= argc) return fail(err, err_size, name.c_str(), nullptr, "missing value");
      // The next argument is taken as it stands, even if it starts with a dash, which is what lets
      // "--depth -1" work.
      value = argv[++i];
    }
    const char* v = value.c_str();
    bool ok = true;
    // A value quoted in a refusal must not run over more lines than one (an
    // ordinal or a view names its own; a file name is the file system's).
    if (name == "--size" || name == "--zoom" || name == "--rows" || name == "--depth") {
      for (size_t k = 0; k < value.size(); k++) {
        if (uint8_t(value[k]) < 0x20 || uint8_t(value[k]) == 0x7F) {
          char why[64];
          // The column is the number of characters before the byte plus one: a tab right behind
          // "1e" is reported at column 3.
          std::snprintf(why, sizeof why, "column %zu: unexpected byte 0x%02x", utf8_chars(value.substr(0, k)) + 1,
                        unsigned(uint8_t(value[k])));
          return fail(err, err_size, name.c_str(), nullptr, why);
        }
      }
    }
    if (name == "--png") {
      if (!*v) return fail(err, err_size, "--png", nullptr, "missing file name");
      if (!o->png_path.empty()) return fail(err, err_size, "--png", nullptr, "given twice");
      o->png_path = value;
    } else if (name == "--describe") {
      if (!*v) return fail(err, err_size, "--describe", nullptr, "missing file name");
      if (!o->describe_path.empty()) return fail(err, err_size, "--describe", nullptr, "given twice");
      o->describe_path = value;
    } else if (name == "--size") {
      ok = parse_size(v, o, err, err_size);
      has_size = ok;
    } else if (name == "--goto") {
      ok = parse_goto(v, o, err, err_size);
    } else if (name == "--zoom") {
      ok = parse_zoom(v, o, err, err_size);
    } else if (name == "--rows") {
      ok = parse_rows(v, o, err, err_size);
    } else if (name == "--depth") {
      long long d = 0;
      if (!whole_integer(v, -1, INT32_MAX, &d))
        return fail(err, err_size, "--depth", v, "expected a whole number of at least -1 (-1: no limit)");
      o->has_depth = true;
      o->depth = int32_t(d);
    } else if (name == "--view") {
      ok = options_parse_view(v, o, err, err_size);
    }
    if (!ok) return false;
  }
  // Help skips the checks between options below, but a refusal met while reading the arguments has
  // already ended the parse.
  if (o->help) return true;
  if (!o->png_path.empty() && !unknown.empty())
    return fail(err, err_size, unknown[0], nullptr, "unknown option (see --help)");
  if (!o->describe_path.empty() && o->png_path.empty())
    return fail(err, err_size, "--describe", nullptr, "needs --png (it describes the picture's frame)");
  if (!o->describe_path.empty() && o->describe_path == o->png_path)
    return fail(err, err_size, "--describe", o->describe_path.c_str(), "is the picture's own file");
  if (has_size && o->png_path.empty())
    return fail(err, err_size, "--size", nullptr, "needs --png (the window takes its size from the display)");
  if (!o->png_path.empty() && !has_size) {
    o->width = OPTIONS_DEFAULT_WIDTH;
    o->height = OPTIONS_DEFAULT_HEIGHT;
  }
  return true;
}

// ---- the view as one text (--view, the web page's links) ----

namespace {

constexpr const char* VIEW_PREFIX = "ordline: --view: ";
// What the option parsers above put before their option's name.
constexpr const char* OPTION_PREFIX = "ordline: --";

// Returns -1 for any other character, by which options_parse_view recognises a broken escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes kept as they are in a link: the unreserved ones and the delimiters a
// fragment may hold, except the '&' and '=' that separate the parts.
bool kept_in_link(unsigned char c) {
  // '%' is not in the list, so options_view_text escapes it; left bare, it would start an escape
  // when the text is read back.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("-._~()*+,;:@!$'/", c) != nullptr;
}

}  // namespace

// Walks the parts between '&' signs, decodes each value and builds show, the text that the columns
// refer to. Empty parts, as from a doubled or trailing '&', are skipped, and a repeated part
// overrides the earlier one. Reading stops at the first refused part. The parts before it stay in
// o, so the caller has to release o after a failure too.
bool options_parse_view(const char* text, AppOptions* o, char* err, size_t err_size, ViewRefusal* refusal) {
  std::string show;  // the text decoded, as the go-to box shows it
  size_t bad_at = 0;  // 1-based character column of the problem in show
  char why[600] = {0};
  bool ok = true;
  const char* p_rest = nullptr;
  std::string refused_value;    // the value of the part read last, decoded
  size_t refused_value_at = 0;  // and its column in show
  for (const char* p = text; ok && *p;) {
    const size_t len = std::strcspn(p, "&");
    const std::string part(p, len);
    p += len;
    if (*p == '&') p++;
    if (part.empty()) continue;
    if (!show.empty()) show += '&';
    const size_t eq = part.find('=');
    // Without an '=' the key is the whole part. Keys are compared as they stand, since only values
    // are unescaped.
    const std::string key = part.substr(0, eq);
    std::string value;
    bool decoded = eq != std::string::npos;
    for (size_t i = eq + 1; decoded && i < part.size(); i++) {
      if (part[i] != '%') {
        // A plus sign stays a plus sign and does not become a space as in form encoding;
        // options_view_text writes it bare to match.
        value += part[i];
      } else if (i + 2 < part.size() && hex_value(part[i + 1]) >= 0 && hex_value(part[i + 2]) >= 0) {
        // For "%2B" this is 2 * 16 + 11 = 43, a plus sign.
        value += char(hex_value(part[i + 1]) * 16 + hex_value(part[i + 2]));
        i += 2;
      } else {
        decoded = false;
      }
    }
    // Columns count characters, as everywhere: a Greek letter in a key is one.
    const size_t key_chars = utf8_chars(key);
    // By now show holds the earlier parts and their '&', so the value starts behind those, the key
    // and the '=', counted from 1. In "goto=1&zoom=x" show has 7 characters and the key 4, which
    // gives 7 + 4 + 2 = 13, the column of the x.
    const size_t value_at = utf8_chars(show) + key_chars + 2;
    refused_value = eq == std::string::npos ? std::string() : decoded ? value : part.substr(eq + 1);
    refused_value_at = value_at;
    show += eq == std::string::npos ? part : key + "=" + (decoded ? value : part.substr(eq + 1));
    bad_at = value_at;
    p_rest = p;
    // Becomes the index of the first control byte in the decoded value, or stays at its size if
    // there is none; lowering it to i also ends the loop.
    size_t control = decoded ? value.size() : 0;
    for (size_t i = 0; i < control; i++)
      if (uint8_t(value[i]) < 0x20 || uint8_t(value[i]) == 0x7F) control = i;
    size_t raw_control = part.size();  // one typed as it is, in the key or the value
    for (size_t i = 0; i < raw_control; i++)
      if (uint8_t(part[i]) < 0x20 || uint8_t(part[i]) == 0x7F) raw_control = i;
    if (raw_control < part.size()) {
      // Named without the text around it, so that the refusal stays one line.
      const size_t part_at = value_at - key_chars - 2;  // characters of the text shown before this part
      if (eq == std::string::npos || raw_control < eq)
        bad_at = part_at + utf8_chars(part.substr(0, raw_control)) + 1;
      else if (decoded)
        bad_at = value_at + utf8_chars(value.substr(0, control));
      else
        bad_at = value_at + utf8_chars(part.substr(eq + 1, raw_control - eq - 1));
      std::snprintf(why, sizeof why, "unexpected byte 0x%02x", unsigned(uint8_t(part[raw_control])));
      ok = false;
    } else if (eq == std::string::npos) {
      // Goes back from the value's column to the first character of the part: with value_at 13 and
      // a key of 4 characters, 13 - 4 - 1 = 8.
      bad_at = value_at - key_chars - 1;
      std::snprintf(why, sizeof why, "%s: expected NAME=VALUE (goto, zoom, rows or depth)", key.c_str());
      ok = false;
    } else if (!decoded) {
      std::snprintf(why, sizeof why, "%s: a broken %%XX escape", key.c_str());
      ok = false;
    } else if (control < value.size()) {
      // A %00 would end the value early for every reader of C strings below.
      bad_at = value_at + utf8_chars(value.substr(0, control));
      std::snprintf(why, sizeof why, "%s: unexpected byte 0x%02x", key.c_str(),
                    unsigned(uint8_t(value[control])));
      ok = false;
    } else if (key == "goto") {
      CalcParse parsed = calc_parse(value.c_str(), value.size());
      if (parsed.ok) {
        if (o->has_goto) Ord_free(o->goto_target);
        o->goto_target = parsed.value;
        o->has_goto = true;
      } else {
        // The parser's column is 1-based within the value, so its column 1 is value_at itself: a
        // value at 6 with a problem in its column 3 gives 8. A column of 0 is shown at the value's
        // start.
        bad_at = value_at + (parsed.char_column ? parsed.char_column - 1 : 0);
        std::snprintf(why, sizeof why, "goto: %s", parsed.message);
        ok = false;
      }
    } else if (key == "zoom" || key == "rows" || key == "depth") {
      char line[600];
      if (key == "zoom") {
        ok = parse_zoom(value.c_str(), o, line, sizeof line);
      } else if (key == "rows") {
        ok = parse_rows(value.c_str(), o, line, sizeof line);
      } else {
        long long d = 0;
        ok = whole_integer(value.c_str(), -1, INT32_MAX, &d);
        if (ok) {
          o->has_depth = true;
          o->depth = int32_t(d);
        } else {
          fail(line, sizeof line, "--depth", value.c_str(), "expected a whole number of at least -1 (-1: no limit)");
        }
      }
      const size_t skip = std::strlen(OPTION_PREFIX);
      // The buffer is written only on a refusal, so it is read only then. The option prefix is cut
      // because the view's own prefix takes its place: "ordline: --zoom 2: expected..." becomes
      // "zoom 2: expected...".
      if (!ok) std::snprintf(why, sizeof why, "%s", std::strncmp(line, OPTION_PREFIX, skip) == 0 ? line + skip : line);
    } else {
      bad_at = value_at - key_chars - 1;
      std::snprintf(why, sizeof why, "%s: unknown part (goto, zoom, rows or depth)", key.c_str());
      ok = false;
    }
  }
  if (ok) return true;
  // The unread parts are added still escaped. They go behind the refused part, so the column found
  // above stays valid.
  if (!show.empty() && show.back() != '&' && p_rest && *p_rest) show += '&';
  if (p_rest) show += p_rest;  // the parts after the refused one, as they are
  std::snprintf(err, err_size, "%scolumn %zu: %s", VIEW_PREFIX, bad_at, why);
  if (refusal) *refusal = ViewRefusal{show, bad_at, why, refused_value, refused_value_at};
  return false;
}

// The zoom is written only together with an ordinal, while the depth is written even when it is
// -1, so the result is not empty. Rows come out with all seven switches and commas between them,
// the form parse_rows reads.
std::string options_view_text(const char* goto_text, double decades, const std::vector<NotationRow>& rows,
                              int32_t depth) {
  std::string out;
  auto part = [&out](const char* key, const std::string& value) {
    if (!out.empty()) out += '&';
    out += key;
    out += '=';
    for (unsigned char c : value) {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", unsigned(c));
      out += kept_in_link(c) ? std::string(1, char(c)) : std::string(esc);
    }
  };
  char number[48];
  if (goto_text && *goto_text) {
    part("goto", goto_text);
    // Thousandths of a decade: the view comes back within a fraction of a pixel's zoom.
    std::snprintf(number, sizeof number, "1e%.3f", decades > 0 ? std::fmin(decades, OPTIONS_MAX_DECADES) : 0.0);
    // The three decimals guarantee a point in the text, where the stripping of zeros stops:
    // "1e10.000" becomes "1e10." and then "1e10", and "1e2.500" becomes "1e2.5".
    std::string zoom = number;
    while (zoom.back() == '0') zoom.pop_back();
    if (zoom.back() == '.') zoom.pop_back();
    part("zoom", zoom);
  }
  std::string r;
  for (const NotationRow& row : rows) {
    if (!r.empty()) r += ',';
    for (int j = 0; j < 7; j++) r += row.flag[j] ? '1' : '0';
  }
  if (!r.empty()) part("rows", r);
  std::snprintf(number, sizeof number, "%d", int(depth));
  part("depth", number);
  return out;
}

// Also resets the fields, so a second call finds no ordinal to free and the options can be filled
// again.
void options_release(AppOptions* o) {
  if (o->has_goto) Ord_free(o->goto_target);
  *o = AppOptions{};
}

bool options_goto_view(Ord target, int32_t width, int32_t height, LongReal* left_x, LongReal* right_x,
                       PlaceCheck* why) {
  // The fonts come first: the end view depends on the height of a text line, and font_line_height
  // has to belong to this picture height when it is read below.
  font_refresh_named(height);
  return flight_final_view(target, width, font_line_height, left_x, right_x, why) != 0;
}

// Zooms in steps of at most three decades: 7 decades become the factors 1000, 1000 and 10. Each
// step maps the centre c to g c + c (1 - g) = c, so it stays in place. Zero or negative decades
// leave both ends untouched.
void options_zoom_centre(int32_t width, double decades, LongReal* left_x, LongReal* right_x) {
  const double c = centre_of(width);
  // The small threshold ends the loop when the subtractions leave a rounding residue instead of an
  // exact 0.
  for (double left = decades; left > 1e-12;) {
    const double step = std::fmin(left, ZOOM_STEP_DECADES);
    left -= step;
    // x -> c + g (x - c): an integer g and c (1 - g) are exact on LongReal's grid.
    const double g = std::pow(10.0, step);
    LongReal k = LongReal_fromdouble(c * (1.0 - g));
    for (LongReal* end : {left_x, right_x}) {
      // The new end is computed from the old one, which can therefore be freed only afterwards.
      // Both ends share k, so it is freed behind the inner loop.
      LongReal moved = LongReal_lincomb(*end, k, g, 1.0);
      LongReal_free(*end);
      *end = moved;
    }
    LongReal_free(k);
  }
}

// Sets the view first, then the rows and the depth limit. Only placing a target can fail, and that
// returns before the line ends, the rows or the depth limit have changed. The text in why is
// written only in that case.
bool options_apply(const AppOptions& o, AppState* app, char* why, size_t why_size) {
  if (o.has_goto || o.has_zoom) {
    if (!o.has_goto) {
      // Without a target the present ends are zoomed where they are, a step that has no refusal.
      options_zoom_centre(window_width, o.zoom_decades, &app->left_x, &app->right_x);
    } else {
      LongReal left{}, right{};
      bool ok = true;
      // Both paths check first (countable, at most psi_0(I), before the
      // counting wall, within the placement bounds) and say why they refuse.
      PlaceCheck check = PlaceCheck::OK;
      // With a zoom the target's start goes where the read-out measures
      // from, as a flight's end view puts it, so that the read-out shows it.
      if (o.has_zoom)
        ok = locate_view(o.goto_target, window_width, o.zoom_decades, FOCUS_MEASURE_OFFSET, &left, &right,
                         FLIGHT_LOCATE_DEPTH, &check) != 0;
      else
        ok = options_goto_view(o.goto_target, window_width, window_height, &left, &right, &check);
      if (!ok) {
        // Both ends start out empty, so null limbs mean that there is nothing to free.
        if (left.limbs) LongReal_free(left);
        if (right.limbs) LongReal_free(right);
        std::snprintf(why, why_size, "ordline: --goto: %s", locate_refusal(check).c_str());
        return false;
      }
      // The old ends are freed only once the new view is complete; from here on app owns left and
      // right, so they are not freed in this function.
      LongReal_free(app->left_x);
      LongReal_free(app->right_x);
      app->left_x = left;
      app->right_x = right;
    }
  }
  if (!o.rows.empty()) {
    // The first given row overwrites row 0, which must therefore exist already, and the others are
    // appended behind the rows present.
    GrowArray_at<NotationRow>(&notation_rows, 0) = o.rows[0];
    for (size_t i = 1; i < o.rows.size(); i++) GrowArray_append(&notation_rows, &o.rows[i]);
  }
  if (o.has_depth) depth_limit = o.depth;
  return true;
}
