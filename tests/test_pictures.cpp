// Pictures of any size: drawn in tiles they equal the frame a window of
// that size draws in one pass (the testing kit's tolerance), also for lines
// and points across the tiles' borders; supersampled they are smoother and
// otherwise the same; the window's own frame and the GL state are left as
// they were; written band by band, a failure leaves no file.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "Unit1.h"
#include "ViewSupport.h"
#include "pictures/OstrelTiles.h"
#include "pictures/PngFile.h"
#include "pictures/SnapshotView.h"

namespace {

// One-pixel lines and points and wide points, unlit, white on black, spread over the whole
// view so that many cross the borders of any tiling.
class TSeamViewer : public TOstrel {
 public:
  using TOstrel::TOstrel;
  // Lighting is off while the lines and points are drawn, so the white reaches the picture
  // unshaded, and it is switched on again at the end for whatever is drawn next.
  void DrawScene() override {
    glDisable(GL_LIGHTING);
    glColor3ub(255, 255, 255);
    glBegin(GL_LINES);
    // t runs from -3.2 to 3.01 in 24 steps. Each line ends at another height or side than it
    // starts: the first level one climbs from -3.2 to -1.52, so it can cross tile borders at a
    // shallow angle, where a shift of one pixel shows.
    for (int i = 0; i < 24; ++i) {
      const float t = -3.2f + 0.27f * static_cast<float>(i);
      glVertex3f(-3.5f, t, 0), glVertex3f(3.5f, t * 0.6f + 0.4f, 0);  // nearly level
      glVertex3f(t, -2.5f, 0), glVertex3f(t * 0.7f - 0.2f, 2.5f, 0);  // nearly upright
    }
    glEnd();
    glBegin(GL_POINTS);
    // 60 by 40 points, from -3.3 to about 3.25 across and from -2.3 to about 2.26 up. The steps of
    // 0.111 and 0.117 are unequal, so the points do not fall into one regular pattern against the
    // tiles.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x)
        glVertex3f(-3.3f + 0.111f * static_cast<float>(x), -2.3f + 0.117f * static_cast<float>(y), 0.5f);
    glEnd();
    // Wide points, cut where their centre leaves the view.
    glPointSize(5);
    glBegin(GL_POINTS);
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 19; ++x)
        glVertex3f(-3.25f + 0.357f * static_cast<float>(x), -2.2f + 0.353f * static_cast<float>(y), 0.25f);
    glEnd();
    // The size stays in the context between calls, and the first grid of points sets none of its
    // own. Without this line the next tile's one-pixel points would be drawn five wide.
    glPointSize(1);
    glEnable(GL_LIGHTING);
  }
};

// The demo, or the demo with its clip planes following its bounds, or the
// seam scene.
enum class TScene { Demo, DemoAutoClip, Seams };

// One row of the table below: a picture size, the viewer that tiles it and how it is tiled. The
// expected image is not stored, since the test draws it in a window of Width by Height.
struct TilingCase {
  const char* Name;
  int Width, Height;     // the picture, and the single-pass window
  int ViewerW, ViewerH;  // the viewer drawing it in tiles; 0: the same window
  TTileOptions Options;
  TScene Scene;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in its
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const TilingCase& c, std::ostream* os) { *os << c.Name; }

// Passing false for framebuffer draws the tiles in the window's back buffer. The last value, 0, is
// the place where Sections puts its smaller viewport.
TTileOptions Tiles(int size, bool framebuffer = true) { return {size, 32, framebuffer, 0}; }
// Tiles in sections of a smaller viewport than the driver's: each section
// through its own part of the frustum.
TTileOptions Sections(int size, int viewport, bool framebuffer = true) { return {size, 32, framebuffer, viewport}; }

// A viewer that could not be created is still returned, and the caller's Check reports it. Call
// Check before using Form().
TTestViewer CreateViewer(TViewerHost& host, TScene scene, int width, int height) {
  if (scene == TScene::Demo) return host.Create<TForm1>(width, height);
  if (scene == TScene::DemoAutoClip) {
    TTestViewer viewer = host.Create<TForm1>(width, height);
    // Form() may be null after a failed creation; the guard lets the test fail at its Check with a
    // reason and not crash here.
    if (viewer.Form()) viewer.Form()->SetAutoClipPlanes(true);
    return viewer;
  }
  TFormResource resource;
  resource.Caption = "seams";
  return host.Create<TSeamViewer>(width, height, resource);
}

