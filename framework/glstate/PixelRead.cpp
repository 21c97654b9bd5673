#define GL_GLEXT_PROTOTYPES 1
#include "glstate/PixelRead.h"

#include "glstate/GlState.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

// Whether the context has pixel pack buffers (OpenGL 2.1, or the extension).
bool HasPixelPackBuffers() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 2 || (major == 2 && minor >= 1)))
    return true;
  return HasGlExtension("GL_ARB_pixel_buffer_object") || HasGlExtension("GL_EXT_pixel_buffer_object");
}

// The colour buffer frames are drawn into, to read them from.
GLenum FrameBuffer() {
  GLint drawn = GL_NONE;
  glGetIntegerv(GL_DRAW_BUFFER, &drawn);
  // A bound framebuffer object's colour attachment.
  if (drawn >= GL_COLOR_ATTACHMENT0 && drawn <= GL_COLOR_ATTACHMENT15) return static_cast<GLenum>(drawn);
  switch (drawn) {
    case GL_BACK:
    case GL_BACK_LEFT:
    case GL_BACK_RIGHT:
    case GL_FRONT:
    case GL_FRONT_LEFT:
    case GL_FRONT_RIGHT: return static_cast<GLenum>(drawn);
    default: break;
  }
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  return doubleBuffered ? GL_BACK : GL_FRONT;
}

// The pack parameters and pack buffer as a read into client memory wants
// them; the caller has pushed GL_CLIENT_PIXEL_STORE_BIT. The pack buffer
// bound before, to bind again after the read (0: none was).
GLint SetPackState() {
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  GLint packBuffer = 0;
  if (HasPixelPackBuffers()) glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
  if (packBuffer != 0) glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return packBuffer;
}

}  // namespace

bool ReadDepth(int X, int Y, float& Depth) {
  TPendingGlErrors pending;
  pending.Take();
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  const GLint packBuffer = SetPackState();
  glPixelTransferf(GL_DEPTH_SCALE, 1);
  glPixelTransferf(GL_DEPTH_BIAS, 0);
  float depth = 1;
  glReadPixels(X, Y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  const bool read = glGetError() == GL_NO_ERROR;
  if (packBuffer != 0) glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
  glPopClientAttrib();
  glPopAttrib();
  pending.Restore();
  if (read) Depth = depth;
  return read;
}

void ReadRgbBottomUp(int X, int Y, int Width, int Height, std::uint8_t* Out) {
  if (Width <= 0 || Height <= 0) return;
  // The read buffer and the pixel transfer (GL_PIXEL_MODE_BIT), and the
  // pack and unpack parameters with the pack buffer's binding
  // (GL_CLIENT_PIXEL_STORE_BIT), as the scene left them.
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  const GLint packBuffer = SetPackState();
  // The buffer the frame was drawn into: the back buffer of a
  // double-buffered drawable.
  glReadBuffer(FrameBuffer());
  // Colours as they are: no scale, bias or map.
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  for (const GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
    glPixelTransferf(scale, 1.0f);
  for (const GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) glPixelTransferf(bias, 0.0f);
  glReadPixels(X, Y, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, Out);
  if (packBuffer != 0) glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
  glPopClientAttrib();
  glPopAttrib();
}

namespace {
// Runs Call with the pack (or unpack) parameters at their defaults and no
// pixel buffer of that kind bound; everything as it was after.
template <class TCall>
void WithDefaultPixelStore(bool Pack, const TCall& Call) {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  const auto set = [Pack](GLenum pack, GLenum unpack, GLint value) { glPixelStorei(Pack ? pack : unpack, value); };
  set(GL_PACK_SWAP_BYTES, GL_UNPACK_SWAP_BYTES, GL_FALSE);
  set(GL_PACK_LSB_FIRST, GL_UNPACK_LSB_FIRST, GL_FALSE);
  set(GL_PACK_ROW_LENGTH, GL_UNPACK_ROW_LENGTH, 0);
  set(GL_PACK_SKIP_ROWS, GL_UNPACK_SKIP_ROWS, 0);
  set(GL_PACK_SKIP_PIXELS, GL_UNPACK_SKIP_PIXELS, 0);
  set(GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, 4);
  const GLenum target = Pack ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER;
  GLint bound = 0;
  if (HasPixelPackBuffers())
    glGetIntegerv(Pack ? GL_PIXEL_PACK_BUFFER_BINDING : GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
  if (bound != 0) glBindBuffer(target, 0);
  Call();
  if (bound != 0) glBindBuffer(target, static_cast<GLuint>(bound));
  glPopClientAttrib();
}
}  // namespace

void ReadPolygonStipple(std::uint8_t (&Mask)[128]) {
  WithDefaultPixelStore(true, [&] { glGetPolygonStipple(Mask); });
}

void SetPolygonStipple(const std::uint8_t (&Mask)[128]) {
  WithDefaultPixelStore(false, [&] { glPolygonStipple(Mask); });
}

void ReadRgbTopDown(int X, int Y, int Width, int Height, std::uint8_t* Out) {
  if (Width <= 0 || Height <= 0) return;
  ReadRgbBottomUp(X, Y, Width, Height, Out);
  // OpenGL counts rows from the bottom; a picture from the top.
  const auto rowBytes = static_cast<std::size_t>(Width) * 3;
  std::vector<std::uint8_t> row(rowBytes);
  for (int top = 0, bottom = Height - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* a = Out + static_cast<std::size_t>(top) * rowBytes;
    std::uint8_t* b = Out + static_cast<std::size_t>(bottom) * rowBytes;
    std::copy_n(a, rowBytes, row.data());
    std::copy_n(b, rowBytes, a);
    std::copy_n(row.data(), rowBytes, b);
  }
}
