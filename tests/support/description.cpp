// Sections: [json] a small reader of the JSON values a description holds;
// [records] the description from them; [run] one ordline run; [properties].
#include "support/description.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "calc/parse.h"
#include "ordinal/brief.h"
#include "ordinal/markup.h"
#include "plot/labels.h"

namespace {

// ---- [json] ----

struct Json {
  // A boolean keeps its value in number, 1 for true and 0 for false; the other members stay empty
  // unless the type calls for them.
  enum Type { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } type = NUL;
  double number = 0;
  std::string string;
  std::vector<Json> items;
  std::map<std::string, Json> fields;
  const Json* field(const char* name) const {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  }
};

// A recursive-descent reader over a borrowed text, which must outlive it. p is the next unread
// byte, shared by the methods: each one starts at p and leaves it just past what it read. The
// first failure returns false all the way up, with its reason in err.
struct Reader {
  const std::string& s;
  size_t p = 0;
  std::string err;
  void space() {
    while (p < s.size() && std::strchr(" \t\r\n", s[p])) p++;
  }
  // Keeps only the first reason, and returns false so that callers can fail and return in one
  // statement.
  bool fail(const char* why) {
    if (err.empty()) err = std::string(why) + " at byte " + std::to_string(p);
    return false;
  }
  // Three bytes are enough for the four hex digits of one escape. For example, 00B7 takes the
  // second branch: 0xB7 >> 6 is 2, giving C2, and 0xB7 & 0x3F is 37 in hex, giving B7.
  static void put_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  // Expects p on the opening quote and leaves it after the closing one. The text is appended to
  // *out, so callers pass an empty string; after a failure it may hold the part read so far.
  bool string(std::string* out) {
    if (p >= s.size() || s[p] != '"') return fail("expected a string");
    p++;
    while (p < s.size() && s[p] != '"') {
      const unsigned char c = uint8_t(s[p]);
      if (c < 0x20) return fail("a control byte in a string");
      if (c != '\\') {
        *out += char(c);
        p++;
        continue;
      }
      if (++p >= s.size()) return fail("a string cut short");
      const char e = s[p++];
      if (e == 'u') {
        if (p + 4 > s.size()) return fail("a \\u escape cut short");
        char hex[5] = {s[p], s[p + 1], s[p + 2], s[p + 3], 0};
        char* end = nullptr;
        const unsigned cp = unsigned(std::strtoul(hex, &end, 16));
        // strtoul stops at the first byte that is no hex digit, so an end short of four digits
        // means a broken escape.
        if (end != hex + 4) return fail("a broken \\u escape");
        put_utf8(*out, cp);
        p += 4;
      } else {
        const char* from = "\"\\/bfnrt";
        const char* to = "\"\\/\b\f\n\r\t";
        const char* at = std::strchr(from, e);
        // The two tables run in parallel: n is at index 5 of from, and index 5 of to is the
        // newline. The test of e is needed because strchr also finds the terminating zero, so a
        // zero byte after the backslash would otherwise count as known.
        if (!at || !e) return fail("an unknown escape");
        *out += to[at - from];
      }
    }
    if (p >= s.size()) return fail("a string without its end");
    p++;
    return true;
  }
  // Reads one value of any type into *v, which must be fresh, and calls itself for members and
  // elements. The outermost value has depth 0 and 16 is still accepted; the limit keeps a deeply
  // nested text from exhausting the stack.
  bool value(Json* v, int depth) {
    if (depth > 16) return fail("nested too deep");
    space();
    if (p >= s.size()) return fail("expected a value");
    const char c = s[p];
    if (c == '{') {
      v->type = Json::OBJECT;
      p++;
      space();
      // The empty object is settled before the loop, because the loop demands a key at once. For
      // the same reason a comma followed by a closing brace fails in string().
      if (p < s.size() && s[p] == '}') return ++p, true;
      for (;;) {
        space();
        std::string key;
        if (!string(&key)) return false;
        space();
        if (p >= s.size() || s[p] != ':') return fail("expected ':'");
        p++;
        if (!value(&v->fields[key], depth + 1)) return false;
        space();
        if (p < s.size() && s[p] == ',') {
          p++;
          continue;
        }
        if (p < s.size() && s[p] == '}') return ++p, true;
        return fail("expected ',' or '}'");
      }
    }
    if (c == '[') {
      v->type = Json::ARRAY;
      p++;
      space();
      if (p < s.size() && s[p] == ']') return ++p, true;
      for (;;) {
        // The element is added first and filled in place. Deeper calls only add to that element's
        // own items, so the reference from back() stays valid.
        v->items.emplace_back();
        if (!value(&v->items.back(), depth + 1)) return false;
        space();
        if (p < s.size() && s[p] == ',') {
          p++;
          continue;
        }
        if (p < s.size() && s[p] == ']') return ++p, true;
        return fail("expected ',' or ']'");
      }
    }
    if (c == '"') {
      v->type = Json::STRING;
      return string(&v->string);
    }
    for (const char* word : {"null", "true", "false"}) {
      // compare looks at no more than the word's length from p, and simply finds a difference if
      // the text ends sooner.
      if (s.compare(p, std::strlen(word), word) == 0) {
        v->type = word[0] == 'n' ? Json::NUL : Json::BOOL;
        v->number = word[0] == 't';
        p += std::strlen(word);
        return true;
      }
    }
    char* end = nullptr;
    v->number = std::strtod(s.c_str() + p, &end);
    // strtod leaves end at its start when it finds no number, which also catches stray punctuation
    // and a bracket after a trailing comma.
    if (end == s.c_str() + p) return fail("expected a value");
    v->type = Json::NUMBER;
    p = size_t(end - s.c_str());
    return true;
  }
};

// ---- [records] ----

bool box_of(const Json* v, Box* b, bool pair = false) {
  // A pair is a vertical span and goes into y0 and y1 with both x at 0; otherwise the four numbers
  // are x0, y0, x1, y1. *b is written only on success, and fractions are cut off by the conversion
  // to int.
  const size_t n = pair ? 2 : 4;
  if (!v || v->type != Json::ARRAY || v->items.size() != n) return false;
  int k[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < n; i++) {
    if (v->items[i].type != Json::NUMBER) return false;
    k[i] = int(v->items[i].number);
  }
  *b = pair ? Box{0, k[0], 0, k[1]} : Box{k[0], k[1], k[2], k[3]};
  return true;
}

// Tells three cases apart: a string gives true with *has set, null gives true with *has cleared,
// and a missing field or any other type gives false.
bool optional_string(const Json* v, bool* has, std::string* out) {
  if (!v) return false;
  *has = v->type == Json::STRING;
  if (*has) *out = v->string;
  return *has || v->type == Json::NUL;
}

}  // namespace

