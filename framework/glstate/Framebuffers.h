// The framebuffer object calls that off-screen targets use (a picture's
// tiles, a frame that fills section cuts), of the core-style extension or
// the older one, which have the same signatures and enumerants. Internal to
// the framework (not installed).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

struct TFramebufferApi {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  // Copies between framebuffers; null where the driver cannot.
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
  // Stores a framebuffer's rows from the top, as the window's are stored;
  // null where the driver has no such parameter.
  PFNGLFRAMEBUFFERPARAMETERIMESAPROC FramebufferParameteriMESA = nullptr;
  bool Separate = false;            // separate draw and read bindings
  bool PackedDepthStencil = false;  // GL_DEPTH24_STENCIL8 renderbuffers

  // Loads the calls for the current context; false when it has no
  // framebuffer objects.
  bool Load();
};
