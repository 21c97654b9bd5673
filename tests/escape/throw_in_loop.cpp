// throw_in_loop: a library preloaded (LD_PRELOAD) into a program to make an
// exception escape its message loop. It replaces SDL's waits for the next
// event, where every loop blocks, with a throw of the kind OSTREL_THROW
// names: "exception" (the platform's Exception), "std" (a standard
// exception) or "unknown" (an int).
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "SysUtils.h"

union SDL_Event;

namespace {

[[noreturn]] void Throw() {
  const char* kind = std::getenv("OSTREL_THROW");
  if (kind && std::strcmp(kind, "exception") == 0) throw Exception("wyjątek z pętli");
  if (kind && std::strcmp(kind, "std") == 0) throw std::runtime_error("standardowy wyjątek z pętli");
  throw 42;
}

}  // namespace

extern "C" {
int SDL_WaitEvent(SDL_Event*) { Throw(); }
int SDL_WaitEventTimeout(SDL_Event*, int) { Throw(); }
}