// Parses the whole text into a Json tree first, then checks and converts it part by part. Texts
// and strip columns are appended to *out, so it must come in empty; after a failure it may be
// partly filled. *err names the part that was refused, with the text's index where there is one.
bool frame_parse(const std::string& json, FrameRead* out, std::string* err) {
  Reader r{json, 0, {}};
  Json top;
  auto bad = [&](const std::string& why) {
    *err = why;
    return false;
  };
  if (!r.value(&top, 0)) return bad(r.err);
  r.space();
  // A valid value followed by anything but white space is refused.
  if (r.p != json.size()) return bad("bytes after the description");
  if (top.type != Json::OBJECT) return bad("not an object");
  Box size{};
  if (!box_of(top.field("size"), &size, true)) return bad("no \"size\": [W, H]");
  // box_of puts a pair into y0 and y1, so [640, 480] arrives as y0 = 640, the width, and y1 = 480,
  // the height.
  out->width = size.y0;
  out->height = size.y1;
  const Json* texts = top.field("texts");
  const Json* strip = top.field("strip");
  if (!texts || texts->type != Json::ARRAY) return bad("no \"texts\" array");
  if (!strip || strip->type != Json::ARRAY) return bad("no \"strip\" array");
  for (const Json& t : texts->items) {
    FrameText f;
    const Json* kind = t.field("kind");
    const Json* shown = t.field("shown");
    const Json* lines = t.field("lines");
    const Json* min = t.field("min_glyph_px");
    const std::string which = "text " + std::to_string(out->texts.size());
    if (!kind || kind->type != Json::STRING || !shown || shown->type != Json::STRING) return bad(which + ": kind, shown");
    f.kind = kind->string;
    f.shown = shown->string;
    if (!optional_string(t.field("ordinal"), &f.has_ordinal, &f.ordinal)) return bad(which + ": ordinal");
    if (!optional_string(t.field("row"), &f.has_row, &f.row)) return bad(which + ": row");
    if (!box_of(t.field("box"), &f.box)) return bad(which + ": box");
    if (!lines || lines->type != Json::ARRAY) return bad(which + ": lines");
    for (const Json& l : lines->items) {
      Box b{};
      if (!box_of(&l, &b)) return bad(which + ": a line");
      f.lines.push_back(b);
    }
    if (!min || min->type != Json::NUMBER) return bad(which + ": min_glyph_px");
    f.min_glyph_px = int(min->number);
    out->texts.push_back(f);
  }
  for (const Json& s : strip->items) {
    // A null column keeps this empty span: no y is both at least 0 and below 0, so frame_complete
    // allows no strip pixel there.
    Box b{0, 0, 0, 0};
    if (s.type != Json::NUL && !box_of(&s, &b, true)) return bad("a strip column");
    out->strip.push_back(b);
  }
  // frame_complete indexes the strip by x up to the width, so a shorter one must not get through.
  if (int(out->strip.size()) != out->width) return bad("the strip has not one entry per column");
  return true;
}

