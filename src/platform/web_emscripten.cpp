// The browser back end: the canvas's WebGL context (drawn through Emscripten's
// emulation of fixed-function GL), the page's keyboard, pointer, wheel and
// size turned into the same input state the SDL back end fills, the
// clipboard, and the page's address and downloads. The html5 callbacks only
// queue what they see; pump_events reads the queue in order once per frame,
// as the desktop reads SDL's queue, so a frame sees the same state on both.
//
// [SECTION] index: queue, keys, callbacks, window, pump, SDL calls, page.
#include <GL/gl.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/text_input.h"
#include "platform/web_page.h"
#include "platform/web_sdl.h"
#include "platform/window.h"

namespace {

// ---- [queue] ----

enum class Kind : uint8_t { KEY_DOWN, KEY_UP, TEXT, PASTE, MOVE, BUTTON_DOWN, BUTTON_UP, WHEEL, ZOOM, BLUR };

struct WebEvent {
  Kind kind;
  SDL_Keycode key;
  uint16_t mod;
  int32_t x, y;    // pointer position, canvas pixels; a wheel's y: +1 up, -1 down
  int32_t dx, dy;  // pointer movement, canvas pixels
  uint8_t button;  // SDL's numbering: 1 left, 2 middle, 3 right
  double efolds;   // WHEEL, ZOOM: zoom asked for about x (ZOOM: x < 0 is the centre line)
  char text[TEXT_INPUT_MAX_TEXT + 1];
  std::string paste;
};

// Events since the last pump. Bounded like the text queue: a frame that falls
// far behind loses the oldest moves rather than memory.
constexpr size_t QUEUE_LIMIT = 4096;
std::vector<WebEvent> queued;
bool relative_mode = false;

void enqueue(const WebEvent& e) {
  if (queued.size() >= QUEUE_LIMIT) queued.erase(queued.begin());
  queued.push_back(e);
}

double pixel_ratio() { return emscripten_get_device_pixel_ratio(); }

// ---- [keys] ----

struct CodeKey {
  const char* code;  // KeyboardEvent.code
  SDL_Keycode key;
};

constexpr CodeKey NAMED_KEYS[] = {
    {"Enter", SDLK_RETURN},       {"Escape", SDLK_ESCAPE},       {"Backspace", SDLK_BACKSPACE},
    {"Tab", SDLK_TAB},            {"Space", ' '},                {"Delete", SDLK_DELETE},
    {"Minus", '-'},               {"Equal", '='},                {"BracketLeft", '['},
    {"BracketRight", ']'},        {"Backslash", '\\'},           {"Semicolon", ';'},
    {"Quote", '\''},              {"Backquote", '`'},            {"Comma", ','},
    {"Period", '.'},              {"Slash", '/'},                {"Insert", SDLK_INSERT},
    {"Home", SDLK_HOME},          {"PageUp", SDLK_PAGEUP},       {"End", SDLK_END},
    {"PageDown", SDLK_PAGEDOWN},  {"ArrowRight", SDLK_RIGHT},    {"ArrowLeft", SDLK_LEFT},
    {"ArrowDown", SDLK_DOWN},     {"ArrowUp", SDLK_UP},          {"NumpadDivide", SDLK_KP_DIVIDE},
    {"NumpadEnter", SDLK_KP_ENTER}, {"ControlLeft", SDLK_LCTRL}, {"ShiftLeft", SDLK_LSHIFT},
    {"AltLeft", SDLK_LALT},       {"MetaLeft", SDLK_LGUI},       {"ControlRight", SDLK_RCTRL},
    {"ShiftRight", SDLK_RSHIFT},  {"AltRight", SDLK_RALT},       {"MetaRight", SDLK_RGUI},
};
// The usage of F1; F2 .. F12 follow it.
constexpr int F1_USAGE = 58;

// The key code SDL gives the key at this place on a US layout; 0 for keys the
// viewer has no use for.
SDL_Keycode key_of(const EmscriptenKeyboardEvent* e) {
  const char* code = e->code;
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4]) return code[3] - 'A' + 'a';
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6]) return code[5];
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    int n = std::atoi(code + 1);
    if (n >= 1 && n <= 12) return sdl_key_from_usage(F1_USAGE + n - 1);
  }
  for (const CodeKey& k : NAMED_KEYS)
    if (std::strcmp(k.code, code) == 0) return k.key;
  // No code (some virtual keyboards): the key's name, where it is a code's.
  if (!code[0])
    for (const CodeKey& k : NAMED_KEYS)
      if (std::strcmp(k.code, e->key) == 0) return k.key;
  // No code (some virtual keyboards): a single ASCII character names the key.
  const unsigned char c = static_cast<unsigned char>(e->key[0]);
  if (c >= 32 && c < 127 && !e->key[1]) return std::tolower(c);
  return 0;
}

