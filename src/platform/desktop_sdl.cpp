// The desktop back end: the window and its GL context from SDL2, and the
// event pump over SDL's queue. The browser build has platform/web_emscripten.cpp
// in its place; both fill the same window and input state.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "diag/report.h"
#include "platform/input.h"
#include "platform/text_input.h"
#include "platform/window.h"

namespace {
const char* const NO_DISPLAY = "no display: run ordline on a desktop, or under xvfb-run\n";
}

// Returns 1 with a window and a current GL context, or 0 after a message on stderr. Each failure
// past SDL_Init undoes what was already set up before returning.
int32_t GRAPHICS(int32_t width, int32_t height, const char* title) {
  // Only the session's own window system is tried: SDL's own search would try
  // Wayland without a Wayland session and print its complaint before ours.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  // Null means there is no display to try; an empty string leaves the choice of driver to SDL, so
  // no hint is set.
  const char* driver = video_driver_for_session(chosen, std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
  if (!driver) {
    std::fputs(NO_DISPLAY, stderr);
    return 0;
  }
  if (*driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  report_fatal_shutdown = SDL_Quit;
  if (SDL_Init(SDL_INIT_EVERYTHING) < 0) {
    // A driver named in the environment gets SDL's own reason for the failure.
    if (chosen && *chosen)
      std::fprintf(stderr, "ordline: SDL could not start: %s\n", SDL_GetError());
    else
      std::fputs(NO_DISPLAY, stderr);  // the session's display does not answer
    return 0;
  }
  // SDL_Init can succeed with a driver such as SDL's dummy one, which puts nothing on a screen.
  if (!video_driver_shows_windows(SDL_GetCurrentVideoDriver())) {
    std::fputs(NO_DISPLAY, stderr);
    SDL_Quit();
    return 0;
  }
  // The result of the bounds call is not checked: on failure the zeros stand.
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &bounds);
  int32_t w = width, h = height;
  if (w <= 0 || h <= 0) window_size_for_display(bounds.h, &w, &h);

  // SDL reads these attributes when it creates the window, so they must come first.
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

// A quit returns at once, leaving later events unread and ctrl and shift as the previous pump set
// them.
int32_t pump_events() {
  input_pump_begin();
  // Relative motion adds up over the pump (xrel 3 then 4 moves mouse_x by 7); absolute motion
  // overwrites, so the last event wins.
  bool relative = SDL_GetRelativeMouseMode() == SDL_TRUE;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        SDL_Quit();
        return 1;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) reshape(e.window.data1, e.window.data2);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // SDL's repeats of a held key arrive as further key downs: they don't make the key newly
        // pressed, but text input receives each one.
        input_key_event(key_index(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        if (e.type == SDL_KEYDOWN) text_input_push_key(e.key.keysym.sym, e.key.keysym.mod);
        break;
      case SDL_TEXTINPUT:
        text_input_push_text(e.text.text);
        break;
      case SDL_MOUSEMOTION:
        if (relative) {
          mouse_x += e.motion.xrel;
          mouse_y += e.motion.yrel;
        } else {
          mouse_x = e.motion.x;
          mouse_y = e.motion.y;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        input_button_event(mouse_bit(e.button.button), e.button.state == SDL_PRESSED);
        break;
      case SDL_MOUSEWHEEL:
        // Scrolls both ways within one pump set both wheel bits; y of 0 sets neither.
        input_wheel_event(e.wheel.y);
        break;
      default:
        break;
    }
  }
  // Runs after the queue is drained, so a ctrl tapped within this pump still counts as held.
  input_update_modifiers();
  return 0;
}