// Reads the file in binary blocks into one string, so that byte positions in an error message
// match the file.
bool frame_load(const std::string& path, FrameRead* out, std::string* err) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *err = "cannot open " + path;
    return false;
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return frame_parse(text, out, err);
}

// ---- [run] ----

namespace {
// Makes one shell word of s. Within single quotes only the quote itself is special, so it is
// written as: close, an escaped quote, open again. For example, a'b becomes 'a'\''b'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
// The run's memory is bounded as hostile inputs are: by its address space, or
// under AddressSanitizer (whose shadow takes terabytes of it) by its resident size.
#if defined(__SANITIZE_ADDRESS__)
const std::string MEMORY_BOUND = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=8000\"";
#else
// ulimit is a command of its own and so brings its own &&, while the other form is a variable
// assignment that must stand directly before env. ulimit -v counts in kilobytes, which makes this
// about 8 GB.
const std::string MEMORY_BOUND = "ulimit -v 8000000 &&";
#endif
}  // namespace

// Runs the program in dir and gathers exit status, standard error, picture and description. An
// empty problem means that all of them were good. The checks go in that order and stop at the
// first failure, so picture and frame mean something only when problem is empty.
FrameRun frame_run(const std::vector<std::string>& args, const std::string& dir, const std::string& name,
                   int timeout_s) {
  FrameRun run;
  const std::string png = dir + "/" + name + ".png", json = dir + "/" + name + ".json";
  const std::string err_path = dir + "/" + name + ".stderr";
  // env takes both display variables out of the run's environment, and timeout ends a hanging run
  // with KILL, which a process cannot catch or ignore. Paths are quoted because they may hold
  // characters special to the shell.
  std::string cmd = "cd " + quoted(dir) + " && " + MEMORY_BOUND + " env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL " +
                    std::to_string(timeout_s) + " " + quoted(ORDLINE_BIN) + " --png " + quoted(png) + " --describe " +
                    quoted(json);
  for (const std::string& a : args) cmd += " " + quoted(a);
  // The command beside the files, to run again by hand when a test fails.
  if (FILE* f = std::fopen((dir + "/" + name + ".sh").c_str(), "wb")) {
    std::fprintf(f, "%s\n", cmd.c_str());
    std::fclose(f);
  }
  sh(cmd + " >/dev/null 2>" + quoted(err_path), &run.status);
  if (FILE* f = std::fopen(err_path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) run.err.append(buf, n);
    std::fclose(f);
    // The error text now lives in run.err, so its file can go; picture, description and command
    // stay in dir.
    std::remove(err_path.c_str());
  }
  if (run.status != 0) {
    run.problem = "exit status " + std::to_string(run.status) + ": " + run.err;
    return run;
  }
  run.picture = picture_load(png);
  if (run.picture.width == 0) {
    run.problem = "the picture cannot be read";
    return run;
  }
  std::string why;
  if (!frame_load(json, &run.frame, &why)) run.problem = "the description: " + why;
  return run;
}