uint16_t mod_of(const EmscriptenKeyboardEvent* e) {
  return uint16_t((e->ctrlKey ? KMOD_LCTRL : 0) | (e->shiftKey ? KMOD_LSHIFT : 0) | (e->altKey ? KMOD_LALT : 0) |
                  (e->metaKey ? KMOD_LGUI : 0));
}

// A key's text: one character, typed without Ctrl or Cmd (AltGr reads as
// Ctrl+Alt on some systems and types text).
bool is_text(const EmscriptenKeyboardEvent* e) {
  if ((e->ctrlKey && !e->altKey) || e->metaKey) return false;
  const unsigned char c = static_cast<unsigned char>(e->key[0]);
  if (c < 32 || c == 127) return false;
  size_t n = std::strlen(e->key);
  size_t chars = 0;
  for (size_t i = 0; i < n; i++) chars += (static_cast<unsigned char>(e->key[i]) & 0xC0) != 0x80;
  return chars == 1;
}

// ---- [callbacks] ----

// Whether the page's text field for the go-to box has the focus: it then
// takes the typed characters itself (and so the phone's keyboard shows) and
// hands them over through its input event.
bool typing_field_focused() {
  return EM_ASM_INT({ return document.activeElement && document.activeElement.id == "typing" ? 1 : 0; }) != 0;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
  const SDL_Keycode key = key_of(e);
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (is_text(e) && typing_field_focused()) return false;
  if (key) {
    WebEvent w{};
    w.kind = down ? Kind::KEY_DOWN : Kind::KEY_UP;
    w.key = key;
    w.mod = mod_of(e);
    enqueue(w);
  }
  if (down && is_text(e)) {
    WebEvent t{};
    t.kind = Kind::TEXT;
    std::snprintf(t.text, sizeof t.text, "%s", e->key);
    enqueue(t);
  }
  // The browser keeps its shortcuts (Ctrl+C must reach the copy event, Ctrl+V
  // the paste event, F5, F12); the viewer's keys do not scroll or search.
  const bool shortcut = e->ctrlKey || e->metaKey || std::strncmp(e->code, "F", 1) == 0 ||
                        std::strcmp(e->code, "Tab") == 0;
  return key && !shortcut;
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
  const double r = pixel_ratio();
  WebEvent w{};
  w.x = int32_t(double(e->clientX) * r);
  w.y = int32_t(double(e->clientY) * r);
  w.dx = int32_t(double(e->movementX) * r);
  w.dy = int32_t(double(e->movementY) * r);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    w.kind = Kind::MOVE;
  } else {
    w.kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::BUTTON_DOWN : Kind::BUTTON_UP;
    // The page numbers left, middle, right 0, 1, 2; SDL 1, 2, 3.
    w.button = uint8_t(e->button + 1);
  }
  enqueue(w);
  // A press also moves: the frame sees where it happened.
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    WebEvent m = w;
    m.kind = Kind::MOVE;
    m.dx = m.dy = 0;
    queued.insert(queued.end() - 1, m);
  }
  return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
}

// A wheel's delta for one notch of a mouse wheel, by the event's unit
// (pixels, lines, pages); trackpads send fractions of it.
constexpr double WHEEL_NOTCH[3] = {100.0, 3.0, 1.0};

