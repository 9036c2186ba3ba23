// Pictures that ordline writes (--png, the P key): running the binary without
// a display, reading PNG files back with ImageMagick (a decoder other than the
// writer's), comparing pictures with screenshots and frames outside the boxes
// of texts that belong to the moment, and starting the viewer with arguments.
#pragma once
#include <string>
#include <vector>

#include "support/e2e.h"

struct Box {
  int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};

// The picture in a PNG file, or an empty one (width 0) when it cannot be read.
Screenshot picture_load(const std::string& path);
// The same, from 0xRRGGBB pixels read back from GL.
Screenshot picture_of(const std::vector<uint32_t>& pixels, int w, int h);

// Pixels that differ between two pictures of the same size outside the boxes;
// -1 when the sizes differ. *first receives the first differing pixel.
long pictures_differ(const Screenshot& a, const Screenshot& b, const std::vector<Box>& skip = {},
                     std::string* first = nullptr);

// The box of the frame-rate text in a W x H window, and of the status line the
// P key writes, measured with the viewer's own fonts (needs the GL display).
Box frame_rate_box(int w, int h);
Box status_box(int w, int h);

// Runs build/ordline with these arguments in `dir` with no display (DISPLAY and
// WAYLAND_DISPLAY unset); returns its exit status, standard error in *err.
int ordline_headless(const std::vector<std::string>& args, const std::string& dir, std::string* err);
// The same on the test's display.
int ordline_on_display(const std::vector<std::string>& args, const std::string& dir, std::string* err);

// Starts the viewer (as viewer_start) with these arguments on its command line.
bool viewer_start_args(Viewer* v, const std::vector<std::string>& args);

// A fresh directory under /tmp, and its removal.
std::string picture_dir();
void picture_dir_remove(const std::string& dir);
// File names in dir, sorted.
std::vector<std::string> files_in(const std::string& dir);
