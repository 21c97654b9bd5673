// The message box as a dialog to an X11 window manager: SDL 2 has no
// window type for dialogs and leaves the window manager's maximise and
// minimise buttons, so the box's X window gets, before it is mapped, the
// dialog window type and Motif hints that allow moving and closing only
// (title, border and window menu; no resize, minimise or maximise). The
// functions come from the Xlib SDL loaded (RTLD_NOLOAD): the program has no
// link-time dependency on it.
#include "X11Dialog.h"

#include "X11Runtime.h"
// After Xlib.h, which it needs.
#include <X11/Xatom.h>

namespace {

using TInternAtom = Atom (*)(Display*, const char*, Bool);
using TChangeProperty = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long kMwmHintsFunctions = 1L << 0;
constexpr long kMwmHintsDecorations = 1L << 1;
constexpr long kMwmFuncMove = 1L << 2;
constexpr long kMwmFuncClose = 1L << 5;
constexpr long kMwmDecorBorder = 1L << 1;
constexpr long kMwmDecorTitle = 1L << 3;
constexpr long kMwmDecorMenu = 1L << 4;

}  // namespace

namespace backend {

bool MarkAsDialog(SDL_Window* window) {
  TX11Window x11;
  if (!X11WindowOf(window, x11)) return false;
  const auto internAtom = XlibFunction<TInternAtom>("XInternAtom");
  const auto changeProperty = XlibFunction<TChangeProperty>("XChangeProperty");
  if (!internAtom || !changeProperty) return false;
  Display* display = x11.Connection;
  const Window xwindow = x11.Id;

  const Atom type = internAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = internAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  changeProperty(display, xwindow, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog),
                 1);
  const Atom motif = internAtom(display, "_MOTIF_WM_HINTS", False);
  const long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove | kMwmFuncClose,
                         kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu, 0, 0};
  changeProperty(display, xwindow, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
  return true;
}

}  // namespace backend
