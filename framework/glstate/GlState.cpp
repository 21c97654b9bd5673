// Lets a drawing pass run around a scene's own GL state and gives that state and the pending
// errors back afterwards. TSavedGlState takes the error flags first, then pushes the attributes
// and reads the matrices and bindings; its destructor undoes this in an order that the attribute
// stacks and vertex array objects dictate, and raises the taken errors last. SetFlatState comes
// between the two and does nothing if nothing was saved. Features caches what the context supports
// and so decides which calls a pass may make.
#define GL_GLEXT_PROTOTYPES 1
#include "glstate/GlState.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

bool HasGlExtension(std::string_view Name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!text || Name.empty()) return false;
  const std::string_view all(text);
  // A name may also occur inside a longer one: GL_EXT_texture is found in GL_EXT_texture3D, where
  // the next character is 3 and not a space, so the search goes on from the next position.
  for (std::size_t at = all.find(Name); at != std::string_view::npos; at = all.find(Name, at + 1)) {
    const bool starts = at == 0 || all[at - 1] == ' ';
    const std::size_t end = at + Name.size();
    if (starts && (end == all.size() || all[end] == ' ')) return true;
  }
  return false;
}

bool HasGlVersion(int Major, int Minor) {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
  return major > Major || (major == Major && minor >= Minor);
}

namespace {

GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// What the current context has that the passes use, read once per context:
// the version and extension strings are the context's own, so the version
// string's address names it.
struct TFeatures {
  const void* Version = nullptr;
  bool Units = false;  // multitexture (1.3): cube maps too
  bool BlendEquation = false, ColorSum = false;
  bool Rectangles = false;
  bool BufferObjects = false, PixelBuffers = false;
  bool Programs = false, VertexArrayObjects = false, FramebufferObjects = false;
  bool ArbVertexPrograms = false, ArbFragmentPrograms = false;
  bool Gl30 = false;
  int TextureUnits = 1;
};

const TFeatures& Features() {
  static TFeatures features;
  const GLubyte* version = glGetString(GL_VERSION);
  // Pointers are compared, not text. A null version is never taken as a match, so the features are
  // read anew until there is one.
  if (version == features.Version && version) return features;
  features = {};
  features.Version = version;
  features.Units = HasGlVersion(1, 3);
  features.BlendEquation = features.ColorSum = HasGlVersion(1, 4);
  features.Rectangles = HasGlExtension("GL_ARB_texture_rectangle");
  features.BufferObjects = HasGlVersion(1, 5) || HasGlExtension("GL_ARB_vertex_buffer_object");
  features.PixelBuffers = HasGlVersion(2, 1) || HasGlExtension("GL_ARB_pixel_buffer_object");
  features.Programs = HasGlVersion(2, 0);
  features.Gl30 = HasGlVersion(3, 0);
  features.VertexArrayObjects = features.Gl30 || HasGlExtension("GL_ARB_vertex_array_object");
  features.FramebufferObjects = features.Gl30 || HasGlExtension("GL_ARB_framebuffer_object");
  features.ArbVertexPrograms = HasGlExtension("GL_ARB_vertex_program");
  features.ArbFragmentPrograms = HasGlExtension("GL_ARB_fragment_program");
  GLint units = 1;
  if (features.Units) glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  features.TextureUnits = std::max(1, static_cast<int>(units));
  return features;
}

bool HasBufferObjects() { return Features().BufferObjects; }
bool HasPrograms() { return Features().Programs; }
bool HasVertexArrayObjects() { return Features().VertexArrayObjects; }
bool HasFramebufferObjects() { return Features().FramebufferObjects; }

// The name stack pushed past its depth (overflow) or popped while empty
// (underflow), in a selection pass over a scratch buffer that draws
// nothing; the scene's selection buffer comes back.
void RaiseNameStackError(bool overflow) {
  void* buffer = nullptr;
  glGetPointerv(GL_SELECTION_BUFFER_POINTER, &buffer);
  const GLint size = Integer(GL_SELECTION_BUFFER_SIZE);
  GLuint scratch[4] = {};
  glSelectBuffer(4, scratch);
  // Outside selection mode the name stack calls are ignored and raise nothing, and GL wants the
  // selection buffer set before this mode is entered.
  glRenderMode(GL_SELECT);
  glInitNames();
  if (overflow) {
    const GLint depth = Integer(GL_MAX_NAME_STACK_DEPTH);
    // One push more than the stack holds: with a depth of 64, i runs from 0 to 64 and the 65th
    // push overflows.
    for (GLint i = 0; i <= depth; ++i) glPushName(0);
  } else {
    glPopName();
  }
  // Back to drawing first, since glSelectBuffer is itself an error in selection mode.
  glRenderMode(GL_RENDER);
  glSelectBuffer(size, static_cast<GLuint*>(buffer));
}

}  // namespace