// The wheel and a trackpad's pinch (which the page sees as a wheel turn with
// Ctrl) zoom the line about the pointer, never the page; over the notation
// rows a turn still reads as a click (the wheel bits).
EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void*) {
  if (e->deltaY == 0) return true;
  const double r = pixel_ratio();
  WebEvent m{};
  m.kind = Kind::MOVE;
  m.x = int32_t(double(e->mouse.clientX) * r);
  m.y = int32_t(double(e->mouse.clientY) * r);
  if (!relative_mode) enqueue(m);
  WebEvent w = m;
  w.kind = Kind::WHEEL;
  w.y = e->deltaY < 0 ? 1 : -1;  // the page's delta grows downwards; SDL's y upwards
  const unsigned mode = e->deltaMode < 3 ? e->deltaMode : 0;
  w.efolds = -e->deltaY / WHEEL_NOTCH[mode] * POINTER_NOTCH_EFOLDS;
  enqueue(w);
  return true;
}

// ---- touch ----

// One finger is the left button (a tap a click, a drag a drag); two pinch.
int touch_fingers = 0;
bool touch_button = false;
int32_t touch_last_x = 0, touch_last_y = 0;
double pinch_distance = 0;
// Set at a finger's press: the drag it starts is measured from the centre, as
// if the finger had pressed there (the mouse's first offsets include the
// pointer's distance from the centre, which a finger's drag must not jump by).
bool centre_on_drag = false;

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
  const double r = pixel_ratio();
  const bool ending = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
  int32_t xs[2] = {0, 0}, ys[2] = {0, 0};
  int fingers = 0;
  for (int i = 0; i < e->numTouches; i++) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (ending && t.isChanged) continue;
    if (fingers < 2) {
      xs[fingers] = int32_t(double(t.clientX) * r);
      ys[fingers] = int32_t(double(t.clientY) * r);
    }
    fingers++;
  }
  auto release = [&]() {
    if (!touch_button) return;
    WebEvent u{};
    u.kind = Kind::BUTTON_UP;
    u.button = 1;
    enqueue(u);
    touch_button = false;
  };
  if (fingers == 1 && touch_fingers == 0) {
    WebEvent m{};
    m.kind = Kind::MOVE;
    m.x = xs[0];
    m.y = ys[0];
    enqueue(m);
    WebEvent d = m;
    d.kind = Kind::BUTTON_DOWN;
    d.button = 1;
    enqueue(d);
    touch_button = true;
    centre_on_drag = true;
  } else if (fingers == 1 && touch_button) {
    WebEvent m{};
    m.kind = Kind::MOVE;
    m.x = xs[0];
    m.y = ys[0];
    m.dx = xs[0] - touch_last_x;
    m.dy = ys[0] - touch_last_y;
    enqueue(m);
  } else if (fingers >= 2) {
    release();  // a second finger ends the drag: the two pinch
    const double d = std::hypot(double(xs[1] - xs[0]), double(ys[1] - ys[0]));
    if (touch_fingers >= 2 && pinch_distance > 0 && d > 0) {
      WebEvent z{};
      z.kind = Kind::ZOOM;
      z.x = (xs[0] + xs[1]) / 2;
      z.efolds = std::log(d / pinch_distance);
      enqueue(z);
    }
    pinch_distance = d;
  }
  if (fingers == 0) release();
  if (fingers == 1) {
    touch_last_x = xs[0];
    touch_last_y = ys[0];
  }
  touch_fingers = fingers;
  return true;  // the canvas owns its gestures: no scrolling, no page zoom, no mouse events after
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
  WebEvent w{};
  w.kind = Kind::BLUR;
  enqueue(w);
  return false;
}

}  // namespace

// Called by the page's paste listener and its text field: the text whole, as
// one paste.
extern "C" EMSCRIPTEN_KEEPALIVE void web_paste(const char* utf8) {
  WebEvent t{};
  t.kind = Kind::PASTE;
  t.paste = utf8;
  enqueue(t);
}

// The page's zoom buttons: e-folds about the centre line.
extern "C" EMSCRIPTEN_KEEPALIVE void web_zoom(double efolds) {
  WebEvent z{};
  z.kind = Kind::ZOOM;
  z.x = -1;
  z.efolds = efolds;
  enqueue(z);
}

