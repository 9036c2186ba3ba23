// Font registry and variant specs.
//   [lookup]  names, the placeholder font, random picks
//   [parse]   font_parse_spec: "name:modifier:key=value..."
//   [variant] score, font_variant, font_clone, font_delete
//   [select]  font_select, font_select_named, the frame's named fonts
#include <GL/gl.h>
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "text/font.h"

namespace {

uint32_t registry_count() { return font_registry.data ? font_registry.count : 0; }

// ---- the chosen variants ----
// font_variant's answer depends on the variant text asked for and on the registry alone:
// the text drawing asks for it at every change of script size, so the last answers
// are kept, keyed by that text, while the registry stays as it was. Records are
// appended outside this file too (a new count) and removed only here (a new
// generation); a record's variant text is set before anything asks for it.
constexpr int CHOSEN_SLOTS = 16;
struct Chosen {
  FontSpec spec;
  BitmapFont* font;
};
Chosen chosen_slots[CHOSEN_SLOTS];
int chosen_count = 0, chosen_next = 0;
uint32_t registry_generation = 0;
uint32_t chosen_generation = 0, chosen_registry_count = 0;
const void* chosen_registry_data = nullptr;

// Drops the kept answers when the registry has changed since they were kept.
void chosen_check() {
  if (chosen_generation == registry_generation && chosen_registry_count == registry_count() &&
      chosen_registry_data == font_registry.data)
    return;
  chosen_count = chosen_next = 0;
  chosen_generation = registry_generation;
  chosen_registry_count = registry_count();
  chosen_registry_data = font_registry.data;
}

BitmapFont* chosen_find(const FontSpec& s) {
  chosen_check();
  for (int i = 0; i < chosen_count; i++)
    if (std::memcmp(&chosen_slots[i].spec, &s, sizeof s) == 0) return chosen_slots[i].font;
  return nullptr;
}

void chosen_keep(const FontSpec& s, BitmapFont* f) {
  chosen_check();
  chosen_slots[chosen_next] = Chosen{s, f};
  chosen_next = (chosen_next + 1) % CHOSEN_SLOTS;
  if (chosen_count < CHOSEN_SLOTS) chosen_count++;
}

// Every removal from the registry goes through here.
void registry_remove(uint32_t i) {
  GrowArray_remove_unordered(&font_registry, i);
  registry_generation++;
}
BitmapFont* registry_at(uint32_t i) { return GrowArray_at<BitmapFont*>(&font_registry, i); }

void registry_append(BitmapFont* f) {
  if (!font_registry.data) GrowArray_create(&font_registry, sizeof(BitmapFont*));
  GrowArray_append(&font_registry, &f);
}

// ---- [lookup] ----

// Length of the name part of a font name string: up to the first colon.
size_t name_length(const char* spec) {
  const char* colon = std::strchr(spec, ':');
  return colon ? size_t(colon - spec) : std::strlen(spec);
}

BitmapFont* find_by_name(const char* spec) {
  size_t n = name_length(spec);
  for (uint32_t i = 0; i < registry_count(); i++) {
    const char* name = registry_at(i)->name;
    if (std::strlen(name) == n && strncasecmp(name, spec, n) == 0) return registry_at(i);
  }
  return nullptr;
}

// A registered record picked by two successive rand() draws.
BitmapFont* random_record() {
  uint32_t count = registry_count();
  if (!count) return nullptr;
  double a = double(rand()), b = double(rand());
  double pick = std::floor((a * 0x1p-31 + b) * double(count) * 0x1p-31);
  if (pick >= double(count)) pick = double(count) - 1;
  if (pick < 0) pick = 0;
  return registry_at(uint32_t(pick));
}

// Stands in as base when a spec is parsed before any font exists: one white
// texel, so that text drawn with it shows as blocks rather than nothing.
BitmapFont* make_placeholder(const char* text) {
  BitmapFont* f = static_cast<BitmapFont*>(mem_calloc(1, sizeof(BitmapFont)));
  f->name = mem_strdup(text);
  f->texture = font_new_texture();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const unsigned char white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
  f->glyph_width[0] = 1;
  f->atlas_width = f->atlas_height = 1;
  f->max_width = f->max_height = 1;
  f->spec = FontSpec{f, 1.0f, 1.0f, 0.0f, 0.0f, FONT_GLYPHS, 0};
  registry_append(f);
  return f;
}

// ---- [parse] ----

enum class Unit { NONE, PIXELS, PERCENT, DEGREES };

// The unit of a value: "px" anywhere, else (skew only) the degree byte 0xB0
// anywhere (the last byte of the UTF-8 degree sign too), else "%" anywhere.
Unit value_unit(const char* value, size_t n, bool degrees) {
  for (size_t i = 0; i + 1 < n; i++)
    if (value[i] == 'p' && value[i + 1] == 'x') return Unit::PIXELS;
  if (degrees && std::memchr(value, 0xB0, n)) return Unit::DEGREES;
  if (std::memchr(value, '%', n)) return Unit::PERCENT;
  return Unit::NONE;
}

constexpr double DEGREE = 0.017453292519943295;
constexpr double ITALIC_SKEW = 0.4;

// Applies one modifier (key and value, value null when there is no "=").
void apply_modifier(FontSpec* s, const char* key, size_t keylen, const char* value, size_t valuelen) {
  char k[32];
  if (keylen >= sizeof k) return;  // no key is that long
  std::memcpy(k, key, keylen);
  k[keylen] = 0;
  auto is = [&](const char* name) { return strcasecmp(k, name) == 0; };

  if (is("normal")) {
    s->width = s->height = 1.0f;
    s->skew = s->boldness = 0.0f;
    s->loaded_glyphs = s->reserved = 0;
    return;
  }
  if (is("big")) {
    s->width *= 1.5f;
    s->height *= 1.5f;
    return;
  }
  if (is("small")) {
    s->width = float(s->width * 0.6666666666666666);
    s->height = float(s->height * 0.6666666666666666);
    return;
  }
  if (is("demibold")) {
    s->boldness = float(s->boldness + 0.03);
    return;
  }
  if (is("bold")) {
    s->boldness = float(s->boldness + 0.05);
    s->width = float(s->width * 1.1);
    return;
  }
  if (is("black")) {
    s->boldness = float(s->boldness + 0.08);
    s->width = float(s->width * 1.2);
    return;
  }
  if (is("italic")) {
    s->skew = float(s->skew + ITALIC_SKEW);
    return;
  }

  const bool scale = is("scale") || is("size"), width = is("width"), height = is("height"),
             bold = is("boldness"), skew = is("skew") || is("angle");
  if (!(scale || width || height || bold || skew)) return;  // unknown key
  // A value key with no number after it leaves the FontSpec as it was.
  if (!value) return;
  char buf[128];
  if (valuelen >= sizeof buf) valuelen = sizeof buf - 1;
  std::memcpy(buf, value, valuelen);
  buf[valuelen] = 0;
  char* end = nullptr;
  double v = std::strtod(buf, &end);
  if (end == buf) return;
  const Unit unit = value_unit(buf, valuelen, skew);
  const BitmapFont* B = s->base;
  const double maxh = B ? double(B->max_height) : 1.0, maxw = B ? double(B->max_width) : 1.0;

  auto scale_axis = [&](float* axis) {
    switch (unit) {
      case Unit::PIXELS: *axis = float(v / maxh); break;
      case Unit::PERCENT: *axis = float(*axis * (v * 0.01)); break;
      default: *axis = float(*axis * v); break;
    }
  };
  if (scale) {
    scale_axis(&s->width);
    scale_axis(&s->height);
  } else if (width) {
    scale_axis(&s->width);
  } else if (height) {
    scale_axis(&s->height);
  } else if (bold) {
    switch (unit) {
      case Unit::PIXELS: s->boldness = float(s->boldness + v / maxw); break;
      case Unit::PERCENT: s->boldness = float(s->boldness + v * 0.01); break;
      default: s->boldness = float(s->boldness + v); break;
    }
  } else {
    switch (unit) {
      case Unit::PIXELS: s->skew = float(s->skew + v / maxh); break;
      case Unit::DEGREES: s->skew = float(std::tan(v * DEGREE)); break;
      case Unit::PERCENT: s->skew = float(s->skew + v * 0.01); break;
      default: s->skew = float(s->skew + v); break;
    }
  }
}

}  // namespace

