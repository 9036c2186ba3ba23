#include "app/export.h"

#include <GL/gl.h>
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/overlay.h"
#include "diag/report.h"
#include "platform/offscreen.h"
#include "platform/window.h"
#include "text/describe.h"

namespace {

// The temporary of the picture being written, removed at exit: a fatal report
// ends the process with std::exit, which must not leave it behind.
char pending_temp[sizeof(ExportFile::temp)] = {0};

void remove_pending_temp() {
  if (pending_temp[0]) unlink(pending_temp);
  pending_temp[0] = 0;
}

// libpng reports through these: the message is kept for the caller's one line.
char png_message[256];

void png_fail(png_structp png, png_const_charp message) {
  std::snprintf(png_message, sizeof png_message, "%s", message);
  png_longjmp(png, 1);
}

void png_warn(png_structp, png_const_charp) {}

// Writes rows of RGBA (bottom row first, as GL reads them) as an 8-bit RGB PNG.
bool write_png(FILE* fp, const uint8_t* rgba, int32_t w, int32_t h) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_warn);
  if (!png) {
    std::snprintf(png_message, sizeof png_message, "libpng could not start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows carry alpha, the file does not
  for (int32_t y = 0; y < h; y++) png_write_row(png, rgba + size_t(h - 1 - y) * size_t(w) * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

namespace {

// The folder of path and the name in it.
void split_path(const char* path, std::string* dir, std::string* name) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) {
    *dir = ".";
    *name = path;
  } else {
    *dir = slash == path ? std::string("/") : std::string(path, size_t(slash - path));
    *name = slash + 1;
  }
}

// A run killed while it wrote NAME.PID.part (where the folder cannot hold a
// nameless file) leaves it behind: the next picture of that name removes
// every such temporary whose process is gone.
void remove_stale_temps(const char* path) {
  std::string dir, name;
  split_path(path, &dir, &name);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const char* n = e->d_name;
    const size_t len = std::strlen(n);
    if (len <= name.size() + 6 || std::strncmp(n, name.c_str(), name.size()) != 0 || n[name.size()] != '.') continue;
    if (std::strcmp(n + len - 5, ".part") != 0) continue;
    const char* digits = n + name.size() + 1;
    const size_t ndigits = size_t(n + len - 5 - digits);
    if (ndigits == 0 || ndigits > 9 || std::strspn(digits, "0123456789") != ndigits) continue;
    const long pid = std::strtol(digits, nullptr, 10);
    if (pid <= 0 || pid == long(getpid())) continue;
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    unlinkat(dirfd(d), n, 0);
  }
  closedir(d);
}

}  // namespace

bool export_file_open(ExportFile* f, const char* path, char* why, size_t why_size) {
  f->fd = -1;
  f->temp[0] = 0;
  f->nameless = false;
  if (std::strlen(path) >= sizeof f->path - 32) {
    std::snprintf(why, why_size, "cannot write %.40s...: the name is too long", path);
    return false;
  }
  std::snprintf(f->path, sizeof f->path, "%s", path);
  // An existing picture is replaced; a device or a folder never is.
  struct stat st;
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    std::snprintf(why, why_size, "cannot write %s: %s", path,
                  S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  remove_stale_temps(path);
  static bool registered = false;
  if (!registered) registered = std::atexit(remove_pending_temp) == 0;
  std::snprintf(f->temp, sizeof f->temp, "%s.%ld.part", path, long(getpid()));
#ifdef O_TMPFILE
  // A nameless file in the picture's folder vanishes with the process, however
  // it ends; it gets its temporary name only once it is whole.
  std::string dir, name;
  split_path(path, &dir, &name);
  f->fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (f->fd >= 0) {
    f->nameless = true;
    return true;
  }
#endif
  f->fd = open(f->temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (f->fd < 0) {
    std::snprintf(why, why_size, "cannot write %s: %s", path, std::strerror(errno));
    f->temp[0] = 0;
    return false;
  }
  std::snprintf(pending_temp, sizeof pending_temp, "%s", f->temp);
  return true;
}

void export_file_abandon(ExportFile* f) {
  if (f->fd >= 0) close(f->fd);
  if (f->temp[0] && !f->nameless) unlink(f->temp);
  f->fd = -1;
  f->temp[0] = 0;
  pending_temp[0] = 0;
}

// A whole nameless file gets its temporary name (the final one is replaced by
// rename); false with errno set when it cannot.
bool name_whole_file(ExportFile* f, int fd) {
  if (!f->nameless) return true;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  unlink(f->temp);
  if (linkat(AT_FDCWD, self, AT_FDCWD, f->temp, AT_SYMLINK_FOLLOW) != 0) return false;
  f->nameless = false;
  std::snprintf(pending_temp, sizeof pending_temp, "%s", f->temp);
  return true;
}

bool export_file_write_text(ExportFile* f, const std::string& text, char* why, size_t why_size) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(f->fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::snprintf(why, why_size, "cannot write %s: %s", f->path, n < 0 ? std::strerror(errno) : "nothing written");
      export_file_abandon(f);
      return false;
    }
    done += size_t(n);
  }
  if (!name_whole_file(f, f->fd)) {
    std::snprintf(why, why_size, "cannot write %s: %s", f->path, std::strerror(errno));
    export_file_abandon(f);
    return false;
  }
  const int fd = f->fd;
  f->fd = -1;
  if (close(fd) != 0) {
    std::snprintf(why, why_size, "cannot write %s: %s", f->path, std::strerror(errno));
    export_file_abandon(f);
    return false;
  }
  return true;
}