bool RaiseGlError(GLenum Error) {
  switch (Error) {
    case GL_INVALID_ENUM: glDisable(0); return true;
    case GL_INVALID_VALUE: glLineWidth(-1); return true;
    case GL_INVALID_OPERATION: glEnd(); return true;
    case GL_STACK_OVERFLOW: RaiseNameStackError(true); return true;
    case GL_STACK_UNDERFLOW: RaiseNameStackError(false); return true;
    case GL_OUT_OF_MEMORY: {
      if (!HasBufferObjects()) return false;
      const GLint bound = Integer(GL_ARRAY_BUFFER_BINDING);
      GLuint buffer = 0;
      glGenBuffers(1, &buffer);
      glBindBuffer(GL_ARRAY_BUFFER, buffer);
      // More than a buffer's 32-bit size: refused before anything is
      // allocated.
      glBufferData(GL_ARRAY_BUFFER, std::numeric_limits<GLsizeiptr>::max() / 2, nullptr, GL_STREAM_DRAW);
      glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
      glDeleteBuffers(1, &buffer);
      return true;
    }
    case GL_INVALID_FRAMEBUFFER_OPERATION: {
      if (!HasFramebufferObjects()) return false;
      // Only the draw binding is touched: glClear checks the draw framebuffer, finds it incomplete
      // and raises the error without writing a pixel.
      const GLint draw = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
      GLuint framebuffer = 0;
      glGenFramebuffers(1, &framebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
      glClear(GL_COLOR_BUFFER_BIT);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
      glDeleteFramebuffers(1, &framebuffer);
      return true;
    }
    default: return false;
  }
}

void DropGlErrors() {
  // A lost context may report its error forever: a few reads at most.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

void TPendingGlErrors::Take() {
  FCount = 0;
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    // With eight errors held, a ninth is read but not kept, and the loop ends even in a context
    // that reports errors without end.
    if (FCount == FErrors.size()) break;
    FErrors[FCount++] = error;
  }
}

void TPendingGlErrors::Restore() const {
  // The pass's own flags go first, or they would be read along with the scene's. A code that
  // RaiseGlError cannot raise is passed over, as its result is not used.
  DropGlErrors();
  for (std::size_t i = 0; i < FCount; ++i) RaiseGlError(FErrors[i]);
}

bool PassMayDraw() { return Integer(GL_RENDER_MODE) == GL_RENDER; }

TSavedGlState::TSavedGlState() {
  FErrors.Take();
  // Both stacks need a free level before either is pushed, so there is never one push without the
  // other to undo.
  FSaved = Integer(GL_ATTRIB_STACK_DEPTH) < Integer(GL_MAX_ATTRIB_STACK_DEPTH) &&
           Integer(GL_CLIENT_ATTRIB_STACK_DEPTH) < Integer(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH);
  // The destructor still gives back the errors taken above.
  if (!FSaved) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glGetDoublev(GL_PROJECTION_MATRIX, FProjection);
  glGetDoublev(GL_MODELVIEW_MATRIX, FModelView);
  const TFeatures& features = Features();
  if (features.Units) {
    // FUnits bounds the loops here, in SetFlatState and in the destructor, so a texture matrix is
    // loaded back only where one was read.
    FUnits = std::min(features.TextureUnits, kMostUnits);
    const GLint active = Integer(GL_ACTIVE_TEXTURE);
    for (int unit = 0; unit < FUnits; ++unit) {
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
      glGetDoublev(GL_TEXTURE_MATRIX, FTexture[unit]);
    }
    // The pass begins with the unit the scene left active.
    glActiveTexture(static_cast<GLenum>(active));
  } else {
    glGetDoublev(GL_TEXTURE_MATRIX, FTexture[0]);
  }
  // The attribute stacks do not hold the program or the vertex array object binding, so both are
  // kept by hand.
  if (features.Programs) FProgram = Integer(GL_CURRENT_PROGRAM);
  if (features.VertexArrayObjects) FVertexArray = Integer(GL_VERTEX_ARRAY_BINDING);
}

TSavedGlState::~TSavedGlState() {
  if (FSaved) {
    // Client array state belongs to the vertex array object bound, so the inner push is popped
    // while object 0 is bound, and the outer one further down only once the scene's object is
    // back.
    if (FFlatVertexArray) {
      glPopClientAttrib();  // array object 0's arrays, as they were
      glBindVertexArray(static_cast<GLuint>(FVertexArray));
    } else if (HasVertexArrayObjects() && Integer(GL_VERTEX_ARRAY_BINDING) != FVertexArray) {
      glBindVertexArray(static_cast<GLuint>(FVertexArray));
    }
    if (HasPrograms() && Integer(GL_CURRENT_PROGRAM) != FProgram) glUseProgram(static_cast<GLuint>(FProgram));
    // The matrices first: popping the attributes gives back the matrix mode
    // and the active unit.
    glMatrixMode(GL_TEXTURE);
    for (int unit = FUnits - 1; unit >= 0; --unit) {
      if (FUnits > 1) glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
      glLoadMatrixd(FTexture[unit]);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(FProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(FModelView);
    glPopClientAttrib();
    glPopAttrib();
  }
  // Done last, and also when nothing was saved, so that errors raised by the restoring calls are
  // dropped with the pass's own.
  FErrors.Restore();
}

void TSavedGlState::SetFlatState(int Width, int Height) { SetFlatState(TPassArea{0, 0, Width, Height, 0, 0}); }

void TSavedGlState::SetFlatState(const TPassArea& Area) {
  if (!FSaved) return;
  // Array object 0's arrays are pushed too: the pass sets its own.
  if (FVertexArray != 0 && Integer(GL_CLIENT_ATTRIB_STACK_DEPTH) < Integer(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH)) {
    // Bound before the push, so that the level pushed holds object 0's arrays and not the scene's.
    glBindVertexArray(0);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    FFlatVertexArray = true;
  }
  if (FProgram != 0) glUseProgram(0);
  glViewport(Area.BufferX, Area.BufferY, Area.Width, Area.Height);
  // Nothing textured on any unit but what the pass enables on unit 0 (with
  // no texturing on a unit, its coordinates' generation does nothing).
  const TFeatures& features = Features();
  // Counting down leaves unit 0 active for the calls after the loop.
  for (int unit = FUnits - 1; unit >= 0; --unit) {
    if (FUnits > 1) glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    if (features.Units) {
      glDisable(GL_TEXTURE_3D);
      glDisable(GL_TEXTURE_CUBE_MAP);
    }
    if (features.Rectangles) glDisable(GL_TEXTURE_RECTANGLE_ARB);
  }
  for (const GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glDisable(gen);
  if (FUnits > 1) glClientActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom and top are swapped to make y run downwards. A tile of 256 x 256 at Left 512, Top 256
  // gets x from 512 to 768 and y from 256 at its upper edge to 512 at its lower.
  glOrtho(Area.Left, Area.Left + Area.Width, Area.Top + Area.Height, Area.Top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  static constexpr GLenum kOff[] = {GL_LIGHTING,
                                    GL_FOG,
                                    GL_ALPHA_TEST,
                                    GL_DEPTH_TEST,
                                    GL_STENCIL_TEST,
                                    GL_SCISSOR_TEST,
                                    GL_CULL_FACE,
                                    GL_COLOR_MATERIAL,
                                    GL_POLYGON_SMOOTH,
                                    GL_POLYGON_STIPPLE,
                                    GL_POLYGON_OFFSET_FILL,
                                    GL_COLOR_LOGIC_OP,
                                    GL_INDEX_LOGIC_OP,
                                    GL_DITHER};
  for (const GLenum capability : kOff) glDisable(capability);
  const GLint planes = Integer(GL_MAX_CLIP_PLANES);
  for (GLint i = 0; i < planes; ++i) glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
  if (features.ColorSum) {
    glDisable(GL_COLOR_SUM);
    // The minimum and maximum equations would ignore the blend factors set below.
    glBlendEquation(GL_FUNC_ADD);
  }
  // These programs are switched by capability, so glUseProgram(0) does not turn them off.
  if (features.ArbVertexPrograms) glDisable(GL_VERTEX_PROGRAM_ARB);
  if (features.ArbFragmentPrograms) glDisable(GL_FRAGMENT_PROGRAM_ARB);
  if (features.Gl30) {
    // The first would convert the colours written to an sRGB framebuffer, the second would drop
    // the primitives before they are drawn.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_RASTERIZER_DISCARD);
  }
  // The arrays a pass's own does not name, and the generic attribute 0
  // that would stand for the vertex (with no program, no other generic
  // attribute is read).
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glDisableClientState(GL_FOG_COORD_ARRAY);
  if (features.Programs) glDisableVertexAttribArray(0);
  // While a buffer is bound here, the pointers given to array calls are read as offsets into it;
  // the unpack buffer below does the same to texture uploads.
  if (features.BufferObjects) glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (features.PixelBuffers) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glShadeModel(GL_FLAT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Rows of bytes are read without padding: at the default alignment of 4, a row of 5 one-byte
  // texels would be taken as 8 bytes long.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  if (features.Units) {  // 1.2's 3-D textures, in any 1.3 context
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
  }
  // Pixel transfer applies to texture uploads too, so a scale or bias left on would alter the
  // texels.
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  for (const GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) glPixelTransferf(scale, 1);
  for (const GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) glPixelTransferf(bias, 0);
}
