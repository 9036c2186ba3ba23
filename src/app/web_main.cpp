// The page's entry (the browser build's main): the view the address's
// fragment names, then app_loop_step once per animation frame, and the
// fragment kept up to date with the view so that the address is a link to it.
// A fragment that cannot be read leaves the start view and opens the go-to
// box on the fragment's text with the reason in red, as the box refuses a
// text. The page's buttons (web_action) do what their keys do; a new window
// size keeps the view. Owns the app state and the last view written to the
// address.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/flight.h"
#include "app/goto_box.h"
#include "app/options.h"
#include "app/overlay.h"
#include "app/travel.h"
#include "core/growarray.h"
#include "platform/web_page.h"
#include "platform/web_sdl.h"
#include "platform/window.h"
#include "plot/notation.h"
#include "plot/segment.h"

namespace {

// The address follows the view at most this often (a few times a second).
constexpr double LINK_INTERVAL_SECONDS = 0.25;

AppState app;

// The view the address last showed: the line ends, rows and depth limit.
struct LinkedView {
  LongReal left{}, right{};
  std::vector<NotationRow> rows;
  int32_t depth = -1;
};
LinkedView linked;
double link_checked_at = 0;

std::vector<NotationRow> current_rows() {
  std::vector<NotationRow> rows;
  for (uint32_t i = 0; i < notation_rows.count; i++) rows.push_back(GrowArray_at<NotationRow>(&notation_rows, i));
  return rows;
}

bool same_rows(const std::vector<NotationRow>& a, const std::vector<NotationRow>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

bool same_real(LongReal a, LongReal b) { return !LongReal_lt(a, b) && !LongReal_lt(b, a); }

void remember_view() {
  if (linked.left.limbs) LongReal_free(linked.left);
  if (linked.right.limbs) LongReal_free(linked.right);
  linked.left = flight_copy(app.left_x);
  linked.right = flight_copy(app.right_x);
  linked.rows = current_rows();
  linked.depth = depth_limit;
}

// Zoom of the view over the home view, in decades: the line's length over the
// home length (minspan, 0.8 of the width).
double zoom_decades() {
  LongReal span = LongReal_lincomb(app.right_x, app.left_x, 1.0, -1.0);
  const double ln = flight_log_abs(span);
  LongReal_free(span);
  return (ln - std::log(app.minspan)) / std::log(10.0);
}

void update_link() {
  const double now = app_clock();
  if (now - link_checked_at < LINK_INTERVAL_SECONDS) return;
  link_checked_at = now;
  const std::vector<NotationRow> rows = current_rows();
  if (same_real(app.left_x, linked.left) && same_real(app.right_x, linked.right) && same_rows(rows, linked.rows) &&
      depth_limit == linked.depth)
    return;
  remember_view();
  char* centre = travel_copy_text(&app);
  const std::string text = options_view_text(centre, zoom_decades(), rows, depth_limit);
  std::free(centre);
  web_page_set_fragment(text.c_str());
}

void refuse(const std::string& shown, size_t column, const std::string& reason) {
  goto_box_open(&travel_box);
  goto_box_insert(&travel_box, shown.c_str(), shown.size());
  goto_box_refuse(&travel_box, column ? column : 1, reason.c_str());
}

// The decoded value of the link's goto part ("" when it has none).
std::string goto_value(const std::string& fragment) {
  std::string out;
  for (size_t at = 0; at <= fragment.size();) {
    size_t end = fragment.find('&', at);
    if (end == std::string::npos) end = fragment.size();
    if (fragment.compare(at, 5, "goto=") == 0) {
      out.clear();
      for (size_t i = at + 5; i < end; i++) {
        unsigned hi = 0, lo = 0;
        if (fragment[i] == '%' && i + 2 < end && std::sscanf(fragment.c_str() + i + 1, "%1x%1x", &hi, &lo) == 2) {
          out += char(hi * 16 + lo);
          i += 2;
        } else {
          out += fragment[i];
        }
      }
    }
    at = end + 1;
  }
  return out;
}

// ---- resizing ----

// The width the view was last laid out for: a new size keeps the ordinal under
// the centre line where it is and the line's scale, and the home view and the
// zoom-out floor follow the new width.
int32_t laid_out_width = 0;

void follow_resize() {
  if (window_width == laid_out_width) return;
  const double shift = double(window_width / 2) - double(laid_out_width / 2);
  for (LongReal* end : {&app.left_x, &app.right_x}) {
    LongReal by = LongReal_fromdouble(shift);
    LongReal moved = LongReal_lincomb(*end, by, 1.0, 1.0);
    LongReal_free(by);
    LongReal_free(*end);
    *end = moved;
  }
  app.minspan = LINE_SPAN_AT_START * window_width;
  laid_out_width = window_width;
  link_checked_at = 0;  // the address follows at once
}

// The page's text field follows the box: it gives up the focus when the box
// closes, so the keys steer again.
void follow_box() {
  EM_ASM({
    var typing = document.getElementById("typing");
    if (!$0 && typing && document.activeElement == typing) Module["canvas"].focus();
  }, travel_box.open ? 1 : 0);
}

// Frames shown so far, readable by the page as Module.frames.
uint32_t frames_shown = 0;

void frame(void*) {
  app_clear_frame();
  app_loop_step(&app);  // Q and Escape quit the desktop viewer; a page stays
  follow_resize();      // the pump has just read the new size: the next frame draws the view kept
  update_link();
  follow_box();
  EM_ASM({ Module["frames"] = $0; }, ++frames_shown);
}

// The page's buttons, as their keys do.
enum class PageAction : int32_t { GOTO = 1, HOME, BACK, COPY, COPY_LINK, HELP };

// The view the address names, put on the line before the first frame. Called
// from the page's JavaScript, which catches the browser's stack running out:
// V8 keeps wasm's calls on its own stack (984 KB in chromium), far less than
// the desktop's big stack, and an ordinal nested a few hundred levels deep
// takes more to place.
AppOptions link_options;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_open_link() {
  const std::string fragment = web_page_fragment();
  char why[600];
  ViewRefusal refusal;
  if (!options_parse_view(fragment.c_str(), &link_options, why, sizeof why, &refusal)) {
    // An ordinal that does not read: the box holds its text alone, so that
    // Enter reads it once it is mended; any other part: the view's text,
    // which the box reads as a view.
    if (refusal.reason.compare(0, 6, "goto: ") == 0 && refusal.column >= refusal.value_column)
      refuse(refusal.value, refusal.column - refusal.value_column + 1, refusal.reason.substr(6));
    else
      refuse(refusal.shown, refusal.column, refusal.reason);
  } else if (!options_apply(link_options, &app, why, sizeof why)) {
    const std::string ordinal = goto_value(fragment);
    refuse(ordinal.empty() ? fragment : ordinal, 1, travel_reason(why));
  }
  options_release(&link_options);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_action(int32_t action) {
  switch (PageAction(action)) {
    case PageAction::GOTO:
      if (!travel_box.open) goto_box_open(&travel_box);
      break;
    case PageAction::HOME: travel_fly_home(&app); break;
    case PageAction::BACK: travel_fly_back(&app); break;
    case PageAction::COPY: travel_copy(&app, false); break;
    case PageAction::COPY_LINK: {
      link_checked_at = 0;
      update_link();
      const std::string href = web_page_address();
      SDL_SetClipboardText(href.c_str());
      travel_copied();
      break;
    }
    case PageAction::HELP: overlay_help_open = !overlay_help_open; break;
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_link_too_deep() {
  options_release(&link_options);
  // The box holds the link's ordinal alone, as for any refused link.
  const std::string fragment = web_page_fragment();
  const std::string ordinal = goto_value(fragment);
  refuse(ordinal.empty() ? fragment : ordinal, 1,
         "nested too deeply for the browser's call stack (the desktop viewer shows it)");
}

int main() {
  if (!GRAPHICS(0, 0, WINDOW_TITLE)) return 1;
  overlay_on_page = true;
  app_start(&app);
  laid_out_width = window_width;
  EM_ASM({
    var top = stackSave();
    try {
      _web_open_link();
    } catch (e) {
      stackRestore(top);
      if (!(e instanceof RangeError)) throw e;
      _web_link_too_deep();
    }
  });
  remember_view();
  // Another link typed into the address bar: read it as a fresh page.
  EM_ASM({ window.addEventListener("hashchange", function() { window.location.reload(); }); });
  emscripten_set_main_loop_arg(frame, nullptr, 0, 0);
  return 0;
}
