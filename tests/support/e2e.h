// Driving the real viewer binary on the X display: start it, find its window,
// send input with xdotool, take screenshots with ImageMagick, wait for its end.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row 0 at the top
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  // Pixels inside the rectangle [x0, x1) x [y0, y1) whose colour is exactly c.
  int count(uint32_t c, int x0, int y0, int x1, int y1) const;
  // Brightest channel among the rectangle's pixels whose colour has the hue of
  // `colour` (each channel proportional within a small tolerance), 0 if none.
  // Text comes through a mip-mapped atlas, so glyph edges are dimmer than the
  // colour asked for and only the brightest pixels reach it.
  int brightest(uint32_t colour, int x0, int y0, int x1, int y1) const;
  // Pixels inside the rectangle that are not black.
  int count_lit(int x0, int y0, int x1, int y1) const;
  bool save_png(const std::string& path) const;
};

struct Viewer {
  pid_t pid = -1;
  std::string window_id;
  std::string dir;  // working directory of the run (its log files land here)
  std::string out_path, err_path;
};

// Runs `cmd` through the shell, returns its standard output.
std::string sh(const std::string& cmd, int* status = nullptr);

// Starts the binary in a fresh temporary directory with the given environment
// additions ("NAME=value"); waits up to timeout_s for its window when wait_window.
bool viewer_start(Viewer* v, const std::vector<std::string>& env = {}, bool wait_window = true,
                  double timeout_s = 20.0, const char* binary = nullptr);
// Waits for the process to end; returns its exit status or -1 on timeout/signal.
int viewer_wait(Viewer* v, double timeout_s);
void viewer_kill(Viewer* v);
// Removes the run's working directory (kept when a test failed, for its logs and screenshots).
void viewer_remove_dir(Viewer* v);
std::string viewer_stdout(const Viewer* v);
std::string viewer_stderr(const Viewer* v);

// xdotool on the viewer's window.
void xdo(const std::string& args);
void xdo_window(const Viewer* v, const std::string& args);
// Gives the window the keyboard focus, then presses the key through XTEST.
void focus_and_key(const Viewer* v, const std::string& key);
bool window_geometry(const Viewer* v, int* x, int* y, int* w, int* h);
std::string window_name(const Viewer* v);

// Screenshot of the viewer's window (its client area).
Screenshot screenshot(const Viewer* v);
// A binary PPM (P6, maxval 255) as ImageMagick writes it; empty when malformed.
Screenshot screenshot_from_ppm(const std::string& data);
// Pixels that differ between two screenshots inside a rectangle.
int changed_pixels(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1);
void sleep_s(double s);
