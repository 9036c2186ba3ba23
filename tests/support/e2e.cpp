/*
 * Tools such as xdotool and import run as shell commands through sh, while the viewer itself is
 * forked and executed directly so that its pid can be waited on and killed. viewer_start fills the
 * Viewer that the other calls share: the window functions need its window_id, and viewer_wait and
 * viewer_kill set pid to -1 once the process is reaped. Output is read back from files in the
 * run's directory, so viewer_remove_dir comes last. Screenshots arrive as PPM text from a pipe and
 * become pixel arrays for the counting functions.
 */
#include "support/e2e.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// The rectangle is clamped to the picture because at() does no bounds check; an empty or outside
// rectangle gives 0.
int Screenshot::count(uint32_t c, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); y++)
    for (int x = std::max(0, x0); x < std::min(width, x1); x++) n += at(x, y) == c;
  return n;
}

int Screenshot::brightest(uint32_t colour, int x0, int y0, int x1, int y1) const {
  const int cr = (colour >> 16) & 255, cg = (colour >> 8) & 255, cb = colour & 255;
  const int cm = std::max({cr, cg, cb});
  int best = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); y++)
    for (int x = std::max(0, x0); x < std::min(width, x1); x++) {
      uint32_t p = at(x, y);
      int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      int m = std::max({r, g, b});
      if (m == 0) continue;
      // Compares c/cm with p/m by cross-multiplying, which allows each channel about 10 levels of
      // error without division. For colour 0xFF8000, pixel (128, 64, 0) gives |64*255 - 128*128| =
      // 64, within 2550, and counts with m = 128; grey (128, 128, 128) fails on blue with 32640.
      if (std::abs(r * cm - cr * m) > 10 * cm || std::abs(g * cm - cg * m) > 10 * cm ||
          std::abs(b * cm - cb * m) > 10 * cm)
        continue;
      best = std::max(best, m);
    }
  return best;
}

int Screenshot::count_lit(int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); y++)
    for (int x = std::max(0, x0); x < std::min(width, x1); x++) n += at(x, y) != 0;
  return n;
}