// A key pressed and released, for the page's text field (a phone keyboard's
// Backspace comes as an input event, not as a key).
extern "C" EMSCRIPTEN_KEEPALIVE void web_key(int32_t key) {
  WebEvent k{};
  k.kind = Kind::KEY_DOWN;
  k.key = key;
  enqueue(k);
  k.kind = Kind::KEY_UP;
  enqueue(k);
}

namespace {

// ---- [window] ----

// The canvas's size in device pixels: its CSS size (the whole window) times
// the pixel ratio, so that one drawn pixel is one pixel of the screen.
void canvas_pixels(int32_t* w, int32_t* h) {
  const double r = pixel_ratio();
  double cw = 0, ch = 0;
  emscripten_get_element_css_size("#canvas", &cw, &ch);
  *w = int32_t(cw * r + 0.5);
  *h = int32_t(ch * r + 0.5);
  if (*w < 1) *w = 1;
  if (*h < 1) *h = 1;
}

void follow_canvas_size() {
  int32_t w = 0, h = 0;
  canvas_pixels(&w, &h);
  if (w == window_width && h == window_height) return;
  emscripten_set_canvas_element_size("#canvas", w, h);
  reshape(w, h);
}

}  // namespace

int32_t GRAPHICS(int32_t, int32_t, const char* title) {
  int32_t w = 0, h = 0;
  canvas_pixels(&w, &h);
  emscripten_set_canvas_element_size("#canvas", w, h);
  // The emulation of fixed-function GL sets itself up on a context made by
  // Emscripten's Browser (as its SDL 1.2 makes it); one made through html5.h
  // would lack the emulation's buffers.
  const int made = EM_ASM_INT({
    var ctx = Browser.createContext(Module["canvas"], true, true,
                                    {antialias : false, alpha : false, depth : true, stencil : false});
    if (!ctx) return 0;
    document.title = UTF8ToString($0);
    // Pasted text reaches the go-to box as typed text.
    document.addEventListener("paste", function(e) {
      var text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
      if (!text) return;
      var n = lengthBytesUTF8(text) + 1;
      var p = _malloc(n);
      stringToUTF8(text, p, n);
      _web_paste(p);
      _free(p);
      e.preventDefault();
    });
    return 1;
  }, title);
  if (!made) {
    std::fputs("ordline: this browser gives the page no WebGL\n", stderr);
    return 0;
  }
  window = nullptr;
  gl_context = nullptr;

  window_gl_defaults();
  reshape(w, h);
  glLoadIdentity();
  input_clear_keys();

  const char* const doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  const char* const win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(doc, nullptr, true, on_key);
  emscripten_set_keyup_callback(doc, nullptr, true, on_key);
  emscripten_set_mousedown_callback("#canvas", nullptr, true, on_mouse);
  // Moves and releases anywhere: a drag may leave the canvas.
  emscripten_set_mouseup_callback(win, nullptr, true, on_mouse);
  emscripten_set_mousemove_callback(win, nullptr, true, on_mouse);
  emscripten_set_wheel_callback("#canvas", nullptr, true, on_wheel);
  emscripten_set_touchstart_callback("#canvas", nullptr, true, on_touch);
  emscripten_set_touchmove_callback("#canvas", nullptr, true, on_touch);
  emscripten_set_touchend_callback("#canvas", nullptr, true, on_touch);
  emscripten_set_touchcancel_callback("#canvas", nullptr, true, on_touch);
  emscripten_set_blur_callback(win, nullptr, true, on_blur);
  return 1;
}

// ---- [pump] ----

