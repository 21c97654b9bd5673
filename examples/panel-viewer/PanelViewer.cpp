/*
 * Shows two Bézier arches, a Bézier surface and a text label, with an ImGui panel to change how
 * they are drawn. Each pass of DrawPanels reads the current state into the widgets, writes back
 * what the user changed and leads to a new frame, so changes made elsewhere, such as fog by key,
 * show up in the panel too. Light and blending switches are kept in OpenGL itself, not in fields.
 * Label feeds the text box, the window's title and the text in the scene.
 */
#include "PanelViewer.h"

#include <GL/gl.h>

#include <array>

#include "Bezier.h"

namespace {
TFormResource PanelResource() {
  TFormResource r(120, 120, 900, 600, "Panele");
  r.KeyPreview = true;  // OnKeyDown sees the keys
  return r;
}
}  // namespace

TPanelViewer::TPanelViewer(TComponent* Owner) : TOstrelImGui(Owner, PanelResource()) {}

void TPanelViewer::Create() {
  TOstrelImGui::Create();
  SetKolorTla(0x230000);
  if (HasRenderingContext()) glEnable(GL_AUTO_NORMAL);
  DescribeKey('M', {}, "mgła");
  OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
    if (Key == 'M' && Shift.Empty()) SetMgla(!GetMgla());
  };
}

// Counts calls, so the requests made from inside the panel count as well.
void TPanelViewer::RenderFrame() {
  ++Frames;
  TOstrelImGui::RenderFrame();
}

// Enables both lights, so calling it again would undo a light switched off in the panel. The
// position of light 4 is transformed by the model-view matrix current at the call.
void TPanelViewer::SetupSceneLights() {
  const GLfloat diffuse1[4] = {0.5f, 0.5f, 0.5f, 1};
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
  glEnable(GL_LIGHT1);
  const GLfloat position[4] = {0, -10, 10, 1};
  const GLfloat diffuse4[4] = {0.3f, 0.3f, 0.3f, 1};
  const GLfloat specular[4] = {1, 1, 1, 1};
  glLightfv(GL_LIGHT4, GL_POSITION, position);
  glLightfv(GL_LIGHT4, GL_DIFFUSE, diffuse4);
  glLightfv(GL_LIGHT4, GL_SPECULAR, specular);
  glLightf(GL_LIGHT4, GL_SPOT_CUTOFF, 60);
  glEnable(GL_LIGHT4);
}

void TPanelViewer::DrawScene() {
  float p[5][3] = {{-1, 0, 0}, {-0.5f, 1, 0}, {0, 0.5f, 0}, {0.5f, 1, 0}, {1, 0, 0}};
  glColor3f(1, 1, 1);
  DrawBezierCurve(5, &p[0][0], true);
  // Moving two points in z turns the first arch into the second; the ends stay shared.
  p[1][2] = 1;
  p[3][2] = -1;
  glColor3f(0.5f, 0.5f, 1);
  DrawBezierCurve(5, &p[0][0], true);
  float q[5][6][3];
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 6; ++j) {
      // Rows span x from -1 to 1, columns z from -1 to 1.5.
      q[i][j][0] = static_cast<float>(i - 2) / 2;
      q[i][j][1] = -1;
      q[i][j][2] = static_cast<float>(j - 2) / 2;
    }
  q[2][2][1] = 3;
  q[3][2][1] = 4;
  q[0][4][1] = -1.5f;
  const int size[2] = {5, 6};
  glColor3f(0.5f, 1, 1);
  DrawBezierSurface(size, &q[0][0][0], false);
}

void TPanelViewer::DrawOverlay(TOverlay& Overlay) {
  TTextStyle style;
  style.Anchor = TTextAnchor::BottomCenter;
  style.Box = true;
  // The height 1.6 clears the arches: a Bézier curve stays within the hull of its control points,
  // here at most y = 1.
  Overlay.Text3D(0.25, 1.6, 0, Label, style);
}

// Must directly follow its widget, because ImGui reports the rectangle of the last item submitted.
void TPanelViewer::Remember(const char* label) {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  Controls[label] = {min.x, min.y, max.x, max.y};
}

namespace {
bool LightOn(GLenum light) { return glIsEnabled(light) == GL_TRUE; }
}  // namespace

void TPanelViewer::Changed(unsigned capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
  RenderFrame();  // drawn once the panel is done
}

void TPanelViewer::DrawPanels() {
  // Returns before Begin, so no End is owed; Controls keeps the rectangles of the last panel
  // drawn.
  if (!ShowPanel) return;
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always);
  ImGui::Begin("Scena", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
  float ambient = NatezenieSwiatlaOtoczenia();
  if (ImGui::SliderFloat("Światło otoczenia", &ambient, 0, 1)) SetNatezenieSwiatlaOtoczenia(ambient);
  Remember("Światło otoczenia");
  bool fog = GetMgla();
  if (ImGui::Checkbox("Mgła", &fog)) SetMgla(fog);
  Remember("Mgła");
  bool light1 = LightOn(GL_LIGHT1), light4 = LightOn(GL_LIGHT4);
  if (ImGui::Checkbox("Światło 1", &light1)) Changed(GL_LIGHT1, light1);
  Remember("Światło 1");
  if (ImGui::Checkbox("Światło 4", &light4)) Changed(GL_LIGHT4, light4);
  Remember("Światło 4");
  bool room = NieruchomyPokoj();
  if (ImGui::Checkbox("Nieruchomy pokój", &room)) {
    SetNieruchomyPokoj(room);
    RenderFrame();  // drawn once the panel is done
  }
  Remember("Nieruchomy pokój");
  bool blend = glIsEnabled(GL_BLEND) == GL_TRUE;
  if (ImGui::Checkbox("Mieszanie kolorów", &blend)) Changed(GL_BLEND, blend);
  Remember("Mieszanie kolorów");
  // The checkbox edits the field itself, so there is nothing to write back.
  if (ImGui::Checkbox("Klatki na sekundę", &ShowFrameRate)) RenderFrame();
  Remember("Klatki na sekundę");
  std::array<char, 64> label{};
  // Copies at most 63 bytes and adds no terminator; the zeroed buffer supplies it. A longer Label
  // appears cut, and is itself shortened only once the text is edited.
  Label.copy(label.data(), label.size() - 1);
  if (ImGui::InputText("Podpis", label.data(), label.size())) {
    Label = label.data();
    SetCaption("Panele: " + Label);  // the window's title names it too
    RenderFrame();
  }
  Remember("Podpis");
  ImGui::End();
}