// Within the kit's default tolerance: at most 0.1 % of the pixels off by
// more than 2.
::testing::AssertionResult AlikeAsTheKitSays(const TOstrelImage& actual, const TOstrelImage& expected) {
  // Pictures of different sizes have no matching pixels to count, so they fail here with both
  // sizes in the message.
  if (actual.Width != expected.Width || actual.Height != expected.Height)
    return ::testing::AssertionFailure() << "size " << actual.Width << "x" << actual.Height << ", expected "
                                         << expected.Width << "x" << expected.Height;
  // Left at its defaults, so this test follows the kit's tolerance if that changes.
  const TCompareOptions kit;
  const TImageDifference d = DifferenceOf(actual, expected, kit.Tolerance);
  // The allowed share is turned into a number of pixels, which avoids a division by the total. For
  // 1001 x 777 that is 0.1 % of 777777, or 777.777: 777 differing pixels pass and 778 fail.
  if (static_cast<double>(d.Differing) <= kit.MaxDifferingShare * static_cast<double>(d.Total))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << d.Differing << " of " << d.Total << " pixels differ, by up to "
                                       << d.LargestChannelDifference;
}

class TiledPictures : public ::testing::TestWithParam<TilingCase> {};

TEST_P(TiledPictures, EqualTheSinglePassFrameOfThatSize) {
  const TilingCase& c = GetParam();
  TViewerHost host;
  TTestViewer whole = CreateViewer(host, c.Scene, c.Width, c.Height);
  OSTREL_ASSERT_OK(whole.Check());
  // The single-pass frame is taken before any tiling, so it cannot be affected by what the tiles
  // leave behind when the same window draws both.
  const TFrameResult single = whole.Capture();
  OSTREL_ASSERT_OK(single.Result);
  ASSERT_EQ(single.Image.Width, c.Width);
  ASSERT_EQ(single.Image.Height, c.Height);
  // With ViewerW 0 the window of the picture's own size also draws the tiles; otherwise a window
  // of another size replaces it, and the picture must not depend on that window's size or aspect.
  TTestViewer tiler = whole;
  if (c.ViewerW > 0) {
    tiler = CreateViewer(host, c.Scene, c.ViewerW, c.ViewerH);
    OSTREL_ASSERT_OK(tiler.Check());
  }
  std::string reason;
  // Supersampling stays at 1 because the frame it is compared with has none. An empty image means
  // failure, with the cause in reason.
  const TOstrelImage tiled = CapturePicture(*tiler.Form(), c.Width, c.Height, 1, c.Options, &reason);
  ASSERT_FALSE(tiled.Empty()) << reason;
  EXPECT_TRUE(AlikeAsTheKitSays(tiled, single.Image));
  EXPECT_TRUE(host.Boxes().empty());
}

// The sizes are chosen for what remains at the right and far edges. 256 x 192 divides evenly by
// 64, while 1001 x 777 leaves 233 and 9 pixels with tiles of 256, and a single column with tiles
// of 100. The pictures one pixel wide or high test the narrowest frustum.
const TilingCase kTilings[] = {
    {"one_pixel", 1, 1, 0, 0, Tiles(64), TScene::Demo},
    {"one_column", 1, 300, 0, 0, Tiles(64), TScene::Demo},
    {"one_row", 300, 1, 0, 0, Tiles(64), TScene::Demo},
    {"multiple_of_the_tile", 256, 192, 0, 0, Tiles(64), TScene::Demo},
    {"odd_size", 1001, 777, 0, 0, Tiles(256), TScene::Demo},
    {"odd_size_default_tiles", 1001, 777, 0, 0, {}, TScene::Demo},
    {"odd_size_in_the_back_buffer", 1001, 777, 0, 0, Tiles(200, false), TScene::Demo},
    {"from_a_smaller_window", 640, 480, 200, 150, Tiles(128), TScene::Demo},
    {"from_a_smaller_window_back_buffer", 640, 480, 200, 150, Tiles(128, false), TScene::Demo},
    {"seams", 1001, 777, 0, 0, Tiles(100), TScene::Seams},
    {"seams_odd_tiles", 640, 480, 0, 0, Tiles(77), TScene::Seams},
    {"seams_in_the_back_buffer", 400, 300, 0, 0, Tiles(64, false), TScene::Seams},
    {"sections", 1001, 777, 0, 0, Sections(100, 300), TScene::Demo},
    {"sections_of_seams", 1001, 777, 0, 0, Sections(100, 300), TScene::Seams},
    {"sections_of_seams_in_the_back_buffer", 640, 480, 0, 0, Sections(64, 200, false), TScene::Seams},
    {"sections_of_one_column", 1, 500, 0, 0, Sections(64, 100), TScene::Demo},
    {"auto_clip_planes_other_aspect", 640, 480, 300, 100, Tiles(128), TScene::DemoAutoClip},
};
// The case's name becomes part of the test's name, so names in the table must be unique and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Sizes, TiledPictures, ::testing::ValuesIn(kTilings),
                         [](const auto& param) { return std::string(param.param.Name); });

