// Event to frame: a left-drag mouse motion pushed as a real SDL event and
// taken by the application's message loop (SDL queue, event translation,
// WndProc, the camera's move handler) to the presented frame, against the
// baseline frame alone, at the demo's own client size, in alternating
// blocks (TPairedFrames). The median difference, diff_ns, is what the
// framework adds per event.
//
// Because a frame costs milliseconds and varies by more than a few
// microseconds from run to run, the overhead is also measured directly:
// EventDispatch/ours sends the same motion with no button held, which goes
// the same way up to the move handler and draws nothing; SdlQueue/sdl is
// SDL's own push and poll of that event, with no dispatch. And
// BaselineAgainstItself runs the paired rounds with the baseline on both
// sides, to show how far apart two equal sides read at the time.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Forms.h"

namespace {

// The moves alternate, so each block must hold whole pairs of them for the
// k-th frames of the two sides' blocks to show the same camera.
static_assert(TPairedFrames::kBlock % 2 == 0);

// Both sides in alternating blocks (TPairedFrames): ours a pushed move to
// its frame, the baseline the frame that move brings about, its calls
// issued into the form's context (see bench_frame_cost.cpp for why).
void EventToFrame(benchmark::State& state) {
  TSizedPair& pair = DraggedDemoForm();
  if (!pair.Problem.empty()) {
    state.SkipWithError(pair.Problem.c_str());
    return;
  }
  TBenchForm1& form = *pair.Form;
  SDL_Window* window = form.Window();
  const SDL_Event moves[2] = {DragMotion(window, kDragX + kDragStep, SDL_BUTTON_LMASK),
                              DragMotion(window, kDragX, SDL_BUTTON_LMASK)};
  // The drag angles those moves give: 5 pixels / 5 = 1 degree, then 0.
  const TBaselineCamera cameras[2] = {{1, 0}, {0, 0}};
  std::size_t nextMove = 0, nextCamera = 0;
  auto ours = [&](bool first) {
    if (first) form.HasRenderingContext();
    SDL_Event move = moves[nextMove];
    nextMove ^= 1;
    SDL_PushEvent(&move);
    Application->ProcessMessages();
    glFinish();
  };
  auto plain = [&](bool first) {
    if (first) form.HasRenderingContext();
    DrawBaselineFrame(window, cameras[nextCamera]);
    nextCamera ^= 1;
    glFinish();
  };
  const std::uint64_t framesBefore = form.Frames();
  TPairedFrames frames;
  for (auto _ : state) frames.Round(ours, plain);
  frames.Report(state);
  const auto events = static_cast<double>(state.iterations()) * TPairedFrames::kBlock;
  state.counters["frames_per_event"] = static_cast<double>(form.Frames() - framesBefore) / events;
}

// The same rounds with the baseline frame on both sides: what the
// difference reads when nothing differs, the noise floor of EventToFrame on
// this machine at this time.
void BaselineAgainstItself(benchmark::State& state) {
  TSizedPair& pair = DemoSizedPair();
  if (!pair.Problem.empty()) {
    state.SkipWithError(pair.Problem.c_str());
    return;
  }
  TBenchForm1& form = *pair.Form;
  SDL_Window* window = form.Window();
  const TBaselineCamera cameras[2] = {{1, 0}, {0, 0}};
  std::size_t next = 0;
  auto plain = [&](bool first) {
    if (first) form.HasRenderingContext();
    DrawBaselineFrame(window, cameras[next]);
    next ^= 1;
    glFinish();
  };
  TPairedFrames frames;
  for (auto _ : state) frames.Round(plain, plain);
  frames.Report(state);
}

void EventDispatchOurs(benchmark::State& state) {
  TSizedPair& pair = DraggedDemoForm();
  if (!pair.Problem.empty()) {
    state.SkipWithError(pair.Problem.c_str());
    return;
  }
  TBenchForm1& form = *pair.Form;
  SDL_Window* window = form.Window();
  const SDL_Event move = DragMotion(window, kDragX + kDragStep, 0);
  const std::uint64_t framesBefore = form.Frames();
  for (auto _ : state) {
    SDL_Event e = move;
    SDL_PushEvent(&e);
    Application->ProcessMessages();
  }
  state.counters["frames_per_event"] =
      static_cast<double>(form.Frames() - framesBefore) / static_cast<double>(state.iterations());
}

void SdlQueue(benchmark::State& state) {
  TSizedPair& pair = DemoSizedPair();
  const SDL_Event move = DragMotion(pair.Form->Window(), kDragX + kDragStep, 0);
  SDL_Event taken;
  for (auto _ : state) {
    SDL_Event e = move;
    SDL_PushEvent(&e);
    benchmark::DoNotOptimize(SDL_PollEvent(&taken));
  }
}

// Long, to narrow the confidence interval of a difference of microseconds
// between frames of milliseconds.
BENCHMARK(EventToFrame)->MinTime(15)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineAgainstItself)->MinTime(15)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EventDispatchOurs)->Name("EventDispatch/ours")->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(SdlQueue)->Name("SdlQueue/sdl")->UseRealTime()->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarkMain(argc, argv); }
