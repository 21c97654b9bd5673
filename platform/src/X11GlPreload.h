// The OpenGL driver loaded on a helper thread while SDL starts on X11
// (X11GlPreload.cpp). Without X11 headers: their macros clash with the
// platform's names.
#pragma once

namespace backend {

// Starts the helper when SDL is about to start on X11 with its default
// OpenGL library; does nothing otherwise, or when Xlib or OpenGL cannot be
// loaded. Called before SDL starts and before any other Xlib call.
void StartGlPreload();

// Waits for the helper to end and lets go of its reference to OpenGL.
// Called once SDL has loaded OpenGL, or gave up starting; harmless when
// no helper ran.
void FinishGlPreload();

}  // namespace backend
