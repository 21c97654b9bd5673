/*
 * Shows two Bézier arches above a Bézier surface and lets keys switch lights and rendering
 * features. Frames and picks both go through DrawParts, so they share one set of control points
 * and differ only in how the points reach OpenGL. The names DrawParts sets come back in a pick
 * hit, which PickCaption turns into words for the caption. Key presses arrive through the handler
 * ReadState installs, change OpenGL state or the form's own settings, and end in a new frame.
 */
#include "Unit1.h"

#include <GL/gl.h>

#include <array>
#include <charconv>
#include <cmath>

#include "Bezier.h"

TForm1* Form1 = nullptr;

TFormResource Form1Resource() {
  TFormResource r;
  r.Left = 193;
  r.Top = 169;
  r.Width = 870;
  r.Height = 500;
  r.Caption = "Form1";
  r.Color = clBtnFace;
  r.KeyPreview = true;
  r.Font = TFontResource{"MS Sans Serif", -11, clWindowText, 1};
  r.PixelsPerInch = 96;
  r.TextHeight = 13;
  return r;
}

TForm1::TForm1(TComponent* AOwner) : TForm1(AOwner, Form1Resource()) {}

TForm1::TForm1(TComponent* AOwner, TFormResource Resource) : TOstrel(AOwner, std::move(Resource)) {}

// The delegated constructor has finished before the body runs, so the client size given here
// replaces the one that came from the resource.
TForm1::TForm1(TComponent* AOwner, int ClientWidth, int ClientHeight) : TForm1(AOwner) {
  SetClientSize(ClientWidth, ClientHeight);
}

void TForm1::ReadState() {
  OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
}

// The base's Create runs first, so the values set here are applied on top of whatever it sets.
void TForm1::Create() {
  TOstrel::Create();
  FObslugaMyszy = true;
  SetKolorTla(0x230000);
  ShowInfo = false;
  SetMgla(false);
  FNieruchomyPokoj = false;
  FNieruchomyPokoj_Kolor = 0xFF0000;
  SetNatezenieSwiatlaOtoczenia(0.3f);
  PickOnShiftClick = true;  // Shift + click shows what is under the pointer
  FSwobodneObroty = true;
  FSwobodneObrotyWygaszanie = 0;
  StartFreeRotation(10, 1, 0);
  const bool context = HasRenderingContext();
  // glGetString needs a current context and can return null; either way the caption is still set,
  // with no version in it.
  const char* version = context ? reinterpret_cast<const char*>(glGetString(GL_VERSION)) : nullptr;
  SetCaption(std::string("Ostrel, OpenGL ") + (version ? version : "") + ",   F1 - Pomoc");
  // The surface's lighting needs normals, which the evaluator generates.
  if (context) glEnable(GL_AUTO_NORMAL);
  // The keys of FormKeyDown, for the key help (?).
  DescribeKeys(*this, Form1Keys());
  // Around the surface and the arches with their control polygons.
  SetSceneBounds(0, -0.1, 0.25, 1.95);
}

// Nothing ties this list to the switch in FormKeyDown, so a key added or moved there needs its
// entry changed here too.
std::vector<TKeyDescription> Form1Keys() {
  std::vector<TKeyDescription> keys;
  for (WORD light = '0'; light <= '7'; ++light)
    keys.push_back({light, {}, "światło " + std::string(1, static_cast<char>(light)) + ": włączenie i wyłączenie"});
  keys.push_back({'A', {}, "wygładzanie punktów, linii i wielokątów"});
  keys.push_back({'B', {}, "mieszanie kolorów (przezroczystość)"});
  keys.push_back({'M', {}, "mgła"});
  keys.push_back({'N', {}, "nieruchomy pokój"});
  keys.push_back({'T', {}, "teksturowanie"});
  keys.push_back({VK_OEM_PLUS, {}, "jaśniejsze światło otoczenia"});
  keys.push_back({VK_OEM_MINUS, {}, "ciemniejsze światło otoczenia"});
  return keys;
}