bool export_file_rename(ExportFile* f, char* why, size_t why_size) {
  if (rename(f->temp, f->path) != 0) {
    std::snprintf(why, why_size, "cannot write %s: %s", f->path, std::strerror(errno));
    export_file_abandon(f);
    return false;
  }
  f->temp[0] = 0;
  pending_temp[0] = 0;
  return true;
}

bool export_file_commit(ExportFile* f, int32_t width, int32_t height, char* why, size_t why_size) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    std::snprintf(why, why_size, "cannot write %s: OpenGL could not read the frame back", f->path);
    export_file_abandon(f);
    return false;
  }
  FILE* fp = fdopen(f->fd, "wb");
  if (!fp) {
    std::snprintf(why, why_size, "cannot write %s: %s", f->path, std::strerror(errno));
    export_file_abandon(f);
    return false;
  }
  f->fd = -1;  // the stream owns it now
  bool written = write_png(fp, rgba.data(), width, height);
  int saved_errno = errno;
  bool flushed = written && std::fflush(fp) == 0;
  if (written && !flushed) saved_errno = errno;
  if (flushed && !name_whole_file(f, fileno(fp))) {
    flushed = false;
    saved_errno = errno;
  }
  bool closed = std::fclose(fp) == 0;
  if (!closed) saved_errno = errno;
  if (!written || !flushed || !closed) {
    std::snprintf(why, why_size, "cannot write %s: %s", f->path,
                  written ? std::strerror(saved_errno) : png_message);
    export_file_abandon(f);
    return false;
  }
  return export_file_rename(f, why, why_size);
}

int export_run(const AppOptions& options) {
  char why[600];
  const bool describing = !options.describe_path.empty();
  ExportFile file, described;
  // A description that cannot be written is refused before any drawing; its
  // file is made once the frame is drawn.
  if (describing) {
    if (!export_file_open(&described, options.describe_path.c_str(), why, sizeof why)) {
      std::fprintf(stderr, "ordline: %s\n", why);
      return 2;
    }
    export_file_abandon(&described);
  }
  if (!export_file_open(&file, options.png_path.c_str(), why, sizeof why)) {
    std::fprintf(stderr, "ordline: %s\n", why);
    return 2;
  }
  if (!offscreen_open(options.width, options.height, why, sizeof why)) {
    export_file_abandon(&file);
    std::fprintf(stderr, "ordline: %s\n", why);
    return 2;
  }
  // Recording from the start: the texts of the frame may have been marked up
  // while the view was placed.
  FrameDescription description;
  if (describing) describe_start(&description, window_width, window_height);
  AppState app;
  app_start(&app);
  bool ok = options_apply(options, &app, why, sizeof why);
  if (ok) {
    overlay_picture_frame = true;
    if (describing) describe_start(&description, window_width, window_height);
    app_frame(&app, 1.0 / 60.0);
    describe_frame = nullptr;
    overlay_picture_frame = false;
    if (describing) {
      ok = export_file_open(&described, options.describe_path.c_str(), why, sizeof why) &&
           export_file_write_text(&described, describe_json(description), why, sizeof why);
      if (!ok) export_file_abandon(&file);
    }
    // The picture first, then its description beside it.
    ok = ok && export_file_commit(&file, window_width, window_height, why, sizeof why);
    if (!ok && describing) export_file_abandon(&described);
    ok = ok && (!describing || export_file_rename(&described, why, sizeof why));
    if (!ok) std::fprintf(stderr, "ordline: %s\n", why);
  } else {
    export_file_abandon(&file);
    std::fprintf(stderr, "%s\n", why);
  }
  describe_frame = nullptr;
  app_finish(&app);
  offscreen_close();
  return ok ? 0 : 2;
}

void export_viewer_frame() {
  char name[64];
  export_file_name(time(nullptr), name, sizeof name);
  char why[600];
  ExportFile file;
  if (export_file_open(&file, name, why, sizeof why) &&
      export_file_commit(&file, window_width, window_height, why, sizeof why)) {
    char saved[96];
    std::snprintf(saved, sizeof saved, "saved %s", name);
    overlay_status_show(saved, false);
    return;
  }
  overlay_status_show(why, true);
  report_inner("export", __LINE__, REPORT_WARNING, why, 1);
}
