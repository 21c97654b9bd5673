// The passes that run around a viewer's scene (the overlay, the ImGui
// panels, a pick, a picture) against the GL state a foreign scene leaves:
// texts and panels look the same whatever it is, every pass gives it back,
// and an error flag the scene left pending is what the scene's caller reads
// after any of them.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ForeignGlState.h"
#include "OpenFields.h"
#include "OstrelImGui.h"
#include "OstrelTestForm.h"
#include "pictures/OstrelTiles.h"

namespace {

constexpr int kWidth = 200, kHeight = 150;

// A viewer with every pass: a named quad in the middle (when Geometry is
// set), texts, a panel, and what the test reads around each pass.
class TPassViewer : public TOpenFields<TOstrelImGui> {
 public:
  explicit TPassViewer(TComponent* Owner) : TOpenFields<TOstrelImGui>(Owner, Resource()) {}
  static TFormResource Resource() {
    TFormResource resource;
    resource.Width = kWidth;
    resource.Height = kHeight;
    resource.Caption = "Przebiegi";
    return resource;
  }
  // The scene's scissor box ends with its frame here, so each frame is
  // cleared whole and shows one frame's texts, not several blended.
  void RenderFrame() override {
    glDisable(GL_SCISSOR_TEST);
    TOpenFields<TOstrelImGui>::RenderFrame();
  }
  void DrawScene() override {
    if (Geometry) {
      glPushName(7);
      glBegin(GL_QUADS);
      glVertex3f(-1, -1, 0);
      glVertex3f(1, -1, 0);
      glVertex3f(1, 1, 0);
      glVertex3f(-1, 1, 0);
      glEnd();
      glPopName();
    }
    if (Leave) Leave();
  }
  void DrawOverlay(TOverlay& Overlay) override {
    if (!Texts) return;
    if (Read) Before = StateTable();
    Overlay.Text(5, 5, "Zażółć gęślą jaźń");
    TTextStyle style;
    style.Anchor = TTextAnchor::BottomRight;
    style.Box = true;
    style.Color = 0x00FFFF;
    style.Size = 16;
    Overlay.Text(kWidth - 5, kHeight - 5, "Kąt: 12,5°\nŁódź", style);
  }
  void DrawPanels() override {
    if (!Panel) return;
    if (Read) Before = StateTable();
    ImGui::SetNextWindowPos(ImVec2(4, 4));
    ImGui::SetNextWindowSize(ImVec2(150, 70));
    ImGui::Begin("Panel");
    ImGui::TextUnformatted("Światło");
    static float value = 0.5f;
    ImGui::SliderFloat("##v", &value, 0, 1);
    ImGui::End();
  }
  void DrawAfterOverlay() override {
    if (Read && Texts) After = StateTable();
    TOstrelImGui::DrawAfterOverlay();
    if (Read && Panel) After = StateTable();
  }

  bool Geometry = false, Texts = false, Panel = false, Read = false;
  std::function<void()> Leave;
  std::vector<double> Before, After;
};

std::unique_ptr<TPassViewer> MakeViewer() { return MakeForm<TPassViewer>(); }

enum class TPass { Overlay, Panels, Pick, Picture };
constexpr TPass kPasses[] = {TPass::Overlay, TPass::Panels, TPass::Pick, TPass::Picture};
const char* PassName(TPass pass) {
  switch (pass) {
    case TPass::Overlay: return "the overlay";
    case TPass::Panels: return "the panels";
    case TPass::Pick: return "a pick";
    case TPass::Picture: return "a picture";
  }
  return "";
}

// Runs a pick or a picture after the frame just drawn; the overlay and the
// panels ran in it.
void RunPassAfterFrame(TPassViewer& viewer, TPass pass) {
  if (pass == TPass::Pick) {
    viewer.PickAt(kWidth / 2, kHeight / 2);
  } else if (pass == TPass::Picture) {
    std::string reason;
    EXPECT_FALSE(CapturePicture(viewer, 64, 48, 1, {}, &reason).Empty()) << reason;
  }
}

std::vector<GLenum> PendingErrors() {
  std::vector<GLenum> errors;
  for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 8; e = glGetError()) errors.push_back(e);
  return errors;
}

// The texts' and the panel's pixels: what the frame adds over the clear.
TOstrelImage PassPixels(TPassViewer& viewer) { return viewer.CaptureFrame(); }

TEST(PassState, TextsAndPanelsLookTheSameAndEveryPassGivesBackWhatTheSceneLeft) {
  for (const TPass pass : kPasses) {
    SCOPED_TRACE(PassName(pass));
    TOstrelImage reference;
    for (const TSceneState& state : SceneStates()) {
      SCOPED_TRACE(state.Name);
      auto viewer = MakeViewer();
      ASSERT_TRUE(viewer->HasRenderingContext());
      viewer->Geometry = pass == TPass::Pick || pass == TPass::Picture;
      viewer->Texts = pass == TPass::Overlay;
      viewer->Panel = pass == TPass::Panels;
      viewer->Leave = state.Leave;
      // The frame as read holds the panels only with the interface on.
      viewer->PicturesShowInterface = pass == TPass::Panels;
      if (pass == TPass::Overlay || pass == TPass::Panels) {
        // ImGui lays a new window out over its first frames.
        for (int i = 0; i < 3; ++i) viewer->CaptureFrame();
        viewer->Read = true;
        const TOstrelImage image = PassPixels(*viewer);
        ASSERT_FALSE(image.Empty());
        ASSERT_FALSE(viewer->Before.empty());
        EXPECT_EQ(viewer->Before, viewer->After) << "the GL state after the pass";
        if (reference.Empty()) {
          reference = image;
          EXPECT_TRUE(std::any_of(image.Pixels.begin(), image.Pixels.end(), [](std::uint8_t v) { return v != 0; }))
              << "drawn";
        } else {
          EXPECT_EQ(image.Pixels, reference.Pixels) << "the pass's pixels differ";
        }
      } else {
        viewer->CaptureFrame();
        const std::vector<double> before = StateTable();
        RunPassAfterFrame(*viewer, pass);
        EXPECT_EQ(StateTable(), before) << "the GL state after the pass";
      }
      EXPECT_EQ(PendingErrors(), std::vector<GLenum>{});
    }
  }
}

