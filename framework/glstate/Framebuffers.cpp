/*
 * Fills a table of framebuffer calls for the context current when Load runs. The core-style
 * extension is preferred and its names take no suffix; names of the older one end in EXT. The
 * optional calls are fetched first and may stay null, as the result rests on the required ones
 * alone.
 */
#include "glstate/Framebuffers.h"

#include <string>
#include <type_traits>

#include "Wgl.h"
#include "glstate/GlState.h"

bool TFramebufferApi::Load() {
  const char* suffix = nullptr;
  if (HasGlExtension("GL_ARB_framebuffer_object")) {
    suffix = "";
    Separate = true;
    PackedDepthStencil = true;
  } else if (HasGlExtension("GL_EXT_framebuffer_object")) {
    suffix = "EXT";
    PackedDepthStencil = HasGlExtension("GL_EXT_packed_depth_stencil");
  } else {
    return false;
  }
  // With the suffix EXT, glGenFramebuffers is looked up as glGenFramebuffersEXT.
  const auto get = [suffix](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
        wglGetProcAddress((std::string(name) + suffix).c_str()));
    return function != nullptr;
  };
  if (Separate || HasGlExtension("GL_EXT_framebuffer_blit")) get(BlitFramebuffer, "glBlitFramebuffer");
  if (HasGlExtension("GL_MESA_framebuffer_flip_y"))
    FramebufferParameteriMESA =
        reinterpret_cast<PFNGLFRAMEBUFFERPARAMETERIMESAPROC>(wglGetProcAddress("glFramebufferParameteriMESA"));
  // The chain stops at the first call not found, leaving the later pointers unfetched.
  return get(GenFramebuffers, "glGenFramebuffers") && get(DeleteFramebuffers, "glDeleteFramebuffers") &&
         get(BindFramebuffer, "glBindFramebuffer") && get(FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
         get(CheckFramebufferStatus, "glCheckFramebufferStatus") && get(GenRenderbuffers, "glGenRenderbuffers") &&
         get(DeleteRenderbuffers, "glDeleteRenderbuffers") && get(BindRenderbuffer, "glBindRenderbuffer") &&
         get(RenderbufferStorage, "glRenderbufferStorage");
}
