#include "Ostrel.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "Dialogs.h"
#include "OstrelVersion.h"
#include "ShellApi.h"
#include "SysUtils.h"
#include "form/OstrelCaptions.h"
#include "form/OstrelKeys.h"
#include "form/OstrelSum.h"
#include "form/OstrelWords.h"
#include "overlay/OstrelOverlayState.h"
#include "views/OstrelPathState.h"

namespace {

// The program's icon, rendered from share/org.ostrel.Demo.svg.
constexpr int kIconSize = 48;
constexpr std::uint8_t kIcon[kIconSize * kIconSize * 4] = {
#include "form/OstrelIcon.inc"
};

// The about box's line under the framework's name and version.
const char* AboutLine() {
  return Lang("Formularz OpenGL: rzutowanie, oświetlenie, kamera myszy",
              "OpenGL form: projection, lighting, mouse camera");
}

// The program RunViewer runs (SetAboutProgram); empty for any other.
std::string gAboutName, gAboutVersion;

// A GL or GLU string; a missing one counts as empty.
std::string Text(const GLubyte* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Angles that a long spin or many drags carry far from zero lose single
// precision until a spin's step no longer changes them. Turning back whole
// turns changes nothing on screen; it is done only far beyond the angles a
// session sees in practice, so every value shown below it stays as it was.
constexpr double kLargeAngle = 36000.0;
// The angle rounded to a field. A far one is turned back before the rounding,
// so a step already added to it in double is not lost to the field's spacing.
float PreciseAngle(double angle) {
  if (std::fabs(angle) >= kLargeAngle) angle = std::fmod(angle, 360.0);
  return static_cast<float>(angle);
}
void KeepAnglePrecise(float& angle) { angle = PreciseAngle(angle); }

// One wrap into [0, 360) for angles within a turn of it.
float WrapOnce(float angle) {
  if (angle >= 360) angle = static_cast<float>(angle - 360.0);
  if (angle < 0) angle = static_cast<float>(angle + 360.0);
  return angle;
}

}  // namespace

float ColorChannel(TColor color, int channel) {
  const auto byte = (static_cast<std::uint32_t>(color) >> (8 * channel)) & 0xFFu;
  return static_cast<float>(byte * (1.0 / 255.0));
}

std::int8_t Sign(double x) {
  if (x > 0) return 1;
  if (x < 0) return -1;
  return 0;  // zero, and NaN, which has no sign to give
}

std::string AmbientCaption(float intensity) {
  // Formed in double, where a float times 100 is exact, then truncated.
  const auto percent = static_cast<long long>(std::trunc(static_cast<double>(intensity) * 100.0));
  return Lang("Natezenie oswietlenia otoczenia: ", "Ambient light: ") + std::to_string(percent) + "%";
}

std::string CameraCaption(float r, float phi, float theta, float x, float y) {
  phi = WrapOnce(WrapOnce(phi));
  const double shownPhi = std::floor(static_cast<double>(phi) + 0.5);
  const double shownTheta = std::floor(static_cast<double>(theta) + 0.5);
  return Lang("Kamera: R=", "Camera: R=") + FloatToStr(r) + ", Phi=" + FloatToStr(shownPhi) +
         ", Theta=" + FloatToStr(shownTheta) + ", X=" + FloatToStr(x) + ", Y=" + FloatToStr(y);
}

std::string SpeedCaption(float speedPhi, float speedTheta) {
  return Lang("Szybkosc obrotow: Phi=", "Rotation speed: Phi=") + FloatToStr(speedPhi) +
         ", Theta=" + FloatToStr(speedTheta);
}

// --- Construction and destruction -------------------------------------------

TOstrel::TOstrel(TComponent* AOwner, TFormResource Resource) : TForm(AOwner, std::move(Resource)) {}

void TOstrel::Create() {
  TForm::Create();  // the inherited form and its resource

  // The field values; KolorTla keeps what the resource gave it.
  FObslugaMyszy = true;
  FMouseStartX = FMouseStartY = 0;
  FCameraPhi = FCameraTheta = 0;
  FCameraR = 10.0f;
  FCameraX = FCameraY = 0;
  FLastMouseX = FLastMouseY = 0;
  FSpeedPhi = FSpeedTheta = 0;
  FSwobodneObroty = true;
  FSwobodneObrotyWygaszanie = 0.3f;
  FNatezenieSwiatlaOtoczenia = 0.3f;
  FMaximized = false;
  FNieruchomyPokoj = false;
  FNieruchomyPokoj_Kolor = 0xFF0000;
  FTeksturowanie = true;
  ShowInfo = false;
  ShowAxes = false;

  FRotationTimer = new TTimer(this);
  FRotationTimer->SetEnabled(false);
  FRotationTimer->SetInterval(10);
  FRotationTimer->OnTimer = [this](TObject* Sender) { RotationTimerTick(Sender); };
  FNoticeTimer = new TTimer(this);
  FNoticeTimer->SetEnabled(false);
  FNoticeTimer->SetInterval(kNoticeTime);
  FNoticeTimer->OnTimer = [this](TObject*) { NoticeTimerTick(); };
  ViewKeys = true;
  NoticesInView = false;
  ShowFrameRate = false;

  FDeviceContext = GetDC(Handle());
  SetWindowIcon(Handle(), kIconSize, kIconSize, kIcon);
  if (!SetupPixelFormat(FDeviceContext))
    ::ShowMessage(Lang("Nie udało się ustalić formatu pikseli", "Could not set the pixel format"));
  FGLContext = wglCreateContext(FDeviceContext);
  if (!FGLContext)
    ::ShowMessage(Lang("Nie udało się pobrać uchwytu kontekstu grafiki", "Could not get a rendering context"));
  if (!wglMakeCurrent(FDeviceContext, FGLContext))
    ::ShowMessage(Lang("Inicjacja grafiki OpenGL nie powiodła się", "OpenGL could not be initialised"));
  SetupProjection(*this);
  SetCaption("Ostrel, OpenGL " + (HasRenderingContext() ? Text(glGetString(GL_VERSION)) : std::string()));
}

void TOstrel::AfterConstruction() {
  TForm::AfterConstruction();
  FStartView = View();
}

TOstrel::~TOstrel() {
  StopRecording(false);  // the frames queued are written first
  ReleaseSectionTarget();
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(FGLContext);
  if (HandleAllocated()) ReleaseDC(Handle(), FDeviceContext);
  // Only the main form's end ends the application: a program may show
  // several viewers and destroy one while the others go on.
  if (Application->MainForm() == this) PostQuitMessage(0);
}

bool TOstrel::HasRenderingContext() {
  if (!FGLContext) return false;
  return wglGetCurrentContext() == FGLContext || wglMakeCurrent(FDeviceContext, FGLContext);
}

bool SetupPixelFormat(HDC DeviceContext) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(DeviceContext, &pfd);
  if (format == 0) return false;
  return SetPixelFormat(DeviceContext, format, &pfd) == TRUE;
}

