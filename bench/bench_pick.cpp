// Pick cost: the demo form's PickAt and PointAt at 870 x 500 against its
// RenderFrame at the same size, on SDL's offscreen driver, in alternating
// blocks (TPairedFrames): ours_us is the pick's median wall-clock time,
// baseline_us the frame's, glFinish after each.
//
// PickCost/surface picks the surface's middle (one selection pass);
// PickCost/background picks where nothing is drawn (both passes, the
// exact one and the one over the pixels around it); PointCost reads the
// scene point over the surface.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace {

// Seen from a little below: the surface's middle is drawn at (456, 270).
constexpr int kSurfaceX = 456, kSurfaceY = 270;
constexpr int kBackgroundX = 5, kBackgroundY = 5;

enum class TPickCase { Surface, Background, Point };

void RunPickCost(benchmark::State& state, TPickCase which) {
  TSizedPair& pair = DemoSizedPair();
  if (!pair.Problem.empty()) {
    state.SkipWithError(pair.Problem.c_str());
    return;
  }
  TBenchForm1& form = *pair.Form;
  form.ApplyView({6, 20, -12, 0, 0});
  const int x = which == TPickCase::Background ? kBackgroundX : kSurfaceX;
  const int y = which == TPickCase::Background ? kBackgroundY : kSurfaceY;
  if ((which == TPickCase::Background) == form.PickAt(x, y).Hit) {
    state.SkipWithError("the pick does not find what the case expects there");
    return;
  }
  auto pick = [&](bool first) {
    if (first) form.HasRenderingContext();
    if (which == TPickCase::Point) {
      double sx = 0, sy = 0, sz = 0;
      benchmark::DoNotOptimize(form.PointAt(x, y, sx, sy, sz));
    } else {
      benchmark::DoNotOptimize(form.PickAt(x, y));
    }
    glFinish();
  };
  auto frame = [&](bool first) {
    if (first) form.HasRenderingContext();
    form.RenderFrame();
    glFinish();
  };
  TPairedFrames frames;
  for (auto _ : state) frames.Round(pick, frame);
  frames.Report(state);
}

void PickSurface(benchmark::State& state) { RunPickCost(state, TPickCase::Surface); }
void PickBackground(benchmark::State& state) { RunPickCost(state, TPickCase::Background); }
void PointCost(benchmark::State& state) { RunPickCost(state, TPickCase::Point); }

BENCHMARK(PickSurface)->Name("PickCost/surface")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PickBackground)->Name("PickCost/background")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PointCost)->Name("PointCost")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarkMain(argc, argv); }