void TForm1::DrawScene() { DrawParts(true); }

// In selection mode Mesa 22.3 keeps memory for every vertex given between
// glBegin and glEnd, the evaluators' too (some 25 KB a pick here, never
// given back): the pick draws the same curves and mesh from vertex arrays.
void TForm1::DrawSceneForPick() { DrawParts(false); }

void TForm1::DrawParts(bool Evaluators) {
  const float sx = 1, sy = 1, sz = 1;
  // Zeroed, so only the other coordinates are filled in: (-1, 0, 0), (-0.5, 1, 0), (0, 0.5, 0),
  // (0.5, 1, 0), (1, 0, 0). At the middle of the curve the weights 1, 4, 6, 4, 1 over 16 give y =
  // (4 + 3 + 4) / 16 = 0.6875, well below the control points at y = 1.
  float p[5][3] = {};
  p[0][0] = -sx;
  p[1][0] = -sx / 2;
  p[1][1] = sy;
  p[2][1] = sy / 2;
  p[3][0] = sx / 2;
  p[3][1] = sy;
  p[4][0] = sx;
  // The names count only while picking; a frame ignores them.
  glPushName(kArch1Name);
  glColor3f(1, 1, 1);
  if (Evaluators)
    DrawBezierCurve(5, &p[0][0], true);
  else
    DrawBezierCurvePoints(5, &p[0][0]);

  // Replaces the name on top of the stack instead of adding one, so the single glPopName at the
  // end balances the single push.
  glLoadName(kArch2Name);
  // Only the z of the second and fourth points changes, so both arches share their ends. Their
  // middles meet as well, since the two offsets have equal weights and cancel: (4 - 4) / 16 = 0.
  p[1][2] = sz;
  p[3][2] = -sz;
  glColor3f(0.5f, 0.5f, 1);
  if (Evaluators)
    DrawBezierCurve(5, &p[0][0], true);
  else
    DrawBezierCurvePoints(5, &p[0][0]);

  constexpr int kRows = 5, kColumns = 6;
  float q[kRows][kColumns][3];
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kColumns; ++j) {
      // x runs from -1 to 1 over the rows, but z from -1 to 1.5 over the six columns, so the grid
      // is centred on z = 0.25.
      q[i][j][0] = static_cast<float>(i - 2) * sx / 2;
      q[i][j][1] = -sy;
      q[i][j][2] = static_cast<float>(j - 2) * sz / 2;
    }
  // These two are inner points: they pull the surface up without its reaching them. The third lies
  // on the first row and so bends that edge of the surface.
  q[2][2][1] = 3 * sy;
  q[3][2][1] = 4 * sy;
  q[0][4][1] = -1.5f * sy;
  const int size[2] = {kRows, kColumns};
  glLoadName(kSurfaceName);
  glColor3f(0.5f, 1, 1);
  // The evaluators get their normals from GL_AUTO_NORMAL, enabled in Create. The vertex array path
  // sends none, which a pick does not need.
  if (Evaluators)
    DrawBezierSurface(size, &q[0][0][0], false);
  else
    DrawBezierSurfaceMesh(size, &q[0][0][0]);
  glPopName();
}

namespace {
// A coordinate with at most two decimals, trailing zeros dropped, the same
// in every locale.
std::string Coordinate(double value) {
  std::array<char, 64> buffer{};
  // Written as a negated comparison so that NaN is refused along with infinities and huge values.
  // What passes has at most 16 digits before the point, so the buffer cannot run out.
  if (!(std::fabs(value) < 1e15)) return "?";
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
  // Two decimals are always written, so the zero stripping stops at the point at the latest:
  // "10.00" becomes "10." and then "10", never "1".
  std::string text(buffer.data(), result.ptr);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  // A small negative value rounds to a signed zero: -0.004 gives "-0.00", then "-0", shown as "0".
  return text == "-0" ? "0" : text;
}
}  // namespace

