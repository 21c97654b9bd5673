// The overlay pass: texts over the scene whatever GL state the scene
// leaves, the state after the pass, frames without texts as they were,
// texts at scene points, notices under the kit's clock, the frame rate and
// the key help.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Clipbrd.h"
#include "ForeignGlState.h"
#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "overlay/OstrelTextCache.h"
#include "pictures/OstrelTiles.h"
#include "pictures/PngFile.h"

namespace {

// The tests' positions and limits are worked out from this size: the middle of the view is at
// (100, 75).
constexpr int kWidth = 200, kHeight = 150;

// Forwards the three drawing hooks to functions that a test can swap between frames, so one viewer
// can draw with and without texts. An empty function draws nothing in its hook.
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
  // Sets no colour of its own, so the quad takes the one current in GL; the caller has to set it
  // first.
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
  // Starts inside out, with left and top at the image's size and right and bottom at 0, so the
  // first differing pixel sets all four sides. A single difference at (3, 4) gives {3, 4, 4, 5}.
  std::array<int, 4> box{a.Width, a.Height, 0, 0};
  // Walks the size of a, so b must be at least as large. Three bytes of each pixel are compared; a
  // fourth would not count.
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x)
      if (!std::equal(a.Pixel(x, y), a.Pixel(x, y) + 3, b.Pixel(x, y))) {
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
      }
  // Any difference makes the right side at least 1, so 0 here can only mean that none was found.
  // Without this the inside-out starting box would be returned for equal frames.
  if (box[2] == 0) return {0, 0, 0, 0};
  return box;
}

TOstrelImage Frame(TTestViewer& viewer) {
  TFrameResult frame = viewer.Capture();
  // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. After a
  // failure the image is returned all the same.
  EXPECT_TRUE(frame.Result) << frame.Result.Message;
  return frame.Image;
}

// Two texts that together use the default style and a styled one, with a box, a colour, a size,
// two lines and letters outside ASCII. The second is anchored by its bottom right corner at (195,
// 145), so it grows up and to the left and stays in the view.
void Texts(TOverlay& overlay) {
  overlay.Text(5, 5, "Zażółć gęślą jaźń");
  TTextStyle style;
  style.Anchor = TTextAnchor::BottomRight;
  style.Box = true;
  style.Color = 0x00FFFF;
  style.Size = 16;
  overlay.Text(kWidth - 5, kHeight - 5, "Kąt: 12,5°\nŁódź", style);
}

