#include "glstate/GlState.h"

#include <cstddef>

bool HasGlExtension(std::string_view Name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!text || Name.empty()) return false;
  const std::string_view all(text);
  for (std::size_t at = all.find(Name); at != std::string_view::npos; at = all.find(Name, at + 1)) {
    const bool starts = at == 0 || all[at - 1] == ' ';
    const std::size_t end = at + Name.size();
    if (starts && (end == all.size() || all[end] == ' ')) return true;
  }
  return false;
}

TSavedGlState::TSavedGlState() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glGetDoublev(GL_PROJECTION_MATRIX, FProjection);
  glGetDoublev(GL_MODELVIEW_MATRIX, FModelView);
  glGetDoublev(GL_TEXTURE_MATRIX, FTexture);
}

TSavedGlState::~TSavedGlState() {
  // The matrices first: popping the attributes gives back the matrix mode.
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixd(FTexture);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(FProjection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(FModelView);
  glPopClientAttrib();
  glPopAttrib();
}
