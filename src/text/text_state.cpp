/*
 * Holds the line height text code shares, zero at start.
 */
#include "text/text_state.h"

uint32_t font_line_height = 0;
