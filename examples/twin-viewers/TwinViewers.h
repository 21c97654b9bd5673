// Two views of one torus: the lit surface (TSurfaceViewer, the main window)
// and its wireframe with the axes (TWireViewer, a second window). This is
// what a viewer's author writes: the scene, the lights and the keys. The
// mouse camera, the spin, Enter (maximise), Escape and F1 (about box) come
// with TOstrel. The classes live here rather than in main.cpp so that the
// tests (test_twin_viewers.cpp) make them as the program does.
//
// Keys: + and - make the mesh finer or coarser in both windows. S stops or
// starts the surface's spin; A shows or hides the wireframe's axes. Escape
// or the close button destroys the wireframe's window; in the surface's
// window they end the program.
#pragma once

#include "Forms.h"
#include "Ostrel.h"

// The main window: the torus lit by one light, turning slowly from the start.
class TSurfaceViewer : public TOstrel {
 public:
  explicit TSurfaceViewer(TComponent* Owner);
  ~TSurfaceViewer() override;

  void Create() override;
  void DrawScene() override;
  void SetupSceneLights() override;
};

// The second window: the same torus as lines, with the axes.
class TWireViewer : public TOstrel {
 public:
  explicit TWireViewer(TComponent* Owner);
  ~TWireViewer() override;

  void Create() override;
  // Lines keep their own colour: no lighting in this window.
  void SetupLighting() override;
  void DrawScene() override;
  // Escape and the close button destroy this viewer.
  void WndProc(TMessage& Message) override;
};

// Each viewer while it exists (null before and after), for the keys that
// redraw both.
extern TSurfaceViewer* SurfaceView;
extern TWireViewer* WireView;
