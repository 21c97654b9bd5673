// Unit Ostrel: TOstrel, an abstract form that owns an OpenGL rendering
// context on its own window and turns any derived form into a 3-D viewer:
// perspective projection, a fixed frame sequence, lighting and fog, a mouse
// camera with inertial spin, window-level keys and an about box. A derived
// form supplies its scene (DrawScene) and, if it wants them, its own lights
// (SetupSceneLights).
//
// Messages handled by WndProc, after the inherited window procedure:
//   WM_SIZE, WM_SIZING    projection, then a frame
//   WM_PAINT              a frame
//   WM_KEYDOWN            Enter: maximise / restore; Escape: close; F1: about
//   WM_SYSCOMMAND         SC_MAXIMIZE / SC_RESTORE (low four bits cleared)
//                         record the window as maximised or not
//   pointer messages      the mouse camera, while ObslugaMyszy is on:
//                         left drag turns, right drag pans, wheel zooms;
//                         positions are lParam's two signed 16-bit words
#pragma once

#include <cstdint>
#include <string>

#include "Classes.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "OstrelImage.h"
#include "Wgl.h"

class TOstrel : public TForm {
 public:
  explicit TOstrel(TComponent* AOwner, TFormResource Resource = {});
  // Releases the rendering and device contexts. Destroying the
  // application's main form also posts the quit request; any other viewer
  // goes without ending the application.
  ~TOstrel() override;

  // Construction: window and device context, pixel format, rendering
  // context made current, projection and lighting, caption.
  void Create() override;

  // Published properties.
  bool ObslugaMyszy() const { return FObslugaMyszy; }
  void SetObslugaMyszy(bool Value) { FObslugaMyszy = Value; }
  TColor KolorTla() const { return FKolorTla; }
  void SetKolorTla(TColor Value);
  float NatezenieSwiatlaOtoczenia() const { return FNatezenieSwiatlaOtoczenia; }
  void SetNatezenieSwiatlaOtoczenia(float Value);
  bool NieruchomyPokoj() const { return FNieruchomyPokoj; }
  void SetNieruchomyPokoj(bool Value) { FNieruchomyPokoj = Value; }
  TColor NieruchomyPokoj_Kolor() const { return FNieruchomyPokoj_Kolor; }
  void SetNieruchomyPokoj_Kolor(TColor Value) { FNieruchomyPokoj_Kolor = Value; }
  bool GetMgla();
  void SetMgla(bool Value);
  bool Teksturowanie() const { return FTeksturowanie; }
  void SetTeksturowanie(bool Value) { FTeksturowanie = Value; }
  bool SwobodneObroty() const { return FSwobodneObroty; }
  void SetSwobodneObroty(bool Value) { FSwobodneObroty = Value; }
  float SwobodneObrotyWygaszanie() const { return FSwobodneObrotyWygaszanie; }
  void SetSwobodneObrotyWygaszanie(float Value) { FSwobodneObrotyWygaszanie = Value; }

  // Virtual operations, in slot order.
  virtual void RenderFrame();
  virtual void DrawScene() = 0;
  virtual void ShowAboutBox();
  virtual void SetupLighting();
  virtual void SetupSceneLights() {}

  void ToggleMaximized();
  void StartFreeRotation(float speedPhi, float speedTheta, float damping);
  void WndProc(TMessage& Message) override;

  void DrawRoom(float halfSize, float depth);
  void DrawAxes(float length);
  void ShowCameraInCaption();
  void RotationTimerTick(TObject* Sender);

  // Whether this form's rendering context is current, making it current if
  // another form's is. False while there is none (before construction has
  // made it, or when making it failed): drawing then does nothing.
  bool HasRenderingContext();

  // Draws one frame (RenderFrame) and returns exactly the pixels it drew,
  // at the drawable's size: 8-bit RGB, the top row first. They are read
  // before the frame is presented, so a window over this one changes
  // nothing; a hidden window's frame is drawn and read without being
  // presented. Empty without a rendering context, for a minimised window
  // (it has no client area), or when an overriding RenderFrame does not
  // draw through TOstrel's.
  TOstrelImage CaptureFrame();

  bool ShowInfo = false;  // status texts in the window caption
  bool ShowAxes = false;  // coordinate axes in every frame

 protected:
  HDC FDeviceContext = nullptr;
  HGLRC FGLContext = nullptr;
  TColor FKolorTla = 0;
  bool FObslugaMyszy = false;
  std::int32_t FMouseStartX = 0, FMouseStartY = 0;
  float FCameraPhi = 0, FCameraTheta = 0;
  float FCameraR = 0;
  float FDragPhi = 0, FDragTheta = 0;
  float FCameraX = 0, FCameraY = 0;
  float FDragX = 0, FDragY = 0;
  std::int32_t FLastMouseX = 0, FLastMouseY = 0;
  float FSpeedPhi = 0, FSpeedTheta = 0;
  bool FSwobodneObroty = false;
  TTimer* FRotationTimer = nullptr;
  float FSwobodneObrotyWygaszanie = 0;
  float FNatezenieSwiatlaOtoczenia = 0;
  bool FMaximized = false;
  bool FNieruchomyPokoj = false;
  TColor FNieruchomyPokoj_Kolor = 0;
  bool FTeksturowanie = false;

 private:
  void MouseButtonDown(LPARAM position);
  void MouseMove(WPARAM keys, LPARAM position);
  void LeftButtonUp();
  void RightButtonUp();
  void MouseWheel(WPARAM keys);
  // Reads the frame just drawn into FCapture.
  void ReadDrawnFrame();

  TOstrelImage* FCapture = nullptr;  // set while CaptureFrame draws
};

// Free functions of the unit.
bool SetupPixelFormat(HDC DeviceContext);
void SetupProjection(TOstrel& Form);
std::int8_t Sign(double x);

// The status texts, as pure functions of the values they show.
std::string AmbientCaption(float intensity);
std::string CameraCaption(float r, float phi, float theta, float x, float y);
std::string SpeedCaption(float speedPhi, float speedTheta);
// A TColor channel (0 red, 1 green, 2 blue) as a float in [0, 1].
float ColorChannel(TColor color, int channel);
