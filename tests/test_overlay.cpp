// The overlay pass: texts over the scene whatever GL state the scene
// leaves, the state after the pass, frames without texts as they were,
// texts at scene points, notices under the kit's clock, the frame rate and
// the key help.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Clipbrd.h"
#include "OstrelOverlayState.h"
#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "PngFile.h"

namespace {

constexpr int kWidth = 200, kHeight = 150;

class TOverlayViewer : public TOstrel {
 public:
  explicit TOverlayViewer(TComponent* Owner) : TOstrel(Owner, TFormResource(0, 0, kWidth, kHeight, "Napisy")) {}
  void DrawScene() override {
    if (Scene) Scene();
  }
  void DrawOverlay(TOverlay& Overlay) override {
    if (Texts) Texts(Overlay);
  }
  void DrawAfterOverlay() override {
    if (After) After();
  }
  std::function<void()> Scene, After;
  std::function<void(TOverlay&)> Texts;
};

// A quad filling the view's middle, in the scene's colour.
void DrawQuad() {
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, 0);
  glVertex3f(1, -1, 0);
  glVertex3f(1, 1, 0);
  glVertex3f(-1, 1, 0);
  glEnd();
}

// The box of pixels where two frames differ: {left, top, right, bottom},
// right and bottom exclusive; all 0 when they are alike.
std::array<int, 4> DifferingBox(const TOstrelImage& a, const TOstrelImage& b) {
  std::array<int, 4> box{a.Width, a.Height, 0, 0};
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x)
      if (!std::equal(a.Pixel(x, y), a.Pixel(x, y) + 3, b.Pixel(x, y))) {
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
      }
  if (box[2] == 0) return {0, 0, 0, 0};
  return box;
}

TOstrelImage Frame(TTestViewer& viewer) {
  TFrameResult frame = viewer.Capture();
  EXPECT_TRUE(frame.Result) << frame.Result.Message;
  return frame.Image;
}

void Texts(TOverlay& overlay) {
  overlay.Text(5, 5, "Zażółć gęślą jaźń");
  TTextStyle style;
  style.Anchor = TTextAnchor::BottomRight;
  style.Box = true;
  style.Color = 0x00FFFF;
  style.Size = 16;
  overlay.Text(kWidth - 5, kHeight - 5, "Kąt: 12,5°\nŁódź", style);
}

// A table of the GL state a pass may touch, read where the pass begins and
// where it has ended.
std::vector<double> StateTable() {
  std::vector<double> table;
  static constexpr GLenum kCapabilities[] = {
      GL_LIGHTING,      GL_FOG,          GL_TEXTURE_2D,     GL_TEXTURE_1D,     GL_ALPHA_TEST,
      GL_BLEND,         GL_DEPTH_TEST,   GL_CULL_FACE,      GL_CLIP_PLANE0,    GL_TEXTURE_GEN_S,
      GL_TEXTURE_GEN_T, GL_SCISSOR_TEST, GL_COLOR_MATERIAL, GL_POLYGON_SMOOTH, GL_COLOR_LOGIC_OP,
      GL_STENCIL_TEST,  GL_DITHER,       GL_LIGHT0};
  for (const GLenum c : kCapabilities) table.push_back(glIsEnabled(c));
  static constexpr GLenum kIntegers[] = {GL_MATRIX_MODE,
                                         GL_BLEND_SRC,
                                         GL_BLEND_DST,
                                         GL_TEXTURE_BINDING_2D,
                                         GL_UNPACK_ALIGNMENT,
                                         GL_UNPACK_ROW_LENGTH,
                                         GL_PACK_ALIGNMENT,
                                         GL_SHADE_MODEL,
                                         GL_DEPTH_FUNC,
                                         GL_RENDER_MODE,
                                         GL_MODELVIEW_STACK_DEPTH,
                                         GL_PROJECTION_STACK_DEPTH,
                                         GL_TEXTURE_STACK_DEPTH,
                                         GL_READ_BUFFER,
                                         GL_DRAW_BUFFER,
                                         GL_ALPHA_TEST_FUNC};
  for (const GLenum i : kIntegers) {
    GLint value = 0;
    glGetIntegerv(i, &value);
    table.push_back(value);
  }
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  table.push_back(env);
  static constexpr std::pair<GLenum, int> kFloats[] = {
      {GL_MODELVIEW_MATRIX, 16}, {GL_PROJECTION_MATRIX, 16}, {GL_TEXTURE_MATRIX, 16}, {GL_VIEWPORT, 4},
      {GL_CURRENT_COLOR, 4},     {GL_COLOR_WRITEMASK, 4},    {GL_POLYGON_MODE, 2},    {GL_ALPHA_SCALE, 1}};
  for (const auto& [name, count] : kFloats) {
    std::array<GLfloat, 16> values{};
    glGetFloatv(name, values.data());
    table.insert(table.end(), values.begin(), values.begin() + count);
  }
  return table;
}

