#include "support/gl_env.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>

#include "platform/window.h"
#include "text/font.h"

bool test_gl_open(int w, int h, const char** why) {
  if (!std::getenv("DISPLAY")) {
    if (why) *why = "DISPLAY is not set (make test starts Xvfb)";
    return false;
  }
  if (!window) {
    // A busy machine's X server now and then refuses a connection that the
    // next attempt gets ("x11 not available" once in a suite's hundreds of
    // windows, never twice in a row): a few tries, a moment apart. SDL_Quit
    // clears the hints, and without the driver's SDL would pick another
    // (offscreen) on the next try: it is asked for again on each.
    int tries = 0;
    for (;;) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
      if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) break;
      if (++tries == 5) {
        if (why) *why = SDL_GetError();
        return false;
      }
      SDL_Quit();
      SDL_Delay(200 * tries);
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    window = SDL_CreateWindow("ordline test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
      if (why) *why = SDL_GetError();
      return false;
    }
    gl_context = SDL_GL_CreateContext(window);
    if (!gl_context) {
      if (why) *why = SDL_GetError();
      return false;
    }
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    SDL_SetWindowSize(window, w, h);
  }
  reshape(w, h);
  glLoadIdentity();
  test_gl_clear();
  return true;
}

bool test_gl_fonts(int window_height, const char** why) {
  if (!test_gl_open(64, 64, why)) return false;
  static bool loaded = false;
  if (!loaded) {
    font_startup();
    loaded = true;
  }
  font_refresh_named(window_height);
  return true;
}

void test_gl_close() {
  if (gl_context) SDL_GL_DeleteContext(gl_context);
  if (window) SDL_DestroyWindow(window);
  gl_context = nullptr;
  window = nullptr;
  SDL_Quit();
}

void test_gl_clear() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
}

uint32_t test_read_pixel(int x, int y) {
  unsigned char px[4] = {0, 0, 0, 0};
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(x, window_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  return (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
}

std::vector<uint32_t> test_read_frame(int* w, int* h) {
  int W = window_width, H = window_height;
  std::vector<unsigned char> raw(size_t(W) * H * 4);
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  std::vector<uint32_t> out(size_t(W) * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const unsigned char* p = &raw[(size_t(H - 1 - y) * W + x) * 4];
      out[size_t(y) * W + x] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
  if (w) *w = W;
  if (h) *h = H;
  return out;
}