// ---- [properties] ----

namespace {

std::string box_text(const Box& b) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "[%d, %d, %d, %d]", b.x0, b.y0, b.x1, b.y1);
  return buf;
}

// Shortens by bytes, keeping most / 2 of them from each end. With 60, a text of 100 bytes becomes
// its first 30, the mark of 5, and its last 30.
std::string brief(const std::string& s, size_t most = 60) {
  return s.size() <= most ? s : s.substr(0, most / 2) + " ... " + s.substr(s.size() - most / 2);
}

std::string who(const FrameText& t) { return t.kind + " '" + brief(t.shown) + "'"; }

// A box wholly outside the window comes out with an end before its start. empty() recognises that,
// and loops over such a box run zero times.
Box clip(const Box& b, int w, int h) {
  return Box{std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, w), std::min(b.y1, h)};
}
bool empty(const Box& b) { return b.x0 >= b.x1 || b.y0 >= b.y1; }
// Boxes are half open, so two that only share an edge do not meet: x ranges 0 to 10 and 10 to 20
// have no column in common.
bool meet(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
bool inside(const Box& in, const Box& out) {
  return in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1;
}
bool lit(uint32_t c) { return c != 0; }
// How far past a glyph's ink its box may reach: the blur of the atlas.
constexpr int INK_BLUR_PX = 2;
Box shrink(const Box& b) {
  // The far edge is held at the moved near one, so a thin box shrinks to no width instead of
  // turning inside out: x from 10 to 13 becomes 12 to 12, not 12 to 11.
  return Box{b.x0 + INK_BLUR_PX, b.y0 + INK_BLUR_PX, std::max(b.x0 + INK_BLUR_PX, b.x1 - INK_BLUR_PX),
             std::max(b.y0 + INK_BLUR_PX, b.y1 - INK_BLUR_PX)};
}

// The plain texts of an ordinal under a row: full and compact; false when
// the ordinal text does not read.
bool texts_of(const std::string& ordinal, const std::string& row, std::string* full, std::string* compact,
              std::string* why) {
  CalcParse p = calc_parse(ordinal.data(), ordinal.size());
  if (!p.ok) {
    *why = std::string("the ordinal does not read: ") + p.message;
    return false;
  }
  // These flags stand when the row's length is neither of the two accepted. A row one character
  // short of ROW_FLAGS sets all but the last flag, which stays 0.
  uint32_t flags[ROW_FLAGS] = {1, 1, 1, 1, 1, 1, 0};
  if (row.size() == ROW_FLAGS || row.size() == ROW_FLAGS - 1)
    for (size_t j = 0; j < row.size(); j++) flags[j] = row[j] == '1';
  char* t = Ord_markup(p.value, flags);
  *full = t;
  std::free(t);
  Ord_free(p.value);
  // Labels and the read-out lay out the maps alone; the names are for copies.
  *compact = markup_brief_maps(*full);
  return true;
}

// An empty piece does not count, so a text ending in the ellipsis itself goes through the ordinary
// search.
bool closers_only(const std::string& s) {
  return !s.empty() && s.find_first_not_of("})]") == std::string::npos;
}

// Whether the pieces of shown between its "..." marks occur in order in text.
// A text longer than the labels build (FIT_MAX_PLAIN) is cut from its
// beginning alone, its end not known: the groups open at the cut are closed
// after the last ellipsis, so a last piece of closers only stands for those
// groups' ends, each found in order after the pieces before it.
bool pieces_in_order(const std::string& shown, const std::string& text) {
  // at is where the next piece may start in text, from where it starts in shown. Taking the
  // earliest match leaves the most text for later pieces, so a greedy search is enough. For
  // example, "ab...e" in "abcde" finds ab at 0, moves at to 2, and finds e at 4; "e...ab" fails,
  // as nothing follows e.
  size_t at = 0, from = 0;
  for (;;) {
    const size_t mark = shown.find("...", from);
    const std::string piece = shown.substr(from, mark == std::string::npos ? std::string::npos : mark - from);
    if (mark == std::string::npos && from > 0 && text.size() > FIT_MAX_PLAIN && closers_only(piece)) {
      for (char c : piece) {
        at = text.find(c, at);
        if (at == std::string::npos) return false;
        at++;
      }
      return true;
    }
    // An ellipsis at either end of shown, or two in a row, leaves an empty piece, which asks
    // nothing of the text.
    if (!piece.empty()) {
      const size_t found = text.find(piece, at);
      if (found == std::string::npos) return false;
      at = found + piece.size();
    }
    if (mark == std::string::npos) return true;
    from = mark + 3;
  }
}

bool names_ordinal(const FrameText& t) {
  return t.kind == "label" || t.kind == "readout";
}

}  // namespace