struct TSceneState {
  const char* Name;
  std::function<void()> Leave;  // what the scene leaves set
};

const std::vector<TSceneState>& SceneStates() {
  static const std::vector<TSceneState> states = {
      {"nothing", [] {}},
      {"lighting",
       [] {
         glEnable(GL_LIGHTING);
         glDisable(GL_COLOR_MATERIAL);
         const GLfloat dark[4] = {0, 0, 0, 1};
         glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, dark);
       }},
      {"fog",
       [] {
         glEnable(GL_FOG);
         glFogi(GL_FOG_MODE, GL_EXP);
         glFogf(GL_FOG_DENSITY, 50);
       }},
      {"texturing with a texture of its own",
       [] {
         GLuint name = 0;
         glGenTextures(1, &name);
         glBindTexture(GL_TEXTURE_2D, name);
         const std::uint8_t red[4] = {255, 0, 0, 255};
         glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
         glEnable(GL_TEXTURE_2D);
       }},
      {"1-D texturing", [] { glEnable(GL_TEXTURE_1D); }},
      {"alpha test",
       [] {
         glEnable(GL_ALPHA_TEST);
         glAlphaFunc(GL_GREATER, 0.99f);
       }},
      {"blending off", [] { glDisable(GL_BLEND); }},
      {"additive blending", [] { glBlendFunc(GL_ONE, GL_ONE); }},
      {"a clip plane that clips everything",
       [] {
         const GLdouble plane[4] = {0, 0, 0, -1};
         glClipPlane(GL_CLIP_PLANE0, plane);
         glEnable(GL_CLIP_PLANE0);
       }},
      {"texture generation",
       [] {
         glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
         glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
         glEnable(GL_TEXTURE_GEN_S);
         glEnable(GL_TEXTURE_GEN_T);
       }},
      {"the projection matrix mode", [] { glMatrixMode(GL_PROJECTION); }},
      {"the texture matrix mode, scaled",
       [] {
         glMatrixMode(GL_TEXTURE);
         glScalef(3, 3, 1);
       }},
      {"culling both faces",
       [] {
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT_AND_BACK);
       }},
      {"line polygons", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
      {"polygon smoothing", [] { glEnable(GL_POLYGON_SMOOTH); }},
      {"a logic operation",
       [] {
         glEnable(GL_COLOR_LOGIC_OP);
         glLogicOp(GL_XOR);
       }},
      {"a depth test that passes nothing", [] { glDepthFunc(GL_NEVER); }},
      {"a scissor box",
       [] {
         glEnable(GL_SCISSOR_TEST);
         glScissor(0, 0, 1, 1);
       }},
      {"unpack state of its own",
       [] {
         glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
         glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
         glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
       }},
      {"pixel transfer",
       [] {
         glPixelTransferf(GL_ALPHA_SCALE, 0);
         glPixelTransferf(GL_ALPHA_BIAS, 0.5f);
       }},
      {"a small viewport", [] { glViewport(0, 0, 10, 10); }},
      {"a colour of its own", [] { glColor4f(1, 0, 0, 0); }},
  };
  return states;
}

