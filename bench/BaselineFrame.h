// The plain-GL baseline: the GL calls of one demo frame written out inline,
// with no form, no window procedure and no framework between the caller and
// OpenGL. Benchmarks compare the demo's RenderFrame against DrawBaselineFrame
// on the same kind of context, and plain_sdl uses it for a window that
// shows the demo scene with SDL alone.
//
// The calls are the ones the demo form issues for a frame with its start-up
// settings (dark blue background, texturing switched on around the scene, no
// room, no axes, no pan), in the same order and with the same arguments.
#pragma once

struct SDL_Window;

// The camera of a frame: the angles in degrees, turn about the vertical
// axis, then about the horizontal one, as the demo's committed plus drag
// angles; and the pan in scene units, as the demo's committed plus drag
// pan (none unless set).
struct TBaselineCamera {
  float Phi = 0;
  float Theta = 0;
  float X = 0;
  float Y = 0;
};

// The GL state that the demo form's construction leaves in its context at a
// client size of width x height: projection, depth test, lighting with
// lights 1 and 4 placed as the demo places them, blending, fog parameters
// (fog off) and automatic normals. Call once with the context current.
void SetupBaselineState(int width, int height);

// One frame's drawing: clear, camera, the two arches and the surface, and
// the flush; the caller presents it.
void DrawBaselineScene(const TBaselineCamera& camera);

// One frame: DrawBaselineScene, then the swap of the window's buffers. The
// context of window must be current.
void DrawBaselineFrame(SDL_Window* window, const TBaselineCamera& camera);
