// Column statistics and the colour strip: per pixel column the widest interval
// starting there and the highest category of a leaf starting there, then one
// GL_LINES array of strokes in one draw call. Owns columncount, columnwidth,
// columncat and the stroke array.
#pragma once
#include <cstdint>

#include "plot/segment.h"

extern int32_t columncount;
extern float* columnwidth;
extern uint32_t* columncat;

// Colours 0xRRGGBB by category number 0..10 (0: none, never drawn); the legend
// draws the same table.
constexpr int CATEGORY_COUNT = 11;
extern const uint32_t category_colour[CATEGORY_COUNT];

void resetcolumns(Segment seg);
void recordwidth(Segment seg);
void bandleaf(Segment seg);
void drawstrip(Segment seg);
// Column of a screen x: floor(x - left + 0.5) clamped to the columns.
int32_t strip_column(double x, float left);
// The colour of a stroke of category colour p at brightness e (128 .. 384).
uint32_t strip_shade(uint32_t p, int32_t e);
