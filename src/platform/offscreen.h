// A GL context with no display and no visible window, for pictures of frames:
// SDL's offscreen video driver gives a context and a surface of the picture's
// size through EGL (Mesa's software rasteriser where there is no GPU). Owns the
// hidden window (its surface takes the drawing) and its context.
#pragma once
#include <cstddef>
#include <cstdint>

// Largest sides this GL can draw and read back: the smallest of the viewport,
// texture and renderbuffer limits.
struct OffscreenLimits {
  int32_t width;
  int32_t height;
};

// Starts SDL with the offscreen driver, makes a GL context current on a hidden
// width x height window, with the state GRAPHICS sets, the pixel projection of
// reshape (window_width and window_height follow the picture) and a cleared
// back buffer. On failure writes one line (no newline) into why and returns
// false, with nothing left open; a size beyond the GL limits is refused before
// any surface of that size is asked for.
bool offscreen_open(int32_t width, int32_t height, char* why, size_t why_size);
// The limits found by the last offscreen_open.
OffscreenLimits offscreen_limits();
// Deletes the context and the window, and quits SDL.
void offscreen_close();