TEST(Overlay, TextLooksTheSameWhateverStateTheSceneLeaves) {
  TOstrelImage reference;
  for (const TSceneState& state : SceneStates()) {
    SCOPED_TRACE(state.Name);
    // Each state gets a host and viewer of its own, so what one scene leaves cannot reach the next
    // row.
    TViewerHost host;
    ASSERT_TRUE(host.Check()) << host.Check().Message;
    TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
    auto* form = viewer.As<TOverlayViewer>();
    ASSERT_NE(form, nullptr);
    std::vector<double> before, after;
    // The scene sets its state in every frame, so the first frame's atlas
    // upload meets it too.
    form->Scene = state.Leave;
    // The first table is read before any text is asked for and the second in the hook after the
    // overlay, so equality means the pass handed back what the scene had left.
    form->Texts = [&](TOverlay& overlay) {
      before = StateTable();
      Texts(overlay);
    };
    form->After = [&] { after = StateTable(); };
    const TOstrelImage image = Frame(viewer);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(before, after) << "the GL state after the pass";
    // True only for the first row, which becomes the reference and has nothing to be compared
    // with.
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
  // Texts is still empty here, so this is the frame that the later ones must differ from, or
  // match.
  const TOstrelImage plain = Frame(viewer);
  form->Texts = [](TOverlay& overlay) { overlay.Text(4, 4, "Tekst"); };
  const TOstrelImage with = Frame(viewer);
  const std::array<int, 4> box = DifferingBox(with, plain);
  // Only where the text is: top left, within a line of letters.
  EXPECT_GT(box[2], box[0]);
  // The text starts at x = 4; the limit leaves room for the blank that a letter may have on its
  // left.
  EXPECT_LE(box[0], 10);
  EXPECT_LT(box[2], kWidth / 2);
  EXPECT_LT(box[3], 30);
  // Empty texts are no texts; and the next frame is as before.
  form->Texts = [](TOverlay& overlay) { overlay.Text(4, 4, ""); };
  EXPECT_EQ(DifferingBox(Frame(viewer), plain), (std::array<int, 4>{0, 0, 0, 0}));
  // An empty function makes the hook skip the overlay calls, which is a different path from asking
  // for an empty text.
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
  // Letters already known make a new text without rasterising, drawn as a
  // viewer that draws it first draws it.
  const auto other = [](TOverlay& overlay) { overlay.Text(4, 4, "łąką nad Ćma"); };
  form->Texts = other;
  const TOstrelImage later = Frame(viewer);
  EXPECT_EQ(RasterisedGlyphs(), rasterised);
  TTestViewer fresh = host.Create<TOverlayViewer>(kWidth, kHeight);
  fresh.As<TOverlayViewer>()->Texts = other;
  EXPECT_EQ(DifferingBox(later, Frame(fresh)), (std::array<int, 4>{0, 0, 0, 0}));
}

// Texts of every size from 1 to 200 points in one frame: far more glyphs
// than one texture holds. Each is rasterised once in the frame, every text
// drawn after them shows, and what the cache keeps stays within its bounds.
TEST(Overlay, TextsOfEverySizeShowAndTheCacheStaysBounded) {
  constexpr std::string_view kLetters = "Zażółć gęślą jaźń 0123456789";
  std::size_t letters = 0;
  for (std::size_t pos = 0; pos < kLetters.size(); ++letters) NextCodePoint(kLetters, pos);
  const auto witnesses = [](TOverlay& overlay) {
    // Over everything before it: an opaque box, then two texts.
    TTextStyle cover;
    cover.Box = true;
    cover.BoxOpacity = 1;
    cover.Size = 100;
    overlay.Text(-10, -10, "        \n \n ", cover);
    overlay.Text(5, 5, "Łódź 12,5°");
    TTextStyle large;
    large.Size = 30;
    large.Color = 0x40C0FF;
    overlay.Text(5, 40, "Kąt", large);
  };
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  form->Texts = witnesses;
  const TOstrelImage reference = Frame(viewer);
  form->Texts = [&](TOverlay& overlay) {
    for (int points = 1; points <= 200; ++points) {
      TTextStyle style;
      style.Size = static_cast<float>(points);
      overlay.Text(points % 50, points % 120, std::string(kLetters), style);
    }
    witnesses(overlay);
  };
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const std::uint64_t before = RasterisedGlyphs();
    const TOstrelImage image = Frame(viewer);
    EXPECT_LE(RasterisedGlyphs() - before, 200 * letters) << "a glyph rasterised twice in one frame";
    EXPECT_EQ(DifferingBox(image, reference), (std::array<int, 4>{0, 0, 0, 0})) << "the texts after them";
    const TTextCache::TUse use = LastTextCacheUse();
    EXPECT_GT(use.Batches, 1) << "more than one texture's worth of lines";
    EXPECT_LE(use.Faces, TTextCache::kMostFaces);
    EXPECT_LE(use.GlyphBytes, TTextCache::kGlyphBytes);
    EXPECT_LE(use.TextureSize, TTextCache::kLargestTextureSize);
  }
  // A text of letters drawn since is not rasterised again.
  form->Texts = witnesses;
  Frame(viewer);
  const std::uint64_t before = RasterisedGlyphs();
  EXPECT_EQ(DifferingBox(Frame(viewer), reference), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(RasterisedGlyphs(), before);
}

// Texts that change in every frame (a counter) are forgotten as they go out
// of use: the lines kept stay within their bound.
TEST(Overlay, ChangingTextsKeepTheLinesRememberedBounded) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  int frame = 0;
  form->Texts = [&](TOverlay& overlay) {
    for (int line = 0; line < 100; ++line)
      overlay.Text(0, line % 140, std::to_string(frame) + " / " + std::to_string(line));
  };
  for (frame = 0; frame < 60; ++frame) Frame(viewer);
  const TTextCache::TUse use = LastTextCacheUse();
  EXPECT_LE(use.Lines, TTextCache::kMostLines);
  EXPECT_GE(use.Lines, 100u);
  EXPECT_EQ(use.Batches, 1);
}

// A frame draws the viewer's texts and the framework's in two passes, with
// the frame read for pictures between them: one frame of the text cache.
// Lines enough to reach the cache's bound, and a notice: a second frame of
// the same texts composes no line again.
TEST(Overlay, TheViewersLinesStayCachedThroughBothPassesOfAFrame) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  form->Texts = [](TOverlay& overlay) {
    for (std::size_t line = 0; line < TTextCache::kMostLines; ++line)
      overlay.Text(static_cast<int>(line % 150), static_cast<int>(line % 140), std::to_string(line));
  };
  form->ShowMessage("Komunikat", 60000);
  Frame(viewer);
  const std::uint64_t composed = ComposedLines(), rasterised = RasterisedGlyphs();
  Frame(viewer);
  EXPECT_EQ(ComposedLines(), composed);
  EXPECT_EQ(RasterisedGlyphs(), rasterised);
  EXPECT_GT(LastTextCacheUse().Lines, TTextCache::kMostLines) << "both passes' lines kept";
}

