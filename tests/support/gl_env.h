// A real window with a real GL context on the X display (Xvfb under make test),
// for tests that draw and read pixels back.
#pragma once
#include <cstdint>
#include <vector>

// Opens (or resizes) a w x h window with a current GL context and the pixel
// projection of reshape. Returns false, with the reason in *why, when no X
// display can be reached.
bool test_gl_open(int w, int h, const char** why = nullptr);
void test_gl_close();
// A small GL context with the built-in font loaded (once per process) and the
// viewer's named fonts made for a window of the given height, "normal"
// selected: for measuring the overlay as the viewer lays it out.
bool test_gl_fonts(int window_height, const char** why = nullptr);

// Clears colour and depth to black and loads the identity.
void test_gl_clear();

// Colour 0xRRGGBB of window pixel (x, y), y downwards, read from the back buffer.
uint32_t test_read_pixel(int x, int y);
// The whole back buffer, row 0 at the top, 0xRRGGBB per pixel.
std::vector<uint32_t> test_read_frame(int* w, int* h);