int32_t font_exists(const char* spec) { return spec && find_by_name(spec) ? 1 : 0; }

void font_parse_spec(const char* text, FontSpec* out) {
  FontSpec s = FONT_SPEC_DEFAULT;
  if (!text) text = "";
  if (BitmapFont* g = find_by_name(text)) {
    s = g->spec;
  } else if (current_font) {
    s.base = current_font->spec.base;
  } else if (registry_count() == 0) {
    s.base = make_placeholder(text);
  } else {
    s.base = random_record()->spec.base;
  }
  const char* p = std::strchr(text, ':');
  while (p) {
    const char* mod = p + 1;
    const char* next = std::strchr(mod, ':');
    size_t len = next ? size_t(next - mod) : std::strlen(mod);
    const char* eq = static_cast<const char*>(std::memchr(mod, '=', len));
    if (eq) apply_modifier(&s, mod, size_t(eq - mod), eq + 1, len - size_t(eq - mod) - 1);
    else apply_modifier(&s, mod, len, nullptr, 0);
    p = next;
  }
  *out = s;
}

// ---- [variant] ----

// 1 / ln 1.05: the log term counts 5 % steps between two scales.
constexpr double FIVE_PERCENT_STEPS = 20.49593431428785;
constexpr float SKEW_WEIGHT = 20.0f, BOLDNESS_WEIGHT = 50.0f;
constexpr float UNFIT = -1000.0f;

