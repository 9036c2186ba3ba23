#include "app/overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>

#include "app/app.h"
#include "core/growarray.h"
#include "platform/input.h"
#include "platform/window.h"
#include "plot/strip.h"
#include "ordinal/markup.h"
#include "text/describe.h"
#include "text/draw.h"
#include "text/font.h"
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

const char* const notation_forms[7] = {"n",           "alpha.n",     "omega^alpha", "epsilon_alpha",
                                       "varphi_alpha(beta)", "Omega_alpha", "varphi(alpha,beta,gamma)"};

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
// A refusal wraps onto at most this many lines under the box's text.
constexpr int32_t BOX_REASON_MAX_LINES = 6;
constexpr uint32_t HELP_HEADING = 0xC0A040;  // the box border's colour
// A help line wraps onto at most this many lines on a narrow window.
constexpr int32_t HELP_MAX_WRAP = 4;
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
  describe_as(DescribeKind::message);
  text_draw_alone(status_text, status_failed ? STATUS_FAILED_COLOUR : STATUS_COLOUR, float(window_width / 2),
                  float(window_height - 2 * int32_t(font_line_height)));
}

void overlay_fps(double dt) {
  if (overlay_picture_frame) return;
  std::snprintf(scratch, sizeof scratch, "%.1lf fps", 1.0 / dt);
  describe_as(DescribeKind::message);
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
  describe_as(DescribeKind::message);
  text_draw_alone(scratch, ARENA_COLOUR, float(window_width / 2), float(window_height - int32_t(font_line_height)));
}

float overlay_fit_x(float x, float w, int32_t window_w) {
  const float end = float(window_w - OVERLAY_FIT_MARGIN);
  if (x < float(window_w) && x + w > end) return std::max(0.0f, end - w);
  return x;
}

namespace {
// The overlay's texts are in the font "normal"; where that would make the
// legend cross the strip or a notation row run past the right edge (tall,
// narrow windows: the font follows the height), the legend or the rows take
// the smaller font "legend". Each selects its font and selects "normal" again.
constexpr const char* NORMAL_FONT = "normal";
constexpr const char* SMALL_FONT = "legend";

const char* legend_text(int k, float* x);

// The top of the strip's strokes at window x (the strip runs from 0.1 H at the
// left edge down to H at the right, strokes 0.05 H tall).
float strip_top_at(float x) {
  const float W = float(window_width), H = float(window_height);
  return 0.1f * H + 0.9f * H * x / (W > 0 ? W : 1.0f) - 0.05f * H;
}

bool legend_fits_in_normal() {
  font_select_named(NORMAL_FONT);
  float left = float(window_width);
  for (int k = 0; k < 10; k++) {
    float x = 0;
    legend_text(k, &x);
    left = std::min(left, x);
  }
  return float(10 * int32_t(font_line_height)) <= strip_top_at(left);
}

float row_width();

bool rows_fit_in_normal() {
  font_select_named(NORMAL_FONT);
  return row_width() <= float(window_width);
}

}  // namespace

void overlay_select_legend_font() { font_select_named(legend_fits_in_normal() ? NORMAL_FONT : SMALL_FONT); }
void overlay_select_rows_font() { font_select_named(rows_fit_in_normal() ? NORMAL_FONT : SMALL_FONT); }

namespace {
// Row k of the legend as drawn (in scratch where marked up) and its x.
const char* legend_text(int k, float* x) {
  const char* text = legend_rows[k].text;
  if (legend_rows[k].greek) {
    std::snprintf(scratch, sizeof scratch, "%s", text);
    markup_greek(scratch);
    describe_source(scratch, legend_rows[k].text);
    text = scratch;
  }
  *x = overlay_fit_x(float((3 * window_width) / 4), std::floor(text_width(text)), window_width);
  return text;
}
}  // namespace

void overlay_legend() {
  overlay_select_legend_font();
  describe_as(DescribeKind::legend);
  text_begin();
  for (int k = 0; k < 10; k++) {
    float x = 0;
    const char* text = legend_text(k, &x);
    text_draw(text, category_colour[k + 1], x, float(k * int32_t(font_line_height)));
  }
  text_end();
  font_select_named(NORMAL_FONT);
}

TextBox overlay_legend_box() {
  overlay_select_legend_font();
  TextBox box;
  box.x0 = box.x1 = float(window_width);
  for (int k = 0; k < 10; k++) {
    float x = 0;
    legend_text(k, &x);
    box.x0 = std::min(box.x0, x);
  }
  box.y1 = float(10 * int32_t(font_line_height));
  font_select_named(NORMAL_FONT);
  return box;
}

TextBox overlay_rows_box() {
  overlay_select_rows_font();
  const int32_t L = int32_t(font_line_height), H = window_height;
  font_select_named(NORMAL_FONT);
  return TextBox{0.0f, float(H - int32_t(notation_rows.count + 1) * L), float(window_width), float(H)};
}

