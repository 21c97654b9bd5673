// Reading back what a viewer drew, whatever state of pixel storage, read
// buffer or pixel transfer the scene left behind. Internal to the framework
// (not installed).
#pragma once

#include <cstdint>

// Reads the rectangle of Width x Height pixels whose lower left corner is
// (X, Y) in window coordinates from the colour buffer frames are drawn into
// (the back buffer of a double-buffered drawable, or the colour attachment
// of a bound framebuffer object) as 8-bit RGB into Out, which
// holds Width x Height x 3 bytes: the top row first, rows tightly packed.
// The pack parameters, the read buffer, the pixel transfer and the pixel
// pack buffer binding it needs are set for the read and given back as they
// were. Needs a current rendering context.
void ReadRgbTopDown(int X, int Y, int Width, int Height, std::uint8_t* Out);
// The same, the bottom row first, as OpenGL counts rows.
void ReadRgbBottomUp(int X, int Y, int Width, int Height, std::uint8_t* Out);
// The depth at the pixel (X, Y) in window coordinates, 0 to 1, into Depth;
// with the pack state it needs set for the read and given back. False when
// the read raised an error (no depth buffer).
bool ReadDepth(int X, int Y, float& Depth);

// The polygon stipple's pattern as glPolygonStipple takes it by default: 32
// rows of 4 bytes from the bottom, the leftmost pixel the highest bit;
// read and set whatever pack and unpack state (and pixel buffers bound)
// the scene left, which are given back as they were.
void ReadPolygonStipple(std::uint8_t (&Mask)[128]);
void SetPolygonStipple(const std::uint8_t (&Mask)[128]);