// A few slanted one-pixel lines, white on black and unlit.
class TLineViewer : public TOstrel {
 public:
  using TOstrel::TOstrel;
  void DrawScene() override {
    glDisable(GL_LIGHTING);
    glColor3ub(255, 255, 255);
    glBegin(GL_LINES);
    // Each line rises by 0.9 over a width of 6, so it is drawn as a staircase whose steps
    // supersampling has to soften.
    for (int i = 0; i < 6; ++i) {
      const float y = -1.5f + 0.6f * static_cast<float>(i);
      glVertex3f(-3, y, 0), glVertex3f(3, y + 0.9f, 0);
    }
    glEnd();
    glEnable(GL_LIGHTING);
  }
};

struct TGrey {
  double Brightness = 0;  // the sum of every channel, over 255
  int Partial = 0;        // pixels neither black nor white
};
// Only the first channel is read, which is enough for white lines on black, where all three are
// equal. A pixel of 255 beside one of 51 gives a Brightness of 1.2 and a Partial of 1.
TGrey GreyOf(const TOstrelImage& image) {
  TGrey g;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const std::uint8_t v = image.Pixel(x, y)[0];
      g.Brightness += v / 255.0;
      g.Partial += v != 0 && v != 255;
    }
  return g;
}

TEST(Supersampling, SmoothsLinesAndKeepsThePicture) {
  TViewerHost host;
  TTestViewer view = host.Create<TLineViewer>(320, 240);
  OSTREL_ASSERT_OK(view.Check());
  const TOstrelImage plain = view.Form()->CaptureFrame(320, 240, 1);
  const TGrey once = GreyOf(plain);
  EXPECT_EQ(once.Partial, 0);  // without supersampling a line is all or nothing
  // The limits below are shares of this value, so a nearly black picture would make them
  // meaningless.
  ASSERT_GT(once.Brightness, 100);
  for (int k = 2; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const TOstrelImage smooth = view.Form()->CaptureFrame(320, 240, k);
    ASSERT_EQ(smooth.Width, 320);
    ASSERT_EQ(smooth.Height, 240);
    const TGrey g = GreyOf(smooth);
    EXPECT_GT(g.Partial, once.Brightness / 2);                           // the edges are shaded
    // Lines have to be widened along with the larger picture. A line left one sample wide would
    // average to about half its brightness at k = 2 and a quarter at k = 4, far outside the 15 %.
    EXPECT_NEAR(g.Brightness, once.Brightness, once.Brightness * 0.15);  // as bright: as wide
    // Nothing lit far from the lines, nothing moved: each lit pixel of the
    // supersampled picture is within a pixel of a lit one of the plain.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        // Faint pixels at the edges of a line may lie a little further out, so only those at least
        // about half lit are held to the rule.
        if (smooth.Pixel(x, y)[0] < 128) continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            // Neighbours outside the picture are clamped to its edge: at x = 0 a dx of -1 looks at
            // column 0 again.
            const int px = std::clamp(x + dx, 0, 319), py = std::clamp(y + dy, 0, 239);
            near = plain.Pixel(px, py)[0] != 0;
          }
        ASSERT_TRUE(near) << x << ", " << y;
      }
  }
}

