// Frame cost: the demo form's RenderFrame against the plain-GL baseline frame
// at client sizes from 320 x 240 to 1920 x 1080, on SDL's offscreen driver
// (Mesa, a pbuffer of the window's size). glFinish after each frame makes
// the renderer's own work count, not only the issuing of the commands.
//
// Both sides draw in alternating blocks (see TPairedFrames); the figures are
// the counters ours_us and baseline_us, the median wall-clock time per frame
// of each, and their ratio. The benchmark's own time column is that of one
// round of two blocks.
//
// FrameCost/<width>/<height> issues the baseline's calls into the form's own
// context (the form's GL state is the baseline's, and the pixels are
// checked to be the same); FrameCostOwnContext/<width>/<height> issues them
// into a context of the baseline's own. Two contexts with the same state
// and the same calls differ by a few percent on Mesa's llvmpipe depending on
// which was created when, even two forms' contexts against each other, so
// only the first tells what the framework itself adds; the second is the
// program-against-program comparison, with that spread in it.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace {

// Ours against the baseline's calls issued into the same context, or into
// the baseline's own context.
enum class TBaselinePlace { FormContext, OwnContext };

void RunFrameCost(benchmark::State& state, TBaselinePlace place) {
  TSizedPair& pair = SizedPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!pair.Problem.empty()) {
    state.SkipWithError(pair.Problem.c_str());
    return;
  }
  TBenchForm1& form = *pair.Form;
  TBaselineContext& own = *pair.Baseline;
  SDL_Window* formWindow = form.Window();
  const TBaselineCamera camera;
  auto ours = [&form](bool first) {
    if (first) form.HasRenderingContext();
    form.RenderFrame();
    glFinish();
  };
  auto plain = [&](bool first) {
    if (place == TBaselinePlace::OwnContext) {
      if (first) own.MakeCurrent();
      own.DrawFrame(camera);
    } else {
      if (first) form.HasRenderingContext();
      DrawBaselineFrame(formWindow, camera);
    }
    glFinish();
  };
  TPairedFrames frames;
  for (auto _ : state) frames.Round(ours, plain);
  frames.Report(state);
  state.counters["pixels"] = static_cast<double>(pair.Width) * pair.Height;
}

void FrameCost(benchmark::State& state) { RunFrameCost(state, TBaselinePlace::FormContext); }
void FrameCostOwnContext(benchmark::State& state) { RunFrameCost(state, TBaselinePlace::OwnContext); }

void ClientSizes(benchmark::internal::Benchmark* b) {
  b->Args({320, 240})->Args({640, 480})->Args({1280, 720})->Args({1920, 1080});
  b->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(FrameCost)->Apply(ClientSizes);
BENCHMARK(FrameCostOwnContext)->Apply(ClientSizes);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarkMain(argc, argv); }