// Every lit pixel must be accounted for by a text line, its column's strip span, or the centre
// column. The line boxes are first painted into a mask, one byte per pixel in row order, so that
// the pixel scan need not search the texts each time.
std::vector<std::string> frame_complete(const FrameRead& d, const Screenshot& pic) {
  std::vector<std::string> out;
  if (pic.width != d.width || pic.height != d.height) return {"the picture's size is not the description's"};
  std::vector<uint8_t> covered(size_t(d.width) * size_t(d.height), 0);
  for (const FrameText& t : d.texts)
    for (const Box& l : t.lines) {
      const Box c = clip(l, d.width, d.height);
      for (int y = c.y0; y < c.y1; y++)
        for (int x = c.x0; x < c.x1; x++) covered[size_t(y) * size_t(d.width) + size_t(x)] = 1;
    }
  long stray = 0;
  for (int y = 0; y < d.height; y++)
    for (int x = 0; x < d.width; x++) {
      if (!lit(pic.at(x, y)) || x == d.width / 2 || covered[size_t(y) * size_t(d.width) + size_t(x)]) continue;
      const Box& s = d.strip[size_t(x)];
      if (y >= s.y0 && y < s.y1) continue;
      // Only the first 8 strays are listed, so a badly wrong picture gives a short report: 20 of
      // them yield 8 entries and one with the total.
      if (stray++ < 8) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "lit pixel (%d, %d) %06X in no box", x, y, pic.at(x, y));
        out.push_back(buf);
      }
    }
  if (stray > 8) out.push_back(std::to_string(stray) + " stray pixels in all");
  return out;
}

// Checks two things for each text: that each line with a part in the window has a lit pixel there,
// and that the text's box is exactly the union of its lines.
std::vector<std::string> frame_boxes_lit(const FrameRead& d, const Screenshot& pic) {
  std::vector<std::string> out;
  for (const FrameText& t : d.texts) {
    if (t.lines.empty()) out.push_back(who(t) + ": no line");
    // Starts from the first line and not from zeros, which would stretch the union to the window's
    // corner.
    Box u = t.lines.empty() ? Box{0, 0, 0, 0} : t.lines[0];
    for (const Box& l : t.lines) {
      // The union takes the unclipped line, because the box it is compared with may also reach
      // past the window.
      u = Box{std::min(u.x0, l.x0), std::min(u.y0, l.y0), std::max(u.x1, l.x1), std::max(u.y1, l.y1)};
      const Box c = clip(l, d.width, d.height);
      if (empty(c)) continue;
      if (pic.count_lit(c.x0, c.y0, c.x1, c.y1) == 0) out.push_back(who(t) + ": line " + box_text(l) + " is dark");
    }
    if (!t.lines.empty() && (u.x0 != t.box.x0 || u.y0 != t.box.y0 || u.x1 != t.box.x1 || u.y1 != t.box.y1))
      out.push_back(who(t) + ": box " + box_text(t.box) + " is not its lines' " + box_text(u));
  }
  return out;
}

