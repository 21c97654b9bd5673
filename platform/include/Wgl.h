/// \file
/// Pixel formats and rendering contexts in the WGL shape, on SDL's OpenGL
/// functions. Every window is created with SDL's OpenGL flag and the
/// platform's one pixel format (double-buffered RGB, 8 bits a channel, 16-bit
/// depth, no alpha, stencil or accumulation); ChoosePixelFormat answers that
/// format for a descriptor it can satisfy, and 0 otherwise. A context is
/// current on the user-interface thread, where every call here is made.
#pragma once

#include <cstdint>

#include "WinApi.h"

struct HGLRC__;
/// A rendering context (opaque).
using HGLRC = HGLRC__*;

/// The pixel format a program asks for, field by field as in Win32.
/// ChoosePixelFormat reads nSize, nVersion, dwFlags and iPixelType; the rest
/// is kept for the shape's sake.
struct PIXELFORMATDESCRIPTOR {
  WORD nSize;               ///< sizeof(PIXELFORMATDESCRIPTOR)
  WORD nVersion;            ///< 1
  DWORD dwFlags;            ///< PFD_* flags or-ed together
  std::uint8_t iPixelType;  ///< PFD_TYPE_RGBA or PFD_TYPE_COLORINDEX
  std::uint8_t cColorBits;  ///< colour bits a pixel, without alpha
  /// The channels' sizes and shifts, and the accumulation buffer's: as in
  /// Win32.
  /// @{
  std::uint8_t cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift;
  std::uint8_t cAlphaBits, cAlphaShift;
  std::uint8_t cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  /// @}
  std::uint8_t cDepthBits;    ///< depth buffer bits
  std::uint8_t cStencilBits;  ///< stencil bits
  std::uint8_t cAuxBuffers;   ///< auxiliary buffers
  std::uint8_t iLayerType;    ///< PFD_MAIN_PLANE
  /// Unused, as in Win32.
  /// @{
  std::uint8_t bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
  /// @}
};

/// PIXELFORMATDESCRIPTOR's dwFlags.
/// @{
inline constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr DWORD PFD_STEREO = 0x00000002;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
/// @}
/// PIXELFORMATDESCRIPTOR's iPixelType.
/// @{
inline constexpr std::uint8_t PFD_TYPE_RGBA = 0;
inline constexpr std::uint8_t PFD_TYPE_COLORINDEX = 1;
/// @}
/// PIXELFORMATDESCRIPTOR's iLayerType: the main plane, the only one.
inline constexpr std::uint8_t PFD_MAIN_PLANE = 0;

/// The format for a descriptor.
/// \param hdc the device context (GetDC)
/// \param ppfd what the program asks for
/// \return 1 (the platform's format) when it can be satisfied on hdc (the
///         right nSize and nVersion, PFD_DRAW_TO_WINDOW and PFD_SUPPORT_OPENGL,
///         neither stereo nor a bitmap, RGBA), 0 otherwise
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
/// Sets the format on the device context. A device context takes one format
/// for its life.
/// \param hdc the device context
/// \param format what ChoosePixelFormat returned
/// \param ppfd the descriptor it was chosen for
/// \return TRUE on success
winapi::BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);

/// A new rendering context. Does not change which context is current.
/// \param hdc a device context whose pixel format is set
/// \return the context; null on failure
HGLRC wglCreateContext(HDC hdc);
/// Makes the context current on the device context (swap interval 0), or,
/// with a null context, makes none current.
/// \param hdc the device context the context was created on
/// \param hglrc the context, or null
/// \return TRUE on success
winapi::BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
/// Deletes a rendering context; a current one stops being current first.
/// \param hglrc the context
/// \return TRUE; FALSE for a null context
winapi::BOOL wglDeleteContext(HGLRC hglrc);
/// The current context.
/// \return the context made current by wglMakeCurrent on this thread, or null
HGLRC wglGetCurrentContext();
/// A function of the GL driver's beyond OpenGL 1.1, as an extension
/// names it.
using PROC = void (*)();
/// Looks up an extension's function in the current context's driver. A
/// function is found only when the context offers the extension that
/// names it: check GL_EXTENSIONS first.
/// \param name the function's name, "glGenFramebuffers" say
/// \return the function, to be cast to its own type; null when the driver
///         has none of that name
PROC wglGetProcAddress(const char* name);
/// Presents the frame drawn into the back buffer.
/// \param hdc the window's device context
/// \return TRUE on success
winapi::BOOL SwapBuffers(HDC hdc);