// The tiles of a picture draw the viewer's texts again, each in a frame of
// its own: the whole picture is one frame of the text cache. Large letters
// whose glyphs take more than the cache keeps, in more lines than its
// texture holds at once, so each tile composes lines again: each glyph is
// still rasterised once for the picture.
TEST(Overlay, ATiledPictureRasterisesEachGlyphOnceWhateverItsTextsTake) {
  // The letters from U+00C0 to U+017F (two bytes of UTF-8 each), eight a
  // line.
  std::vector<std::string> lines;
  std::size_t letters = 0;
  for (char32_t c = 0xC0; c <= 0x17F; ++c, ++letters) {
    if (letters % 8 == 0) lines.emplace_back();
    lines.back() += static_cast<char>(0xC0 | (c >> 6));
    lines.back() += static_cast<char>(0x80 | (c & 0x3F));
  }
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  form->Texts = [&](TOverlay& overlay) {
    TTextStyle style;
    style.Size = 250;  // in a picture twice the window's size: the largest letters drawn
    for (std::size_t i = 0; i < lines.size(); ++i) overlay.Text(0, static_cast<int>(i * 4), lines[i], style);
  };
  Frame(viewer);
  const std::uint64_t before = RasterisedGlyphs();
  TTileOptions options;
  options.TileSize = kWidth;
  std::string reason;
  const TOstrelImage picture = CapturePicture(*form, 2 * kWidth, 2 * kHeight, 1, options, &reason);
  ASSERT_FALSE(picture.Empty()) << reason;
  EXPECT_EQ(RasterisedGlyphs() - before, letters);
  const TTextCache::TUse use = LastTextCacheUse();
  EXPECT_LT(use.Glyphs, 2 * letters) << "the glyphs outgrew the cache's bound";
  EXPECT_GT(use.Batches, 4) << "more lines than the texture holds, in every tile";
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
    // The opaque white box gives the text a sharp outline. Letters alone start a little inside
    // their area, and their edges would not fall exactly on the point.
    form->Texts = [&](TOverlay& overlay) {
      TTextStyle style;
      style.Anchor = c.Anchor;
      style.Box = true;
      style.BoxColor = 0xFFFFFF;
      style.BoxOpacity = 1;
      overlay.Text(c.X, c.Y, "Ab", style);
    };
    const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
    // The right and bottom sides are exclusive. A text to the left of x = 100 ends with pixel 99
    // and gives box[2] = 100, while one to the right starts with pixel 100 and gives box[0] = 100,
    // so both compare with the same X.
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
  // The point in the camera's plane has a depth of 0 from the eye, where a perspective division
  // has no result, so it must be refused like the one behind.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts as the opposite of what is expected, so the check below also fails if the overlay
    // hook was never called.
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
    // One pixel of tolerance, because a box with an odd width or height cannot be centred exactly
    // on (100, 75).
    EXPECT_NEAR((box[0] + box[2]) / 2.0, kWidth / 2.0, 1);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, kHeight / 2.0, 1);
  }
  // Turned half round, a point far behind the origin comes behind the eye.
  form->Texts = [](TOverlay& overlay) { EXPECT_TRUE(overlay.Text3D(0, 0, -15, "P")); };
  // The eye is still at z = 10 here, so the point at z = -15 lies 25 in front of it.
  Frame(viewer);
  form->Texts = [](TOverlay& overlay) { EXPECT_FALSE(overlay.Text3D(0, 0, -15, "P")); };
  // The distance stays 10 and phi turns by 180 degrees, which brings the eye to z = -10 looking
  // back at the origin. The point at z = -15 is then 5 behind it.
  form->ApplyView({10, 180, 0, 0, 0});
}