TEST(Supersampling, AveragesBlocksOfTheLargerPicture) {
  // Quads only: a line keeps its width in the picture, and so is not the
  // mean of the larger picture's thin one.
  auto form = MakeForm<TViewForm>();
  form->ApplyView({6, 20, 15, 0.1f, -0.2f});
  for (int k = 2; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const TOstrelImage large = form->CaptureFrame(101 * k, 75 * k, 1);
    const TOstrelImage small = form->CaptureFrame(101, 75, k);
    ASSERT_EQ(small.Width, 101);
    ASSERT_EQ(small.Height, 75);
    // Copied for its size only; the loops overwrite the three channels of each pixel with the mean
    // computed here.
    TOstrelImage mean = small;
    for (int y = 0; y < 75; ++y)
      for (int x = 0; x < 101; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i) sum += large.Pixel(x * k + i, y * k + j)[c];
          // Adding half the divisor rounds to the nearest value. At k = 2, two white and two black
          // samples sum to 510, and (510 + 2) / 4 gives 128, where plain division would give 127.
          mean.Pixel(x, y)[c] = static_cast<std::uint8_t>((sum + k * k / 2) / (k * k));
        }
    // Compared exactly, with no tolerance, so the rounding above has to match that of the
    // supersampling to the last unit.
    EXPECT_EQ(small.Pixels, mean.Pixels);
  }
}

// The GL state a picture must leave as it found it.
struct TGlState {
  // A field added here takes part in the comparison at once, but Now() must also read it, or both
  // sides hold its default and a change goes unnoticed.
  std::array<GLint, 4> Viewport{};
  std::array<GLdouble, 16> Projection{}, ModelView{};
  std::array<GLfloat, 4> Clear{};
  GLint MatrixMode = 0, PackAlignment = 0, PackRowLength = 0, ReadBuffer = 0, DrawBuffer = 0, Framebuffer = 0;
  GLint ReadFramebuffer = 0, Renderbuffer = 0, AttribDepth = 0, ClientAttribDepth = 0;
  GLint ProjectionDepth = 0, ModelViewDepth = 0;
  GLfloat LineWidth = 0, PointSize = 0;
  GLboolean Lighting = 0, Depth = 0, Blend = 0, Scissor = 0;
  bool operator==(const TGlState&) const = default;
  // Needs a current GL context, and only reads from it.
  static TGlState Now() {
    TGlState s;
    glGetIntegerv(GL_VIEWPORT, s.Viewport.data());
    glGetDoublev(GL_PROJECTION_MATRIX, s.Projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, s.ModelView.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.Clear.data());
    glGetIntegerv(GL_MATRIX_MODE, &s.MatrixMode);
    glGetIntegerv(GL_PACK_ALIGNMENT, &s.PackAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &s.PackRowLength);
    glGetIntegerv(GL_READ_BUFFER, &s.ReadBuffer);
    glGetIntegerv(GL_DRAW_BUFFER, &s.DrawBuffer);
    // The drawing and reading framebuffers are bound separately, so restoring one can leave the
    // other changed; both are read.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.Framebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.ReadFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &s.Renderbuffer);
    // The stack depths reveal a push without its pop, which the values at the top of the stacks
    // may not show.
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.AttribDepth);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &s.ClientAttribDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.ProjectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.ModelViewDepth);
    glGetFloatv(GL_LINE_WIDTH, &s.LineWidth);
    glGetFloatv(GL_POINT_SIZE, &s.PointSize);
    s.Lighting = glIsEnabled(GL_LIGHTING);
    s.Depth = glIsEnabled(GL_DEPTH_TEST);
    s.Blend = glIsEnabled(GL_BLEND);
    s.Scissor = glIsEnabled(GL_SCISSOR_TEST);
    return s;
  }
};

TEST(Pictures, LeaveTheWindowsFrameAndTheGlStateAsTheyWere) {
  for (const bool framebuffer : {true, false}) {
    SCOPED_TRACE(framebuffer ? "framebuffer" : "back buffer");
    auto form = MakeForm<TViewForm>();
    form->ApplyView({7.5f, 33, -12, 0.25f, 0.5f});
    const TOstrelImage before = form->CaptureFrame();
    // A state of the program's own, unlike the framework's.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glLineWidth(3);
    glPointSize(2);
    // The extra push makes the projection stack one deeper than usual, and the matrix mode is then
    // left on GL_TEXTURE. Code that assumes the modelview mode, or resets the state to fixed
    // defaults, fails the comparison.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    const TGlState state = TGlState::Now();
    const int frames = form->Frames;
    std::string reason;
    const TOstrelImage picture = CapturePicture(*form, 500, 400, 2, Tiles(128, framebuffer), &reason);
    ASSERT_FALSE(picture.Empty()) << reason;
    EXPECT_GT(form->Frames, frames);  // drawn, in tiles
    EXPECT_TRUE(TGlState::Now() == state);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The pop acts on the current mode's stack, so the projection mode has to be chosen before it
    // and the modelview mode only afterwards. The values restored below are GL's initial ones.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glLineWidth(1);
    glPointSize(1);
    // The window's next frame is the one before.
    EXPECT_EQ(form->CaptureFrame().Pixels, before.Pixels);
  }
}