// Works in two passes. The first checks names, labels and read-outs against texts built anew from
// their ordinals, and collects those texts; the second needs the collection complete, since a
// context line may come before the labels it belongs to.
std::vector<std::string> frame_faithful(const FrameRead& d) {
  std::vector<std::string> out;
  // From ordinal and row to the full and compact texts, so that an ordinal shown several times
  // under one row is parsed and laid out once.
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> made;
  for (const FrameText& t : d.texts) {
    if (t.kind == "name") {
      bool known = false;
      for (const NamedOrdinal& n : namedordinals) {
        if (t.shown != n.name) continue;
        std::string full, compact, why;
        // Six ones set all flags but the last. The text built from the ordinal must equal the
        // table's notation exactly, so a right name on another ordinal is still reported.
        known = t.has_ordinal && texts_of(t.ordinal, "111111", &full, &compact, &why) && full == n.notation;
      }
      if (!known) out.push_back(who(t) + " does not name its ordinal '" + brief(t.ordinal) + "'");
      continue;
    }
    if (!names_ordinal(t)) continue;
    if (!t.has_ordinal || !t.has_row) {
      out.push_back(who(t) + ": no ordinal or row");
      continue;
    }
    auto key = std::make_pair(t.ordinal, t.row);
    auto it = made.find(key);
    if (it == made.end()) {
      std::string full, compact, why;
      if (!texts_of(t.ordinal, t.row, &full, &compact, &why)) {
        out.push_back(who(t) + ": " + why);
        continue;
      }
      it = made.emplace(key, std::make_pair(full, compact)).first;
    }
    // A shown text may come from the full or the compact form, but all its pieces must fit the
    // same one.
    if (!pieces_in_order(t.shown, it->second.first) && !pieces_in_order(t.shown, it->second.second))
      out.push_back(who(t) + " is not a cut of '" + brief(it->second.second, 120) + "' under row " + t.row);
  }
  // A context line names no ordinal: it is what the cut labels of its row
  // share, the varying place marked, so its pieces are a cut of theirs.
  for (const FrameText& t : d.texts) {
    if (t.kind != "context") continue;
    std::string pieces = t.shown;
    // The middle dot is two bytes in UTF-8 and is replaced by the ellipsis that pieces_in_order
    // splits at. The replacement holds no dot, so the loop ends.
    for (size_t at; (at = pieces.find("\xC2\xB7")) != std::string::npos;) pieces.replace(at, 2, "...");
    bool shared = false;
    // One text of the same row is enough; rows are compared first because the same ordinal reads
    // differently under other flags.
    for (const auto& [key, texts] : made)
      if (key.second == t.row && (pieces_in_order(pieces, texts.first) || pieces_in_order(pieces, texts.second)))
        shared = true;
    if (!shared) out.push_back(who(t) + " is a cut of no label's text under row " + t.row);
  }
  return out;
}

// Requires exactly one read-out and compares ordinals by value, so two spellings of the same
// ordinal agree.
std::vector<std::string> frame_readout_names(const FrameRead& d, const std::string& target) {
  const FrameText* r = nullptr;
  for (const FrameText& t : d.texts)
    if (t.kind == "readout") {
      if (r) return {"more than one read-out"};
      r = &t;
    }
  if (!r) return {"no read-out"};
  if (!r->has_ordinal) return {"the read-out names no ordinal"};
  CalcParse a = calc_parse(r->ordinal.data(), r->ordinal.size());
  CalcParse b = calc_parse(target.data(), target.size());
  std::vector<std::string> out;
  if (!a.ok || !b.ok)
    out.push_back("the read-out's ordinal or the target does not read");
  else if (Ord_compare(a.value, b.value) != 0)
    out.push_back("the read-out names '" + brief(r->ordinal) + "', not '" + brief(target) + "'");
  // Each value is freed only if its own parse succeeded, since one may have failed without the
  // other.
  if (a.ok) Ord_free(a.value);
  if (b.ok) Ord_free(b.value);
  return out;
}

