/*
 * Keeps the window's size and handles in globals, picks a video driver from the session's settings
 * and sets up GL state; reshape derives viewport and projection from the size, so it must follow
 * each size change.
 */
#include "platform/window.h"

#include <GL/gl.h>

#include <cstring>


#ifndef GL_TEXTURE_CUBE_MAP_SEAMLESS
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#endif

int32_t window_width = 0;
int32_t window_height = 0;
SDL_Window* window = nullptr;
SDL_GLContext gl_context = nullptr;

bool video_driver_shows_windows(const char* driver) {
  if (!driver) return false;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

// Both steps round down: a display 768 high gives 460, then 1840 / 3 = 613 wide.
void window_size_for_display(int32_t display_height, int32_t* width, int32_t* height) {
  *height = int32_t(display_height * 0.6);
  *width = 4 * *height / 3;
}

const char* video_driver_for_session(const char* sdl_videodriver, const char* wayland_display,
                                     const char* display) {
  // An empty variable counts as unset.
  auto set = [](const char* v) { return v && *v; };
  if (set(sdl_videodriver)) return sdl_videodriver;
  if (set(wayland_display)) return "";  // SDL's own order finds the session's driver
  if (set(display)) return "x11";
  return nullptr;
}

void window_gl_defaults() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // At equal depth the later drawing wins, so flat items layer in drawing order.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
#ifndef __EMSCRIPTEN__  // WebGL has no such switch (its cube maps are always seamless)
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
#endif
}

void reshape(int32_t width, int32_t height) {
  window_width = width;
  window_height = height < 1 ? 1 : height;
  int32_t H = window_height;
  glViewport(0, 0, width, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom H and top 0 make y run down; with H = 600, z = -300 is nearest and 300 farthest.
  glOrtho(0, width, H, 0, H / 2, -(H / 2));
  glMatrixMode(GL_MODELVIEW);
}