TEST(Overlay, TextLooksTheSameWhateverStateTheSceneLeaves) {
  TOstrelImage reference;
  for (const TSceneState& state : SceneStates()) {
    SCOPED_TRACE(state.Name);
    TViewerHost host;
    ASSERT_TRUE(host.Check()) << host.Check().Message;
    TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
    auto* form = viewer.As<TOverlayViewer>();
    ASSERT_NE(form, nullptr);
    std::vector<double> before, after;
    // The scene sets its state in every frame, so the first frame's atlas
    // upload meets it too.
    form->Scene = state.Leave;
    form->Texts = [&](TOverlay& overlay) {
      before = StateTable();
      Texts(overlay);
    };
    form->After = [&] { after = StateTable(); };
    const TOstrelImage image = Frame(viewer);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(before, after) << "the GL state after the pass";
    if (reference.Empty()) {
      reference = image;
      const bool ink = std::any_of(image.Pixels.begin(), image.Pixels.end(), [](std::uint8_t v) { return v != 0; });
      EXPECT_TRUE(ink) << "the texts are drawn";
      continue;
    }
    EXPECT_EQ(DifferingBox(image, reference), (std::array<int, 4>{0, 0, 0, 0})) << "text pixels differ";
  }
}

TEST(Overlay, AFrameWithoutTextIsTheFrameOfAViewerWithoutOverlay) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  form->Scene = [] {
    glColor3f(0.2f, 0.8f, 0.4f);
    DrawQuad();
  };
  form->ShowAxes = true;
  const TOstrelImage plain = Frame(viewer);
  form->Texts = [](TOverlay& overlay) { overlay.Text(4, 4, "Tekst"); };
  const TOstrelImage with = Frame(viewer);
  const std::array<int, 4> box = DifferingBox(with, plain);
  // Only where the text is: top left, within a line of letters.
  EXPECT_GT(box[2], box[0]);
  EXPECT_LE(box[0], 10);
  EXPECT_LT(box[2], kWidth / 2);
  EXPECT_LT(box[3], 30);
  // Empty texts are no texts; and the next frame is as before.
  form->Texts = [](TOverlay& overlay) { overlay.Text(4, 4, ""); };
  EXPECT_EQ(DifferingBox(Frame(viewer), plain), (std::array<int, 4>{0, 0, 0, 0}));
  form->Texts = nullptr;
  EXPECT_EQ(DifferingBox(Frame(viewer), plain), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Overlay, AnUnchangedTextIsNotRasterisedAgain) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  form->Texts = [](TOverlay& overlay) { overlay.Text(4, 4, "Ćma nad łąką"); };
  const TOstrelImage first = Frame(viewer);
  const std::uint64_t rasterised = RasterisedGlyphs();
  const TOstrelImage second = Frame(viewer);
  EXPECT_EQ(RasterisedGlyphs(), rasterised);
  EXPECT_EQ(DifferingBox(first, second), (std::array<int, 4>{0, 0, 0, 0}));
  // Letters already known make a new text without rasterising.
  form->Texts = [](TOverlay& overlay) { overlay.Text(4, 4, "łąką nad Ćma"); };
  Frame(viewer);
  EXPECT_EQ(RasterisedGlyphs(), rasterised);
}

TEST(Overlay, AnchorsPlaceTheTextsCornerAtThePoint) {
  struct TCase {
    TTextAnchor Anchor;
    int X, Y;
    bool Left, Top;  // which side of the point the text lies on
  };
  const TCase cases[] = {{TTextAnchor::TopLeft, 100, 75, false, false},
                         {TTextAnchor::TopRight, 100, 75, true, false},
                         {TTextAnchor::BottomLeft, 100, 75, false, true},
                         {TTextAnchor::BottomRight, 100, 75, true, true}};
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  const TOstrelImage plain = Frame(viewer);
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Anchor));
    form->Texts = [&](TOverlay& overlay) {
      TTextStyle style;
      style.Anchor = c.Anchor;
      style.Box = true;
      style.BoxColor = 0xFFFFFF;
      style.BoxOpacity = 1;
      overlay.Text(c.X, c.Y, "Ab", style);
    };
    const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
    EXPECT_EQ(c.Left ? box[2] : box[0], c.X);
    EXPECT_EQ(c.Top ? box[3] : box[1], c.Y);
  }
}

