#include "app/travel.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/alloc.h"
#include "app/app.h"
#include "app/navigation.h"
#include "app/options.h"
#include "app/overlay.h"
#include "ordinal/brief.h"
#include "ordinal/markup.h"
#include "platform/input.h"
#include "platform/text_input.h"
#include "platform/window.h"
#include "plot/focus.h"
#include "plot/locate.h"
#include "text/font.h"
#include "text/text_state.h"

GotoBox travel_box;
const uint32_t TRAVEL_COPY_ROW[ROW_FLAGS] = {1, 1, 0, 0, 0, 1, 0};

namespace {

constexpr uint32_t LOCATE_DEPTH = 4096;  // ties may lie deep in the view

FlightPath path;
bool flying = false;
double flight_time = 0;
// Where the last flight started, and its tie (the ordinal that relates it to
// the view it flew to); valid once a flight has started.
LongReal back_left{}, back_right{};
Ord back_tie{};
bool have_back = false;
// The text event of the key that opened the box arrives after it: dropped.
bool swallow_text = false;

// A placement the box asked for: the search for its path runs in slices of
// each frame, so frames keep coming while a deep ordinal is placed; any key
// or click stops it. The target is owned here, the search borrows it.
struct Pending {
  bool active = false;
  Ord target{};
  LocateSearch search;
};
Pending pending;
// Time a frame gives the search: about half a frame at 60 fps.
constexpr double PLACE_SLICE_SECONDS = 0.008;

void stop_pending() {
  if (!pending.active) return;
  locate_search_free(&pending.search);
  Ord_free(pending.target);
  pending.active = false;
  pending.target = Ord{};
}

void stop_flight() {
  if (!flying) return;
  flight_path_free(&path);
  flying = false;
}

void drop_back() {
  if (!have_back) return;
  LongReal_free(back_left);
  LongReal_free(back_right);
  Ord_free(back_tie);
  back_left = back_right = LongReal{};
  back_tie = Ord{};
  have_back = false;
}

Segment current_view(AppState* app) {
  Segment view = app->view;
  view.lo = app->left_x;
  view.hi = app->right_x;
  return view;
}

// What a copy shows for a moment, on the desktop and the page alike.
constexpr const char* COPIED_NOTICE = "copied";

void paste(GotoBox* box) {
  if (!SDL_HasClipboardText()) return;
  char* text = SDL_GetClipboardText();
  if (text) goto_box_insert(box, text, std::strlen(text));
  SDL_free(text);
}

// A whole link or its fragment in the box reads as the view it names: the
// text after a '#', or a text that starts with one of the view's parts.
const char* view_text_in(const char* text) {
  if (const char* hash = std::strchr(text, '#')) return hash + 1;
  for (const char* key : {"goto=", "zoom=", "rows=", "depth="})
    if (std::strncmp(text, key, std::strlen(key)) == 0) return text;
  return nullptr;
}

size_t utf8_chars(const char* from, const char* to) {
  size_t n = 0;
  for (const char* p = from; p < to; p++) n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
  return n;
}

void submit_view(AppState* app, const char* view) {
  AppOptions o;
  char why[600];
  ViewRefusal refusal;
  if (!options_parse_view(view, &o, why, sizeof why, &refusal)) {
    // The refusal's column counts in the decoded view; in the box it counts
    // from the box's start, before which stands what came before the view.
    const size_t before = utf8_chars(travel_box.text, view);
    goto_box_refuse(&travel_box, before + (refusal.column ? refusal.column : 1), refusal.reason.c_str());
  } else {
    // The view replaces the notation rows and depth limit, as a link does.
    if (!o.rows.empty())
      while (notation_rows.count > 1) GrowArray_remove_unordered(&notation_rows, notation_rows.count - 1);
    stop_flight();
    if (options_apply(o, app, why, sizeof why))
      goto_box_close(&travel_box);
    else
      goto_box_refuse(&travel_box, 1, travel_reason(why));
  }
  options_release(&o);
}

// The search has ended: fly to the end view, or say in the box why not.
void finish_pending(AppState* app) {
  LocatePath path;
  PlaceCheck why = locate_search_take(&pending.search, &path);
  bool flown = false;
  if (why == PlaceCheck::OK) {
    font_refresh_named(window_height);
    LongReal left, right;
    if (flight_final_view_on_path(pending.target, path, window_width, font_line_height, &left, &right, &why)) {
      flown = travel_fly_to(app, left, right, pending.target, &path);
      LongReal_free(left);
      LongReal_free(right);
    }
  }
  locate_path_free(&path);
  if (flown)
    goto_box_close(&travel_box);
  else
    goto_box_refuse(&travel_box, 1,
                    why == PlaceCheck::OK ? "the flight could not be planned" : locate_refusal(why).c_str());
  stop_pending();
}

void submit(AppState* app) {
  if (const char* view = view_text_in(travel_box.text)) return submit_view(app, view);
  Ord value;
  if (!goto_box_submit(&travel_box, &value)) return;
  stop_pending();
  pending.active = true;
  pending.target = value;
  locate_search_begin(&pending.search, value, FLIGHT_LOCATE_DEPTH);
  // A near ordinal is placed in this frame, as before; a deep one goes on in the next.
  if (locate_search_run(&pending.search, PLACE_SLICE_SECONDS)) finish_pending(app);
}

bool modifier_key(int32_t key) {
  return key == SDLK_LCTRL || key == SDLK_RCTRL || key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LALT ||
         key == SDLK_RALT || key == SDLK_LGUI || key == SDLK_RGUI;
}

void box_key(AppState* app, const TextInputEvent& e) {
  const bool ctrl_held = (e.mod & KMOD_CTRL) != 0;
  if (ctrl_held && e.key == SDLK_v) return paste(&travel_box);
  BoxKey k;
  switch (e.key) {
    case SDLK_BACKSPACE: k = BoxKey::BACKSPACE; break;
    case SDLK_DELETE: k = BoxKey::DELETE; break;
    case SDLK_LEFT: k = BoxKey::LEFT; break;
    case SDLK_RIGHT: k = BoxKey::RIGHT; break;
    case SDLK_HOME: k = BoxKey::HOME; break;
    case SDLK_END: k = BoxKey::END; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: k = BoxKey::ENTER; break;
    case SDLK_ESCAPE: k = BoxKey::ESCAPE; break;
    default: return;  // characters arrive as text
  }
  if (goto_box_key(&travel_box, k) == BoxResult::SUBMIT) submit(app);
}

void closed_key(AppState* app, const TextInputEvent& e) {
  const bool ctrl_held = (e.mod & KMOD_CTRL) != 0;
  if (!ctrl_held && (e.key == SDLK_g || e.key == SDLK_SLASH || e.key == SDLK_KP_DIVIDE)) {
    goto_box_open(&travel_box);
    swallow_text = true;
  } else if (e.key == SDLK_HOME) {
    travel_fly_home(app);
  } else if (e.key == SDLK_BACKSPACE) {
    travel_fly_back(app);
  } else if (ctrl_held && e.key == SDLK_c) {
    travel_copy(app, (e.mod & KMOD_SHIFT) != 0);
  }
}

}  // namespace

