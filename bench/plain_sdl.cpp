// The plain SDL program the demo's start-up, memory and spin are compared
// with: it opens an OpenGL window with the platform's pixel format where the
// demo's form opens its own, presents one frame and then only waits until
// it is closed (window close, SIGTERM or SIGINT), presenting again when the
// window is exposed. No framework, no form: SDL and GL alone.
//
//   plain_sdl [--scene] [--spin] [--size WIDTHxHEIGHT]
//
//   (default)  the frame is the demo's background colour, cleared
//   --scene    the frame is the demo's scene (the baseline frame's GL calls)
//   --spin     the scene is drawn anew every 10 ms, turning as the demo's
//              start-up spin turns (1 and 0.1 degrees a frame); implies --scene
//   --size     the client size, 870x500 unless given
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <string>

#include "BaselineFrame.h"

namespace {

struct TOptions {
  bool Scene = false;
  bool Spin = false;
  int Width = 870;
  int Height = 500;
};

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--scene") {
      options.Scene = true;
    } else if (arg == "--spin") {
      options.Scene = options.Spin = true;
    } else if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.Width, &options.Height) != 2) return false;
    } else {
      return false;
    }
  }
  return options.Width > 0 && options.Height > 0;
}

class TPlainWindow {
 public:
  explicit TPlainWindow(const TOptions& options) : FScene(options.Scene) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    FWindow = SDL_CreateWindow("plain_sdl", 193, 169, options.Width, options.Height, SDL_WINDOW_OPENGL);
    if (FWindow) FContext = SDL_GL_CreateContext(FWindow);
    if (!FContext) return;
    SDL_GL_SetSwapInterval(0);
    if (FScene) {
      int w = 0, h = 0;
      SDL_GL_GetDrawableSize(FWindow, &w, &h);
      SetupBaselineState(w, h);
    }
  }
  ~TPlainWindow() {
    if (FContext) SDL_GL_DeleteContext(FContext);
    if (FWindow) SDL_DestroyWindow(FWindow);
  }
  TPlainWindow(const TPlainWindow&) = delete;
  TPlainWindow& operator=(const TPlainWindow&) = delete;

  bool Ok() const { return FContext != nullptr; }

  void Present() {
    if (FScene) {
      DrawBaselineFrame(FWindow, FCamera);
      return;
    }
    glClearColor(0, 0, static_cast<float>(35 * (1.0 / 255.0)), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(FWindow);
  }

  void Turn() {
    FCamera.Phi += 1.0f;
    FCamera.Theta += 0.1f;
  }

 private:
  bool FScene;
  SDL_Window* FWindow = nullptr;
  SDL_GLContext FContext = nullptr;
  TBaselineCamera FCamera;
};

// Handles one event; false when it asks the program to end.
bool Handle(const SDL_Event& e, TPlainWindow& window) {
  if (e.type == SDL_QUIT) return false;
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) window.Present();
  return true;
}

void WaitUntilClosed(TPlainWindow& window) {
  SDL_Event e;
  while (SDL_WaitEvent(&e) && Handle(e, window)) {
  }
}

// A frame every 10 ms on a fixed schedule, events handled in between.
void SpinUntilClosed(TPlainWindow& window) {
  const Uint64 perTick = SDL_GetPerformanceFrequency() / 100;
  Uint64 next = SDL_GetPerformanceCounter() + perTick;
  while (true) {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= next) {
      window.Turn();
      window.Present();
      next += perTick;
      if (next < now) next = now + perTick;  // far behind: no catching up
      continue;
    }
    // Rounded up, so the wait never ends early and spins.
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const auto waitMs = static_cast<int>(((next - now) * 1000 + frequency - 1) / frequency);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, waitMs) && !Handle(e, window)) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: plain_sdl [--scene] [--spin] [--size WIDTHxHEIGHT]\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "plain_sdl: %s\n", SDL_GetError());
    return 1;
  }
  int status = 0;
  {
    TPlainWindow window(options);
    if (!window.Ok()) {
      std::fprintf(stderr, "plain_sdl: %s\n", SDL_GetError());
      status = 1;
    } else {
      window.Present();
      if (options.Spin)
        SpinUntilClosed(window);
      else
        WaitUntilClosed(window);
    }
  }
  SDL_Quit();
  return status;
}