// A label behind the scene's surface is hidden only when its style asks;
// one in front of it, or beside it, shows either way.
TEST(Overlay, ALabelBehindTheSceneHidesWhenItsStyleSaysSo) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  auto* form = viewer.As<TOverlayViewer>();
  // A quad in the plane z = 0 over the view's middle; the camera at z = 10.
  form->Scene = [] {
    glColor3f(0.2f, 0.8f, 0.4f);
    DrawQuad();
  };
  const TOstrelImage plain = Frame(viewer);
  struct TCase {
    const char* Name;
    double X, Y, Z;
    bool Hide;
    bool Shown;
  };
  const TCase cases[] = {
      {"behind the quad, shown through it by default", 0, 0, -1, false, true},
      {"behind the quad, hidden", 0, 0, -1, true, false},
      {"on the quad", 0.5, 0.5, 0, true, true},
      {"in front of the quad", 0, 0, 1, true, true},
      {"behind, beside the quad", 3, 0, -1, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool drawn = !c.Shown;
    form->Texts = [&](TOverlay& overlay) {
      TTextStyle style;
      style.Anchor = TTextAnchor::Center;
      style.HideBehindScene = c.Hide;
      drawn = overlay.Text3D(c.X, c.Y, c.Z, "P", style);
    };
    const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
    EXPECT_EQ(drawn, c.Shown);
    EXPECT_EQ(box != (std::array<int, 4>{0, 0, 0, 0}), c.Shown);
  }
  // The default draws the same frame as a style that never hides.
  form->Texts = [](TOverlay& overlay) { overlay.Text3D(0, 0, -1, "P"); };
  const TOstrelImage byDefault = Frame(viewer);
  form->Texts = [](TOverlay& overlay) {
    TTextStyle style;
    style.HideBehindScene = false;
    overlay.Text3D(0, 0, -1, "P", style);
  };
  EXPECT_EQ(DifferingBox(Frame(viewer), byDefault), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Overlay, AMessageGoesAfterItsTimeOnTheKitsClock) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  TOstrel* form = viewer.Form();
  const TOstrelImage plain = Frame(viewer);
  form->ShowMessage("Zapisano", 1000);
  form->ShowMessage("Drugi", 300);
  // Messages are listed in the order they were shown, whatever time each has left.
  EXPECT_EQ(form->Messages(), (std::vector<std::string>{"Zapisano", "Drugi"}));
  const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
  EXPECT_GT(box[3], kHeight / 2) << "at the foot of the view";
  // A message is gone once exactly its time has passed, so 300 is enough for the second one; the
  // first has 700 left.
  ASSERT_TRUE(viewer.Advance(300));
  EXPECT_EQ(form->Messages(), (std::vector<std::string>{"Zapisano"}));
  // The same text again starts its time again.
  ASSERT_TRUE(viewer.Advance(500));
  // After the further 500 only 200 were left, and showing the text again makes that 1000. Without
  // the restart, the 999 that follow would already remove it.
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
    // Puts text that is not a view on the clipboard, so the Ctrl+V below is refused and has a
    // notice to give.
    ASSERT_TRUE(Clipboard()->SetAsText("to nie widok"));
    ASSERT_TRUE(viewer.Key('V', {TShiftStateItem::ssCtrl}));
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the reason after it free.
    EXPECT_EQ(form->Caption().rfind("Schowek nie zawiera widoku: ", 0), 0u) << form->Caption();
    // The view shows the caption's whole text, reason included, or nothing at all when notices in
    // the view are off.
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
  // The limits are loose, left of the box beyond 66 and bottom above 50, so that the width of the
  // digits does not matter.
  EXPECT_GT(box[0], kWidth / 3);
  EXPECT_LT(box[3], kHeight / 3);
  form->ShowFrameRate = false;
  EXPECT_EQ(DifferingBox(Frame(viewer), plain), (std::array<int, 4>{0, 0, 0, 0}));
}

// Under the kit's clock the frame rate is timed by it: the frames of the
// last second on that clock, and a scene that takes no time on it. Two runs
// give the same pixels however long their scenes really took.
TEST(Overlay, TheFrameRateOnTheKitsClockIsTheSameOnEveryRun) {
  std::vector<TOstrelImage> runs;
  for (int run = 0; run < 2; ++run) {
    TViewerHost host;
    TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
    auto* form = viewer.As<TOverlayViewer>();
    // A scene of a different real cost in each run.
    form->Scene = [run] {
      for (int i = 0; i < 2000 * (run * 20 + 1); ++i) DrawQuad();
    };
    form->ShowFrameRate = true;
    for (int frame = 0; frame < 5; ++frame) {
      Frame(viewer);
      ASSERT_TRUE(viewer.Advance(300));
    }
    runs.push_back(Frame(viewer));
  }
  EXPECT_EQ(DifferingBox(runs[0], runs[1]), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Overlay, TheQuestionMarkShowsAndHidesTheKeyHelp) {
  TViewerHost host;
  TTestViewer viewer = host.Create<TOverlayViewer>(kWidth, kHeight);
  TOstrel* form = viewer.Form();
  const TOstrelImage plain = Frame(viewer);
  // VK_OEM_2 with Shift is the question mark on a US keyboard; the key code alone stands for the
  // slash.
  ASSERT_TRUE(viewer.Key(VK_OEM_2, {TShiftStateItem::ssShift}));
  EXPECT_TRUE(form->KeyHelpShown());
  const std::array<int, 4> box = DifferingBox(Frame(viewer), plain);
  EXPECT_GT(box[2] - box[0], kWidth / 2);
  // / alone and Ctrl+? are not the help's keys.
  ASSERT_TRUE(viewer.Key(VK_OEM_2));
  ASSERT_TRUE(viewer.Key(VK_OEM_2, {TShiftStateItem::ssShift, TShiftStateItem::ssCtrl}));
  // Had either of the two presses above counted, the help would have been toggled. Checking that
  // it is still shown makes the next press the one that hides it.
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
