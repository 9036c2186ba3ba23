#include "app/overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "core/growarray.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/strip.h"
#include "text/draw.h"
#include "text/markup_text.h"
#include "text/text_state.h"

const LegendRow legend_rows[10] = {
    {"Zero", false},
    {"Successor ordinals", false},
    {"Limit ordinals", false},
    {"Powers of omega", true},
    {"Towers of omega", true},
    {"epsilon ordinals", true},
    {"Veblen ordinals", false},
    {"Feferman-Schutte ordinals", false},
    {"Bachmann-Howard ordinals", false},
    {"Buchholz ordinals", false},
};

const char* const notation_forms[6] = {"n", "alpha.n", "omega^alpha", "epsilon_alpha", "varphi_alpha(beta)",
                                       "Omega_alpha"};

namespace {

constexpr uint32_t FPS_COLOUR = 0x8080FF;
constexpr uint32_t ARENA_COLOUR = 0xFFC080;
constexpr uint32_t GREY = 0x808080;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t STATUS_COLOUR = 0x80FF80;
constexpr uint32_t STATUS_FAILED_COLOUR = 0xFF8080;
constexpr uint32_t BOX_FILL = 0x000000;    // hides the line behind the box
constexpr uint32_t BOX_BORDER = 0xC0A040;  // unlike every text and strip colour
constexpr uint32_t ERROR_COLOUR = 0xFF4040;
const char* const BOX_PROMPT = "Go to: ";
// Bytes of text before the caret that the box looks at to fit it on screen.
constexpr size_t BOX_TAIL = 240;

// Scratch for formatted and marked-up overlay texts; the longest is a switch
// label, which markup makes at most a few dozen bytes long.
char scratch[1024];

bool clicked_in(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  return mouse_newly_pressed() != 0 && mouse_x >= x0 && mouse_x < x1 && mouse_y >= y0 && mouse_y < y1;
}

// The status line and until when it shows.
char status_text[640];
bool status_failed = false;
double status_until = 0.0;

}  // namespace

bool overlay_picture_frame = false;

void overlay_status_show(const char* text, bool failed) {
  std::snprintf(status_text, sizeof status_text, "%s", text);
  status_failed = failed;
  status_until = app_clock() + OVERLAY_STATUS_SECONDS;
}

// On the line above the arena read-out, right of the notation rows' labels.
void overlay_status() {
  if (overlay_picture_frame || !status_text[0]) return;
  if (app_clock() >= status_until) {
    status_text[0] = 0;
    return;
  }
  text_draw_alone(status_text, status_failed ? STATUS_FAILED_COLOUR : STATUS_COLOUR, float(window_width / 2),
                  float(window_height - 2 * int32_t(font_line_height)));
}

void overlay_fps(double dt) {
  if (overlay_picture_frame) return;
  std::snprintf(scratch, sizeof scratch, "%.1lf fps", 1.0 / dt);
  text_draw_alone(scratch, FPS_COLOUR, 0.0f, float(window_height - 4 * int32_t(font_line_height)));
}

TextBox overlay_fps_box() {
  if (overlay_picture_frame) return TextBox{};
  const float y = float(window_height - 4 * int32_t(font_line_height));
  return TextBox{0.0f, y, std::ceil(text_width("9999.9 fps")), y + float(font_line_height)};
}

void overlay_arena(const MemStack* arena) {
  uint32_t used = 0, total = 0;
  MemStack_usage(arena, &used, &total);
  std::snprintf(scratch, sizeof scratch, "MemStack: %u / %u bytes", used, total);
  text_draw_alone(scratch, ARENA_COLOUR, float(window_width / 2), float(window_height - int32_t(font_line_height)));
}

float overlay_fit_x(float x, float w, int32_t window_w) {
  const float end = float(window_w - OVERLAY_FIT_MARGIN);
  if (x < float(window_w) && x + w > end) return std::max(0.0f, end - w);
  return x;
}

namespace {
// Row k of the legend as drawn (in scratch where marked up) and its x.
const char* legend_text(int k, float* x) {
  const char* text = legend_rows[k].text;
  if (legend_rows[k].greek) {
    std::snprintf(scratch, sizeof scratch, "%s", text);
    markup_greek(scratch);
    text = scratch;
  }
  *x = overlay_fit_x(float((3 * window_width) / 4), std::floor(text_width(text)), window_width);
  return text;
}
}  // namespace

void overlay_legend() {
  text_begin();
  for (int k = 0; k < 10; k++) {
    float x = 0;
    const char* text = legend_text(k, &x);
    text_draw(text, category_colour[k + 1], x, float(k * int32_t(font_line_height)));
  }
  text_end();
}

TextBox overlay_legend_box() {
  TextBox box;
  box.x0 = box.x1 = float(window_width);
  for (int k = 0; k < 10; k++) {
    float x = 0;
    legend_text(k, &x);
    box.x0 = std::min(box.x0, x);
  }
  box.y1 = float(10 * int32_t(font_line_height));
  return box;
}