// The last name is the innermost one on the name stack. A hit with no name or an unknown one is
// still reported, as "coś".
std::string PickCaption(const TPickHit& Hit) {
  if (!Hit.Hit) return "Nic nie wskazano";
  std::string what = "coś";
  if (!Hit.Names.empty()) switch (Hit.Names.back()) {
      case kSurfaceName: what = "powierzchnia"; break;
      case kArch1Name: what = "łuk 1"; break;
      case kArch2Name: what = "łuk 2"; break;
      default: break;
    }
  std::string text = "Wskazano: " + what;
  if (Hit.HasPoint) text += " (x=" + Coordinate(Hit.X) + ", y=" + Coordinate(Hit.Y) + ", z=" + Coordinate(Hit.Z) + ")";
  return text;
}

void TForm1::Picked(const TPickHit& Hit) { ShowCaptionNotice(PickCaption(Hit)); }

void TForm1::SetupSceneLights() {
  SetupDiffuseLight1();
  SetupSpotLight4();
}

// Lights other than GL_LIGHT0 start with a black diffuse colour, so enabling this one without
// setting the colour would add no diffuse light.
void TForm1::SetupDiffuseLight1() {
  const GLfloat diffuse[4] = {0.5f, 0.5f, 0.5f, 1};
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  glEnable(GL_LIGHT1);
}

void TForm1::SetupSpotLight4() {
  // Placed under the model-view matrix current now: the last frame's.
  const GLfloat position[4] = {0, -10, 10, 1};
  const GLfloat diffuse[4] = {0.3f, 0.3f, 0.3f, 1};
  const GLfloat specular[4] = {1, 1, 1, 1};
  glLightfv(GL_LIGHT4, GL_POSITION, position);
  glLightfv(GL_LIGHT4, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT4, GL_SPECULAR, specular);
  // The cutoff is measured from the axis to the edge, so the cone is 120 degrees wide.
  glLightf(GL_LIGHT4, GL_SPOT_CUTOFF, 60);
  glEnable(GL_LIGHT4);
}

namespace {
void Toggle(GLenum capability) {
  if (glIsEnabled(capability))
    glDisable(capability);
  else
    glEnable(capability);
}
}  // namespace

// Keys act only with an empty shift state, but the frame at the end is requested for every key,
// handled or not.
void TForm1::FormKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState Shift) {
  if (Shift.Empty()) {
    const bool context = HasRenderingContext();
    if (Key >= '0' && Key <= '7') {
      // The light constants are consecutive, so '4' gives GL_LIGHT0 + 4, which is GL_LIGHT4.
      // OpenGL guarantees at least eight lights, enough for '7'.
      if (context) Toggle(GL_LIGHT0 + (Key - '0'));
    } else {
      switch (Key) {
        case 'A':
          if (!context) break;
          // Read by point smoothing alone; all three follow it.
          if (glIsEnabled(GL_POINT_SMOOTH)) {
            glDisable(GL_POINT_SMOOTH);
            glDisable(GL_LINE_SMOOTH);
            glDisable(GL_POLYGON_SMOOTH);
          } else {
            glEnable(GL_POINT_SMOOTH);
            glEnable(GL_LINE_SMOOTH);
            glEnable(GL_POLYGON_SMOOTH);
          }
          break;
        case 'B':
          if (context) Toggle(GL_BLEND);
          break;
        case 'M': SetMgla(!GetMgla()); break;
        case 'N': FNieruchomyPokoj = !FNieruchomyPokoj; break;
        case 'T': FTeksturowanie = !FTeksturowanie; break;
        case VK_OEM_PLUS: SetNatezenieSwiatlaOtoczenia(static_cast<float>(FNatezenieSwiatlaOtoczenia + 0.01)); break;
        case VK_OEM_MINUS: SetNatezenieSwiatlaOtoczenia(static_cast<float>(FNatezenieSwiatlaOtoczenia - 0.01)); break;
        default: break;
      }
    }
  }
  RenderFrame();
}