namespace {
// A switch's text as drawn: the form and a space, marked up, in scratch.
const char* switch_text(int j) {
  std::snprintf(scratch, sizeof scratch, "%s ", notation_forms[j]);
  markup_greek(scratch);
  markup_scripts(scratch, 0xFFFFFFFFu, 0, 256);
  return scratch;
}

constexpr const char* ROW_LABEL = "Notation: ";

// A notation row's width in the current font.
float row_width() {
  int32_t x = int32_t(text_width(ROW_LABEL));
  for (int j = 0; j < int(ROW_FLAGS); j++) x += int32_t(text_width(switch_text(j)));
  return float(x);
}
}  // namespace

void overlay_notation_rows() {
  overlay_select_rows_font();
  const int32_t L = int32_t(font_line_height);
  const int32_t H = window_height;
  const uint32_t n = notation_rows.count;
  text_begin();
  for (int32_t i = int32_t(n) - 1; i >= 0; i--) {
    int32_t y = H - (i + 1) * L;
    NotationRow& row = GrowArray_at<NotationRow>(&notation_rows, uint32_t(i));
    if (describe_frame) describe_as(DescribeKind::rows, nullptr, notation_switches(row).c_str());
    text_draw(ROW_LABEL, GREY, 0.0f, float(y));
    int32_t x = int32_t(text_width(ROW_LABEL));
    for (int j = 0; j < int(ROW_FLAGS); j++) {
      switch_text(j);
      if (describe_frame) describe_source(scratch, std::string(notation_forms[j]) + " ");
      int32_t w = int32_t(text_width(scratch));
      if (clicked_in(x, x + w, y, y + L)) row.flag[j] ^= 1;
      text_draw(scratch, row.flag[j] ? WHITE : GREY, float(x), float(y));
      x += w;
    }
  }
  int32_t y = H - int32_t(n + 1) * L;
  describe_as(DescribeKind::rows);
  int32_t wA = int32_t(text_width("Add "));
  if (clicked_in(0, wA, y, y + L)) {
    NotationRow fresh = {{1, 1, 1, 1, 1, 1, 0}};
    GrowArray_append(&notation_rows, &fresh);
  }
  text_draw("Add ", GREY, 0.0f, float(y));
  if (notation_rows.count > 1) {
    int32_t wR = int32_t(text_width("Remove "));
    if (clicked_in(wA, wA + wR, y, y + L)) GrowArray_remove_unordered(&notation_rows, notation_rows.count - 1);
    text_draw("Remove ", GREY, float(wA), float(y));
  }
  text_end();
  font_select_named(NORMAL_FONT);
}

void notation_rows_create() {
  GrowArray_create(&notation_rows, sizeof(NotationRow));
  NotationRow fresh = {{1, 1, 1, 1, 1, 1, 0}};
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
  const int32_t L = int32_t(font_line_height), W = window_width;
  const float pad = float(L / 4);
  const float x0 = pad + std::floor(text_width(BOX_PROMPT));
  // The refusal wraps at the right edge: as many lines as it takes, found by
  // the drawing's own walk.
  int32_t reason_lines = 0;
  if (box->has_error) {
    std::snprintf(scratch, sizeof scratch, "column %zu: %s", box->error_column, box->error);
    for (reason_lines = 1; reason_lines < BOX_REASON_MAX_LINES; reason_lines++)
      if (text_fits_wrapped(scratch, x0, 0.0f, float(W) - pad, float(reason_lines * L), TextBox{})) break;
  }
  const int32_t lines = 1 + reason_lines;
  // Above the Add line of the notation rows.
  const int32_t y = int32_t(overlay_rows_box().y0) - L - reason_lines * L;
  fill_rect(BOX_FILL, 0.0f, float(y - 2), float(W), float(y + lines * L + 2), false);
  fill_rect(BOX_BORDER, 0.5f, float(y - 2) + 0.5f, float(W) - 0.5f, float(y + lines * L + 2) - 0.5f, true);
  // The prompt and the text are one run; the caret goes over them.
  describe_as(DescribeKind::goto_box);
  text_begin();
  text_draw(BOX_PROMPT, GREY, pad, float(y));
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
  const size_t shown = std::min(box->length - from, BOX_TAIL * 2);
  markup_utf8_greek(box->text + from, shown, scratch, sizeof scratch);
  text_draw(scratch, WHITE, x0, float(y));
  text_end();
  fill_rect(WHITE, caret_x, float(y + 2), caret_x + 2.0f, float(y + L - 2), false);
  if (box->has_error) {
    std::snprintf(scratch, sizeof scratch, "column %zu: %s", box->error_column, box->error);
    text_draw_wrapped(scratch, ERROR_COLOUR, x0, float(y + L), float(W) - pad, float(y + lines * L));
  }
}

// ---- help ----

bool overlay_help_open = false;
bool overlay_on_page = false;

