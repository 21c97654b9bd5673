// first_frame: starts a program on the X display and measures, from outside
// the program, the time from the start of its process to its first frame
// on the screen: the moment its window is viewable and the X server holds
// the frame's colour in the window's pixels. It watches the display the way
// a user looks at it, so nothing inside the program is trusted to say when
// it drew: the program's windows are found by _NET_WM_PID as they are
// created, and one pixel near the window's top-left corner is read back
// with XGetImage every millisecond until it has the expected colour.
//
//   first_frame [--colour RRGGBB] [--hold SECONDS] [--timeout SECONDS]
//               -- COMMAND [ARG...]
//
// After the first frame it waits --hold seconds (default 1), reads the
// program's peak resident size (VmHWM), sends it SIGTERM and waits for it to
// end. It prints one line:
//
//   mapped_ms=<ms> first_frame_ms=<ms> vmhwm_kb=<kB> exit=<status>
//
// Times count from just before fork(). Exit status 0 when the frame was
// seen, 1 when the program ended or the time-out passed first, 2 on misuse.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TOptions {
  unsigned long Colour = 0x000023;  // the demo's background
  double HoldSeconds = 1;
  double TimeoutSeconds = 30;
  char** Command = nullptr;
};

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      if (i + 1 >= argc) return false;
      options.Command = argv + i + 1;
      return true;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--colour")
      options.Colour = std::strtoul(value, nullptr, 16);
    else if (arg == "--hold")
      options.HoldSeconds = std::atof(value);
    else if (arg == "--timeout")
      options.TimeoutSeconds = std::atof(value);
    else
      return false;
  }
  return false;
}

// Windows vanish and change state while we look at them; a failed request
// only means "not yet" here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t StartProgram(char** command) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    execvp(command[0], command);
    std::perror(command[0]);
    _exit(127);
  }
  return pid;
}

long WindowPid(Display* display, Window window, Atom netWmPid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// One channel of a pixel as 0-255, from the visual's mask for it.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long max = mask >> shift;
  return static_cast<unsigned>(value * 255 / max);
}

bool Near(unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= 3; }

enum class TLook { NotViewable, OtherColour, FrameColour };

TLook LookAt(Display* display, Window window, unsigned long colour) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return TLook::NotViewable;
  if (attributes.width < 3 || attributes.height < 3) return TLook::OtherColour;
  XImage* image = XGetImage(display, window, 1, 1, 1, 1, AllPlanes, ZPixmap);
  if (!image) return TLook::OtherColour;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  const Visual* visual = attributes.visual;
  const bool same = Near(Channel(pixel, visual->red_mask), (colour >> 16) & 0xFF) &&
                    Near(Channel(pixel, visual->green_mask), (colour >> 8) & 0xFF) &&
                    Near(Channel(pixel, visual->blue_mask), colour & 0xFF);
  XDestroyImage(image);
  return same ? TLook::FrameColour : TLook::OtherColour;
}

long PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Waits up to seconds for the child to end; its status, or -1 if it runs on.
int WaitExit(pid_t pid, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

int Stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = WaitExit(pid, 10);
  if (status < 0) {
    kill(pid, SIGKILL);
    status = WaitExit(pid, 5);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: first_frame [--colour RRGGBB] [--hold SECONDS] [--timeout SECONDS] -- COMMAND [ARG...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_frame: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
  // Top-level windows are created as children of the root: hear of each.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t pid = StartProgram(options.Command);
  if (pid < 0) return 2;

  std::vector<Window> created;
  Window window = None;
  double mappedMs = -1, firstFrameMs = -1;
  while (firstFrameMs < 0) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify) created.push_back(event.xcreatewindow.window);
    }
    // A window may get its _NET_WM_PID a little after it is created; one
    // that has another program's is dropped.
    for (std::size_t i = 0; window == None && i < created.size();) {
      const long owner = WindowPid(display, created[i], netWmPid);
      if (owner == pid) window = created[i];
      if (owner >= 0 && owner != pid)
        created.erase(created.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
    if (window != None) {
      const TLook look = LookAt(display, window, options.Colour);
      if (look != TLook::NotViewable && mappedMs < 0) mappedMs = MillisecondsSince(start);
      if (look == TLook::FrameColour) firstFrameMs = MillisecondsSince(start);
    }
    if (firstFrameMs >= 0) break;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "first_frame: %s ended before its first frame showed\n", options.Command[0]);
      return 1;
    }
    if (MillisecondsSince(start) > options.TimeoutSeconds * 1000) {
      std::fprintf(stderr, "first_frame: no frame of %s within %g s\n", options.Command[0], options.TimeoutSeconds);
      Stop(pid);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::this_thread::sleep_for(std::chrono::duration<double>(options.HoldSeconds));
  const long peakKb = PeakResidentKb(pid);
  const int status = Stop(pid);
  std::printf("mapped_ms=%.2f first_frame_ms=%.2f vmhwm_kb=%ld exit=%d\n", mappedMs, firstFrameMs, peakKb, status);
  XCloseDisplay(display);
  return 0;
}
