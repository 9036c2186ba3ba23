// A GL context with no display and no visible window, for pictures of frames:
// SDL's offscreen video driver gives a context through EGL (Mesa's software
// rasteriser on a machine without a GPU), and a framebuffer object of the
// picture's size takes the drawing, so the size is bounded by the GL limits
// alone. Owns the hidden window, its context and the framebuffer object.
#pragma once
#include <cstddef>
#include <cstdint>

// Largest sides this GL can draw and read back: the smallest of the viewport,
// texture and renderbuffer limits.
struct OffscreenLimits {
  int32_t width;
  int32_t height;
};

// Starts SDL with the offscreen driver, makes a GL context current and binds a
// width x height framebuffer object with the state GRAPHICS sets, the pixel
// projection of reshape (window_width and window_height follow the picture) and
// a cleared picture. On failure writes one line (no newline) into why and
// returns false, with nothing left open.
bool offscreen_open(int32_t width, int32_t height, char* why, size_t why_size);
// The limits of the current context (valid after offscreen_open succeeded or failed on size).
OffscreenLimits offscreen_limits();
// Deletes the framebuffer object, the context and the window, and quits SDL.
void offscreen_close();
