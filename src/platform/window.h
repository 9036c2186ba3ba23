// The one window, its GL context and the 2D pixel projection (x right, y down,
// one unit per pixel). GRAPHICS opens them once; reshape follows size changes.
#pragma once
#include <SDL.h>

#include <cstdint>

extern int32_t window_width;   // 0 until GRAPHICS has run
extern int32_t window_height;  // never below 1 once set
extern SDL_Window* window;
extern SDL_GLContext gl_context;

// Opens the window (width 0, height 0: 0.6 of display 0's height, 4:3, at its
// top-left corner). Returns 1 when the window is open. On failure it prints the
// cause on standard error and returns 0.
int32_t GRAPHICS(int32_t width, int32_t height, const char* title);

// Window size for a display of the given height: 0.6 of it, 4:3.
void window_size_for_display(int32_t display_height, int32_t* width, int32_t* height);

void reshape(int32_t width, int32_t height);
// The GL state a new context starts the frames with (cleared to black, depth
// test, smooth shading, colour material); GRAPHICS and offscreen contexts.
void window_gl_defaults();

// The video driver GRAPHICS asks SDL for, from SDL_VIDEODRIVER, WAYLAND_DISPLAY
// and DISPLAY: the user's choice when set; "" (SDL's own order) in a Wayland
// session; "x11" with only an X display; null when there is no display at all.
const char* video_driver_for_session(const char* sdl_videodriver, const char* wayland_display,
                                     const char* display);

// True when SDL's video driver can show a window (not "offscreen" or "dummy").
bool video_driver_shows_windows(const char* driver);
