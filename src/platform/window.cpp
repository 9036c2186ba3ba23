#include "platform/window.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/report.h"
#include "platform/input.h"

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

void window_size_for_display(int32_t display_height, int32_t* width, int32_t* height) {
  *height = int32_t(display_height * 0.6);
  *width = 4 * *height / 3;
}

const char* video_driver_for_session(const char* sdl_videodriver, const char* wayland_display,
                                     const char* display) {
  auto set = [](const char* v) { return v && *v; };
  if (set(sdl_videodriver)) return sdl_videodriver;
  if (set(wayland_display)) return "";  // SDL's own order finds the session's driver
  if (set(display)) return "x11";
  return nullptr;
}

namespace {
const char* const NO_DISPLAY = "no display: run ordline on a desktop, or under xvfb-run\n";
}

void window_gl_defaults() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

int32_t GRAPHICS(int32_t width, int32_t height, const char* title) {
  // Only the session's own window system is tried: SDL's own search would try
  // Wayland without a Wayland session and print its complaint before ours.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const char* driver = video_driver_for_session(chosen, std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
  if (!driver) {
    std::fputs(NO_DISPLAY, stderr);
    return 0;
  }
  if (*driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  report_fatal_shutdown = SDL_Quit;
  if (SDL_Init(SDL_INIT_EVERYTHING) < 0) {
    if (chosen && *chosen)
      std::fprintf(stderr, "ordline: SDL could not start: %s\n", SDL_GetError());
    else
      std::fputs(NO_DISPLAY, stderr);  // the session's display does not answer
    return 0;
  }
  if (!video_driver_shows_windows(SDL_GetCurrentVideoDriver())) {
    std::fputs(NO_DISPLAY, stderr);
    SDL_Quit();
    return 0;
  }
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &bounds);
  int32_t w = width, h = height;
  if (w <= 0 || h <= 0) window_size_for_display(bounds.h, &w, &h);

  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  window = SDL_CreateWindow(title, bounds.x, bounds.y, w, h,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!window) {
    std::fprintf(stderr, "ordline: the window could not be created: %s\n", SDL_GetError());
    SDL_Quit();
    return 0;
  }
  gl_context = SDL_GL_CreateContext(window);
  if (!gl_context) {
    std::fprintf(stderr, "ordline: the OpenGL context could not be created: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
    return 0;
  }

  window_gl_defaults();

  int dw = w, dh = h;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  reshape(dw, dh);
  glLoadIdentity();
  input_clear_keys();
  return 1;
}

void reshape(int32_t width, int32_t height) {
  window_width = width;
  window_height = height < 1 ? 1 : height;
  int32_t H = window_height;
  glViewport(0, 0, width, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, H, 0, H / 2, -(H / 2));
  glMatrixMode(GL_MODELVIEW);
}
