/// \file
/// Window messages in the Win32 shape: the message record, the message numbers
/// and flag values the framework uses, and the helpers that pack and unpack
/// message parameters. The numbers are those of the Win32 headers, so code
/// written against them reads the same as on that platform.
#pragma once

#include <cstdint>

/// The Win32 integer types, at their Win32 sizes.
/// @{
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
/// @}

/// The Win32 types that window-system headers also declare at global scope,
/// where these are not: <X11/Xmd.h> (included by <X11/Xproto.h> and the X
/// extensions' headers) declares a BOOL of its own. Every TObject has the
/// name as a member (Classes.h), so the code of forms and components names
/// it unqualified; other code writes winapi::BOOL.
namespace winapi {
/// The Win32 boolean: TRUE or FALSE.
using BOOL = int;
}  // namespace winapi

/// The values of a BOOL. Where TRUE and FALSE are macros already (<glib.h>,
/// the X toolkit), those have the same values and type, and stand for these.
/// @{
#ifndef TRUE
inline constexpr winapi::BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr winapi::BOOL FALSE = 0;
#endif
/// @}

/// One message as a window procedure (TForm::WndProc) receives it.
struct TMessage {
  UINT Msg = 0;        ///< the message number (WM_*)
  WPARAM WParam = 0;   ///< its first parameter; a handler may change it for the rest of the procedure
  LPARAM LParam = 0;   ///< its second parameter
  LRESULT Result = 0;  ///< what TForm::Perform returns; 0 unless a handler sets it
};

/// Message numbers: what reaches TForm::WndProc from the message loop (see
/// the platform's event translation for which input makes which).
/// @{
inline constexpr UINT WM_SIZE = 5;
inline constexpr UINT WM_PAINT = 15;
inline constexpr UINT WM_CLOSE = 16;
inline constexpr UINT WM_KEYDOWN = 256;
inline constexpr UINT WM_KEYUP = 257;
inline constexpr UINT WM_SYSKEYDOWN = 260;
inline constexpr UINT WM_SYSKEYUP = 261;
inline constexpr UINT WM_UNICHAR = 265;  // wParam: a typed character's code point
inline constexpr UINT WM_SYSCOMMAND = 274;
inline constexpr UINT WM_MOUSEMOVE = 512;
inline constexpr UINT WM_LBUTTONDOWN = 513;
inline constexpr UINT WM_LBUTTONUP = 514;
inline constexpr UINT WM_LBUTTONDBLCLK = 515;
inline constexpr UINT WM_RBUTTONDOWN = 516;
inline constexpr UINT WM_RBUTTONUP = 517;
inline constexpr UINT WM_RBUTTONDBLCLK = 518;
inline constexpr UINT WM_MBUTTONDOWN = 519;
inline constexpr UINT WM_MBUTTONUP = 520;
inline constexpr UINT WM_MBUTTONDBLCLK = 521;
inline constexpr UINT WM_MOUSEWHEEL = 522;
inline constexpr UINT WM_SIZING = 532;
inline constexpr UINT WM_DROPFILES = 563;  // wParam: the drop (ShellApi.h)
/// @}

/// WM_SIZE's wParam: the kind of size change. Its lParam is the drawable's
/// width (low word) and height (high word) in pixels, 0 x 0 when minimised.
/// @{
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
/// @}

/// Button and key flags of the pointer messages' wParam (low word): the
/// buttons held and Shift / Ctrl, or-ed together.
/// @{
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
/// @}

/// One notch of the wheel: WM_MOUSEWHEEL's delta is +WHEEL_DELTA away from
/// the user, -WHEEL_DELTA towards.
inline constexpr int WHEEL_DELTA = 120;

/// System commands (wParam of WM_SYSCOMMAND; the low four bits are the
/// platform's own and are cleared before matching).
/// @{
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_RESTORE = 0xF120;
/// @}

