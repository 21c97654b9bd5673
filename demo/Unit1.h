// Unit Unit1: the demo's main form. Two Bézier arches above a lit Bézier
// surface, two lights, a spin from the start, and keys that switch lights
// and rendering features.
#pragma once

#include <string>
#include <vector>

#include "Ostrel.h"
#include "OstrelOptions.h"

// The names the scene gives what it draws, for picking.
enum : unsigned { kSurfaceName = 1, kArch1Name = 2, kArch2Name = 3 };

// The caption a Shift + click shows: what was hit and where, in Polish.
std::string PickCaption(const TPickHit& Hit);

class TForm1 : public TOstrel {
 public:
  explicit TForm1(TComponent* AOwner);
  // The same form from another resource (another window size, say).
  TForm1(TComponent* AOwner, TFormResource Resource);
  // The form with a client area of ClientWidth x ClientHeight pixels.
  TForm1(TComponent* AOwner, int ClientWidth, int ClientHeight);

  // Start-up settings, after TOstrel's construction.
  void Create() override;

  void DrawScene() override;
  // The scene for a pick: the arches and the surface from vertex arrays,
  // without their control polygons.
  void DrawSceneForPick() override;
  void SetupSceneLights() override;
  // Shift + click: what is under the pointer, in the caption for a while.
  void Picked(const TPickHit& Hit) override;

  // The form's key-down event (key preview on): lights 0-7, A, B, M, N, T,
  // and the ambient intensity on = and -.
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

 protected:
  void ReadState() override;

 private:
  // The arches and the surface, through the evaluators or from vertex
  // arrays.
  void DrawParts(bool Evaluators);
  void SetupDiffuseLight1();
  void SetupSpotLight4();
};

// The main form's resource values.
TFormResource Form1Resource();

// The keys of FormKeyDown and what they do, for the key help and --help.
std::vector<TKeyDescription> Form1Keys();

extern TForm1* Form1;