void SetupProjection(TOstrel& Form) {
  if (!Form.HasRenderingContext()) return;
  const int width = Form.ClientWidth();
  const int height = Form.ClientHeight();
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  MultiplyFrustum(ProjectionFrustum(Form, width, height));
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
  Form.SetupLighting();
}

// --- Window procedure, window keys, about box ---------------------------------

void TOstrel::WndProc(TMessage& Message) {
  // A standard view's turn under way ends at its view on any press, before
  // anyone acts on it.
  if (FViewTurn) switch (Message.Msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDBLCLK:
      case WM_MOUSEWHEEL: FinishViewTurn(); break;
      default: break;
    }
  const unsigned plays = PathPlays();
  TForm::WndProc(Message);
  if (EndPathOnInput(Message, plays)) return;
  switch (Message.Msg) {
    case WM_SIZE:
    case WM_SIZING:
      SetupProjection(*this);
      RenderFrame();
      break;
    case WM_PAINT: RenderFrame(); break;
    case WM_KEYDOWN:
      // Enter, Escape, F1 and the others of the framework's key table.
      if (const TFrameworkKey* key = FindFrameworkKey(Message.WParam, Message.LParam, ViewKeys))
        if (key->OnRepeat || !(Message.LParam & KF_REPEAT)) key->Act(*this);
      break;
    case WM_SYSKEYDOWN:
      // With Alt held, only the table's Alt keys: Alt+Enter and the like
      // stay as they were.
      if (const TFrameworkKey* key = FindFrameworkKey(Message.WParam, Message.LParam, ViewKeys))
        if ((key->Shift & KF_ALTDOWN) && (key->OnRepeat || !(Message.LParam & KF_REPEAT))) key->Act(*this);
      break;
    case WM_DROPFILES:
      if (ViewKeys) DropFile(DragQueryFile(reinterpret_cast<HDROP>(Message.WParam), 0));
      break;
    case WM_SYSCOMMAND:
      switch (Message.WParam & 0xFFF0) {
        case SC_MAXIMIZE: FMaximized = true; break;
        case SC_RESTORE: FMaximized = false; break;
        default: break;
      }
      break;
    default: break;
  }
  const bool picked = PickMessage(Message);
  if (!FObslugaMyszy) return;
  if (!FSections.empty() && SectionDragMessage(Message)) return;
  switch (Message.Msg) {
    case WM_MOUSEMOVE: MouseMove(Message.WParam, Message.LParam); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      MouseButtonDown(Message.LParam);
      if (Message.Msg == WM_RBUTTONDOWN && PanFollowsPointer) StartPanFollowingPointer(Message.LParam);
      break;
    case WM_LBUTTONUP:
      // A Shift + click's release commits nothing: no camera value changes.
      if (!picked) LeftButtonUp();
      break;
    case WM_RBUTTONUP: RightButtonUp(); break;
    case WM_LBUTTONDBLCLK:
      if (PivotOnDoubleClick) PivotAtPointer(Message.LParam);
      break;
    case WM_MOUSEWHEEL:
      if (ZoomToCursor)
        WheelToCursor(Message.WParam, Message.LParam);
      else
        MouseWheel(Message.WParam);
      break;
    default: break;
  }
}

