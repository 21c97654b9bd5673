// CaptureFrame: the frame a viewer draws, read back exactly, the right way
// up, also for a window nobody can see, and whatever pixel state the scene
// leaves behind.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Backend.h"
#include "LoopSupport.h"
#include "OstrelTestForm.h"
#include "OstrelTesting.h"
#include "ViewSupport.h"
#include "pictures/PngFile.h"

namespace {

// A scene whose top half is red and bottom half green, left of a blue
// quarter: a picture upside down or mirrored shows at once.
void Quadrants() {
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glBegin(GL_QUADS);
  glColor3ub(255, 0, 0);
  glVertex2f(-1, 0), glVertex2f(0, 0), glVertex2f(0, 1), glVertex2f(-1, 1);
  glColor3ub(0, 255, 0);
  glVertex2f(-1, -1), glVertex2f(0, -1), glVertex2f(0, 0), glVertex2f(-1, 0);
  glColor3ub(0, 0, 255);
  glVertex2f(0, -1), glVertex2f(1, -1), glVertex2f(1, 1), glVertex2f(0, 1);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_LIGHTING);
}

TEST(CaptureFrame, IsTheFrameJustDrawnFromTheTopRow) {
  auto form = MakeForm();
  form->Scene = Quadrants;
  glPixelStorei(GL_PACK_ALIGNMENT, 8);
  const int frames = form->Frames;
  const TOstrelImage image = form->CaptureFrame();
  EXPECT_EQ(form->Frames, frames + 1);
  // The pack alignment a scene may rely on is left as it was.
  GLint alignment = 0;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 8);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  ASSERT_EQ(image.Width, kFormWidth);
  ASSERT_EQ(image.Height, kFormHeight);
  ASSERT_EQ(image.Channels, 3);
  // The same bytes as a read of the frame, which counts rows from the bottom.
  const std::vector<Rgb> frame = ReadFrame();
  for (int y = 0; y < kFormHeight; ++y)
    for (int x = 0; x < kFormWidth; ++x) {
      const Rgb& drawn = frame[std::size_t(kFormHeight - 1 - y) * kFormWidth + std::size_t(x)];
      const std::uint8_t* read = image.Pixel(x, y);
      ASSERT_EQ((Rgb{read[0], read[1], read[2]}), drawn) << x << ", " << y;
    }
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = image.Pixel(x, y);
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(10, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(10, kFormHeight - 10), (Rgb{0, 255, 0}));
  EXPECT_EQ(at(kFormWidth - 10, 10), (Rgb{0, 0, 255}));
}