// Takes each pair of texts once, with j above i, and compares them line by line, so that a text
// may stand in the free space beside another's shorter line. An overlap counts only where the
// shrunken boxes share a lit pixel.
std::vector<std::string> frame_no_overlap(const FrameRead& d, const Screenshot& pic) {
  std::vector<std::string> out;
  const Box window{0, 0, d.width, d.height};
  auto placed = [](const FrameText& t) {
    return t.kind == "label" || t.kind == "name" || t.kind == "context" || t.kind == "readout" ||
           t.kind == "legend" || t.kind == "rows";
  };
  auto on_line = [](const FrameText& t) { return t.kind == "label" || t.kind == "name" || t.kind == "context"; };
  for (size_t i = 0; i < d.texts.size(); i++) {
    const FrameText& a = d.texts[i];
    if (!placed(a)) continue;
    for (const Box& la : a.lines) {
      if (!meet(la, window)) continue;
      // Only the texts on the line must lie wholly inside the window; the other kinds may run over
      // its edge.
      if (on_line(a) && !inside(la, window)) out.push_back(who(a) + " crosses the window's edge: " + box_text(la));
      for (size_t j = i + 1; j < d.texts.size(); j++) {
        const FrameText& b = d.texts[j];
        // Entries of the legend, and likewise of the rows, are not tested against entries of their
        // own kind, only against other texts.
        if (!placed(b) || (a.kind == b.kind && (a.kind == "legend" || a.kind == "rows"))) continue;
        for (const Box& lb_spread : b.lines) {
          if (!meet(lb_spread, window)) continue;
          // Boxes reach where the ink's blur may light pixels, about two
          // pixels past it: inks meet where the boxes less that meet, on lit pixels.
          const Box pa = shrink(la), lb = shrink(lb_spread);
          if (!meet(pa, lb)) continue;
          const Box both = clip(Box{std::max(pa.x0, lb.x0), std::max(pa.y0, lb.y0), std::min(pa.x1, lb.x1),
                                    std::min(pa.y1, lb.y1)},
                                d.width, d.height);
          if (pic.count_lit(both.x0, both.y0, both.x1, both.y1) > 0) {
            out.push_back(who(a) + " " + box_text(la) + " overlaps " + who(b) + " " + box_text(lb_spread));
            // One report for each line of a against the text b is enough.
            break;
          }
        }
      }
    }
    // The lines of one text stand one below the other.
    for (size_t k = 0; k < a.lines.size(); k++)
      for (size_t m = k + 1; m < a.lines.size(); m++) {
        const Box p = shrink(a.lines[k]);
        const Box q = shrink(a.lines[m]);
        const Box both = clip(Box{std::max(p.x0, q.x0), std::max(p.y0, q.y0), std::min(p.x1, q.x1),
                                  std::min(p.y1, q.y1)},
                              d.width, d.height);
        // A box shrunk to no width can still pass meet() when it lies inside the other, so the
        // common part is also tested for being empty.
        if (meet(p, q) && !empty(both) && pic.count_lit(both.x0, both.y0, both.x1, both.y1) > 0)
          out.push_back(who(a) + ": lines " + std::to_string(k) + " and " + std::to_string(m) + " overlap");
      }
  }
  return out;
}

// Two visible labels that read the same under one row must stand for the same ordinal. Each later
// label is compared with the first of its key; the map points into d.texts, which stays unchanged
// meanwhile. Ordinals are compared as written.
std::vector<std::string> frame_distinct(const FrameRead& d) {
  std::vector<std::string> out;
  std::map<std::pair<std::string, std::string>, const FrameText*> first;
  for (const FrameText& t : d.texts) {
    if (t.kind != "label" || !meet(t.box, Box{0, 0, d.width, d.height})) continue;
    auto [it, fresh] = first.emplace(std::make_pair(t.row, t.shown), &t);
    if (!fresh && it->second->ordinal != t.ordinal)
      out.push_back("'" + brief(t.shown) + "' names both '" + brief(it->second->ordinal) + "' and '" +
                    brief(t.ordinal) + "'");
  }
  return out;
}

std::vector<std::string> frame_min_glyph(const FrameRead& d, double px_at_960) {
  std::vector<std::string> out;
  // The limit is given for a window 960 high and scales with the height: 12 there becomes 6 at
  // 480.
  const double least = px_at_960 * double(d.height) / 960.0;
  for (const FrameText& t : d.texts) {
    if (!meet(t.box, Box{0, 0, d.width, d.height})) continue;
    if (double(t.min_glyph_px) < least)
      out.push_back(who(t) + ": a glyph of " + std::to_string(t.min_glyph_px) + " px");
  }
  return out;
}

// Puts each problem on a line of its own, at most most of them, and adds the total when some were
// left out. No problems give an empty string.
std::string problems_text(const std::vector<std::string>& problems, size_t most) {
  std::string s;
  for (size_t i = 0; i < problems.size() && i < most; i++) s += "\n  " + problems[i];
  if (problems.size() > most) s += "\n  ... " + std::to_string(problems.size()) + " problems in all";
  return s;
}
