// The demo's scene (two Bezier arches above a lit Bezier surface) with a
// Dear ImGui panel of sliders and check boxes: the ambient light, fog, the
// scene's two lights, the stationary room, blending, the frame rate, and a
// caption typed into a field, drawn at the surface's peak and named in the
// window's title.
#pragma once

#include <map>
#include <string>

#include "OstrelImGui.h"

class TPanelViewer : public TOstrelImGui {
 public:
  explicit TPanelViewer(TComponent* Owner);

  void Create() override;
  void DrawScene() override;
  void SetupSceneLights() override;
  void DrawOverlay(TOverlay& Overlay) override;
  void DrawPanels() override;
  void RenderFrame() override;

  // Where each control of the panel was in the last frame: {x0, y0, x1, y1}
  // in client pixels, by its label; the tests click them.
  struct TRect {
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    int Left() const { return static_cast<int>(X0); }
    int CenterX() const { return static_cast<int>((X0 + X1) / 2); }
    int CenterY() const { return static_cast<int>((Y0 + Y1) / 2); }
  };
  std::map<std::string, TRect> Controls;
  std::string Label = "Szczyt";  // drawn at the surface's peak
  bool ShowPanel = true;         // off: the scene alone (the benchmarks' other side)
  int Frames = 0;                // frames drawn, for the idle test

 private:
  void Remember(const char* label);
  // Turns a GL capability on or off and asks for a frame.
  void Changed(unsigned capability, bool on);
};
