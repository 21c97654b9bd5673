// The overlay's and the panels' cost: a demo frame with 20 lines of overlay
// text against the same frame without, and the panel viewer's frame with
// its panel against the same frame without it, each pair in one context on
// SDL's offscreen driver, in alternating blocks (TPairedFrames). glFinish
// after each frame makes the renderer's own work count.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "PanelViewer.h"
#include "Unit1.h"

namespace {

constexpr int kWidth = 870, kHeight = 500;  // about the demo's client area

class TTextForm : public TForm1 {
 public:
  TTextForm(TComponent* Owner) : TForm1(Owner, kWidth, kHeight) {}
  void DrawOverlay(TOverlay& Overlay) override {
    if (!Texts) return;
    for (int line = 0; line < Lines; ++line)
      Overlay.Text(10, 10 + 18 * line, "Wiersz " + std::to_string(line) + ": kąt 12,5°, prędkość 3,75 j/s");
  }
  bool Texts = false;
  int Lines = 20;
};

void OverlayText(benchmark::State& state) {
  static auto* form = NewForm<TTextForm>(nullptr);
  form->Lines = static_cast<int>(state.range(0));
  form->Show();
  Application->ProcessMessages();
  form->StartFreeRotation(0, 0, 0);  // still: both sides draw the same scene
  auto frame = [](bool texts) {
    return [texts](bool) {
      form->Texts = texts;
      form->RenderFrame();
      glFinish();
    };
  };
  TPairedFrames frames;
  for (auto _ : state) frames.Round(frame(true), frame(false));
  frames.Report(state);
}

void Panel(benchmark::State& state) {
  static TPanelViewer* viewer = [] {
    auto* v = NewForm<TPanelViewer>(nullptr);
    v->SetClientSize(kWidth, kHeight);
    v->Show();
    Application->ProcessMessages();
    return v;
  }();
  auto frame = [](bool panel) {
    return [panel](bool) {
      viewer->ShowPanel = panel;
      viewer->RenderFrame();
      glFinish();
    };
  };
  TPairedFrames frames;
  for (auto _ : state) frames.Round(frame(true), frame(false));
  frames.Report(state);
}

BENCHMARK(OverlayText)->Arg(20)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Panel)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarkMain(argc, argv); }
