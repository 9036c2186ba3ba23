// The polled input state: keys held now and one pump ago, mouse buttons (with
// one-frame wheel bits), pointer position, and the ctrl/shift summaries.
// pump_events (the SDL or the browser back end) fills it; everything else
// only reads it.
#pragma once
#include <SDL.h>

#include <cstdint>

constexpr int KEY_TABLE_SIZE = 512;

extern uint8_t key_table[KEY_TABLE_SIZE];
extern uint8_t prev_key_table[KEY_TABLE_SIZE];
extern uint32_t mouse_buttons;
extern uint32_t prev_mouse_buttons;
extern int32_t mouse_x;
extern int32_t mouse_y;
extern uint8_t ctrl;
extern uint8_t shift;
// Zoom asked for by the pointer in the last pump (the page's wheel, a
// trackpad's pinch, two fingers pinching), in e-folds (> 0 in), about the
// window x pointer_zoom_x. Always 0 on the desktop, whose wheel acts as a
// button. A wheel notch asks for POINTER_NOTCH_EFOLDS: as far as Z held for a
// tenth of a second zooms (the keys' rate, 3 e-folds per second).
constexpr double POINTER_NOTCH_EFOLDS = 0.3;
extern double pointer_zoom;
extern int32_t pointer_zoom_x;

// Key indexes read by the system.
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_A = 'a', KEY_M = 'm', KEY_Q = 'q', KEY_S = 's', KEY_X = 'x', KEY_Z = 'z';
constexpr int KEY_RIGHT = 79 + 128, KEY_LEFT = 80 + 128, KEY_DOWN = 81 + 128, KEY_UP = 82 + 128;
constexpr int KEY_LCTRL = 224 + 128, KEY_LSHIFT = 225 + 128, KEY_RCTRL = 228 + 128, KEY_RSHIFT = 229 + 128;

// Mouse bits.
constexpr uint32_t MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_WHEEL_UP = 4, MOUSE_WHEEL_DOWN = 8,
                   MOUSE_MIDDLE = 16, MOUSE_X1 = 32, MOUSE_OTHER = 64;

// Index of an SDL key code: the code itself below 2^30, scan code + 128 for a
// code formed from a scan code; -1 for codes whose index would leave the table.
int key_index(SDL_Keycode code);
uint32_t mouse_bit(uint8_t sdl_button);

inline bool key_held(int index) { return key_table[index] != 0; }
inline bool key_newly_pressed(int index) { return key_table[index] && !prev_key_table[index]; }
inline uint32_t mouse_newly_pressed() { return mouse_buttons & ~prev_mouse_buttons; }

void input_clear_keys();
// Clears the whole input state (keys, mouse, modifiers); for tests and scripts.
void input_reset();

// The pump's first steps: this state becomes the previous one, the wheel bits
// of the last pump are dropped, and so are the keys and buttons whose press and
// release both came in the last pump (they read as held for that one frame). Scripts that set the state themselves
// call it where the pump would run.
void input_advance();
// The pump's last step: ctrl and shift from the four modifier keys.
void input_update_modifiers();

// The steps every back end's pump_events takes, in this order: begin (the
// state of the last pump becomes the previous one), one call per key, button
// or wheel event as it arrives, then input_update_modifiers. A key or button
// pressed and released within one pump reads as held for that frame.
void input_pump_begin();
void input_key_event(int index, bool down);  // index from key_index; -1 is dropped
void input_button_event(uint32_t bit, bool down);
void input_wheel_event(int32_t y);  // > 0 up, < 0 down
// Adds e-folds of zoom about window x (the last call's x is kept).
void input_pointer_zoom_event(double efolds, int32_t x);

// Reads the back end's events (SDL's queue; the browser's) into the state. A
// press counts as newly pressed in the frame after the pump that saw it, even
// when its release came in the same pump; such a key or button reads as
// released from the next pump on. Returns 1 when a quit event was read (SDL is
// then shut down), else 0.
int32_t pump_events();
