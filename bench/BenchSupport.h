// What the Google Benchmark programs share: the offscreen application, the
// demo form at a chosen client size, the plain-GL baseline's own window and
// context, and the checks that both really draw the same pixels at the size
// asked for.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BaselineFrame.h"
#include "Unit1.h"

// The demo form, unchanged but for two things a benchmark needs: the
// client size it is created with, and a count of the frames it draws.
//
// SDL's offscreen driver gives each window a pbuffer of the size the window
// is created with and never resizes it: after SetClientSize and WM_SIZE the
// viewport grows but the pixels drawn stay those of the old pbuffer. So the
// size has to be the one the window is created with, which the form's
// resource gives; TForm1 fixes its resource in its constructor, so this
// class adjusts the copy the form holds before the creation chain reads it.
class TBenchForm1 : public TForm1 {
 public:
  // width or height 0 keeps the demo's own resource size.
  TBenchForm1(TComponent* AOwner, int width, int height);

  void RenderFrame() override;

  // Presses and releases the left button where it is, through WndProc, as a
  // click stops the demo's spin.
  void StopSpin();

  std::uint64_t Frames() const { return FFrames; }
  SDL_Window* Window();  // the form's SDL window (its context made current)

 private:
  std::uint64_t FFrames = 0;
};

// The baseline's own offscreen window and GL context, with the attributes
// the platform gives every window, and the demo's state set up in it.
class TBaselineContext {
 public:
  TBaselineContext(int width, int height);
  ~TBaselineContext();
  TBaselineContext(const TBaselineContext&) = delete;
  TBaselineContext& operator=(const TBaselineContext&) = delete;

  void MakeCurrent();
  SDL_Window* Window() const { return FWindow; }
  void DrawFrame(const TBaselineCamera& camera) { DrawBaselineFrame(FWindow, camera); }

 private:
  SDL_Window* FWindow = nullptr;
  SDL_GLContext FContext = nullptr;
};

// A demo form and a baseline context of one client size, made once and
// checked: both render into a width x height surface with a width x height
// viewport, and their first frames are the same pixel for pixel. Problem is
// empty when every check passed.
struct TSizedPair {
  int Width;
  int Height;
  std::unique_ptr<TBenchForm1> Form;
  std::unique_ptr<TBaselineContext> Baseline;
  std::string Problem;
};

// The pair of that size, made and checked on first use.
TSizedPair& SizedPair(int width, int height);

// A left-button drag of the demo form through the SDL queue. It starts at
// (kDragX, kDragY); its moves alternate between there and kDragStep pixels
// to the right, turning the scene by 1 degree and back.
inline constexpr int kDragX = 400, kDragY = 250, kDragStep = 5;

// The demo form and baseline at the demo's own client size.
TSizedPair& DemoSizedPair();

// DemoSizedPair with the form's left button pressed at (kDragX, kDragY)
// through the SDL queue, once: the drag then lasts for the whole program
// (a release would start a spin).
TSizedPair& DraggedDemoForm();

// A motion of the drag to (x, kDragY) in window, with buttons held (SDL
// button masks).
SDL_Event DragMotion(SDL_Window* window, int x, Uint32 buttons);

// The current context's viewport and draw surface, as "viewport WxH,
// surface WxH"; empty when both are width x height.
std::string DrawableMismatch(int width, int height);

// The colour buffer of the current context, RGB rows bottom to top.
std::vector<std::uint8_t> ReadFrame(int width, int height);

// How many pixels differ between two frames of the same size.
long DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// Wall-clock times per frame of two sides drawn in alternating blocks, so
// that whatever else the machine does at the time weighs on both alike.
// The first frame of each block follows a switch of context and is not
// counted, on either side.
class TPairedFrames {
 public:
  static constexpr int kBlock = 4;

  // Draws a block of frames with each side, ours first in every other
  // round and the baseline first in the rest, so neither gains from its
  // place. Each callable draws one frame; its argument is true for the
  // first frame of a block, before which it makes its own context current.
  template <class Ours, class Baseline>
  void Round(Ours&& ours, Baseline&& baseline) {
    if (FOursFirst) TimeBlock(FOurs, ours);
    TimeBlock(FBaseline, baseline);
    if (!FOursFirst) TimeBlock(FOurs, ours);
    FOursFirst = !FOursFirst;
  }

  // Counters: the median microseconds per frame of each side (ours_us,
  // baseline_us) and their ratio; the median of the differences between
  // frames at the same place in the same round in nanoseconds (diff_ns)
  // with the half-width of its 95 % confidence interval (diff_ci_ns); and
  // the frames counted per side.
  void Report(benchmark::State& state) const;

 private:
  template <class Frame>
  static void TimeBlock(std::vector<double>& into, Frame& frame) {
    for (int i = 0; i < kBlock; ++i) {
      const auto start = std::chrono::steady_clock::now();
      frame(i == 0);
      const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
      if (i > 0) into.push_back(took.count());
    }
  }

  std::vector<double> FOurs;
  std::vector<double> FBaseline;
  bool FOursFirst = true;
};

// The benchmark programs' main: the offscreen application, then Google
// Benchmark. "--renderer" prints the GL renderer string and exits instead.
int RunBenchmarkMain(int argc, char** argv);
