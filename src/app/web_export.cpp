// The P key in the browser: the frame just drawn goes to a download named as
// the desktop names its file (the browser build's export_viewer_frame; the
// --png run does not exist there). Also what the page's JavaScript can read of
// the view's progress between frames: whether it is still moving by itself
// and whether the last frame drew it whole.
#include <GL/gl.h>
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "app/export.h"
#include "app/overlay.h"
#include "app/travel.h"
#include "platform/web_page.h"
#include "platform/window.h"
#include "plot/segment.h"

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

// 1 while a flight or a placement the go-to box asked for is under way: the
// view still moves without input.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_travelling() { return travel_flying() || travel_placing() ? 1 : 0; }

// The intervals whose first expansion frames have left for later frames, so
// far: a frame after which it has not grown drew the view whole.
extern "C" EMSCRIPTEN_KEEPALIVE double web_deferred() { return double(segment_deferred_count); }
