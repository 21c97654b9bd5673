// The GL state a pass over the finished scene draws in (the overlay, the
// ImGui panels): pushed, set to what the pass relies on whatever the scene
// left, and popped. Internal to the project's libraries (not installed).
#pragma once

// Whether a pass may draw now: false in a selection or feedback pass.
bool PassMayDraw();
// Pushes every attribute, client attribute and the three matrices, then
// sets a pixel projection of the client area (y downwards), blending for
// alpha, texturing off, and every capability a scene may leave on that
// would change a flat coloured or textured quad turned off.
void BeginPassState(int Width, int Height);
// A part of a larger pixel projection: the viewport (BufferX, BufferY,
// Width, Height) shows the pixels from (Left, Top) on, y downwards, one unit
// a pixel (a tile of a picture). BeginPassState(W, H) is the part at 0, 0
// of a W x H area.
struct TPassArea {
  int BufferX = 0, BufferY = 0, Width = 0, Height = 0;
  double Left = 0, Top = 0;
};
void BeginPassState(const TPassArea& Area);
// Pops what BeginPassState pushed.
void EndPassState();