void travel_start() {
  stop_pending();
  stop_flight();
  drop_back();
  goto_box_close(&travel_box);
  text_input_clear();
  navigation_unblock_keys();
  swallow_text = false;
  overlay_help_open = false;
}

void travel_finish() {
  stop_pending();
  stop_flight();
  drop_back();
  goto_box_close(&travel_box);
}

bool travel_flying() { return flying; }

bool travel_placing() { return pending.active; }

bool travel_quit_requested() {
  return !travel_box.open && !overlay_help_open && (navigation_key(KEY_Q) || navigation_key(KEY_ESCAPE));
}

bool travel_fly_back(AppState* app) {
  if (!have_back) return false;
  LongReal l = flight_copy(back_left), r = flight_copy(back_right);
  Ord tie = Ord_copy(back_tie);
  const bool ok = travel_fly_to(app, l, r, tie);
  LongReal_free(l);
  LongReal_free(r);
  Ord_free(tie);
  return ok;
}

bool travel_copy(AppState* app, bool full_form) {
  char* text = travel_copy_text(app, full_form);
  if (!text) return false;
  SDL_SetClipboardText(text);
  std::free(text);
  overlay_status_show(COPIED_NOTICE, false);
  return true;
}

void travel_copied() { overlay_status_show(COPIED_NOTICE, false); }

const char* travel_reason(const char* why) {
  // "ordline: --goto: the ordinal ..." reads "the ordinal ..." in the box.
  if (std::strncmp(why, "ordline: ", 9) == 0) why += 9;
  if (std::strncmp(why, "--", 2) == 0) {
    const char* colon = std::strstr(why, ": ");
    if (colon && !std::memchr(why, ' ', size_t(colon - why))) why = colon + 2;
  }
  return why;
}