void TOstrel::ToggleMaximized() {
  FMaximized = !FMaximized;
  ShowWindow(Handle(), FMaximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
  SetupProjection(*this);
}

void TOstrel::StartFreeRotation(float speedPhi, float speedTheta, float damping) {
  FSpeedPhi = speedPhi;
  FSpeedTheta = speedTheta;
  if (damping >= 0) FSwobodneObrotyWygaszanie = damping;
  FRotationTimer->SetEnabled(true);
}

void SetAboutProgram(const std::string& Name, const std::string& Version) {
  gAboutName = Name;
  gAboutVersion = Version;
}

std::string AboutBoxTitle() { return gAboutName.empty() ? "TOstrel" : gAboutName; }

std::string AboutBoxText(const std::string& GlVersion, const std::string& GluVersion) {
  // A program RunViewer runs names itself first, the framework after it.
  std::string text;
  if (!gAboutName.empty()) text = gAboutName + (gAboutVersion.empty() ? "" : " " + gAboutVersion) + "\n\n";
  return text + "Ostrel " OSTREL_VERSION_MAJOR_MINOR "\n" + AboutLine() + "\n\n" +
         Lang("OpenGL, wersja ", "OpenGL version ") + GlVersion + "\n" + Lang("GLU, wersja ", "GLU version ") +
         GluVersion;
}

void TOstrel::ShowAboutBox() {
  const bool context = HasRenderingContext();
  const std::string text =
      AboutBoxText(context ? Text(glGetString(GL_VERSION)) : std::string(), Text(gluGetString(GLU_VERSION)));
  MessageBox(Handle(), text, AboutBoxTitle(), MB_OK | MB_ICONINFORMATION);
}

// --- Frames, lighting, appearance ---------------------------------------------

void TOstrel::RenderFrame() {
  // A minimised or hidden window shows nothing: no frame is drawn for it.
  // The camera goes on changing, and the restore's size or paint message
  // draws the picture as it is then.
  if (!HasRenderingContext()) return;
  const bool presentable = IsWindowPresentable(Handle()) && !FDrawingTile;
  if (!presentable && !FCapture && !FDrawingTile) return;
  const auto started = FrameClockNow();
  if (FAutoClipPlanes && !FDrawingTile) LoadProjection();  // a tile keeps its own frustum
  const bool sections = SectionsCut();
  if (sections) BeginSectionFrame();
  glClearColor(ColorChannel(FKolorTla, 0), ColorChannel(FKolorTla, 1), ColorChannel(FKolorTla, 2), 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  if (FNieruchomyPokoj) {
    glColor3f(ColorChannel(FNieruchomyPokoj_Kolor, 0), ColorChannel(FNieruchomyPokoj_Kolor, 1),
              ColorChannel(FNieruchomyPokoj_Kolor, 2));
    DrawRoom(3.0f, 24.9f);
  }
  gluLookAt(0, 0, FCameraR, 0, 0, 0, 0, 1, 0);
  if (ShowAxes) {
    glColor3ub(255, 255, 255);
    DrawAxes(1.0f);
  }
  TurnToScene();
  if (sections) ClipToSections(FSectionCaps);
  if (FTeksturowanie) glEnable(GL_TEXTURE_2D);
  DrawScene();
  glDisable(GL_TEXTURE_2D);
  if (sections) CapSections();
  if (ShowAxes) {
    glColor3ub(100, 100, 255);
    DrawAxes(1.0f);
  }
  if (sections) EndSectionFrame();
  // A picture holds the viewer's texts, laid out for it; the framework's
  // texts and the panels only with PicturesShowInterface. The frame is read
  // for pictures before those or after them.
  // Both overlay passes are one frame of the text cache (a picture's tiles
  // are all one): the viewer's texts stay cached from one to the next.
  struct TTextFrame {
    TOstrel& Form;
    explicit TTextFrame(TOstrel& F) : Form(F) { Form.BeginTextFrame(); }
    ~TTextFrame() { Form.EndTextFrame(); }
    TTextFrame(const TTextFrame&) = delete;
    TTextFrame& operator=(const TTextFrame&) = delete;
  };
  auto sceneDone = started;
  {
    const TTextFrame textFrame(*this);
    DrawViewerOverlay(sceneDone);
    if (!PicturesShowInterface) ReadForPictures(presentable);
    if (!FDrawingTile || PicturesShowInterface) {
      DrawInterfaceOverlay(started, sceneDone);
      DrawAfterOverlay();
    }
  }
  glFlush();
  FTileDrawn = FDrawingTile;
  if (PicturesShowInterface) ReadForPictures(presentable);
  if (presentable) SwapBuffers(FDeviceContext);
}

void TOstrel::ReadForPictures(bool Presentable) {
  if (FDrawingTile) return;  // the tile's drawing reads it
  if (FCapture) ReadDrawnFrame();
  if (Presentable && FRecorder) RecordPresentedFrame();
}

TOstrel::TFrameTarget TOstrel::FrameTarget() {
  if (FDrawingTile) return FTileTarget;
  TFrameTarget target;
  target.PictureWidth = target.Width = ClientWidth();
  target.PictureHeight = target.Height = ClientHeight();
  return target;
}

namespace {
// A window rectangle (from its lower left corner) in the target's buffer.
void MapToTarget(const TOstrel::TFrameTarget& T, int X, int Y, int Width, int Height, GLint (&Out)[4]) {
  const auto at = [&](int v) { return static_cast<GLint>(std::lround(v * T.Scale)); };
  const int bottom = T.PictureHeight - (T.Top + T.Height);  // the part's bottom row, from the picture's
  const GLint x0 = at(X), y0 = at(Y);
  Out[0] = x0 - T.Left + T.BufferX;
  Out[1] = y0 - bottom + T.BufferY;
  Out[2] = std::max(0, at(X + Width) - x0);
  Out[3] = std::max(0, at(Y + Height) - y0);
}
}  // namespace

void TOstrel::SceneViewport(int X, int Y, int Width, int Height) {
  if (!FDrawingTile) {
    glViewport(X, Y, Width, Height);
    return;
  }
  GLint r[4];
  MapToTarget(FTileTarget, X, Y, Width, Height, r);
  glViewport(r[0], r[1], r[2], r[3]);
}

void TOstrel::SceneScissor(int X, int Y, int Width, int Height) {
  if (!FDrawingTile) {
    glScissor(X, Y, Width, Height);
    return;
  }
  GLint r[4];
  MapToTarget(FTileTarget, X, Y, Width, Height, r);
  glScissor(r[0], r[1], r[2], r[3]);
}

void TOstrel::TurnToScene() {
  glTranslatef(Sum(FCameraX, FDragX), Sum(FCameraY, FDragY), 0);
  glRotatef(Sum(FCameraPhi, FDragPhi), 0, 1, 0);
  glRotatef(Sum(FCameraTheta, FDragTheta), 1, 0, 0);
  if (FPivotX != 0 || FPivotY != 0 || FPivotZ != 0) glTranslatef(-FPivotX, -FPivotY, -FPivotZ);
}

void TOstrel::DrawRoom(float halfSize, float depth) {
  const float a = halfSize, d = depth;
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);  // back wall
  glVertex3f(-a, -a, -d);
  glVertex3f(-a, a, -d);
  glVertex3f(a, a, -d);
  glVertex3f(a, -a, -d);
  glNormal3f(1, 0, 0);  // left wall
  glVertex3f(-a, -a, -d);
  glVertex3f(-a, a, -d);
  glVertex3f(-a, a, 0);
  glVertex3f(-a, -a, 0);
  glNormal3f(-1, 0, 0);  // right wall
  glVertex3f(a, -a, -d);
  glVertex3f(a, a, -d);
  glVertex3f(a, a, 0);
  glVertex3f(a, -a, 0);
  glNormal3f(0, -1, 0);  // ceiling
  glVertex3f(-a, a, -d);
  glVertex3f(a, a, -d);
  glVertex3f(a, a, 0);
  glVertex3f(-a, a, 0);
  glNormal3f(0, 1, 0);  // floor
  glVertex3f(-a, -a, -d);
  glVertex3f(a, -a, -d);
  glVertex3f(a, -a, 0);
  glVertex3f(-a, -a, 0);
  glEnd();
}

void TOstrel::DrawAxes(float length) {
  glBegin(GL_LINES);
  glVertex3f(0, 0, 0);
  glVertex3f(length, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, length, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, length);
  glEnd();
}

void TOstrel::SetupLighting() {
  if (!HasRenderingContext()) return;
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  const float n = FNatezenieSwiatlaOtoczenia;
  const GLfloat ambient[4] = {n, n, n, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  SetupSceneLights();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const GLfloat fogColor[4] = {1, 1, 1, 1};
  glFogfv(GL_FOG_COLOR, fogColor);
  glFogf(GL_FOG_START, 0);
  glFogf(GL_FOG_END, 100);
  glFogi(GL_FOG_MODE, GL_LINEAR);
}

void TOstrel::SetKolorTla(TColor Value) {
  FKolorTla = Value;
  RenderFrame();
}

void TOstrel::SetNatezenieSwiatlaOtoczenia(float Value) {
  if (!(Value >= 0)) Value = 0;  // negative, or not a number
  if (Value > 1) Value = 1;
  FNatezenieSwiatlaOtoczenia = Value;
  if (ShowInfo) SetCaption(AmbientCaption(FNatezenieSwiatlaOtoczenia));
  SetupLighting();
  RenderFrame();
}

bool TOstrel::GetMgla() { return HasRenderingContext() && glIsEnabled(GL_FOG) == GL_TRUE; }

void TOstrel::SetMgla(bool Value) {
  if (HasRenderingContext()) {
    if (Value)
      glEnable(GL_FOG);
    else
      glDisable(GL_FOG);
  }
  RenderFrame();
}

// --- Mouse camera and free rotation -------------------------------------------

void TOstrel::MouseButtonDown(LPARAM position) {
  FMouseStartX = GET_X_LPARAM(position);
  FMouseStartY = GET_Y_LPARAM(position);
  FLastMouseX = FMouseStartX;
  FLastMouseY = FMouseStartY;
  FSpeedPhi = 0;
  FSpeedTheta = 0;
  FRotationTimer->SetEnabled(false);
}

void TOstrel::MouseMove(WPARAM keys, LPARAM position) {
  // Signed 16-bit words: a pointer captured beyond the left or top edge
  // gives a negative coordinate, one beyond the screen's width (a client
  // area spanning two displays) its true one.
  const std::int32_t x = GET_X_LPARAM(position);
  const std::int32_t y = GET_Y_LPARAM(position);
  const std::int32_t dx = x - FMouseStartX;
  const std::int32_t dy = y - FMouseStartY;
  if (keys == MK_LBUTTON) {
    FDragPhi = static_cast<float>(dx / 5.0);
    FDragTheta = static_cast<float>(dy / 5.0);
    FSpeedPhi = static_cast<float>(x - FLastMouseX);
    FSpeedTheta = static_cast<float>(y - FLastMouseY);
    FLastMouseX = x;
    FLastMouseY = y;
    if (ShowInfo) ShowCameraInCaption();
    RenderFrame();
  } else if (keys == MK_RBUTTON) {
    if (PanFollowsPointer && FPanUnit > 0) {
      FDragX = static_cast<float>(dx * FPanUnit);
      FDragY = static_cast<float>(-dy * FPanUnit);
    } else {
      FDragX = static_cast<float>(dx / 75.0);
      FDragY = static_cast<float>(-dy / 75.0);
    }
    if (ShowInfo) ShowCameraInCaption();
    RenderFrame();
  }
}

void TOstrel::LeftButtonUp() {
  FCameraPhi = Sum(FCameraPhi, FDragPhi);
  FCameraTheta = Sum(FCameraTheta, FDragTheta);
  FDragPhi = 0;
  FDragTheta = 0;
  FCameraPhi = WrapOnce(FCameraPhi);
  FCameraTheta = WrapOnce(FCameraTheta);
  KeepAnglePrecise(FCameraPhi);
  KeepAnglePrecise(FCameraTheta);
  if (FSwobodneObroty && (FSpeedPhi != 0 || FSpeedTheta != 0)) FRotationTimer->SetEnabled(true);
}

void TOstrel::RightButtonUp() {
  FCameraX = Sum(FCameraX, FDragX);
  FCameraY = Sum(FCameraY, FDragY);
  FDragX = 0;
  FDragY = 0;
}

void TOstrel::MouseWheel(WPARAM keys, bool draw) {
  const int delta = GET_WHEEL_DELTA_WPARAM(keys);
  if (delta == 0) return;  // no direction to step in
  const int s = delta / std::abs(delta);
  // Orthographic, the step scales the view instead of moving the camera.
  float& distance = FOrthographic ? FOrthoScale : FCameraR;
  const auto r = static_cast<float>((s / 10.0 + 1) * distance);
  // A distance that overflowed, or shrank to where a step back could no
  // longer grow it, stays at its last value.
  if (std::isfinite(r) && r >= FLT_MIN) distance = r;
  if (!draw) return;
  if (FOrthographic) LoadProjection();
  if (ShowInfo) ShowCameraInCaption();
  RenderFrame();
}

void TOstrel::ShowCameraInCaption() {
  SetCaption(CameraCaption(FCameraR, Sum(FCameraPhi, FDragPhi), Sum(FCameraTheta, FDragTheta), Sum(FCameraX, FDragX),
                           Sum(FCameraY, FDragY)));
}

void TOstrel::RotationTimerTick(TObject* /*Sender*/) {
  const double i = FRotationTimer->Interval();
  FCameraPhi = PreciseAngle(FCameraPhi + i * FSpeedPhi * 0.01);
  FCameraTheta = PreciseAngle(FCameraTheta + i * FSpeedTheta * 0.01);
  RenderFrame();
  if (!(FSwobodneObrotyWygaszanie > 0)) return;
  auto decPhi = static_cast<float>(Sign(FSpeedPhi) * static_cast<double>(FSwobodneObrotyWygaszanie) * i * 0.01);
  auto decTheta = static_cast<float>(Sign(FSpeedTheta) * static_cast<double>(FSwobodneObrotyWygaszanie) * i * 0.01);
  if (!(std::fabs(FSpeedPhi) >= std::fabs(decPhi))) decPhi = FSpeedPhi;
  if (!(std::fabs(FSpeedTheta) >= std::fabs(decTheta))) decTheta = FSpeedTheta;
  FSpeedPhi = Sum(FSpeedPhi, -decPhi);
  FSpeedTheta = Sum(FSpeedTheta, -decTheta);
  if (std::fabs(FSpeedPhi) < 0.01 && std::fabs(FSpeedTheta) < 0.01) {
    FSpeedPhi = 0;
    FSpeedTheta = 0;
    FRotationTimer->SetEnabled(false);
  }
  if (ShowInfo) SetCaption(SpeedCaption(FSpeedPhi, FSpeedTheta));
}