TEST(Overlay, TextAtAScenePointFollowsTheCameraAndNotBehindIt) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  const TOstrelImage plain = Frame(viewer);
  struct TCase {
    const char* Name;
    double X, Y, Z;
    bool Shown;
  };
  // The camera is at z = 10 looking at the origin.
  const TCase cases[] = {{"the origin", 0, 0, 0, true},
                         {"behind the camera", 0, 0, 20, false},
                         {"in the camera's plane", 1, 0, 10, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool drawn = !c.Shown;
    form->Texts = [&](TOverlay& overlay) {
      TTextStyle style;
      style.Anchor = TTextAnchor::Center;
      style.Box = true;
      style.BoxColor = 0xFFFFFF;
      style.BoxOpacity = 1;
      drawn = overlay.Text3D(c.X, c.Y, c.Z, "P", style);
    };
    const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
    EXPECT_EQ(drawn, c.Shown);
    if (!c.Shown) {
      EXPECT_EQ(box, (std::array<int, 4>{0, 0, 0, 0}));
      continue;
    }
    EXPECT_NEAR((box[0] + box[2]) / 2.0, kWidth / 2.0, 1);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, kHeight / 2.0, 1);
  }
  // Turned half round, a point far behind the origin comes behind the eye.
  form->Texts = [](TOverlay& overlay) { EXPECT_TRUE(overlay.Text3D(0, 0, -15, "P")); };
  Frame(viewer);
  form->Texts = [](TOverlay& overlay) { EXPECT_FALSE(overlay.Text3D(0, 0, -15, "P")); };
  form->ApplyView({10, 180, 0, 0, 0});
}

TEST(Overlay, AMessageGoesAfterItsTimeOnTheKitsClock) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  TOstrel* form = viewer.Form();
  const TOstrelImage plain = Frame(viewer);
  form->ShowMessage("Zapisano", 1000);
  form->ShowMessage("Drugi", 300);
  EXPECT_EQ(form->Messages(), (std::vector<std::string>{"Zapisano", "Drugi"}));
  const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
  EXPECT_GT(box[3], kHeight / 2) << "at the foot of the view";
  ASSERT_TRUE(viewer.Advance(300));
  EXPECT_EQ(form->Messages(), (std::vector<std::string>{"Zapisano"}));
  // The same text again starts its time again.
  ASSERT_TRUE(viewer.Advance(500));
  form->ShowMessage("Zapisano", 1000);
  ASSERT_TRUE(viewer.Advance(999));
  EXPECT_EQ(form->Messages(), (std::vector<std::string>{"Zapisano"}));
  ASSERT_TRUE(viewer.Advance(1));
  EXPECT_TRUE(form->Messages().empty());
  EXPECT_EQ(DifferingBox(Frame(viewer), plain), (std::array<int, 4>{0, 0, 0, 0}));
  // No time removes one at once.
  form->ShowMessage("Na chwilę", 1000);
  form->ShowMessage("Na chwilę", 0);
  EXPECT_TRUE(form->Messages().empty());
}

TEST(Overlay, ViewKeyNoticesGoToTheViewWhenAskedAndToTheCaptionAlways) {
  for (const bool inView : {false, true}) {
    SCOPED_TRACE(inView ? "in the view" : "caption only");
    TViewerHost host;
    TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
    TOstrel* form = viewer.Form();
    form->NoticesInView = inView;
    ASSERT_TRUE(Clipboard()->SetAsText("to nie widok"));
    ASSERT_TRUE(viewer.Key('V', {TShiftStateItem::ssCtrl}));
    EXPECT_EQ(form->Caption().rfind("Schowek nie zawiera widoku: ", 0), 0u) << form->Caption();
    EXPECT_EQ(form->Messages(), inView ? std::vector<std::string>{form->Caption()} : std::vector<std::string>{});
  }
}