const HelpLine help_lines[] = {
    {"Keys", HELP_BOTH, true},
    {"Z or Up / X or Down, held: zoom in / out (Shift: faster, Ctrl: slower)", HELP_BOTH, false},
    {"Right / Left, held: move the view", HELP_BOTH, false},
    {"G, / or ?: the go-to box; Enter flies there, Escape closes it", HELP_BOTH, false},
    {"Home: fly home    Backspace: fly back to where the last flight began", HELP_BOTH, false},
    {"Ctrl+C: copy the ordinal under the centre line (Shift+Ctrl+C: in full)", HELP_BOTH, false},
    {"A / S: depth limit down / up    M, held: the arena's use", HELP_BOTH, false},
    {"P: save the frame as a picture    Q or Escape: quit", HELP_DESKTOP, false},
    {"P: download the frame as a picture", HELP_PAGE, false},
    {"F1: this help; any other key or a click closes it", HELP_BOTH, false},
    {"Mouse", HELP_DESKTOP, true},
    {"Mouse and touch", HELP_PAGE, true},
    {"Drag in the middle: sideways moves the view, up and down zooms", HELP_BOTH, false},
    {"Click a notation switch to turn it on or off; Add / Remove a row", HELP_BOTH, false},
    {"Wheel over a switch: toggles it, as a click", HELP_DESKTOP, false},
    {"Wheel or trackpad pinch: zoom about the pointer (over a switch: toggle it)", HELP_PAGE, false},
    {"One finger drags as the mouse; two fingers pinch to zoom; a tap clicks", HELP_PAGE, false},
    {"The buttons: go to, home, back, zoom in and out, copy, copy link, help", HELP_PAGE, false},
    {"Go to", HELP_BOTH, true},
    {"An ordinal as the labels write it, from 0 below Omega, for example", HELP_BOTH, false},
    {"  psi_{0}(Omega_{2})   epsilon_{0}+1   omega^{omega}.3   varphi_{2}(0)", HELP_BOTH, false},
    {"Scripts of one token need no braces (psi_0(Omega_2)); Greek may be typed", HELP_BOTH, false},
    {"A link or its part after # (goto=...&zoom=1e6) opens that view", HELP_BOTH, false},
};
const size_t help_line_count = sizeof help_lines / sizeof help_lines[0];

namespace {
bool help_line_shown(const HelpLine& line) {
  return line.where == HELP_BOTH || line.where == (overlay_on_page ? HELP_PAGE : HELP_DESKTOP);
}
}  // namespace

namespace {
// Lines a help line takes wrapped at right from x (at most HELP_MAX_WRAP).
int32_t help_wrapped_lines(const char* text, float x, float right) {
  const float L = float(font_line_height);
  int32_t k = 1;
  while (k < HELP_MAX_WRAP && !text_fits_wrapped(text, x, 0.0f, right, float(k) * L, TextBox{})) k++;
  return k;
}
}  // namespace

void overlay_help() {
  if (!overlay_help_open) return;
  const float W = float(window_width), H = float(window_height);
  // "normal" where the panel fits the window unwrapped, else "legend", its
  // lines wrapped at the window's edge where they are still too wide.
  font_select_named(NORMAL_FONT);
  for (int pass = 0; pass < 2; pass++) {
    const float L = float(font_line_height), pad = std::floor(L / 2);
    float widest = 0;
    int32_t lines = 0;
    for (size_t i = 0; i < help_line_count; i++) {
      if (!help_line_shown(help_lines[i])) continue;
      widest = std::max(widest, std::floor(text_width(help_lines[i].text)));
      lines++;
    }
    if (pass == 0 && (widest + 2 * pad > W || float(lines) * L + 2 * pad > H)) {
      font_select_named(SMALL_FONT);
      continue;
    }
    widest = std::min(widest, W - 2 * pad);
    const float x0 = std::max(0.0f, std::floor((W - widest) / 2) - pad), right = x0 + pad + widest;
    lines = 0;
    for (size_t i = 0; i < help_line_count; i++)
      if (help_line_shown(help_lines[i])) lines += help_wrapped_lines(help_lines[i].text, x0 + pad, right);
    const float height = float(lines) * L;
    const float y0 = std::max(0.0f, std::floor((H - height) / 2) - pad);
    const float x1 = std::min(W, right + pad), y1 = std::min(H, y0 + height + 2 * pad);
    fill_rect(BOX_FILL, x0, y0, x1, y1, false);
    fill_rect(BOX_BORDER, x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, true);
    float y = y0 + pad;
    for (size_t i = 0; i < help_line_count; i++) {
      const HelpLine& line = help_lines[i];
      if (!help_line_shown(line)) continue;
      const int32_t k = help_wrapped_lines(line.text, x0 + pad, right);
      text_draw_wrapped(line.text, line.heading ? HELP_HEADING : WHITE, x0 + pad, y, right, y + float(k) * L);
      y += float(k) * L;
    }
    break;
  }
  font_select_named(NORMAL_FONT);
}