bool travel_frame(AppState* app, double dt) {
  const bool open_at_start = travel_box.open;
  const bool help_at_start = overlay_help_open;
  TextInputEvent e;
  while (text_input_take(&e)) {
    if (e.is_text) {
      if (travel_box.open && !swallow_text && !help_at_start && !overlay_help_open) {
        if (e.is_paste)
          goto_box_insert(&travel_box, text_input_paste_text().data(), text_input_paste_text().size());
        else
          goto_box_insert(&travel_box, e.text, std::strlen(e.text));
      }
      continue;
    }
    swallow_text = false;
    stop_flight();  // any key stops a flight where it is, and a placement
    stop_pending();
    if (e.key == SDLK_F1) {
      overlay_help_open = !overlay_help_open;
    } else if (overlay_help_open) {
      // Any other key closes the help and does nothing else.
      if (!modifier_key(e.key)) overlay_help_open = false;
    } else if (travel_box.open) {
      box_key(app, e);
    } else {
      closed_key(app, e);
    }
  }
  swallow_text = false;  // the opening key's text comes in the same pump
  if (mouse_newly_pressed()) {
    stop_flight();
    stop_pending();
    if (overlay_help_open && (mouse_newly_pressed() & (MOUSE_LEFT | MOUSE_RIGHT | MOUSE_MIDDLE))) {
      overlay_help_open = false;
      mouse_buttons &= ~mouse_newly_pressed();  // the click closes the help and is spent
    }
  }
  if (pending.active && locate_search_run(&pending.search, PLACE_SLICE_SECONDS)) finish_pending(app);
  navigation_block_keys(open_at_start || travel_box.open || help_at_start || overlay_help_open);
  if (!flying) return false;
  flight_time += dt;
  LongReal left, right;
  flight_path_view(&path, flight_time, &left, &right);
  LongReal_free(app->left_x);
  LongReal_free(app->right_x);
  app->left_x = left;
  app->right_x = right;
  if (flight_time >= path.duration) stop_flight();
  return true;
}

bool travel_fly_to(AppState* app, LongReal left, LongReal right, Ord tie, const LocatePath* tie_path) {
  LongReal tie0, tie1;
  if (tie_path) {
    locate_path_x(*tie_path, app->left_x, app->right_x, &tie0);
    locate_path_x(*tie_path, left, right, &tie1);
  } else {
    if (!locate_ordinal(tie, app->left_x, app->right_x, &tie0, LOCATE_DEPTH)) return false;
    if (!locate_ordinal(tie, left, right, &tie1, LOCATE_DEPTH)) {
      LongReal_free(tie0);
      return false;
    }
  }
  stop_flight();
  FlightPath next;
  const bool ok = flight_path_begin(&next, app->left_x, app->right_x, left, right, tie0, tie1, window_width) != 0;
  LongReal_free(tie0);
  LongReal_free(tie1);
  if (!ok) return false;
  drop_back();
  back_left = flight_copy(app->left_x);
  back_right = flight_copy(app->right_x);
  back_tie = Ord_copy(tie);
  have_back = true;
  path = next;
  flying = true;
  flight_time = 0;
  return true;
}

bool travel_goto(AppState* app, Ord target, PlaceCheck* why) {
  font_refresh_named(window_height);
  LocatePath path;
  const PlaceCheck check = locate_path(target, &path, FLIGHT_LOCATE_DEPTH);
  if (why) *why = check;
  if (check != PlaceCheck::OK) return false;
  LongReal left, right;
  bool ok = flight_final_view_on_path(target, path, window_width, font_line_height, &left, &right, why) != 0;
  if (ok) {
    ok = travel_fly_to(app, left, right, target, &path);
    LongReal_free(left);
    LongReal_free(right);
  }
  locate_path_free(&path);
  return ok;
}

bool travel_fly_home(AppState* app) {
  const double W = window_width;
  LongReal left = LongReal_fromdouble(0.1 * W), right = LongReal_fromdouble(0.9 * W);
  // 0 sits at the left end of every view: it ties any view to the home view.
  const bool ok = travel_fly_to(app, left, right, Ord{});
  LongReal_free(left);
  LongReal_free(right);
  return ok;
}

char* travel_copy_text(AppState* app, bool full_form) {
  bool found = false;
  Ord o = focus_readout_ordinal(float(window_width / 2), current_view(app), &found);
  if (!found) return nullptr;
  char* text = Ord_markup(o, TRAVEL_COPY_ROW);
  Ord_free(o);
  const size_t n = std::strlen(text);
  if (full_form || n <= TRAVEL_COPY_FULL_MAX) return text;
  const std::string compact = markup_brief(std::string_view(text, n));
  std::free(text);
  char* out = static_cast<char*>(mem_alloc(compact.size() + 1));
  std::memcpy(out, compact.c_str(), compact.size() + 1);
  return out;
}
