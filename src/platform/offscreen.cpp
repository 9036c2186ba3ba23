#include "platform/offscreen.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/input.h"
#include "platform/window.h"

// Why a window surface and not a framebuffer object: Mesa rasterises into
// window surfaces with y running down and into framebuffer objects with y
// running up, and line ends and glyph edges that fall on pixel boundaries come
// out differently; a hidden window's surface draws what the visible window draws.

namespace {

// The first window only carries the context while the limits are asked, so
// that an impossible size is refused before a surface of that size is made.
constexpr int PROBE_SIDE = 16;

OffscreenLimits limits{0, 0};

OffscreenLimits query_limits() {
  GLint viewport[2] = {0, 0}, texture = 0, renderbuffer = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  if (renderbuffer <= 0) renderbuffer = texture;  // a GL without framebuffer objects
  return {std::min({viewport[0], texture, renderbuffer}), std::min({viewport[1], texture, renderbuffer})};
}

bool fail(char* why, size_t why_size, const char* what, const char* detail) {
  std::snprintf(why, why_size, "%s%s%s", what, detail && *detail ? ": " : "", detail ? detail : "");
  offscreen_close();
  return false;
}

SDL_Window* hidden_window(int32_t width, int32_t height) {
  return SDL_CreateWindow("ordline picture", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

}  // namespace

OffscreenLimits offscreen_limits() { return limits; }

bool offscreen_open(int32_t width, int32_t height, char* why, size_t why_size) {
  // Asked for by name, SDL tries no display server first (and prints nothing).
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) < 0) return fail(why, why_size, "SDL could not start offscreen", SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  window = hidden_window(PROBE_SIDE, PROBE_SIDE);
  if (!window) return fail(why, why_size, "no offscreen window", SDL_GetError());
  gl_context = SDL_GL_CreateContext(window);
  if (!gl_context) return fail(why, why_size, "no OpenGL context without a display", SDL_GetError());

  limits = query_limits();
  if (width < 1 || height < 1 || width > limits.width || height > limits.height) {
    char what[64], detail[64];
    std::snprintf(what, sizeof what, "size %dx%d is too large", int(width), int(height));
    std::snprintf(detail, sizeof detail, "this OpenGL draws at most %dx%d", int(limits.width), int(limits.height));
    return fail(why, why_size, what, detail);
  }
  SDL_Window* picture = hidden_window(width, height);
  if (!picture) return fail(why, why_size, "no offscreen surface of that size", SDL_GetError());
  if (SDL_GL_MakeCurrent(picture, gl_context) != 0) {
    SDL_DestroyWindow(picture);
    return fail(why, why_size, "no OpenGL on an offscreen surface of that size", SDL_GetError());
  }
  SDL_DestroyWindow(window);
  window = picture;
  int dw = width, dh = height;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  if (dw != width || dh != height) return fail(why, why_size, "the offscreen surface has another size", nullptr);

  // The state GRAPHICS sets for the window, so that a picture and the window
  // show the same pixels.
  window_gl_defaults();
  reshape(width, height);
  glLoadIdentity();

  // Whatever the windows' creation queued must not reach the frame's event pump.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  input_reset();
  if (glGetError() == GL_OUT_OF_MEMORY)
    return fail(why, why_size, "not enough memory for a picture of that size", nullptr);
  return true;
}

void offscreen_close() {
  if (gl_context) SDL_GL_DeleteContext(gl_context);
  if (window) SDL_DestroyWindow(window);
  gl_context = nullptr;
  window = nullptr;
  SDL_Quit();
}
