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
#include "plot/locate.h"
#include "plot/segment.h"
#include "text/font.h"
#include "text/text_state.h"

AppOptions app_options;

const char* const OPTIONS_USAGE =
    "usage: ordline [--goto ORDINAL] [--zoom 1eK] [--rows 111111,...] [--depth N]\n"
    "       ordline --png FILE [--size WxH] [--goto ORDINAL] [--zoom 1eK] [--rows 111111,...] [--depth N]\n"
    "  --png FILE     draw one frame without a window and write it as a PNG picture\n"
    "  --size WxH     size of the picture in pixels (default 864x648)\n"
    "  --goto ORD     start with ORD under the centre line, written as ordline-calc reads it\n"
    "  --zoom 1eK     zoom 10^K about the centre line (on the --goto ordinal)\n"
    "  --rows R,...   notation rows, six switches 0/1 each, row 0 first\n"
    "  --depth N      depth limit of the subdivision (-1: none)\n";

namespace {

// The centre of the view: the centre line's column, as navigation zooms about it.
double centre_of(int32_t width) { return double(width / 2); }
// Largest factor of one exact zoom step (LongReal_lincomb takes coefficients below 10^4).
constexpr double ZOOM_STEP_DECADES = 3.0;

bool fail(char* err, size_t err_size, const char* option, const char* value, const char* why) {
  if (value)
    std::snprintf(err, err_size, "ordline: %s %s: %s", option, value, why);
  else
    std::snprintf(err, err_size, "ordline: %s: %s", option, why);
  return false;
}

// A decimal integer filling the whole text, within [lo, hi].
bool whole_integer(const char* s, long long lo, long long hi, long long* out) {
  if (!*s) return false;
  const char* p = s;
  if (*p == '-') p++;
  if (!*p) return false;
  for (const char* q = p; *q; q++)
    if (*q < '0' || *q > '9') return false;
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
  if (!whole_integer(w.c_str(), 0, 1LL << 40, &W) || !whole_integer(x + 1, 0, 1LL << 40, &H) || w[0] == '-' ||
      x[1] == '-')
    return fail(err, n, "--size", s, "expected WIDTHxHEIGHT, e.g. 1280x960");
  if (W < 1 || H < 1) return fail(err, n, "--size", s, "width and height must be at least 1");
  if (W > OPTIONS_MAX_SIDE || H > OPTIONS_MAX_SIDE) {
    char why[96];
    std::snprintf(why, sizeof why, "width and height must be at most %d", int(OPTIONS_MAX_SIDE));
    return fail(err, n, "--size", s, why);
  }
  o->width = int32_t(W);
  o->height = int32_t(H);
  return true;
}

bool parse_zoom(const char* s, AppOptions* o, char* err, size_t n) {
  const char* bad = "expected 1eK with K a decimal number of at least 0, e.g. 1e6";
  if (std::strncmp(s, "1e", 2) != 0) return fail(err, n, "--zoom", s, bad);
  const char* k = s + 2;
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
  o->rows.clear();
  const char* p = s;
  for (;;) {
    size_t len = std::strcspn(p, ",");
    if (len != 6 || std::strspn(p, "01") < 6)
      return fail(err, n, "--rows", s, "expected rows of six switches 0 or 1, separated by commas, e.g. 111111,101111");
    NotationRow row;
    for (int j = 0; j < 6; j++) row.flag[j] = p[j] == '1' ? 1u : 0u;
    o->rows.push_back(row);
    if (!p[len]) break;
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
  if (o->has_goto) Ord_free(o->goto_target);
  o->goto_target = parsed.value;
  o->has_goto = true;
  return true;
}

// The options that take a value.
const char* const VALUED[] = {"--png", "--size", "--goto", "--zoom", "--rows", "--depth"};

bool valued(const char* name) {
  for (const char* v : VALUED)
    if (std::strcmp(v, name) == 0) return true;
  return false;
}

}  // namespace

bool options_parse(int argc, char** argv, AppOptions* o, char* err, size_t err_size) {
  std::vector<const char*> unknown;
  bool has_size = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool inline_value = false;
    size_t eq = arg.find('=');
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
      unknown.push_back(argv[i]);
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= argc) return fail(err, err_size, name.c_str(), nullptr, "missing value");
      value = argv[++i];
    }
    const char* v = value.c_str();
    bool ok = true;
    if (name == "--png") {
      if (!*v) return fail(err, err_size, "--png", nullptr, "missing file name");
      if (!o->png_path.empty()) return fail(err, err_size, "--png", nullptr, "given twice");
      o->png_path = value;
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
    }
    if (!ok) return false;
  }
  if (o->help) return true;
  if (!o->png_path.empty() && !unknown.empty())
    return fail(err, err_size, unknown[0], nullptr, "unknown option (see --help)");
  if (has_size && o->png_path.empty())
    return fail(err, err_size, "--size", nullptr, "needs --png (the window takes its size from the display)");
  if (!o->png_path.empty() && !has_size) {
    o->width = OPTIONS_DEFAULT_WIDTH;
    o->height = OPTIONS_DEFAULT_HEIGHT;
  }
  return true;
}

void options_release(AppOptions* o) {
  if (o->has_goto) Ord_free(o->goto_target);
  *o = AppOptions{};
}

bool options_goto_view(Ord target, int32_t width, int32_t height, LongReal* left_x, LongReal* right_x) {
  font_refresh_named(height);
  return flight_final_view(target, width, font_line_height, left_x, right_x) != 0;
}

void options_zoom_centre(int32_t width, double decades, LongReal* left_x, LongReal* right_x) {
  const double c = centre_of(width);
  for (double left = decades; left > 1e-12;) {
    const double step = std::fmin(left, ZOOM_STEP_DECADES);
    left -= step;
    // x -> c + g (x - c): an integer g and c (1 - g) are exact on LongReal's grid.
    const double g = std::pow(10.0, step);
    LongReal k = LongReal_fromdouble(c * (1.0 - g));
    for (LongReal* end : {left_x, right_x}) {
      LongReal moved = LongReal_lincomb(*end, k, g, 1.0);
      LongReal_free(*end);
      *end = moved;
    }
    LongReal_free(k);
  }
}

bool options_apply(const AppOptions& o, AppState* app, char* why, size_t why_size) {
  if (o.has_goto || o.has_zoom) {
    if (!o.has_goto) {
      options_zoom_centre(window_width, o.zoom_decades, &app->left_x, &app->right_x);
    } else {
      LongReal left{}, right{};
      bool ok = true;
      if (o.has_zoom)
        ok = locate_view(o.goto_target, window_width, o.zoom_decades, 0.0, &left, &right) != 0;
      else
        ok = options_goto_view(o.goto_target, window_width, window_height, &left, &right);
      if (!ok) {
        if (left.limbs) LongReal_free(left);
        if (right.limbs) LongReal_free(right);
        if (flight_beyond_zoom_limit(o.goto_target))
          std::snprintf(why, why_size, "ordline: --goto: the ordinal lies beyond the zoom limit of the line");
        else
          std::snprintf(why, why_size, "ordline: --goto: the ordinal could not be placed on the line at that zoom");
        return false;
      }
      LongReal_free(app->left_x);
      LongReal_free(app->right_x);
      app->left_x = left;
      app->right_x = right;
    }
  }
  if (!o.rows.empty()) {
    GrowArray_at<NotationRow>(&notation_rows, 0) = o.rows[0];
    for (size_t i = 1; i < o.rows.size(); i++) GrowArray_append(&notation_rows, &o.rows[i]);
  }
  if (o.has_depth) depth_limit = o.depth;
  return true;
}