int32_t pump_events() {
  input_pump_begin();
  follow_canvas_size();
  for (const WebEvent& e : queued) {
    switch (e.kind) {
      case Kind::KEY_DOWN:
      case Kind::KEY_UP:
        input_key_event(key_index(e.key), e.kind == Kind::KEY_DOWN);
        if (e.kind == Kind::KEY_DOWN) text_input_push_key(e.key, e.mod);
        break;
      case Kind::TEXT:
        text_input_push_text(e.text);
        break;
      case Kind::PASTE:
        text_input_push_paste(e.paste.data(), e.paste.size());
        break;
      case Kind::ZOOM:
        input_pointer_zoom_event(e.efolds, e.x < 0 ? window_width / 2 : e.x);
        break;
      case Kind::MOVE:
        if (relative_mode) {
          mouse_x += e.dx;
          mouse_y += e.dy;
        } else {
          mouse_x = e.x;
          mouse_y = e.y;
        }
        break;
      case Kind::BUTTON_DOWN:
      case Kind::BUTTON_UP:
        input_button_event(mouse_bit(e.button), e.kind == Kind::BUTTON_DOWN);
        break;
      case Kind::WHEEL:
        input_wheel_event(e.y);
        input_pointer_zoom_event(e.efolds, e.x);
        break;
      case Kind::BLUR:
        // Keys released while another window had the focus never report it.
        for (int i = 0; i < KEY_TABLE_SIZE; i++)
          if (key_table[i]) input_key_event(i, false);
        mouse_buttons &= ~(MOUSE_LEFT | MOUSE_RIGHT | MOUSE_MIDDLE | MOUSE_X1 | MOUSE_OTHER);
        break;
    }
  }
  queued.clear();
  input_update_modifiers();
  return 0;  // a page is never quit from inside
}

// ---- [SDL calls] ----

int SDL_SetClipboardText(const char* text) {
  // The key press that asked for it has just happened, which lets the page
  // write the clipboard; where the browser refuses, the copy command of a
  // hidden text field is the older way.
  EM_ASM({
    var text = UTF8ToString($0);
    var old_way = function() {
      var area = document.createElement("textarea");
      area.value = text;
      area.style.position = "fixed";
      area.style.opacity = "0";
      document.body.appendChild(area);
      area.select();
      try {
        document.execCommand("copy");
      } catch (e) {
      }
      document.body.removeChild(area);
      document.getElementById("canvas").focus();
    };
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(text).catch(old_way);
    else
      old_way();
  }, text);
  return 0;
}

void SDL_free(void* p) { std::free(p); }

int SDL_SetRelativeMouseMode(SDL_bool enabled) {
  if (enabled == SDL_TRUE && !relative_mode && centre_on_drag && touch_button) {
    mouse_x = window_width / 2;
    mouse_y = window_height / 2;
  }
  if (enabled == SDL_TRUE) centre_on_drag = false;
  relative_mode = enabled == SDL_TRUE;
  return 0;
}

SDL_bool SDL_GetRelativeMouseMode() { return relative_mode ? SDL_TRUE : SDL_FALSE; }

// ---- [page] ----

namespace {
// The address, whole (fragment 0) or its fragment after the '#' (1).
std::string address_part(int fragment) {
  char* text = reinterpret_cast<char*>(intptr_t(EM_ASM_INT({
    var h = window.location.hash;
    var s = $0 ? (h.length > 0 ? h.substring(1) : "") : window.location.href;
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  }, fragment)));
  std::string out = text ? text : "";
  std::free(text);
  return out;
}
}  // namespace

std::string web_page_fragment() { return address_part(1); }
std::string web_page_address() { return address_part(0); }

void web_page_set_fragment(const char* text) {
  EM_ASM({ history.replaceState(null, "", "#" + UTF8ToString($0)); }, text);
}

void web_page_download_png(const uint8_t* rgba, int32_t width, int32_t height, const char* name) {
  EM_ASM({
    var w = $1;
    var h = $2;
    var canvas = document.createElement("canvas");
    canvas.width = w;
    canvas.height = h;
    var c2d = canvas.getContext("2d");
    var image = c2d.createImageData(w, h);
    var row = w * 4;
    for (var y = 0; y < h; y++) {
      var from = $0 + (h - 1 - y) * row;
      image.data.set(HEAPU8.subarray(from, from + row), y * row);
    }
    for (var i = 3; i < image.data.length; i += 4) image.data[i] = 255;
    c2d.putImageData(image, 0, 0);
    var name = UTF8ToString($3);
    canvas.toBlob(function(blob) {
      var a = document.createElement("a");
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      document.body.removeChild(a);
      setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
    }, "image/png");
  }, rgba, width, height, name);
}
