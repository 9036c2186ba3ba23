#include "app/app.h"

#include <GL/gl.h>

#include "platform/input.h"
#include "platform/window.h"

const char* const WINDOW_TITLE = "Ordinal numbers to the extended Buchholz ordinal";
GrowArray notation_rows;

int app_main() {
  if (!GRAPHICS(0, 0, WINDOW_TITLE)) return 1;
  LOOP();
  return 0;
}

void LOOP() {
  pump_events();
  for (;;) {
    glDisable(GL_LIGHTING);
    glColor3ub(0, 0, 128);
    glBegin(GL_LINES);
    glVertex2d(window_width / 2 + 0.5, 0);
    glVertex2d(window_width / 2 + 0.5, window_height);
    glEnd();
    glFinish();
    SDL_GL_SwapWindow(window);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (pump_events() || key_held(KEY_Q) || key_held(KEY_ESCAPE)) break;
  }
}