namespace {

double axis_distance(float want, float have, uint32_t metric) {
  double pixels = std::fabs(2.0 * double((want - have) * float(metric)));
  double steps = double(std::fabs(std::log(want / have))) * FIVE_PERCENT_STEPS;
  return std::fmin(pixels, steps);
}

}  // namespace

float font_variant_score(const FontSpec* s, const BitmapFont* g) {
  const BitmapFont* B = s->base;
  if (g->spec.base != B || !B) return UNFIT;
  double dw = axis_distance(s->width, g->spec.width, B->max_width);
  double dh = axis_distance(s->height, g->spec.height, B->max_height);
  float shape = std::fabs((s->skew - g->spec.skew) * SKEW_WEIGHT) + std::fabs((s->boldness - g->spec.boldness) * BOLDNESS_WEIGHT);
  return 1.0f - float(dw + dh) * 0.5f - shape;
}

BitmapFont* font_clone(const BitmapFont* f) {
  BitmapFont* c = static_cast<BitmapFont*>(mem_alloc(sizeof(BitmapFont)));
  std::memcpy(c, f, sizeof(BitmapFont));
  c->name = mem_strdup(f->name);
  registry_append(c);
  return c;
}

namespace {

void append_suffix(char** name, const char* key, float v) {
  char add[64];
  std::snprintf(add, sizeof add, ":%s=%g", key, double(v));
  size_t n = std::strlen(*name), m = std::strlen(add);
  char* grown = static_cast<char*>(mem_realloc(*name, n + m + 1));
  std::memcpy(grown + n, add, m + 1);
  *name = grown;
}

}  // namespace

namespace {

// The best scoring record or a new variant; *keep turns false when there is
// nothing to derive from and the current font stands in.
BitmapFont* variant_scored(FontSpec s, bool* keep) {
  *keep = true;
  float best = 0.0f, src_score = -1e20f;
  BitmapFont* chosen = nullptr;
  BitmapFont* source = s.base;
  for (uint32_t i = registry_count(); i-- > 0;) {
    BitmapFont* g = registry_at(i);
    float score = font_variant_score(&s, g);
    if (score > best) {
      best = score;
      chosen = g;
    }
    if (score > src_score && g->spec.loaded_glyphs == FONT_GLYPHS) {
      src_score = score;
      source = g;
    }
  }
  if (chosen) return chosen;
  if (!source) {  // nothing to derive from: no base and no loaded font
    *keep = false;
    return current_font;
  }
  BitmapFont* v = font_clone(source->spec.base);
  v->spec = FontSpec{s.base, s.width, s.height, s.skew, s.boldness, 0, 0};
  if (s.width != 1.0f) append_suffix(&v->name, "width", s.width);
  if (s.height != 1.0f) append_suffix(&v->name, "height", s.height);
  if (s.boldness != 0.0f) append_suffix(&v->name, "boldness", s.boldness);
  if (s.skew != 0.0f) append_suffix(&v->name, "skew", s.skew);
  // The atlas is the source's, so its size is already known: no GL read needed.
  uint32_t widest = 0;
  for (uint32_t g = 0; g < FONT_GLYPHS; g++)
    if (v->glyph_width[g] > widest) widest = v->glyph_width[g];
  v->max_width = widest;
  return v;
}

}  // namespace