TEST(Overlay, FrameRateShowsInTheTopRightCornerWhileOn) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  TOstrel* form = viewer.Form();
  const TOstrelImage plain = Frame(viewer);
  form->ShowFrameRate = true;
  const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
  EXPECT_GT(box[0], kWidth / 3);
  EXPECT_LT(box[3], kHeight / 3);
  form->ShowFrameRate = false;
  EXPECT_EQ(DifferingBox(Frame(viewer), plain), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Overlay, TheQuestionMarkShowsAndHidesTheKeyHelp) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  TOstrel* form = viewer.Form();
  const TOstrelImage plain = Frame(viewer);
  ASSERT_TRUE(viewer.Key(VK_OEM_2, {TShiftStateItem::ssShift}));
  EXPECT_TRUE(form->KeyHelpShown());
  const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
  EXPECT_GT(box[2] - box[0], kWidth / 2);
  // / alone and Ctrl+? are not the help's keys.
  ASSERT_TRUE(viewer.Key(VK_OEM_2));
  ASSERT_TRUE(viewer.Key(VK_OEM_2, {TShiftStateItem::ssShift, TShiftStateItem::ssCtrl}));
  EXPECT_TRUE(form->KeyHelpShown());
  ASSERT_TRUE(viewer.Key(VK_OEM_2, {TShiftStateItem::ssShift}));
  EXPECT_FALSE(form->KeyHelpShown());
  EXPECT_EQ(DifferingBox(Frame(viewer), plain), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Overlay, KeyHelpListsTheMouseTheFrameworksKeysAndTheDescribedOnes) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  TOstrel* form = viewer.Form();
  using enum TShiftStateItem;
  form->DescribeKey('M', {}, "mgła");
  form->DescribeKey(VK_OEM_PLUS, {}, "jaśniej");
  form->DescribeKey('S', {ssCtrl, ssShift, ssLeft}, "coś");
  form->DescribeKey('M', {}, "mgła: włączenie i wyłączenie");
  form->DescribeKey(VK_F1 + 1, {ssAlt}, "usunięta");
  form->DescribeKey(VK_F1 + 1, {ssAlt}, "");
  form->PivotOnDoubleClick = true;
  form->PickOnShiftClick = true;
  const std::vector<TKeyHelpLine> lines = form->KeyHelp();
  const auto has = [&](const std::string& keys) {
    return std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.Keys == keys; }) != lines.end();
  };
  for (const char* keys :
       {"Mysz", "Lewy przycisk i ruch", "Prawy przycisk i ruch", "Kółko", "Shift+klik", "Podwójny klik", "Enter",
        "Escape", "F1", "?", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+R", "Ctrl+C", "Ctrl+V", "Home", "Shift+Home"})
    EXPECT_TRUE(has(keys)) << keys;
  const std::vector<TKeyHelpLine> described(lines.end() - 4, lines.end());
  EXPECT_EQ(described, (std::vector<TKeyHelpLine>{{"Klawisze programu", ""},
                                                  {"M", "mgła: włączenie i wyłączenie"},
                                                  {"=", "jaśniej"},
                                                  {"Ctrl+Shift+S", "coś"}}));
  // Without the view keys or the mouse camera, the help does not list them.
  form->PivotOnDoubleClick = false;
  const std::vector<TKeyHelpLine> withoutPivot = form->KeyHelp();
  EXPECT_EQ(withoutPivot.size() + 1, lines.size()) << "the double click only while it sets the pivot";
  form->ViewKeys = false;
  form->SetObslugaMyszy(false);
  const std::vector<TKeyHelpLine> fewer = form->KeyHelp();
  for (const TKeyHelpLine& line : fewer) {
    EXPECT_NE(line.Keys, "Ctrl+C");
    EXPECT_NE(line.Keys, "Kółko");
  }
  EXPECT_EQ(fewer.back(), (TKeyHelpLine{"Ctrl+Shift+S", "coś"}));
}

TEST(Overlay, ASnapshotHoldsTheTextsAsDrawnAndNoNotice) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  const TOstrelImage plain = Frame(viewer);
  form->Texts = Texts;
  const TOstrelImage drawn = Frame(viewer);
  form->ShowMessage("Komunikat", 1000);
  const std::string path = ::testing::TempDir() + "overlay-snapshot.png";
  std::string reason;
  ASSERT_TRUE(form->SaveSnapshot(path, &reason)) << reason;
  const TPngReadResult read = ReadPngFile(path);
  ASSERT_TRUE(read.Ok()) << read.Detail;
  EXPECT_EQ(DifferingBox(read.Image, drawn), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_NE(DifferingBox(read.Image, plain), (std::array<int, 4>{0, 0, 0, 0}));
  std::remove(path.c_str());
}

}  // namespace
