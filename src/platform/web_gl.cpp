// The fixed-function GL calls of the viewer that WebGL and Emscripten's
// emulation of GL 1.x lack or refuse, made good on top of them for the browser
// build, so that the text and plot code is the desktop's unchanged:
//   - textures keep a copy of each level in memory, for glGetTexImage and
//     glGetTexLevelParameteriv (WebGL cannot read a texture back), and the
//     legacy internal formats 1..4 become the format WebGL insists on;
//   - glPushAttrib / glPushClientAttrib save what the viewer's brackets change;
//   - double vertex arrays are drawn as float ones (WebGL has no doubles);
//   - a level-of-detail bias is dropped (WebGL has none);
//   - glReadBuffer reads the one buffer WebGL has; glVertex2d is glVertex2f;
//     glShadeModel has nothing to switch (WebGL's shading is smooth).
// Owns the texture copies, the attribute stacks and a vertex scratch array.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstring>
#include <map>
#include <vector>

extern "C" {
// Emscripten's own entry points behind the names defined here.
void emscripten_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
void emscripten_glTexParameterf(GLenum, GLenum, GLfloat);
void emscripten_glBindTexture(GLenum, GLuint);
void emscripten_glDeleteTextures(GLsizei, const GLuint*);
void emscripten_glVertexPointer(GLint, GLenum, GLsizei, const void*);
void emscripten_glColorPointer(GLint, GLenum, GLsizei, const void*);
void emscripten_glDrawArrays(GLenum, GLint, GLsizei);
void emscripten_glPixelStorei(GLenum, GLint);
}

namespace {

// ---- texture copies ----

struct Level {
  GLsizei width = 0, height = 0;
  GLint internal = 0;  // as the caller gave it
  GLenum format = 0;
  std::vector<unsigned char> texels;  // rows of 4-byte alignment
};
std::map<GLuint, std::map<GLint, Level>> textures;
GLuint bound_2d = 0;

size_t components(GLenum format) {
  switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    default: return 4;
  }
}
size_t row_bytes(GLsizei width, GLenum format) { return (size_t(width) * components(format) + 3) & ~size_t(3); }

// ---- attribute stacks ----

struct Saved {
  GLbitfield mask;
  GLboolean blend, texture_2d, depth_test, lighting;
  GLint blend_src, blend_dst, matrix_mode;
  GLuint texture;
};
std::vector<Saved> attrib_stack;
std::vector<GLbitfield> client_stack;

// ---- double vertex arrays ----

struct DoubleArray {
  bool pending = false;
  GLint size = 0;
  GLsizei stride = 0;
  const unsigned char* pointer = nullptr;
};
DoubleArray doubles;
// The colour array beside them, when it is of bytes: the emulation reads its
// arrays as one interleaved block, so both are copied into one.
struct ByteColours {
  GLint size = 0;
  GLsizei stride = 0;
  const unsigned char* pointer = nullptr;
};
ByteColours colours;
struct FloatCorner {
  GLfloat x, y;
  GLubyte rgba[4];
};
std::vector<FloatCorner> as_floats;

void set_enabled(GLenum cap, GLboolean on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

}  // namespace

extern "C" {

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
  if (target == GL_TEXTURE_2D && type == GL_UNSIGNED_BYTE) {
    Level& l = textures[bound_2d][level];
    l.width = width;
    l.height = height;
    l.internal = internal;
    l.format = format;
    // The viewer's uploads come with 4-byte row alignment (its pixel store).
    l.texels.assign(row_bytes(width, format) * size_t(height), 0);
    if (pixels) std::memcpy(l.texels.data(), pixels, l.texels.size());
  }
  // WebGL takes no component counts; its internal format is the format.
  const GLint webgl_internal = internal >= 1 && internal <= 4 ? GLint(format) : internal;
  emscripten_glTexImage2D(target, level, webgl_internal, width, height, border, format, type, pixels);
}

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* value) {
  *value = 0;
  if (target != GL_TEXTURE_2D) return;
  auto t = textures.find(bound_2d);
  if (t == textures.end()) return;
  auto l = t->second.find(level);
  if (l == t->second.end()) return;
  if (pname == GL_TEXTURE_WIDTH) *value = l->second.width;
  if (pname == GL_TEXTURE_HEIGHT) *value = l->second.height;
  if (pname == GL_TEXTURE_INTERNAL_FORMAT) *value = l->second.internal;
}

void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) {
  if (target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE) return;
  auto t = textures.find(bound_2d);
  if (t == textures.end()) return;
  auto l = t->second.find(level);
  if (l == t->second.end() || l->second.format != format) return;  // the viewer reads back what it wrote
  std::memcpy(pixels, l->second.texels.data(), l->second.texels.size());
}

void glBindTexture(GLenum target, GLuint texture) {
  if (target == GL_TEXTURE_2D) bound_2d = texture;
  emscripten_glBindTexture(target, texture);
}