TEST(CaptureFrame, DrawsAndReadsAHiddenWindowsFrameWithoutPresentingIt) {
  auto form = MakeForm();
  form->SetKolorTla(0x0000FF);
  const Uint32 id = SDL_GetWindowID(form->Handle()->Window);
  backend::DispatchEvent(WindowEvent(id, SDL_WINDOWEVENT_SHOWN));
  backend::DispatchEvent(WindowEvent(id, SDL_WINDOWEVENT_HIDDEN));
  form->SetKolorTla(0x00FF00);  // not drawn: nobody sees the window
  const TOstrelImage image = form->CaptureFrame();
  ASSERT_FALSE(image.Empty());
  EXPECT_TRUE(Near({image.Pixel(1, 1)[0], image.Pixel(1, 1)[1], image.Pixel(1, 1)[2]}, {0, 255, 0}));
  const int frames = form->Frames;
  form->SetKolorTla(0xFF0000);
  EXPECT_EQ(form->Frames, frames + 1);  // asked for, and returned at once
  // Minimised, the window has no client area, and so no picture.
  backend::DispatchEvent(WindowEvent(id, SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(form->CaptureFrame().Empty());
}

TEST(CaptureFrame, IsEmptyWithoutARenderingContext) {
  const TWglFaults faults(wgl_faults::CreateContext);
  auto form = MakeForm();
  ClearRecordedBoxes();
  EXPECT_TRUE(form->CaptureFrame().Empty());
}

// What a scene may leave set when it ends: pack parameters, the read
// buffer, a colour scale, a pixel pack buffer.
struct TLeftState {
  const char* What;
  std::vector<std::pair<GLenum, GLint>> Store;
  bool FrontBuffer = false;
  bool NoRed = false;
  bool PackBuffer = false;
};

// The read buffer the context had before any scene left one.
GLint InitialReadBuffer() {
  static GLint initial = [] {
    GLint buffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &buffer);
    return buffer;
  }();
  return initial;
}

bool HasPackBuffers() {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_ARB_pixel_buffer_object");
}

// A small buffer object for the scene to leave bound.
GLuint PackBuffer() {
  static GLuint buffer = 0;
  if (buffer == 0) {
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, 64, nullptr, GL_STREAM_READ);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
  return buffer;
}

void Leave(const TLeftState& s) {
  for (const auto& [name, value] : s.Store) glPixelStorei(name, value);
  if (s.FrontBuffer) glReadBuffer(GL_FRONT);
  if (s.NoRed) glPixelTransferf(GL_RED_SCALE, 0);
  if (s.PackBuffer) glBindBuffer(GL_PIXEL_PACK_BUFFER, PackBuffer());
}

// The state is still what the scene left.
void ExpectLeft(const TLeftState& s) {
  for (const auto& [name, value] : s.Store) {
    GLint now = -1;
    glGetIntegerv(name, &now);
    EXPECT_EQ(now, value) << "pixel store 0x" << std::hex << name;
  }
  GLint readBuffer = 0;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  EXPECT_EQ(readBuffer, s.FrontBuffer ? GL_FRONT : InitialReadBuffer());
  GLfloat red = -1;
  glGetFloatv(GL_RED_SCALE, &red);
  EXPECT_EQ(red, s.NoRed ? 0.0f : 1.0f);
  if (HasPackBuffers()) {
    GLint bound = -1;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, s.PackBuffer ? static_cast<GLint>(PackBuffer()) : 0);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

void RestoreDefaults() {
  for (const GLenum name :
       {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST})
    glPixelStorei(name, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(static_cast<GLenum>(InitialReadBuffer()));
  glPixelTransferf(GL_RED_SCALE, 1);
  if (HasPackBuffers()) glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

std::vector<TLeftState> LeftStates() {
  InitialReadBuffer();
  std::vector<TLeftState> states = {
      {"a row length beyond the frame", {{GL_PACK_ROW_LENGTH, 1000}}},
      {"rows and pixels skipped", {{GL_PACK_SKIP_ROWS, 50}, {GL_PACK_SKIP_PIXELS, 30}}},
      {"an alignment of 8", {{GL_PACK_ALIGNMENT, 8}}},
      {"bytes swapped, bits from the least significant", {{GL_PACK_SWAP_BYTES, GL_TRUE}, {GL_PACK_LSB_FIRST, GL_TRUE}}},
      {"the front buffer to read", {}, true},
      {"no red in the pixel transfer", {}, false, true},
  };
  if (HasPackBuffers()) states.push_back({"a pixel pack buffer bound", {}, false, false, true});
  states.push_back({"everything at once",
                    {{GL_PACK_ROW_LENGTH, 999},
                     {GL_PACK_SKIP_ROWS, 7},
                     {GL_PACK_SKIP_PIXELS, 3},
                     {GL_PACK_ALIGNMENT, 8},
                     {GL_PACK_SWAP_BYTES, GL_TRUE},
                     {GL_PACK_LSB_FIRST, GL_TRUE}},
                    true,
                    true,
                    HasPackBuffers()});
  return states;
}

// The quadrants in a shade of their own, so that the frame before (in the
// front buffer) differs from the one being drawn.
std::function<void()> ShadedQuadrants(const int& shade, const TLeftState* left) {
  return [&shade, left] {
    glClearColor(static_cast<float>(shade) / 255.0f, 0.5f, 0.25f, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Quadrants();
    if (left) Leave(*left);
  };
}

TEST(CaptureFrame, IsRightWhateverPixelStateTheSceneLeaves) {
  auto form = MakeForm();
  TTempFolder folder;
  const std::string path = folder.Path + "/snapshot.png";
  int shade = 0;
  form->Scene = ShadedQuadrants(shade, nullptr);
  shade = 200;
  const TOstrelImage expected = form->CaptureFrame();
  ASSERT_FALSE(expected.Empty());
  for (const TLeftState& left : LeftStates()) {
    SCOPED_TRACE(left.What);
    // A frame of another shade drawn and shown first.
    form->Scene = ShadedQuadrants(shade, nullptr);
    shade = 40;
    form->CaptureFrame();
    form->Scene = ShadedQuadrants(shade, &left);
    shade = 200;
    const TOstrelImage image = form->CaptureFrame();
    EXPECT_EQ(image.Pixels, expected.Pixels) << "CaptureFrame";
    ExpectLeft(left);
    ASSERT_TRUE(form->SaveSnapshot(path));
    EXPECT_EQ(ReadPngFile(path).Image.Pixels, expected.Pixels) << "SaveSnapshot";
    ExpectLeft(left);
    RestoreDefaults();
  }
}

// The testing kit's viewer of a scene the test gives.
class TSceneViewer : public TOstrel {
 public:
  explicit TSceneViewer(TComponent* Owner, std::function<void()>* scene)
      : TOstrel(Owner, TFormResource(0, 0, 90, 70, "Scena")), FScene(scene) {}
  void DrawScene() override {
    if (*FScene) (*FScene)();
  }

 private:
  std::function<void()>* FScene;
};

TEST(CaptureFrame, TheKitsCaptureIsRightWhateverPixelStateTheSceneLeaves) {
  TViewerHost host;
  std::function<void()> scene;
  int shade = 200;
  scene = ShadedQuadrants(shade, nullptr);
  TTestViewer view = host.Create<TSceneViewer>(90, 70, &scene);
  const TFrameResult expected = view.Capture();
  ASSERT_TRUE(expected.Result) << expected.Result.Message;
  for (const TLeftState& left : LeftStates()) {
    SCOPED_TRACE(left.What);
    shade = 40;
    scene = ShadedQuadrants(shade, nullptr);
    ASSERT_TRUE(view.Capture().Result);
    shade = 200;
    scene = ShadedQuadrants(shade, &left);
    const TFrameResult frame = view.Capture();
    ASSERT_TRUE(frame.Result) << frame.Result.Message;
    EXPECT_EQ(frame.Image.Pixels, expected.Image.Pixels);
    ExpectLeft(left);
    RestoreDefaults();
  }
}

}  // namespace
