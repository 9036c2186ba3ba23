#include "platform/offscreen.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/input.h"
#include "platform/window.h"

#ifndef GL_TEXTURE_CUBE_MAP_SEAMLESS
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#endif

namespace {

// The hidden window only carries the context: the picture is drawn into the
// framebuffer object, so the window's own surface can stay this small.
constexpr int CARRIER_SIDE = 16;

PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;

GLuint framebuffer = 0;
GLuint colour_buffer = 0, depth_buffer = 0;
OffscreenLimits limits{0, 0};

bool load_framebuffer_functions() {
  gen_framebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
  bind_framebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
  delete_framebuffers =
      reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
  gen_renderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(SDL_GL_GetProcAddress("glGenRenderbuffers"));
  bind_renderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(SDL_GL_GetProcAddress("glBindRenderbuffer"));
  delete_renderbuffers =
      reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteRenderbuffers"));
  renderbuffer_storage =
      reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(SDL_GL_GetProcAddress("glRenderbufferStorage"));
  framebuffer_renderbuffer =
      reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(SDL_GL_GetProcAddress("glFramebufferRenderbuffer"));
  check_framebuffer_status =
      reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(SDL_GL_GetProcAddress("glCheckFramebufferStatus"));
  return gen_framebuffers && bind_framebuffer && delete_framebuffers && gen_renderbuffers && bind_renderbuffer &&
         delete_renderbuffers && renderbuffer_storage && framebuffer_renderbuffer && check_framebuffer_status;
}

OffscreenLimits query_limits() {
  GLint viewport[2] = {0, 0}, texture = 0, renderbuffer = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  return {std::min({viewport[0], texture, renderbuffer}), std::min({viewport[1], texture, renderbuffer})};
}

bool fail(char* why, size_t why_size, const char* what, const char* detail) {
  std::snprintf(why, why_size, "%s%s%s", what, detail && *detail ? ": " : "", detail ? detail : "");
  offscreen_close();
  return false;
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
  window = SDL_CreateWindow("ordline picture", 0, 0, CARRIER_SIDE, CARRIER_SIDE, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return fail(why, why_size, "no offscreen window", SDL_GetError());
  gl_context = SDL_GL_CreateContext(window);
  if (!gl_context) return fail(why, why_size, "no OpenGL context without a display", SDL_GetError());
  if (!load_framebuffer_functions()) return fail(why, why_size, "this OpenGL has no framebuffer objects", nullptr);

  limits = query_limits();
  if (width < 1 || height < 1 || width > limits.width || height > limits.height) {
    char detail[96];
    std::snprintf(detail, sizeof detail, "this OpenGL draws at most %d x %d", int(limits.width),
                  int(limits.height));
    char what[64];
    std::snprintf(what, sizeof what, "size %dx%d is too large", int(width), int(height));
    return fail(why, why_size, what, detail);
  }

  while (glGetError() != GL_NO_ERROR) {
  }
  gen_framebuffers(1, &framebuffer);
  bind_framebuffer(GL_FRAMEBUFFER, framebuffer);
  gen_renderbuffers(1, &colour_buffer);
  bind_renderbuffer(GL_RENDERBUFFER, colour_buffer);
  renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_buffer);
  gen_renderbuffers(1, &depth_buffer);
  bind_renderbuffer(GL_RENDERBUFFER, depth_buffer);
  renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_buffer);
  GLenum error = glGetError();
  if (error == GL_OUT_OF_MEMORY) return fail(why, why_size, "not enough memory for a picture of that size", nullptr);
  if (error != GL_NO_ERROR || check_framebuffer_status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    return fail(why, why_size, "OpenGL could not make a framebuffer of that size", nullptr);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);

  // The state GRAPHICS sets for the window, so that a picture and the window
  // show the same pixels.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  reshape(width, height);
  glLoadIdentity();

  // Whatever the window's creation queued (a size change to the carrier's
  // size above all) must not reach the frame's event pump.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  input_reset();
  return true;
}

void offscreen_close() {
  if (gl_context && framebuffer) {
    bind_framebuffer(GL_FRAMEBUFFER, 0);
    delete_framebuffers(1, &framebuffer);
    delete_renderbuffers(1, &colour_buffer);
    delete_renderbuffers(1, &depth_buffer);
  }
  framebuffer = colour_buffer = depth_buffer = 0;
  if (gl_context) SDL_GL_DeleteContext(gl_context);
  if (window) SDL_DestroyWindow(window);
  gl_context = nullptr;
  window = nullptr;
  SDL_Quit();
}
