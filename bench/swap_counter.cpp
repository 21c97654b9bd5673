// swap_counter: a library preloaded (LD_PRELOAD) into a program to count its
// presented frames from outside. It wraps SDL_GL_SwapWindow, and
// glXSwapBuffers for programs that call GLX themselves (freeglut does; SDL
// looks GLX up in the GL library, past this one, and a GLX swap inside an
// SDL swap is not counted again), and after each swap appends one record to
// the file named by OSTREL_SWAP_LOG: the
// CLOCK_MONOTONIC time in nanoseconds as 19 digits and a newline. A script
// counts frames by the file's size (20 bytes a frame) while the program
// runs, and reads the times between frames from the records.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Window;
struct _XDisplay;

namespace {

using TSwapWindow = void (*)(SDL_Window*);
using TGlxSwapBuffers = void (*)(_XDisplay*, unsigned long);

// Set while an SDL swap runs on this thread.
thread_local bool tInSdlSwap = false;

int LogFile() {
  static const int fd = [] {
    const char* path = std::getenv("OSTREL_SWAP_LOG");
    return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

void Record() {
  const int fd = LogFile();
  if (fd < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[21];
  const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  std::snprintf(line, sizeof line, "%019lld\n", ns);
  // One write a record, so a reader never sees half of one.
  if (write(fd, line, 20) != 20) return;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  static const auto real = reinterpret_cast<TSwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  tInSdlSwap = true;
  real(window);
  tInSdlSwap = false;
  Record();
}

// GLXDrawable is an XID, an unsigned long.
extern "C" void glXSwapBuffers(_XDisplay* display, unsigned long drawable) {
  static const auto real = reinterpret_cast<TGlxSwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  real(display, drawable);
  if (!tInSdlSwap) Record();
}