TEST(Pictures, RefuseSizesAndSupersamplingOutOfRange) {
  auto form = MakeForm<TViewForm>();
  TTempFolder folder;
  // Each row breaks one limit only, by the smallest step: 0 and 16385 for either side, 0 and 5 for
  // the supersampling. The reason must therefore name that limit.
  const struct {
    int Width, Height, Supersample;
    const char* Reason;
  } cases[] = {
      {0, 10, 1, "Rozmiar zdjęcia"},     {10, 0, 1, "Rozmiar zdjęcia"}, {16385, 10, 1, "Rozmiar zdjęcia"},
      {10, 16385, 1, "Rozmiar zdjęcia"}, {10, 10, 0, "Nadpróbkowanie"}, {10, 10, 5, "Nadpróbkowanie"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " k=" + std::to_string(c.Supersample));
    EXPECT_TRUE(form->CaptureFrame(c.Width, c.Height, c.Supersample).Empty());
    std::string reason;
    EXPECT_FALSE(form->SaveSnapshot(folder.Path + "/a.png", c.Width, c.Height, c.Supersample, &reason));
    // rfind with position 0 can only match at the start, so this tests for a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(reason.rfind(c.Reason, 0), 0u) << reason;
    EXPECT_TRUE(FilesIn(folder.Path).empty());
  }
}

TEST(Pictures, AreWrittenAsSnapshotsWithTheViewInThem) {
  auto form = MakeForm<TViewForm>();
  form->ApplyView({7.5f, 33, -12, 0.25f, 0.5f});
  TTempFolder folder;
  const std::string path = folder.Path + "/duże.png";
  // The file exists beforehand, so the save has to replace it, and the listing at the end shows
  // that nothing else was left beside it.
  WriteText(path, "an older file, replaced");
  std::string reason;
  ASSERT_TRUE(form->SaveSnapshot(path, 1500, 1100, 2, &reason)) << reason;
  const TPngReadResult png = ReadPngFile(path);
  ASSERT_TRUE(png.Ok()) << png.Detail;
  // The view has not changed since the save, so capturing again with the same size and
  // supersampling must give the very pixels that were written.
  EXPECT_EQ(png.Image.Pixels, form->CaptureFrame(1500, 1100, 2).Pixels);
  const std::string* software = FindPngText(png, "Software");
  // The pointer is null when the chunk is missing, so the test must stop here before reading it.
  ASSERT_NE(software, nullptr);
  EXPECT_EQ(*software, "Ostrel " OSTREL_PROJECT_VERSION);
  const std::string* text = FindPngText(png, kSnapshotViewChunk);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, form->View().ToText());
  EXPECT_EQ(FilesIn(folder.Path), (std::vector<std::string>{"duże.png"}));
}

TEST(Pictures, AFailedWriteLeavesNoFile) {
  auto form = MakeForm<TViewForm>();
  TTempFolder folder;
  WriteText(folder.Path + "/file", "not a folder");
  mkdir((folder.Path + "/full").c_str(), 0700);
  std::vector<std::pair<const char*, std::string>> cases = {{"no such folder", folder.Path + "/missing"},
                                                            {"a file for a folder", folder.Path + "/file"}};
  // Mounting can fail without the needed rights; the case is then left out and the test ends as
  // skipped, after the others have run.
  const bool full = MountFullDisk(folder.Path + "/full");
  if (full) cases.emplace_back("full disk", folder.Path + "/full");
  for (const auto& [what, where] : cases) {
    SCOPED_TRACE(what);
    // Listed before the attempt, so the comparison afterwards catches a partly written picture as
    // well as a finished one.
    const std::vector<std::string> before = FilesIn(where);
    std::string reason;
    EXPECT_FALSE(form->SaveSnapshot(where + "/big.png", 2000, 1500, 1, &reason));
    EXPECT_EQ(reason.rfind("Nie można zapisać pliku", 0), 0u) << reason;
    EXPECT_EQ(FilesIn(where), before);
    // A failed save must leave the form able to draw.
    EXPECT_FALSE(form->CaptureFrame().Empty());
  }
  // Detached while the folder still exists, since the mount lies inside it. MNT_DETACH takes it
  // out of the tree even if something still holds it open.
  if (full) umount2((folder.Path + "/full").c_str(), MNT_DETACH);
  if (!full) GTEST_SKIP() << "the full disk needs root, to mount a small tmpfs; the other cases ran";
}

