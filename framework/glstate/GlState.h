// What every pass that runs around a viewer's scene (picks, pictures, tiles
// and captures, the overlay, the ImGui panels) shares: the extension test,
// the GL error flags a scene left pending, and the one saved state each
// pass changes freely and gives back. Internal to the project's libraries
// (not installed).
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <string_view>

// Whether the current context names the extension in GL_EXTENSIONS, as a
// whole word.
bool HasGlExtension(std::string_view Name);
// Whether the current context's version is at least Major.Minor.
bool HasGlVersion(int Major, int Minor);

// Sets the error flag Error by a call that GL rejects with that error and
// that changes no other state: GL has no call that raises an error as such.
// GL_INVALID_ENUM: glDisable(0); GL_INVALID_VALUE: glLineWidth(-1);
// GL_INVALID_OPERATION: glEnd outside glBegin; GL_STACK_OVERFLOW and
// GL_STACK_UNDERFLOW: the name stack pushed past its depth or popped empty
// in a selection pass over no primitive (its buffer and the render mode
// given back); GL_OUT_OF_MEMORY: a scratch buffer object asked for more
// bytes than any buffer may hold; GL_INVALID_FRAMEBUFFER_OPERATION: a clear
// of a scratch framebuffer object with no attachment. Must run in
// GL_RENDER mode, outside glBegin/glEnd and display list compilation.
// Returns false when the context has no call for it (buffer or
// framebuffer objects missing, an unknown code).
bool RaiseGlError(GLenum Error);

// The error flags pending at one moment. GL keeps each flag until glGetError
// reads it, and whatever a pass calls (or the scene it draws again in a
// pick) may raise flags of its own; so a pass takes the pending flags where
// it begins, drops what it raised where it ends and raises the taken flags
// again, and the scene's caller reads from glGetError what it would have
// read with no pass in between.
class TPendingGlErrors {
 public:
  // Reads, and so clears, every pending flag.
  void Take();
  // Drops the flags raised since Take and raises the taken ones again, in
  // the order read.
  void Restore() const;
  std::size_t Count() const { return FCount; }

 private:
  std::array<GLenum, 8> FErrors{};
  std::size_t FCount = 0;
};

// Reads and drops every pending error flag.
void DropGlErrors();

// A part of a larger pixel projection: the viewport (BufferX, BufferY,
// Width, Height) shows the pixels from (Left, Top) on, y downwards, one unit
// a pixel (a tile of a picture). The client area of W x H pixels is the
// part at 0, 0 of a W x H area.
struct TPassArea {
  int BufferX = 0, BufferY = 0, Width = 0, Height = 0;
  double Left = 0, Top = 0;
};

// Saves the state of the current context on construction and gives it back
// on destruction, so that the pass in between may change any of it: the
// pending errors (TPendingGlErrors), every server and client attribute, the
// projection and model-view matrices and the texture matrix of every
// texture unit, the program in use and the vertex array object bound.
// Matrices are read and loaded rather than pushed, so a scene that leaves a
// matrix stack full does not stop a pass; with an attribute stack full
// nothing is pushed and Saved() is false: the pass must not run then.
class TSavedGlState {
 public:
  TSavedGlState();
  ~TSavedGlState();
  TSavedGlState(const TSavedGlState&) = delete;
  TSavedGlState& operator=(const TSavedGlState&) = delete;

  // Whether the state was saved, so the pass may change it.
  bool Saved() const { return FSaved; }
  // Sets the state a flat pass over the finished frame (texts, panels)
  // draws in, whatever the scene left: a pixel projection of Width x Height
  // client pixels (y downwards), blending for alpha, texture unit 0 active
  // with nothing enabled on any unit, no program, vertex array object,
  // array or pixel unpack buffer, neutral pixel storage and transfer, and
  // every capability off that would change a flat coloured or textured
  // quad. The pass enables GL_TEXTURE_2D itself where it draws textures.
  void SetFlatState(int Width, int Height);
  // The same flat state for a part of a larger pixel projection (a tile of
  // a picture): the viewport and projection Area says, the rest as above.
  void SetFlatState(const TPassArea& Area);

 private:
  static constexpr int kMostUnits = 8;
  TPendingGlErrors FErrors;
  bool FSaved = false;
  int FUnits = 1;
  GLint FProgram = 0, FVertexArray = 0;
  bool FFlatVertexArray = false;  // SetFlatState bound array object 0 and pushed its arrays
  GLdouble FProjection[16] = {};
  GLdouble FModelView[16] = {};
  GLdouble FTexture[kMostUnits][16] = {};
};

// Whether a pass may draw now: false in a selection or feedback pass.
bool PassMayDraw();