TextBox overlay_rows_box() {
  const int32_t L = int32_t(font_line_height), H = window_height;
  return TextBox{0.0f, float(H - int32_t(notation_rows.count + 1) * L), float(window_width), float(H)};
}

void overlay_notation_rows() {
  const int32_t L = int32_t(font_line_height);
  const int32_t H = window_height;
  const uint32_t n = notation_rows.count;
  text_begin();
  for (int32_t i = int32_t(n) - 1; i >= 0; i--) {
    int32_t y = H - (i + 1) * L;
    const char* label = "Notation: ";
    text_draw(label, GREY, 0.0f, float(y));
    int32_t x = int32_t(text_width(label));
    NotationRow& row = GrowArray_at<NotationRow>(&notation_rows, uint32_t(i));
    for (int j = 0; j < 6; j++) {
      std::snprintf(scratch, sizeof scratch, "%s ", notation_forms[j]);
      markup_greek(scratch);
      markup_scripts(scratch, 0xFFFFFFFFu, 0, 256);
      int32_t w = int32_t(text_width(scratch));
      if (clicked_in(x, x + w, y, y + L)) row.flag[j] ^= 1;
      text_draw(scratch, row.flag[j] ? WHITE : GREY, float(x), float(y));
      x += w;
    }
  }
  int32_t y = H - int32_t(n + 1) * L;
  int32_t wA = int32_t(text_width("Add "));
  if (clicked_in(0, wA, y, y + L)) {
    NotationRow fresh = {{1, 1, 1, 1, 1, 1}};
    GrowArray_append(&notation_rows, &fresh);
  }
  text_draw("Add ", GREY, 0.0f, float(y));
  if (notation_rows.count > 1) {
    int32_t wR = int32_t(text_width("Remove "));
    if (clicked_in(wA, wA + wR, y, y + L)) GrowArray_remove_unordered(&notation_rows, notation_rows.count - 1);
    text_draw("Remove ", GREY, float(wA), float(y));
  }
  text_end();
}

void notation_rows_create() {
  GrowArray_create(&notation_rows, sizeof(NotationRow));
  NotationRow fresh = {{1, 1, 1, 1, 1, 1}};
  GrowArray_append(&notation_rows, &fresh);
}

void notation_rows_release() {
  GrowArray_release(&notation_rows);
}

namespace {
void fill_rect(uint32_t colour, float x0, float y0, float x1, float y1, bool outline) {
  glDisable(GL_TEXTURE_2D);
  glColor3ub((colour >> 16) & 255, (colour >> 8) & 255, colour & 255);
  glBegin(outline ? GL_LINE_LOOP : GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}
}  // namespace

void overlay_goto_box(const GotoBox* box) {
  if (!box->open) return;
  const int32_t L = int32_t(font_line_height), W = window_width, H = window_height;
  const int32_t lines = box->has_error ? 2 : 1;
  // Above the Add line of the notation rows.
  const int32_t y = H - int32_t(notation_rows.count + 2) * L - (lines - 1) * L;
  fill_rect(BOX_FILL, 0.0f, float(y - 2), float(W), float(y + lines * L + 2), false);
  fill_rect(BOX_BORDER, 0.5f, float(y - 2) + 0.5f, float(W) - 0.5f, float(y + lines * L + 2) - 0.5f, true);
  const float pad = float(L / 4);
  // The prompt and the text are one run; the caret goes over them.
  text_begin();
  text_draw(BOX_PROMPT, GREY, pad, float(y));
  const float x0 = pad + std::floor(text_width(BOX_PROMPT));
  const float room = float(W) - x0 - pad;
  // Show the text from where the caret still fits: a long text scrolls. Greek
  // letters typed as such are drawn with the labels' glyphs.
  size_t from = box->caret > BOX_TAIL ? box->caret - BOX_TAIL : 0;
  for (;;) {
    while (from < box->caret && (box->text[from] & 0xC0) == 0x80) from++;
    markup_utf8_greek(box->text + from, box->caret - from, scratch, sizeof scratch);
    if (from >= box->caret || text_width(scratch) <= room) break;
    from++;
  }
  const float caret_x = x0 + std::floor(text_width(scratch));
  markup_utf8_greek(box->text + from, box->length - from, scratch, sizeof scratch);
  text_draw(scratch, WHITE, x0, float(y));
  text_end();
  fill_rect(WHITE, caret_x, float(y + 2), caret_x + 2.0f, float(y + L - 2), false);
  if (box->has_error) {
    std::snprintf(scratch, sizeof scratch, "column %zu: %s", box->error_column, box->error);
    text_draw_alone(scratch, ERROR_COLOUR, x0, float(y + L));
  }
}
