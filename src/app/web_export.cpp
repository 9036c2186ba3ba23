// The P key in the browser: the frame just drawn goes to a download named as
// the desktop names its file (the browser build's export_viewer_frame; the
// --png run does not exist there).
#include <GL/gl.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "app/export.h"
#include "app/overlay.h"
#include "platform/web_page.h"
#include "platform/window.h"

void export_viewer_frame() {
  char name[64];
  export_file_name(time(nullptr), name, sizeof name);
  std::vector<uint8_t> rgba(size_t(window_width) * size_t(window_height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, window_width, window_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  if (glGetError() != GL_NO_ERROR) {
    overlay_status_show("cannot save the picture: WebGL could not read the frame back", true);
    return;
  }
  web_page_download_png(rgba.data(), window_width, window_height, name);
  char saved[96];
  std::snprintf(saved, sizeof saved, "saved %s", name);
  overlay_status_show(saved, false);
}