BitmapFont* font_variant(FontSpec s) {
  if (BitmapFont* kept = chosen_find(s)) return kept;
  bool keep = false;
  BitmapFont* found = variant_scored(s, &keep);
  if (keep && found) chosen_keep(s, found);
  return found;
}

void font_delete(BitmapFont* f) {
  bool shared = false;
  for (uint32_t i = registry_count(); i-- > 0;)
    if (registry_at(i) != f && registry_at(i)->texture == f->texture) shared = true;
  if (!shared && f->texture) {
    GLuint tex = f->texture;
    glDeleteTextures(1, &tex);
  }
  for (uint32_t i = registry_count(); i-- > 0;)
    if (registry_at(i) == f) {
      registry_remove(i);
      break;
    }
  const bool was_current = f == current_font;
  std::free(f->name);
  std::free(f);
  if (was_current) {
    // With no record left there is nothing to draw with: no font is current.
    if (BitmapFont* pick = random_record()) {
      font_make_current(pick);
    } else {
      current_font = nullptr;
      current_spec = FONT_SPEC_DEFAULT;
      font_line_height = 0;
    }
  }
}

// ---- [select] ----

void font_select(FontSpec s) {
  if (std::memcmp(&s, &current_spec, sizeof s) == 0) return;
  BitmapFont* f = font_variant(s);
  if (f && f != current_font) {
    current_font = f;
    font_line_height = font_line_height_of(f);
  }
  current_spec = s;
}

void font_select_named(const char* text) {
  if (!text) return;
  if (current_font && strcasecmp(current_font->name, text) == 0) return;
  FontSpec s;
  font_parse_spec(text, &s);
  font_select(s);
}

namespace {

struct NamedFont {
  const char* name;
  double (*pixels)(int32_t height);
};

// The frame's three fonts, sized from the window height with a floor for small windows.
const NamedFont NAMED_FONTS[3] = {
    {"normal", [](int32_t h) { return h > 749 ? h / 30.0 : 25.0; }},
    {"bigger", [](int32_t h) { return h > 599 ? h / 12.0 : 50.0; }},
    {"legend", [](int32_t h) { return h > 749 ? h * 0.02 : 15.0; }},
};

}  // namespace

void font_refresh_named(int32_t window_height) {
  FontSpec s;
  // The named record itself goes: resolving its spec could find the variant
  // it was cloned from (the same spec) and leave a stale record of the name.
  for (const NamedFont& n : NAMED_FONTS)
    if (BitmapFont* f = find_by_name(n.name)) font_delete(f);
  char spec[96];
  for (const NamedFont& n : NAMED_FONTS) {
    std::snprintf(spec, sizeof spec, "fullsize:scale=%lfpx", n.pixels(window_height));
    font_parse_spec(spec, &s);
    BitmapFont* f = font_variant(s);
    if (!f) continue;
    BitmapFont* c = font_clone(f);
    std::free(c->name);
    c->name = mem_strdup(n.name);
  }
  font_select_named("normal");
}

void font_registry_clear() {
  while (registry_count()) {
    BitmapFont* f = registry_at(registry_count() - 1);
    bool shared = false;
    for (uint32_t i = 0; i + 1 < registry_count(); i++)
      if (registry_at(i)->texture == f->texture) shared = true;
    if (!shared && f->texture) {
      GLuint tex = f->texture;
      glDeleteTextures(1, &tex);
    }
    std::free(f->name);
    std::free(f);
    registry_remove(registry_count() - 1);
  }
  current_font = nullptr;
  current_spec = FONT_SPEC_DEFAULT;
  font_line_height = 0;
}