// Ctrl+Shift+S with HOME in the test's folder (no pictures folder: HOME).
class BigSnapshotKey : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorded boxes are shared between tests, and the test below expects none, so earlier
    // ones are dropped first.
    ClearRecordedBoxes();
    form = MakeForm<TViewForm>();
  }
  void CtrlShiftS() { Press(form->WindowId(), SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LSHIFT); }
  // Declared before home, whose initialiser reads its Path: members are built in this order and
  // destroyed in reverse, so the folder outlives the environment and the form.
  TTempFolder folder;
  TEnvironment home{"HOME", folder.Path};
  TEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
  std::unique_ptr<TViewForm> form;
};

TEST_F(BigSnapshotKey, WritesTheScaledSupersampledPictureUnderAFreshName) {
  // The second round starts with the first round's picture in the folder, so its name has to be a
  // new one; overwriting would leave the count unchanged.
  for (const int scale : {4, 2}) {
    SCOPED_TRACE(scale);
    form->BigSnapshotScale = scale;
    const std::vector<std::string> before = FilesIn(folder.Path);
    CtrlShiftS();
    const std::vector<std::string> after = FilesIn(folder.Path);
    ASSERT_EQ(after.size(), before.size() + 1);
    std::string name;
    // The new picture is the one name that was not listed before the key press.
    for (const std::string& file : after)
      if (std::find(before.begin(), before.end(), file) == before.end()) name = file;
    EXPECT_EQ(name.rfind(std::string(program_invocation_short_name) + "-", 0), 0u) << name;
    const TPngReadResult png = ReadPngFile(folder.Path + "/" + name);
    ASSERT_TRUE(png.Ok()) << png.Detail;
    EXPECT_EQ(png.Image.Width, kFormWidth * scale);
    EXPECT_EQ(png.Image.Height, kFormHeight * scale);
    // The key always supersamples by 2, whatever the scale, so the expected frame is drawn with 2
    // in both rounds.
    EXPECT_EQ(png.Image.Pixels, form->CaptureFrame(kFormWidth * scale, kFormHeight * scale, 2).Pixels);
    EXPECT_EQ(form->Caption(), "Zdjęcie zapisane: " + folder.Path + "/" + name);
  }
  EXPECT_TRUE(RecordedBoxes().empty());
}

}  // namespace