bool Screenshot::save_png(const std::string& path) const {
  std::string ppm = path + ".ppm";
  FILE* f = std::fopen(ppm.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (uint32_t p : pixels) {
    unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
  int status = 0;
  // The path stands in single quotes, so it must not contain one itself. The && makes the status
  // cover both the conversion and the removal.
  sh("/usr/bin/convert '" + ppm + "' '" + path + "' && rm -f '" + ppm + "'", &status);
  return status == 0;
}

std::string sh(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  // -1 stands for a command that did not exit normally, as well as for a failed popen.
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

static std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Returns false on timeout with pid still set, so the caller can still end the process with
// viewer_kill.
bool viewer_start(Viewer* v, const std::vector<std::string>& env, bool wait_window, double timeout_s,
                  const char* binary) {
  char tmpl[] = "/tmp/ordline-e2e-XXXXXX";
  v->dir = mkdtemp(tmpl);
  v->out_path = v->dir + "/stdout.txt";
  v->err_path = v->dir + "/stderr.txt";
  const char* bin = binary ? binary : ORDLINE_BIN;
  // Windows of earlier runs must not be mistaken for this one's.
  std::string before = sh("xdotool search --name '^Ordinal numbers to the extended Buchholz ordinal$' 2>/dev/null");
  v->pid = fork();
  if (v->pid == 0) {
    // The directory changes before execl, which does not search PATH, so a relative binary path
    // would be resolved from the new directory.
    if (chdir(v->dir.c_str()) != 0) _exit(127);
    int out = open(v->out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(v->err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& e : env) {
      std::string kv = e;
      // Splits at the first '=', so "A=b=c" sets A to "b=c"; an entry without '=' removes that
      // variable.
      size_t eq = kv.find('=');
      if (eq == std::string::npos)
        unsetenv(kv.c_str());
      else
        setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    execl(bin, bin, "--ignored-argument", static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  if (!wait_window) return v->pid > 0;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < timeout_s) {
    std::string ids = sh("xdotool search --onlyvisible --name '^Ordinal numbers to the extended Buchholz ordinal$' 2>/dev/null");
    size_t pos = 0;
    while (pos < ids.size()) {
      size_t nl = ids.find('\n', pos);
      std::string id = ids.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      pos = nl == std::string::npos ? ids.size() : nl + 1;
      if (!id.empty() && before.find(id) == std::string::npos) {
        v->window_id = id;
        sleep_s(0.5);  // let the first frames reach the screen
        return true;
      }
    }
    int status;
    // Notices a viewer that ended before showing a window instead of waiting out the timeout. The
    // call reaps it, so pid is reset and no later kill can hit a reused number.
    if (waitpid(v->pid, &status, WNOHANG) == v->pid) {
      v->pid = -1;
      return false;
    }
    sleep_s(0.1);
  }
  return false;
}

// Polls at least once, even with a timeout of 0. A timeout leaves the process running and pid set.
int viewer_wait(Viewer* v, double timeout_s) {
  if (v->pid <= 0) return -1;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    pid_t r = waitpid(v->pid, &status, WNOHANG);
    if (r == v->pid) {
      v->pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout_s) return -1;
    sleep_s(0.05);
  }
}

void viewer_kill(Viewer* v) {
  if (v->pid > 0) {
    kill(v->pid, SIGKILL);
    // Blocks until the killed process is reaped, so no zombie remains.
    waitpid(v->pid, nullptr, 0);
    v->pid = -1;
  }
}

void viewer_remove_dir(Viewer* v) {
  // The prefix check keeps rm -rf away from an empty or foreign path.
  if (v->dir.rfind("/tmp/ordline-e2e-", 0) == 0) sh("rm -rf '" + v->dir + "'");
  v->dir.clear();
}

// A file that cannot be opened reads as empty text.
static std::string slurp(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

std::string viewer_stdout(const Viewer* v) { return slurp(v->out_path); }
std::string viewer_stderr(const Viewer* v) { return slurp(v->err_path); }

void xdo(const std::string& args) { sh("xdotool " + args + " 2>/dev/null"); }

// The window id goes last, which suits commands that take the window as their final argument.
void xdo_window(const Viewer* v, const std::string& args) {
  sh("xdotool " + args + " " + v->window_id + " 2>/dev/null");
}

void focus_and_key(const Viewer* v, const std::string& key) {
  // --sync waits for the focus to change; the key events name no window and go to whichever has
  // the focus.
  sh("xdotool windowfocus --sync " + v->window_id + " 2>/dev/null");
  // Held for a while, as a person presses it.
  sh("xdotool keydown " + key + " sleep 0.15 keyup " + key + " 2>/dev/null");
}

// Each line is tried against all four patterns, and one that doesn't match leaves its value alone.
// Without a positive width and height the result is false, and the outputs may hold -1. Null
// outputs are skipped.
bool window_geometry(const Viewer* v, int* x, int* y, int* w, int* h) {
  std::string g = sh("xdotool getwindowgeometry --shell " + v->window_id + " 2>/dev/null");
  int X = -1, Y = -1, W = -1, H = -1;
  for (const char* line = g.c_str(); *line;) {
    std::sscanf(line, "X=%d", &X);
    std::sscanf(line, "Y=%d", &Y);
    std::sscanf(line, "WIDTH=%d", &W);
    std::sscanf(line, "HEIGHT=%d", &H);
    const char* nl = std::strchr(line, '\n');
    if (!nl) break;
    line = nl + 1;
  }
  if (x) *x = X;
  if (y) *y = Y;
  if (w) *w = W;
  if (h) *h = H;
  return W > 0 && H > 0;
}

std::string window_name(const Viewer* v) { return trim(sh("xdotool getwindowname " + v->window_id)); }

Screenshot screenshot(const Viewer* v) {
  return screenshot_from_ppm(sh("import -window " + v->window_id + " -depth 8 ppm:- 2>/dev/null"));
}

// Only the area common to both pictures is compared, so a difference in size is not itself
// counted.
int changed_pixels(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min({a.height, b.height, y1}); y++)
    for (int x = std::max(0, x0); x < std::min({a.width, b.width, x1}); x++) n += a.at(x, y) != b.at(x, y);
  return n;
}

Screenshot screenshot_from_ppm(const std::string& data) {
  Screenshot s;
  // P6 <w> <h> <max>\n<binary>
  int w = 0, h = 0, maxv = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &maxv, &consumed) != 3 || maxv != 255) return s;
  // %n gives the header length up to the maxval, and one whitespace byte follows. For "P6\n2
  // 1\n255\n", consumed is 10, the pixels start at 11, and at least 17 bytes are needed.
  size_t off = size_t(consumed) + 1;
  if (data.size() < off + size_t(w) * h * 3) return s;
  s.width = w;
  s.height = h;
  s.pixels.resize(size_t(w) * h);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + off;
  for (size_t i = 0; i < s.pixels.size(); i++)
    s.pixels[i] = (uint32_t(p[3 * i]) << 16) | (uint32_t(p[3 * i + 1]) << 8) | p[3 * i + 2];
  return s;
}
