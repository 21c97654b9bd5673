// What the passes that run inside a frame (picks, tiles, captures) share:
// the extension test and the state they save and give back. Internal to the
// framework (not installed).
#pragma once

#include <GL/gl.h>

#include <string_view>

// Whether the current context names the extension in GL_EXTENSIONS, as a
// whole word.
bool HasGlExtension(std::string_view Name);

// Saves every server and client attribute and the projection, model-view
// and texture matrices on construction and gives them back on destruction,
// so a pass may change any of them. Needs a current rendering context.
class TSavedGlState {
 public:
  TSavedGlState();
  ~TSavedGlState();
  TSavedGlState(const TSavedGlState&) = delete;
  TSavedGlState& operator=(const TSavedGlState&) = delete;

 private:
  GLdouble FProjection[16] = {};
  GLdouble FModelView[16] = {};
  GLdouble FTexture[16] = {};
};