namespace {

// A corner gizmo on a square cleared through SceneScissor, drawn through
// SceneViewport, in the window's lower left corner; a stippled square and
// stippled lines over the view; wide lines and points.
class TWindowPartsViewer : public TOstrel {
 public:
  using TOstrel::TOstrel;
  bool Gizmo = false, Stipple = false, WideLines = false, StippledLines = true;
  void DrawScene() override {
    glDisable(GL_LIGHTING);
    if (WideLines) {
      // Lines 90 drawn pixels wide and points 120 wide, each of its own
      // colour, close enough that some lie just beyond any border: one
      // left out of a section shows there.
      const auto colour = [](int i) {
        glColor3ub(static_cast<GLubyte>(i * 37), static_cast<GLubyte>(255 - i * 23), static_cast<GLubyte>(i * 91));
      };
      glLineWidth(90);
      glBegin(GL_LINES);
      for (int i = 0; i < 60; ++i) {
        const float t = -3 + 0.1f * static_cast<float>(i);
        colour(i);
        glVertex3f(-3.5f, t * 0.8f, 0), glVertex3f(3.5f, t * 0.8f + 0.01f, 0);
        colour(i + 7);
        glVertex3f(t, -2.5f, 0.1f), glVertex3f(t + 0.01f, 2.5f, 0.1f);
      }
      glEnd();
      glLineWidth(1);
      glPointSize(120);
      glBegin(GL_POINTS);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
          colour(x * 3 + y * 5);
          glVertex3f(-3.1f + 0.41f * static_cast<float>(x), -2.2f + 0.39f * static_cast<float>(y), 0.2f);
        }
      glEnd();
      glPointSize(1);
    }
    if (Stipple) {
      GLubyte mask[128];
      for (int i = 0; i < 128; ++i) mask[i] = static_cast<GLubyte>((i * 37 + (i >> 2) * 11) & 0xFF);
      glEnable(GL_POLYGON_STIPPLE);
      glPolygonStipple(mask);
      glColor3ub(255, 200, 0);
      glRectf(-2.5f, -1.8f, 2.5f, 1.8f);
      glDisable(GL_POLYGON_STIPPLE);
      if (StippledLines) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(3, 0xF0F0);
        glColor3ub(0, 255, 255);
        glBegin(GL_LINES);
        for (int i = 0; i < 10; ++i)
          glVertex3f(-3, -2 + 0.4f * static_cast<float>(i), 0.1f),
              glVertex3f(3, -1.5f + 0.4f * static_cast<float>(i), 0.1f);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
      }
    }
    if (Gizmo) {
      GLint viewport[4];
      glGetIntegerv(GL_VIEWPORT, viewport);
      // The gizmo's square of the window cleared to its own colour.
      glEnable(GL_SCISSOR_TEST);
      SceneScissor(10, 10, 60, 60);
      glClearColor(0.2f, 0.3f, 0.1f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
      SceneViewport(10, 10, 60, 60);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      glOrtho(-1, 1, -1, 1, -1, 1);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      glRotatef(30, 1, 1, 0);
      glColor3ub(255, 0, 0);
      glRectf(-0.6f, -0.6f, 0.6f, 0.6f);
      glPopMatrix();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    glEnable(GL_LIGHTING);
  }
};

struct TWindowPartsCase {
  const char* Name;
  int Width, Height;  // the picture, and the window that draws it in one pass
  TTileOptions Options;
  bool Gizmo, Stipple, WideLines = false, StippledLines = true;
};

TEST(WindowParts, ComeOutInPicturesAsInTheWindowsFrame) {
  const TWindowPartsCase cases[] = {
      {"gizmo_1500x1100", 1500, 1100, {}, true, false},
      {"gizmo_small_tiles", 333, 250, Tiles(64), true, false},
      {"gizmo_back_buffer", 333, 250, Tiles(100, false), true, false},
      {"stipple_one_tile", 320, 256, {}, false, true},
      {"stipple_1500x1100", 1500, 1100, {}, false, true},
      {"stipple_odd_tiles", 333, 250, Tiles(77), false, true},
      {"stipple_back_buffer", 333, 250, Tiles(100, false), false, true},
      {"gizmo_in_sections", 700, 500, Sections(128, 300), true, false},
      // A stippled line cut at a section's border starts its pattern there:
      // polygons only.
      {"polygon_stipple_in_sections", 700, 500, Sections(128, 300), false, true, false, false},
      // Sections with the margin the driver's widest line and point need.
      {"wide_lines_in_sections", 1001, 777, {128, -1, true, 600}, false, false, true},
      {"wide_lines_in_sections_back_buffer", 1001, 777, {128, -1, false, 600}, false, false, true},
  };
  for (const TWindowPartsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewerHost host;
    TFormResource resource;
    resource.Caption = "parts";
    TTestViewer whole = host.Create<TWindowPartsViewer>(c.Width, c.Height, resource);
    ASSERT_TRUE(whole.Form());
    auto* form = whole.As<TWindowPartsViewer>();
    form->Gizmo = c.Gizmo;
    form->Stipple = c.Stipple;
    form->WideLines = c.WideLines;
    form->StippledLines = c.StippledLines;
    const TFrameResult single = whole.Capture();
    OSTREL_ASSERT_OK(single.Result);
    std::string reason;
    const TOstrelImage tiled = CapturePicture(*form, c.Width, c.Height, 1, c.Options, &reason);
    ASSERT_FALSE(tiled.Empty()) << reason;
    EXPECT_TRUE(AlikeAsTheKitSays(tiled, single.Image));
  }
}

// A picture twice the window's size holds the gizmo once, twice as large,
// where the window has it.
TEST(WindowParts, AGizmoScalesWithThePicture) {
  TViewerHost host;
  TTestViewer view = host.Create<TWindowPartsViewer>(200, 150);
  auto* form = view.As<TWindowPartsViewer>();
  const TOstrelImage plain = form->CaptureFrame(400, 300, 2);
  form->Gizmo = true;
  const TOstrelImage gizmo = form->CaptureFrame(400, 300, 2);
  int left = 400, right = 0, top = 300, bottom = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (!std::equal(gizmo.Pixel(x, y), gizmo.Pixel(x, y) + 3, plain.Pixel(x, y)))
        left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y),
        bottom = std::max(bottom, y + 1);
  // The window's 60 x 60 corner at (10, 10) from the lower left: (20, 20)
  // and 120 x 120 here.
  EXPECT_NEAR(left, 20, 1);
  EXPECT_NEAR(right, 140, 1);
  EXPECT_NEAR(top, 300 - 140, 1);
  EXPECT_NEAR(bottom, 300 - 20, 1);
}

}  // namespace

