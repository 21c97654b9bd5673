// instruction_counts: the frame and event figures again, counted in
// instructions under callgrind instead of timed. Wall-clock time on a busy
// machine varies by more than the 2 % and 5 us the goals ask about; the
// instructions a frame executes do not, so they show what the framework
// adds exactly. Meant to run as
//
//   LP_NUM_THREADS=0 SDL_VIDEODRIVER=offscreen
//   valgrind --tool=callgrind --smc-check=all-non-file instruction_counts
//
// (LP_NUM_THREADS=0 has llvmpipe rasterise on the calling thread, so every
// instruction of a frame is counted). Each measured loop is framed by
// callgrind's client requests: the counts are zeroed before it and dumped
// after it under its name (ours-frame, baseline-frame, event-to-frame,
// baseline-drag-frame, dispatch-only), kFrames frames or events each, after
// one unmeasured round of the same loops.
#include <GL/gl.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "Forms.h"

namespace {

constexpr int kFrames = 20;

void OursFrames(TBenchForm1& form) {
  for (int i = 0; i < kFrames; ++i) {
    form.RenderFrame();
    glFinish();
  }
}

void BaselineFrames(SDL_Window* window) {
  for (int i = 0; i < kFrames; ++i) {
    DrawBaselineFrame(window, {});
    glFinish();
  }
}

// The drag's moves, as in bench_event_to_frame, each to its frame.
void EventFrames(SDL_Window* window) {
  for (int i = 0; i < kFrames; ++i) {
    SDL_Event move = DragMotion(window, i % 2 == 0 ? kDragX + kDragStep : kDragX, SDL_BUTTON_LMASK);
    SDL_PushEvent(&move);
    Application->ProcessMessages();
    glFinish();
  }
}

// The frames those moves bring about.
void BaselineDragFrames(SDL_Window* window) {
  for (int i = 0; i < kFrames; ++i) {
    DrawBaselineFrame(window, {i % 2 == 0 ? 1.0f : 0.0f, 0});
    glFinish();
  }
}

// A move with no button: queue, translation and WndProc, no frame.
void DispatchOnly(SDL_Window* window) {
  for (int i = 0; i < kFrames; ++i) {
    SDL_Event move = DragMotion(window, kDragX + kDragStep, 0);
    SDL_PushEvent(&move);
    Application->ProcessMessages();
  }
}

template <class Loop>
void Count(const char* name, bool measured, Loop&& loop) {
  if (measured) CALLGRIND_ZERO_STATS;
  loop();
  if (measured) CALLGRIND_DUMP_STATS_AT(name);
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application->Initialize();
  TSizedPair& pair = DraggedDemoForm();
  if (!pair.Problem.empty()) {
    std::fprintf(stderr, "instruction_counts: %s\n", pair.Problem.c_str());
    return 1;
  }
  TBenchForm1& form = *pair.Form;
  SDL_Window* window = form.Window();
  for (const bool measured : {false, true}) {
    form.HasRenderingContext();
    Count("ours-frame", measured, [&] { OursFrames(form); });
    Count("baseline-frame", measured, [&] { BaselineFrames(window); });
    Count("event-to-frame", measured, [&] { EventFrames(window); });
    Count("baseline-drag-frame", measured, [&] { BaselineDragFrames(window); });
    Count("dispatch-only", measured, [&] { DispatchOnly(window); });
  }
  std::printf("frames per measured loop: %d\n", kFrames);
  return 0;
}
