/*
 * Runs ordline through the shell and compares the pictures it writes pixel by pixel. Both run
 * functions and the viewer's start share one quoted command line, and the runs collect standard
 * error through a temporary file. The text boxes come from font measurements, which open or resize
 * the shared GL window to 64 x 64, so read a frame back before asking for a box.
 */
#include "support/picture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "support/gl_env.h"
#include "text/draw.h"
#include "text/font.h"
#include "text/text_state.h"

namespace {

// Closes the quotes around each apostrophe and reopens them: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string command_line(const std::vector<std::string>& args) {
  std::string cmd = quoted(ORDLINE_BIN);
  for (const std::string& a : args) cmd += " " + quoted(a);
  return cmd;
}

// The prefix enters the command unquoted and must end in a space unless empty. Give dir as an
// absolute path: the shell opens err_path after the cd, fopen from the test's own directory.
int run_in(const std::string& prefix, const std::vector<std::string>& args, const std::string& dir,
           std::string* err) {
  std::string err_path = dir + "/.stderr";
  int status = -1;
  sh("cd " + quoted(dir) + " && " + prefix + command_line(args) + " >/dev/null 2>" + quoted(err_path), &status);
  FILE* f = std::fopen(err_path.c_str(), "rb");
  std::string text;
  if (f) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  // Removed before returning, so that files_in does not list it among ordline's files.
  std::remove(err_path.c_str());
  if (err) *err = text;
  return status;
}

// Line height and frame-rate text width of the viewer's fonts at height h.
void measure(int h, int* L, int* fps_w) {
  *L = 0;
  *fps_w = 0;
  // Without GL both stay 0, which makes the boxes empty: nothing is skipped.
  if (!test_gl_fonts(h)) return;
  *L = int(font_line_height);
  *fps_w = int(text_width("00000.0 fps"));
}

}  // namespace

Screenshot picture_load(const std::string& path) {
  return screenshot_from_ppm(sh("/usr/bin/convert " + quoted(path) + " -depth 8 ppm:- 2>/dev/null"));
}

Screenshot picture_of(const std::vector<uint32_t>& pixels, int w, int h) {
  Screenshot s;
  s.width = w;
  s.height = h;
  s.pixels = pixels;
  return s;
}

long pictures_differ(const Screenshot& a, const Screenshot& b, const std::vector<Box>& skip, std::string* first) {
  // Two empty pictures also give -1, so two failed loads never pass as equal.
  if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
  long n = 0;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) {
      bool skipped = false;
      for (const Box& k : skip) skipped |= x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1;
      if (skipped || a.at(x, y) == b.at(x, y)) continue;
      if (n++ == 0 && first) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%d, %d): %06X against %06X", x, y, a.at(x, y), b.at(x, y));
        *first = buf;
      }
    }
  return n;
}

Box frame_rate_box(int w, int h) {
  int L = 0, fps_w = 0;
  measure(h, &L, &fps_w);
  (void)w;
  // The fourth text line from the bottom: with h = 480 and L = 16, rows 416 to 431.
  return {0, h - 4 * L, fps_w + 2, h - 3 * L};
}

Box status_box(int w, int h) {
  int L = 0, fps_w = 0;
  measure(h, &L, &fps_w);
  return {w / 2, h - 2 * L, w, h - L};
}

int ordline_headless(const std::vector<std::string>& args, const std::string& dir, std::string* err) {
  return run_in("env -u DISPLAY -u WAYLAND_DISPLAY ", args, dir, err);
}

int ordline_on_display(const std::vector<std::string>& args, const std::string& dir, std::string* err) {
  return run_in("", args, dir, err);
}

bool viewer_start_args(Viewer* v, const std::vector<std::string>& args) {
  // viewer_start runs a binary with one argument of its own: a script in
  // between passes ours instead.
  char tmpl[] = "/tmp/ordline-args-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return false;
  // With exec, ordline takes over the script's process instead of running as the shell's child.
  std::string script = "#!/bin/sh\nexec " + command_line(args) + "\n";
  bool written = write(fd, script.data(), script.size()) == ssize_t(script.size());
  close(fd);
  std::string path = tmpl;
  // mkstemp creates the file without execute permission.
  if (!written || chmod(path.c_str(), 0755) != 0) return false;
  bool ok = viewer_start(v, {}, true, 20.0, path.c_str());
  std::remove(path.c_str());
  return ok;
}

std::string picture_dir() {
  char tmpl[] = "/tmp/ordline-picture-XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "";
}

void picture_dir_remove(const std::string& dir) {
  // The prefix test makes an empty name from a failed picture_dir a no-op.
  if (dir.rfind("/tmp/ordline-picture-", 0) == 0) sh("rm -rf " + quoted(dir));
}

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  // A directory that cannot be opened looks the same as an empty one.
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}