namespace {

// A stipple set once, when the viewer is made, and a stippled square over
// the whole view.
class TSetStippleViewer : public TOstrel {
 public:
  using TOstrel::TOstrel;
  void Create() override {
    TOstrel::Create();
    // A pattern that repeats every 4 columns and 8 rows.
    GLubyte mask[128];
    for (int row = 0; row < 32; ++row)
      for (int b = 0; b < 4; ++b) mask[row * 4 + b] = static_cast<GLubyte>(row % 8 < 3 ? 0x9C : 0x3A ^ (row % 8));
    glPolygonStipple(mask);
  }
  void DrawScene() override {
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_POLYGON_STIPPLE);
    glColor3ub(255, 255, 255);
    glRectf(-1, -1, 1, 1);
    glDisable(GL_POLYGON_STIPPLE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHTING);
  }
};

// Supersampled, a stipple set before the frame has each of its bits over
// k x k drawn pixels: the picture is the window's frame.
TEST(WindowParts, ASupersampledStippleIsTheWindowsStipple) {
  struct TCase {
    int Width, Height, Supersample;
  };
  for (const TCase c : {TCase{320, 256, 2}, TCase{333, 250, 4}, TCase{1500, 1100, 2}}) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " x" + std::to_string(c.Supersample));
    TViewerHost host;
    TTestViewer view = host.Create<TSetStippleViewer>(c.Width, c.Height);
    const TFrameResult window = view.Capture();
    OSTREL_ASSERT_OK(window.Result);
    const TOstrelImage picture = view.Form()->CaptureFrame(c.Width, c.Height, c.Supersample);
    ASSERT_FALSE(picture.Empty());
    EXPECT_TRUE(picture.Pixels == window.Image.Pixels);
    EXPECT_TRUE(view.Form()->CaptureFrame(c.Width, c.Height, 1).Pixels == window.Image.Pixels);
  }
}

}  // namespace

namespace {

// Level lines drawn in window pixels through SceneViewport, with a line
// stipple set once, when the viewer is made.
class TSetLineStippleViewer : public TOstrel {
 public:
  using TOstrel::TOstrel;
  void Create() override {
    TOstrel::Create();
    glLineStipple(3, 0x0F3F);
  }
  void DrawScene() override {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    SceneViewport(0, 0, ClientWidth(), ClientHeight());
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, ClientWidth(), 0, ClientHeight(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_LINE_STIPPLE);
    glColor3ub(255, 255, 255);
    glBegin(GL_LINES);
    for (int i = 0; i < 12; ++i) {
      const float y = 10.5f + 17 * static_cast<float>(i);
      glVertex2f(static_cast<float>(5 + i), y), glVertex2f(static_cast<float>(ClientWidth() - 5), y);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHTING);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
};

// Supersampled, a line stipple set before the frame has dashes as long as
// in the window's frame.
TEST(WindowParts, ASupersampledLineStippleIsTheWindowsStipple) {
  TViewerHost host;
  TTestViewer view = host.Create<TSetLineStippleViewer>(300, 220);
  const TFrameResult window = view.Capture();
  OSTREL_ASSERT_OK(window.Result);
  for (const int k : {1, 2, 3, 4}) {
    SCOPED_TRACE(k);
    const TOstrelImage picture = view.Form()->CaptureFrame(300, 220, k);
    ASSERT_FALSE(picture.Empty());
    EXPECT_TRUE(AlikeAsTheKitSays(picture, window.Image));
  }
}

}  // namespace
