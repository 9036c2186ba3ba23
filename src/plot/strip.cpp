// strip.cpp
//   [state]    column arrays and the colour table
//   [columns]  resetcolumns, recordwidth, bandleaf
//   [drawing]  strip_shade, drawstrip (one vertex and colour array)
#include "plot/strip.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/alloc.h"
#include "ordinal/category.h"
#include "text/describe.h"

int32_t columncount = 0;
float* columnwidth = nullptr;
uint32_t* columncat = nullptr;

const uint32_t category_colour[CATEGORY_COUNT] = {
    0x000000,  // no category
    0x808080,  // zero
    0xA00000,  // successors
    0xFFA000,  // limits
    0xFFFF00,  // powers of omega
    0xFFFFFF,  // towers of omega
    0x00FF00,  // epsilon numbers
    0x00FFFF,  // Veblen
    0xFF00FF,  // Feferman-Schutte
    0x0000FF,  // Bachmann-Howard
    0x404040,  // Buchholz
};

namespace {

// Far-off positions clamp to this in single precision too.
constexpr float FAR_OFF_F = 1e20f;
// Brightness: 128 for an empty width, 256 (plain colour) near sqrt(D), 384 near D.
constexpr double SHADE_SPAN = 256.0;
constexpr double SHADE_BASE = 128.0;
// The lightening stops halfway between the colour and white.
constexpr int32_t MAX_LIGHTEN = 128;
// A stroke leans a tenth of a pixel so that a vertical line still rasterises.
constexpr double STROKE_LEAN = 0.1;

int32_t clamp_column(double c) {
  if (!(c >= 0)) return 0;  // also NaN
  if (c > columncount - 1) return columncount - 1;
  return int32_t(c);
}

}  // namespace

int32_t strip_column(double x, float left) { return clamp_column(std::floor(0.5 - left + x)); }

void resetcolumns(Segment seg) {
  std::free(columnwidth);
  std::free(columncat);
  columncount = int32_t(seg.right - seg.left);
  if (columncount < 0) columncount = 0;
  size_t n = size_t(columncount) ? size_t(columncount) : 1;
  columnwidth = static_cast<float*>(mem_calloc(n, sizeof(float)));
  columncat = static_cast<uint32_t*>(mem_calloc(n, sizeof(uint32_t)));
}

void recordwidth(Segment seg) {
  if (columncount <= 0) return;
  if (LongReal_led(seg.lo, seg.left) || LongReal_gtd(seg.lo, seg.right)) return;
  double x = LongReal_asdouble(seg.lo);
  LongReal d = LongReal_lincomb(seg.hi, seg.lo, 1.0, -1.0);
  double w = LongReal_asdouble(d);
  LongReal_free(d);
  int32_t col = strip_column(x, seg.left);
  if (w > double(columnwidth[col])) columnwidth[col] = float(w);
}

void bandleaf(Segment seg) {
  if (columncount <= 0) return;
  if (LongReal_ltd(seg.lo, seg.left) || LongReal_ged(seg.lo, seg.right)) return;
  recordwidth(seg);
  double xd = LongReal_asdouble(seg.lo);
  float x = seg.lo.count > 5 ? (xd > 0 ? FAR_OFF_F : -FAR_OFF_F) : float(xd);
  int32_t col = clamp_column(std::floor(double(x - seg.left) + 0.5));
  uint32_t k = segment_leaf_category(seg.lower);
  if (k >= columncat[col]) columncat[col] = k;
}

uint32_t strip_shade(uint32_t p, int32_t e) {
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    int32_t c = int32_t((p >> shift) & 0xFF);
    int32_t v;
    if (e <= 255) {
      v = int32_t(std::floor(double(e) * c / 255));
    } else {
      int32_t a = e - 256 < MAX_LIGHTEN ? e - 256 : MAX_LIGHTEN;
      v = 255 - int32_t(std::floor(double(255 - a) * (255 - c) / 255));
    }
    if (v < 0) v = 0;
    out |= uint32_t(v) << shift;
  }
  return out;
}

namespace {

// One end of a stroke as the vertex and colour arrays of drawstrip read it.
struct StrokeEnd {
  GLdouble x, y;
  GLubyte rgb[4];  // the fourth byte pads; the colour array reads three
};
// Kept between frames so that a steady window allocates nothing.
std::vector<StrokeEnd> strokes;

}  // namespace

void drawstrip(Segment seg) {
  const float span = seg.right - seg.left;
  // A range one pixel wide has logf = 0: draw it plain rather than divide by 0.
  const float lg = logf(span);
  const float k = lg > 0 ? float(SHADE_SPAN) * (1.0f / lg) : 0.0f;
  strokes.clear();
  for (int32_t col = columncount - 1; col >= 0; col--) {
    uint32_t cat = columncat[col];
    if (cat == 0 || cat >= uint32_t(CATEGORY_COUNT)) continue;
    const float y = (seg.ybottom - seg.ytop) * (1.0f / span) * float(col) + seg.ytop;
    const float x = seg.left + float(col);
    int32_t e = lg > 0 ? int32_t(std::log(double(columnwidth[col]) + 1.0) * k + SHADE_BASE) : 256;
    uint32_t c = strip_shade(category_colour[cat], e);
    const GLubyte r = GLubyte(c >> 16), g = GLubyte(c >> 8), b = GLubyte(c);
    strokes.push_back(StrokeEnd{double(x) + STROKE_LEAN, double(y) - double(seg.ticklen), {r, g, b, 0}});
    strokes.push_back(StrokeEnd{double(x), double(y), {r, g, b, 0}});
    if (describe_frame) describe_stroke(col, y - seg.ticklen, y);
  }
  if (strokes.empty()) return;
  // All strokes in one call; the current colour is then left at the last
  // stroke's, as drawing them one by one would leave it.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_DOUBLE, sizeof(StrokeEnd), &strokes[0].x);
  glColorPointer(3, GL_UNSIGNED_BYTE, sizeof(StrokeEnd), strokes[0].rgb);
  glDrawArrays(GL_LINES, 0, GLsizei(strokes.size()));
  glPopClientAttrib();
  const GLubyte* last = strokes.back().rgb;
  glColor3ub(last[0], last[1], last[2]);
}
