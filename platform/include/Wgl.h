// Pixel formats and rendering contexts in the WGL shape, on SDL's OpenGL
// functions. Every window is created with SDL's OpenGL flag and the
// platform's one pixel format (double-buffered RGB, 8 bits a channel, 16-bit
// depth, no alpha, stencil or accumulation); ChoosePixelFormat answers that
// format for a descriptor it can satisfy, and 0 otherwise.
#pragma once

#include <cstdint>

#include "WinApi.h"

struct HGLRC__;
using HGLRC = HGLRC__*;

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  std::uint8_t iPixelType;
  std::uint8_t cColorBits;
  std::uint8_t cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift;
  std::uint8_t cAlphaBits, cAlphaShift;
  std::uint8_t cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  std::uint8_t cDepthBits;
  std::uint8_t cStencilBits;
  std::uint8_t cAuxBuffers;
  std::uint8_t iLayerType;
  std::uint8_t bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};

inline constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr DWORD PFD_STEREO = 0x00000002;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr std::uint8_t PFD_TYPE_RGBA = 0;
inline constexpr std::uint8_t PFD_TYPE_COLORINDEX = 1;
inline constexpr std::uint8_t PFD_MAIN_PLANE = 0;

// 1 (the platform's format) when the descriptor can be satisfied on the
// device context, 0 otherwise.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
// Sets the format on the device context; TRUE on success. A device context
// takes one format for its life.
winapi::BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);

// A new rendering context on a device context whose pixel format is set;
// null on failure. Does not change which context is current.
HGLRC wglCreateContext(HDC hdc);
// Makes the context current on the device context (swap interval 0), or,
// with a null context, makes none current. TRUE on success.
winapi::BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
winapi::BOOL wglDeleteContext(HGLRC hglrc);
// The context made current by wglMakeCurrent on this thread, or null.
HGLRC wglGetCurrentContext();
winapi::BOOL SwapBuffers(HDC hdc);