void glDeleteTextures(GLsizei n, const GLuint* names) {
  for (GLsizei i = 0; i < n; i++) {
    textures.erase(names[i]);
    if (names[i] == bound_2d) bound_2d = 0;
  }
  emscripten_glDeleteTextures(n, names);
}

void glTexParameterf(GLenum target, GLenum pname, GLfloat value) {
  if (pname == GL_TEXTURE_LOD_BIAS) return;
  emscripten_glTexParameterf(target, pname, value);
}

void glPushAttrib(GLbitfield mask) {
  Saved s{};
  s.mask = mask;
  s.blend = glIsEnabled(GL_BLEND);
  s.texture_2d = glIsEnabled(GL_TEXTURE_2D);
  s.depth_test = glIsEnabled(GL_DEPTH_TEST);
  s.lighting = glIsEnabled(GL_LIGHTING);
  glGetIntegerv(GL_BLEND_SRC_RGB, &s.blend_src);
  glGetIntegerv(GL_BLEND_DST_RGB, &s.blend_dst);
  glGetIntegerv(GL_MATRIX_MODE, &s.matrix_mode);
  s.texture = bound_2d;
  attrib_stack.push_back(s);
}

void glPopAttrib() {
  if (attrib_stack.empty()) return;
  const Saved s = attrib_stack.back();
  attrib_stack.pop_back();
  if (s.mask & GL_ENABLE_BIT) {
    set_enabled(GL_BLEND, s.blend);
    set_enabled(GL_TEXTURE_2D, s.texture_2d);
    set_enabled(GL_DEPTH_TEST, s.depth_test);
    set_enabled(GL_LIGHTING, s.lighting);
  }
  if (s.mask & GL_COLOR_BUFFER_BIT) {
    set_enabled(GL_BLEND, s.blend);
    glBlendFunc(GLenum(s.blend_src), GLenum(s.blend_dst));
  }
  if (s.mask & GL_TRANSFORM_BIT) glMatrixMode(GLenum(s.matrix_mode));
  if (s.mask & GL_TEXTURE_BIT) glBindTexture(GL_TEXTURE_2D, s.texture);
}

// The viewer enables client arrays only inside these brackets and changes the
// pixel store only to rows of 4-byte alignment (WebGL's default) inside them.
void glPushClientAttrib(GLbitfield mask) { client_stack.push_back(mask); }

void glPopClientAttrib() {
  if (client_stack.empty()) return;
  const GLbitfield mask = client_stack.back();
  client_stack.pop_back();
  if (mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    doubles.pending = false;
  }
  if (mask & GL_CLIENT_PIXEL_STORE_BIT) {
    emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 4);
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
}

void glPixelStorei(GLenum pname, GLint value) {
  // Row lengths and skips are not in WebGL 1; the viewer only sets them to 0.
  if (pname == GL_PACK_ALIGNMENT || pname == GL_UNPACK_ALIGNMENT) emscripten_glPixelStorei(pname, value);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  if (type == GL_DOUBLE) {
    doubles = DoubleArray{true, size, stride ? stride : GLsizei(size * sizeof(GLdouble)),
                          static_cast<const unsigned char*>(pointer)};
    return;
  }
  doubles.pending = false;
  emscripten_glVertexPointer(size, type, stride, pointer);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  colours = type == GL_UNSIGNED_BYTE ? ByteColours{size, stride ? stride : GLsizei(size), static_cast<const unsigned char*>(pointer)}
                                     : ByteColours{};
  emscripten_glColorPointer(size, type, stride, pointer);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (doubles.pending && doubles.size == 2) {
    const size_t n = size_t(first + count);
    as_floats.resize(n);
    for (size_t i = 0; i < n; i++) {
      const GLdouble* v = reinterpret_cast<const GLdouble*>(doubles.pointer + i * size_t(doubles.stride));
      FloatCorner& c = as_floats[i];
      c.x = GLfloat(v[0]);
      c.y = GLfloat(v[1]);
      c.rgba[0] = c.rgba[1] = c.rgba[2] = c.rgba[3] = 255;
      if (colours.pointer) std::memcpy(c.rgba, colours.pointer + i * size_t(colours.stride), size_t(colours.size));
    }
    emscripten_glVertexPointer(2, GL_FLOAT, sizeof(FloatCorner), &as_floats[0].x);
    if (colours.pointer) emscripten_glColorPointer(colours.size, GL_UNSIGNED_BYTE, sizeof(FloatCorner), as_floats[0].rgba);
  }
  emscripten_glDrawArrays(mode, first, count);
}

void glVertex2d(GLdouble x, GLdouble y) { glVertex2f(GLfloat(x), GLfloat(y)); }

void glReadBuffer(GLenum) {}

// WebGL always interpolates colours across a primitive: GL_SMOOTH, which the
// viewer asks for.
void glShadeModel(GLenum) {}

void (*glXGetProcAddress(const GLubyte*))() { return nullptr; }

}  // extern "C"