/// Virtual-key codes: the wParam of WM_KEYDOWN and WM_KEYUP and the Key of
/// TForm::OnKeyDown. Digits and letters are their ASCII codes ('0'..'9',
/// 'A'..'Z').
/// @{
inline constexpr WORD VK_BACK = 8;
inline constexpr WORD VK_TAB = 9;
inline constexpr WORD VK_RETURN = 13;
inline constexpr WORD VK_SHIFT = 16;
inline constexpr WORD VK_CONTROL = 17;
inline constexpr WORD VK_MENU = 18;
inline constexpr WORD VK_PAUSE = 19;
inline constexpr WORD VK_CAPITAL = 20;
inline constexpr WORD VK_ESCAPE = 27;
inline constexpr WORD VK_SPACE = 32;
inline constexpr WORD VK_PRIOR = 33;
inline constexpr WORD VK_NEXT = 34;
inline constexpr WORD VK_END = 35;
inline constexpr WORD VK_HOME = 36;
inline constexpr WORD VK_LEFT = 37;
inline constexpr WORD VK_UP = 38;
inline constexpr WORD VK_RIGHT = 39;
inline constexpr WORD VK_DOWN = 40;
inline constexpr WORD VK_INSERT = 45;
inline constexpr WORD VK_DELETE = 46;
inline constexpr WORD VK_NUMPAD0 = 96;  // VK_NUMPAD0 + n for keypad digit n
inline constexpr WORD VK_MULTIPLY = 106;
inline constexpr WORD VK_ADD = 107;
inline constexpr WORD VK_SUBTRACT = 109;
inline constexpr WORD VK_DECIMAL = 110;
inline constexpr WORD VK_DIVIDE = 111;
inline constexpr WORD VK_F1 = 112;  // VK_F1 + n - 1 for Fn, up to F12
inline constexpr WORD VK_NUMLOCK = 144;
inline constexpr WORD VK_OEM_1 = 186;  // ;:
inline constexpr WORD VK_OEM_PLUS = 187;
inline constexpr WORD VK_OEM_COMMA = 188;
inline constexpr WORD VK_OEM_MINUS = 189;
inline constexpr WORD VK_OEM_PERIOD = 190;
inline constexpr WORD VK_OEM_2 = 191;  // /?
inline constexpr WORD VK_OEM_3 = 192;  // `~
inline constexpr WORD VK_OEM_4 = 219;  // [{
inline constexpr WORD VK_OEM_5 = 220;  // \|
inline constexpr WORD VK_OEM_6 = 221;  // ]}
inline constexpr WORD VK_OEM_7 = 222;  // '"
/// @}

/// Key messages' lParam, bit by bit: repeat count in bits 0-15, the state of
/// the other keys and the buttons in bits 16-23 (where Win32 keeps a scan code
/// this platform has no use for: the window procedure builds the shift state
/// from them), Alt held in bit 29, auto-repeat in bit 30.
/// @{
inline constexpr LPARAM KF_SHIFT = 1 << 16;
inline constexpr LPARAM KF_CONTROL = 1 << 17;
inline constexpr LPARAM KF_LBUTTON = 1 << 18;
inline constexpr LPARAM KF_RBUTTON = 1 << 19;
inline constexpr LPARAM KF_MBUTTON = 1 << 20;
inline constexpr LPARAM KF_ALTDOWN = 1 << 29;
inline constexpr LPARAM KF_REPEAT = 1 << 30;
/// @}

/// The low 16 bits of a message parameter.
/// \param v a wParam, or an lParam converted to std::uintptr_t
/// \return bits 0-15 of v
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
/// The next 16 bits of a message parameter.
/// \param v a wParam, or an lParam converted to std::uintptr_t
/// \return bits 16-31 of v
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
/// An lParam of two 16-bit words, as WM_SIZE and the pointer messages carry.
/// \param lo the low word (width, x); only its low 16 bits are kept
/// \param hi the high word (height, y); only its low 16 bits are kept
/// \return the packed lParam
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(lo) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16));
}
/// A wParam of two 16-bit words, as WM_MOUSEWHEEL carries.
/// \param lo the low word (MK_* flags); only its low 16 bits are kept
/// \param hi the high word (wheel delta); only its low 16 bits are kept
/// \return the packed wParam
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  return static_cast<WPARAM>((static_cast<std::uint32_t>(lo) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16));
}
/// The signed x of a pointer message, in client pixels (negative left of the
/// client area while the pointer is captured).
/// \param l the message's lParam
/// \return its low word as a signed 16-bit number
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(l))); }
/// The signed y of a pointer message, in client pixels from the top
/// (negative above the client area while the pointer is captured).
/// \param l the message's lParam
/// \return its high word as a signed 16-bit number
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(l))); }
/// The signed wheel delta of WM_MOUSEWHEEL: the high word of wParam.
/// \param w the message's wParam
/// \return WHEEL_DELTA per notch away from the user, negative towards
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<std::int16_t>(HIWORD(w)); }
