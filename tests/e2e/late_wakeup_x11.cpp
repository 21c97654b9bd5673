/*
 * Logs failed X_SendEvent requests through Xlib's process-wide error handler and counts them by
 * window. The log is never cleared, so counts add up over the whole run.
 */
#include "late_wakeup_x11.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <utility>
#include <vector>

namespace xside {

namespace {

std::vector<std::pair<int, unsigned long>> gSendEventErrors;  // error code, window

// Errors of other requests are dropped unlogged; returning lets the program go on, where Xlib's
// default handler would exit.
int Record(Display*, XErrorEvent* e) {
  if (e->request_code == X_SendEvent) gSendEventErrors.emplace_back(e->error_code, e->resourceid);
  return 0;
}

Display* DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version, so it must be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

}  // namespace

void RecordErrors() { XSetErrorHandler(Record); }

int SendEventBadWindows(unsigned long window) {
  int n = 0;
  for (const auto& [code, id] : gSendEventErrors)
    if (code == BadWindow && id == window) ++n;
  return n;
}

unsigned long XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void Grab(SDL_Window* window) {
  Display* d = DisplayOf(window);
  XGrabServer(d);
  // Without the sync the grab could wait unsent in Xlib's buffer.
  XSync(d, False);
}

void Ungrab(SDL_Window* window) {
  Display* d = DisplayOf(window);
  XUngrabServer(d);
  XSync(d, False);
}

void SendToNoWindow(SDL_Window* window, unsigned long id) {
  Display* d = DisplayOf(window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.format = 8;
  XSendEvent(d, id, False, NoEventMask, &event);
  // The round trip runs the error handler before this returns, so a count taken next includes the
  // error.
  XSync(d, False);
}

}  // namespace xside