struct TErrorCase {
  const char* Name;
  GLenum Error;
  std::function<void()> Raise;  // what the scene does
};

const std::vector<TErrorCase>& ErrorCases() {
  static const std::vector<TErrorCase> cases = {
      {"an unknown matrix mode", GL_INVALID_ENUM, [] { glMatrixMode(0x1234); }},
      {"a negative point size", GL_INVALID_VALUE, [] { glPointSize(-1); }},
      {"glEndList with no list begun", GL_INVALID_OPERATION, [] { glEndList(); }},
      {"the projection stack pushed past its depth", GL_STACK_OVERFLOW,
       [] {
         GLint most = 0, depth = 0;
         glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &most);
         glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
         glMatrixMode(GL_PROJECTION);
         for (GLint i = depth; i <= most; ++i) glPushMatrix();
         for (GLint i = depth; i < most; ++i) glPopMatrix();
         glMatrixMode(GL_MODELVIEW);
       }},
      {"the client attribute stack popped empty", GL_STACK_UNDERFLOW, [] { glPopClientAttrib(); }},
      {"a buffer larger than any", GL_OUT_OF_MEMORY,
       [] {
         GLuint buffer = 0;
         glGenBuffers(1, &buffer);
         glBindBuffer(GL_ARRAY_BUFFER, buffer);
         glBufferData(GL_ARRAY_BUFFER, std::numeric_limits<GLsizeiptr>::max() / 4, nullptr, GL_STATIC_DRAW);
         glBindBuffer(GL_ARRAY_BUFFER, 0);
         glDeleteBuffers(1, &buffer);
       }},
      {"a clear of a framebuffer without attachments", GL_INVALID_FRAMEBUFFER_OPERATION,
       [] {
         GLint bound = 0;
         glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
         GLuint framebuffer = 0;
         glGenFramebuffers(1, &framebuffer);
         glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
         glClear(GL_COLOR_BUFFER_BIT);
         glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
         glDeleteFramebuffers(1, &framebuffer);
       }},
  };
  return cases;
}

TEST(PassState, AnErrorTheSceneLeftPendingIsReadAfterEveryPass) {
  for (const TErrorCase& c : ErrorCases()) {
    SCOPED_TRACE(c.Name);
    {
      // The scene's own frame leaves it: what the passes must keep.
      auto viewer = MakeViewer();
      viewer->Leave = c.Raise;
      PendingErrors();
      viewer->CaptureFrame();
      ASSERT_EQ(PendingErrors(), std::vector<GLenum>{c.Error}) << "without a pass";
    }
    for (const TPass pass : kPasses) {
      SCOPED_TRACE(PassName(pass));
      auto viewer = MakeViewer();
      viewer->Geometry = true;
      viewer->Texts = pass == TPass::Overlay;
      viewer->Panel = pass == TPass::Panels;
      // The panel's window is laid out over the first frames.
      for (int i = 0; i < 3; ++i) viewer->CaptureFrame();
      viewer->Leave = c.Raise;
      PendingErrors();
      viewer->CaptureFrame();
      RunPassAfterFrame(*viewer, pass);
      EXPECT_EQ(PendingErrors(), std::vector<GLenum>{c.Error});
    }
  }
}

// A pass neither makes an error of its own nor clears one: a scene that
// pops more names than it pushed raises an error only in a selection pass,
// and none is read after the pick.
TEST(PassState, APickOfASceneThatPopsTooManyNamesLeavesNoError) {
  auto viewer = MakeViewer();
  viewer->Geometry = true;
  viewer->Leave = [] {
    glPopName();
    glPopName();
  };
  viewer->CaptureFrame();
  ASSERT_EQ(PendingErrors(), std::vector<GLenum>{});
  EXPECT_TRUE(viewer->PickAt(kWidth / 2, kHeight / 2).Hit);
  EXPECT_EQ(PendingErrors(), std::vector<GLenum>{});
  // With an error pending, it is the one read after the pick.
  viewer->Leave = [] { glPointSize(-1); };
  viewer->CaptureFrame();
  viewer->Leave = [] { glPopName(); };
  viewer->PickAt(kWidth / 2, kHeight / 2);
  EXPECT_EQ(PendingErrors(), std::vector<GLenum>{GL_INVALID_VALUE});
}

// ImGui keeps one current context for the process; a panel viewer's window
// procedure makes its own current. Once the viewer is gone that context
// must not stay current: ImGui counts every allocation into the current
// context, so the next viewer's would write into freed memory.
TEST(PanelContexts, AViewerGoneLeavesNoContextOfItsOwnCurrent) {
  auto first = MakeViewer();
  auto second = MakeViewer();
  first->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  ImGuiContext* const firsts = ImGui::GetCurrentContext();
  ASSERT_NE(firsts, nullptr);
  second->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  ImGuiContext* const seconds = ImGui::GetCurrentContext();
  ASSERT_NE(seconds, firsts);
  first.reset();  // another viewer's context current: it stays
  EXPECT_EQ(ImGui::GetCurrentContext(), seconds);
  second.reset();  // its own context current: none is left
  EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
  auto third = MakeViewer();
  third->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_NE(ImGui::GetCurrentContext(), nullptr);
}

}  // namespace
