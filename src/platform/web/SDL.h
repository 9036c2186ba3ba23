// <SDL.h> of the browser build: the viewer's SDL names, from the browser back end.
#pragma once
#include "platform/web_sdl.h"
