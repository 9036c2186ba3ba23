// <GL/glx.h> of the browser build: the one GLX call the viewer makes, answered
// by the browser back end (no extension entry points are looked up there).
#pragma once
#include <GL/gl.h>

extern "C" void (*glXGetProcAddress(const GLubyte* name))();
