// The browser build's stand-in for the few SDL2 names the viewer's code uses:
// key codes and modifier bits with SDL2's values (the go-to controls compare
// key events against them and the key table is indexed by them), and the calls
// the app makes for the clipboard, pointer capture and the buffer swap, which
// the browser back end (platform/web_emscripten.cpp) carries out. The browser
// build reaches it through <SDL.h> (platform/web/SDL.h); nothing else of SDL
// exists there. Owns no state.
#pragma once
#include <cstdint>

using SDL_Keycode = int32_t;
struct SDL_Window;
using SDL_GLContext = void*;

enum SDL_bool { SDL_FALSE = 0, SDL_TRUE = 1 };

// Key codes: printable keys are their (unshifted) character; the others are
// their USB HID usage with this bit set.
constexpr SDL_Keycode SDLK_SCANCODE_MASK = 1 << 30;
constexpr SDL_Keycode sdl_key_from_usage(int usage) { return usage | SDLK_SCANCODE_MASK; }

constexpr SDL_Keycode SDLK_BACKSPACE = 8, SDLK_TAB = 9, SDLK_RETURN = 13, SDLK_ESCAPE = 27,
                      SDLK_SPACE = ' ', SDLK_SLASH = '/', SDLK_DELETE = 127;
constexpr SDL_Keycode SDLK_a = 'a', SDLK_c = 'c', SDLK_g = 'g', SDLK_v = 'v';
constexpr SDL_Keycode SDLK_F1 = sdl_key_from_usage(58), SDLK_INSERT = sdl_key_from_usage(73),
                      SDLK_HOME = sdl_key_from_usage(74), SDLK_PAGEUP = sdl_key_from_usage(75),
                      SDLK_END = sdl_key_from_usage(77), SDLK_PAGEDOWN = sdl_key_from_usage(78),
                      SDLK_RIGHT = sdl_key_from_usage(79), SDLK_LEFT = sdl_key_from_usage(80),
                      SDLK_DOWN = sdl_key_from_usage(81), SDLK_UP = sdl_key_from_usage(82),
                      SDLK_KP_DIVIDE = sdl_key_from_usage(84), SDLK_KP_ENTER = sdl_key_from_usage(88),
                      SDLK_LCTRL = sdl_key_from_usage(224), SDLK_LSHIFT = sdl_key_from_usage(225),
                      SDLK_LALT = sdl_key_from_usage(226), SDLK_LGUI = sdl_key_from_usage(227),
                      SDLK_RCTRL = sdl_key_from_usage(228), SDLK_RSHIFT = sdl_key_from_usage(229),
                      SDLK_RALT = sdl_key_from_usage(230), SDLK_RGUI = sdl_key_from_usage(231);

// Modifier bits of a key event.
constexpr uint16_t KMOD_LSHIFT = 0x0001, KMOD_RSHIFT = 0x0002, KMOD_LCTRL = 0x0040, KMOD_RCTRL = 0x0080,
                   KMOD_LALT = 0x0100, KMOD_RALT = 0x0200, KMOD_LGUI = 0x0400, KMOD_RGUI = 0x0800;
constexpr uint16_t KMOD_SHIFT = KMOD_LSHIFT | KMOD_RSHIFT, KMOD_CTRL = KMOD_LCTRL | KMOD_RCTRL,
                   KMOD_ALT = KMOD_LALT | KMOD_RALT, KMOD_GUI = KMOD_LGUI | KMOD_RGUI;

// The clipboard: writing goes to the browser's clipboard; reading is never
// possible without asking (the browser's paste event brings pasted text as
// typed text instead), so there is never clipboard text to read here.
int SDL_SetClipboardText(const char* text);
inline SDL_bool SDL_HasClipboardText() { return SDL_FALSE; }
inline char* SDL_GetClipboardText() { return nullptr; }
void SDL_free(void* p);

// Relative mode: pointer moves add to the position instead of setting it, so
// a drag goes on past the canvas edge.
int SDL_SetRelativeMouseMode(SDL_bool enabled);
SDL_bool SDL_GetRelativeMouseMode();

// The browser shows the frame when the frame function returns; nothing to swap.
inline void SDL_GL_SwapWindow(SDL_Window*) {}
