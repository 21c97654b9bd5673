// A small TOstrel form for the framework's suites: a 160 x 120 client area,
// a scene and lights that each test supplies, a log of the framework's calls
// to its hooks, and its protected fields opened for inspection.
#pragma once

#include <GL/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OpenFields.h"
#include "Ostrel.h"
#include "TestSupport.h"

inline constexpr int kFormWidth = 160;
inline constexpr int kFormHeight = 120;

inline TFormResource TestFormResource() {
  TFormResource resource;
  resource.Width = kFormWidth;
  resource.Height = kFormHeight;
  resource.Caption = "TestForm";
  return resource;
}

class TTestForm : public TOpenFields<TOstrel> {
 public:
  explicit TTestForm(TComponent* AOwner, TFormResource Resource = TestFormResource())
      : TOpenFields<TOstrel>(AOwner, std::move(Resource)) {}

  void RenderFrame() override {
    ++Frames;
    Calls.push_back("RenderFrame");
    TOstrel::RenderFrame();
  }
  void DrawScene() override {
    Calls.push_back("DrawScene");
    if (Scene) Scene();
  }
  void SetupSceneLights() override {
    ++SceneLightSetups;
    Calls.push_back("SetupSceneLights");
    if (SceneLights) SceneLights();
  }

  std::function<void()> Scene;        // runs inside DrawScene
  std::function<void()> SceneLights;  // runs inside SetupSceneLights
  int Frames = 0;
  int SceneLightSetups = 0;
  std::vector<std::string> Calls;
};

// A form with no owner, deleted by the test.
template <class T = TTestForm>
std::unique_ptr<T> MakeForm() {
  return std::unique_ptr<T>(NewForm<T>(nullptr));
}

// The whole frame just drawn in the current context, row by row from the
// bottom.
inline std::vector<Rgb> ReadFrame() {
  std::vector<Rgb> frame(std::size_t(kFormWidth * kFormHeight));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kFormWidth, kFormHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
  return frame;
}
