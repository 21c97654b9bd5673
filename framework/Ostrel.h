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
//   WM_KEYDOWN            Enter: maximise / restore; Escape: close; F1: about;
//                         while ViewKeys is on, with Ctrl alone, S: snapshot
//                         to the pictures folder; C: the view's text to the
//                         clipboard; V: the clipboard's view applied; and
//                         Home with no modifier: the start view
//   WM_DROPFILES          while ViewKeys is on: the view stored in a
//                         dropped snapshot applied
//   WM_SYSCOMMAND         SC_MAXIMIZE / SC_RESTORE (low four bits cleared)
//                         record the window as maximised or not
//   pointer messages      the mouse camera, while ObslugaMyszy is on:
//                         left drag turns, right drag pans, wheel zooms;
//                         positions are lParam's two signed 16-bit words
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Classes.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "OstrelImage.h"
#include "Wgl.h"

// A view: what the camera shows. Distance R, angles Phi and Theta (degrees),
// pan X and Y, as the camera caption reads them.
struct TOstrelView {
  float R = 10;
  float Phi = 0;
  float Theta = 0;
  float X = 0;
  float Y = 0;

  // One line, the same in every locale, that reads back to the same floats
  // bit for bit: "ostrel-view/1 r=10 phi=350 theta=0 x=0 y=0", each number
  // the shortest decimal text of its float.
  std::string ToText() const;
  // Reads a view's text: fields in any order, separated by any blanks;
  // unknown key=value fields are skipped. A text of another version, a
  // missing or repeated field, a value that is not a finite number or does
  // not fit a float is refused: false, View untouched and Reason telling why
  // (Polish, as the caption shows it).
  static bool FromText(std::string_view Text, TOstrelView& View, std::string& Reason);

  bool operator==(const TOstrelView&) const = default;
};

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
  // Once the whole creation chain has run: the view it left is the start
  // view.
  void AfterConstruction() override;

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

  // The view: committed values plus any drag in progress, each sum rounded
  // to a float as the camera caption reads it (angles not wrapped).
  TOstrelView View() const;
  // The committed values take the view, drags become 0, a free rotation
  // stops and one frame is drawn; with ShowInfo the caption shows the camera.
  void ApplyView(const TOstrelView& Value);
  // The view Home returns to: the one the form had when its construction
  // ended, unless set since.
  TOstrelView StartView() const { return FStartView; }
  void SetStartView(const TOstrelView& Value) { FStartView = Value; }
  void ResetView() { ApplyView(FStartView); }

  // Writes CaptureFrame() to Path as a PNG with the text chunks Software
  // ("Ostrel " and the version) and ostrel-view (View().ToText()); an
  // existing Path is replaced. Written to a temporary file in the same
  // folder and moved into place: a failure leaves no file. False on
  // failure, with Reason (Polish) when given.
  bool SaveSnapshot(const std::string& Path, std::string* Reason = nullptr);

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
  bool ViewKeys = true;   // Ctrl+S, Ctrl+C, Ctrl+V, Home and dropped files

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
  TOstrelView FStartView;

 private:
  // The view keys and drops, and the caption notices they give.
  void ViewKey(WPARAM key, LPARAM flags);
  void SnapshotToPicturesFolder();
  void PasteView();
  void DropFile(const std::string& Path);
  // Text in the caption for about three seconds; then the caption it
  // replaced comes back, unless something else has set one since.
  void ShowNotice(const std::string& Text);
  void NoticeTimerTick();

  TTimer* FNoticeTimer = nullptr;
  std::string FNoticeText;
  std::string FCaptionBeforeNotice;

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
