// What a picture holds, whichever way it is taken: the scene and the
// viewer's texts, laid out for the picture; the framework's texts (notices,
// key help, frame rate) and the panels only with PicturesShowInterface.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "OstrelOptions.h"
#include "ViewSupport.h"
#include "pictures/OstrelTiles.h"
#include "pictures/PngFile.h"

namespace {

class TLabelForm : public TViewForm {
 public:
  using TViewForm::TViewForm;
  void DrawOverlay(TOverlay& Overlay) override {
    if (!Labels) return;
    TTextStyle style;
    style.Box = true;
    style.Size = 14;
    Overlay.Text(8, 8, "Etykieta", style);
    Overlay.Text3D(0.85, 0.65, 0, "A1");
  }
  bool Labels = false;
};

// The box of pixels where two pictures differ: {left, top, right, bottom},
// right and bottom exclusive; all 0 when alike.
std::array<int, 4> DifferingBox(const TOstrelImage& a, const TOstrelImage& b) {
  std::array<int, 4> box{a.Width, a.Height, 0, 0};
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x)
      if (!std::equal(a.Pixel(x, y), a.Pixel(x, y) + 3, b.Pixel(x, y)))
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
  if (box[2] == 0) return {0, 0, 0, 0};
  return box;
}

TOstrelImage Read(const std::string& path) {
  const TPngReadResult png = ReadPngFile(path);
  EXPECT_TRUE(png.Ok()) << path << ": " << png.Detail;
  return png.Image;
}

TViewerProgram Program() {
  TViewerProgram program;
  program.Name = "obrazy";
  program.Version = "1.0";
  return program;
}

// What a picture should hold.
enum class THolds { Scene, SceneAndLabels, Everything };

class PictureContents : public ::testing::Test {
 public:
  void SetUp() override {
    ClearRecordedBoxes();
    form = MakeForm<TLabelForm>();
    form->ViewKeys = true;
  }
  void TearDown() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ClearRecordedBoxes();
  }
  // The window's frame with the labels or without, and nothing of the
  // framework's; then everything shown.
  TOstrelImage Reference(THolds holds) {
    form->Labels = holds != THolds::Scene;
    form->ShowKeyHelp(holds == THolds::Everything);
    form->ShowMessage("Komunikat", holds == THolds::Everything ? 100000 : 0);
    form->PicturesShowInterface = true;
    TOstrelImage image = form->CaptureFrame();
    form->PicturesShowInterface = false;
    return image;
  }
  // The state the ways are tried in: the framework's texts always shown.
  void Show(THolds holds) {
    form->Labels = holds != THolds::Scene;
    form->ShowKeyHelp(true);
    form->ShowMessage("Komunikat", 100000);
    form->PicturesShowInterface = holds == THolds::Everything;
  }
  // The one file of that name below a folder, or of any name ending so.
  static std::string Only(const std::string& where, const std::string& ending) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(where)) {
      const std::string path = entry.path().string();
      if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
        found.push_back(path);
    }
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? "" : found[0];
  }

  std::unique_ptr<TLabelForm> form;
  TTempFolder folder;
  TEnvironment home{"HOME", folder.Path + "/home"};
  TEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
  int count = 0;
  std::string Fresh() { return folder.Path + "/p" + std::to_string(++count); }
};

struct TWay {
  const char* Name;
  // The picture taken that way of the window's size, unsupersampled.
  std::function<TOstrelImage(PictureContents&, TLabelForm&)> Take;
};

TEST_F(PictureContents, EveryWayHoldsWhatTheRuleSays) {
  const TWay ways[] = {
      {"CaptureFrame()", [](PictureContents&, TLabelForm& f) { return f.CaptureFrame(); }},
      {"SaveSnapshot(Path)",
       [](PictureContents& t, TLabelForm& f) {
         const std::string path = t.Fresh() + ".png";
         EXPECT_TRUE(f.SaveSnapshot(path));
         return Read(path);
       }},
      {"CaptureFrame(W, H)", [](PictureContents&, TLabelForm& f) { return f.CaptureFrame(kFormWidth, kFormHeight); }},
      {"SaveSnapshot(Path, W, H, 1)",
       [](PictureContents& t, TLabelForm& f) {
         const std::string path = t.Fresh() + ".png";
         EXPECT_TRUE(f.SaveSnapshot(path, kFormWidth, kFormHeight, 1));
         return Read(path);
       }},
      {"Ctrl+S",
       [](PictureContents& t, TLabelForm& f) {
         const std::string pictures = t.folder.Path + "/home";
         std::filesystem::remove_all(pictures);
         std::filesystem::create_directories(pictures);
         Press(f.WindowId(), SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL);
         return Read(Only(pictures, ".png"));
       }},
      {"Ctrl+R",
       [](PictureContents& t, TLabelForm& f) {
         const std::string pictures = t.folder.Path + "/home";
         std::filesystem::remove_all(pictures);
         std::filesystem::create_directories(pictures);
         Press(f.WindowId(), SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL);
         f.RenderFrame();
         Press(f.WindowId(), SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL);
         return Read(Only(pictures, "/000001.png"));
       }},
      {"--snapshot",
       [](PictureContents& t, TLabelForm& f) {
         TViewerOptions options;
         options.Snapshot = t.Fresh() + ".png";
         EXPECT_EQ(ApplyViewerOptions(f, options, Program()), 0);
         return Read(*options.Snapshot);
       }},
      {"--snapshot --size --supersample 1",
       [](PictureContents& t, TLabelForm& f) {
         TViewerOptions options;
         options.Snapshot = t.Fresh() + ".png";
         options.Size = TClientSize{kFormWidth, kFormHeight};
         options.Supersample = 1;
         EXPECT_EQ(ApplyViewerOptions(f, options, Program()), 0);
         return Read(*options.Snapshot);
       }},
      {"--record",
       [](PictureContents& t, TLabelForm& f) {
         TViewerOptions options;
         options.Record = t.Fresh();
         options.Frames = 1;
         EXPECT_EQ(ApplyViewerOptions(f, options, Program()), 0);
         return Read(*options.Record + "/000001.png");
       }},
  };
  const THolds states[] = {THolds::Scene, THolds::SceneAndLabels, THolds::Everything};
  for (const THolds holds : states) {
    const TOstrelImage expected = Reference(holds);
    for (const TWay& way : ways) {
      SCOPED_TRACE(std::string(way.Name) + ", holding " + std::to_string(static_cast<int>(holds)));
      Show(holds);
      const TOstrelImage taken = way.Take(*this, *form);
      ASSERT_EQ(taken.Width, expected.Width);
      ASSERT_EQ(taken.Height, expected.Height);
      EXPECT_EQ(DifferingBox(taken, expected), (std::array<int, 4>{0, 0, 0, 0}));
    }
  }
  EXPECT_TRUE(RecordedBoxes().empty());
}

// The ways that draw a picture of another size, here twice the window's,
// supersampled twice: each holds what CaptureFrame(W, H, k) holds with
// nothing of the framework's shown (or, with PicturesShowInterface, all of
// it), whatever is shown in the window.
TEST_F(PictureContents, EveryScaledWayHoldsWhatTheRuleSays) {
  constexpr int kW = 2 * kFormWidth, kH = 2 * kFormHeight;
  const TWay ways[] = {
      {"SaveSnapshot(Path, 2W, 2H, 2)",
       [](PictureContents& t, TLabelForm& f) {
         const std::string path = t.Fresh() + ".png";
         EXPECT_TRUE(f.SaveSnapshot(path, kW, kH, 2));
         return Read(path);
       }},
      {"Ctrl+Shift+S",
       [](PictureContents& t, TLabelForm& f) {
         const std::string pictures = t.folder.Path + "/home";
         std::filesystem::remove_all(pictures);
         std::filesystem::create_directories(pictures);
         f.BigSnapshotScale = 2;
         Press(f.WindowId(), SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LSHIFT);
         return Read(Only(pictures, ".png"));
       }},
      {"--snapshot --size 2W x 2H --supersample 2",
       [](PictureContents& t, TLabelForm& f) {
         TViewerOptions options;
         options.Snapshot = t.Fresh() + ".png";
         options.Size = TClientSize{kW, kH};
         options.Supersample = 2;
         EXPECT_EQ(ApplyViewerOptions(f, options, Program()), 0);
         return Read(*options.Snapshot);
       }},
      {"--record --size 2W x 2H --supersample 2",
       [](PictureContents& t, TLabelForm& f) {
         TViewerOptions options;
         options.Record = t.Fresh();
         options.Frames = 1;
         options.Size = TClientSize{kW, kH};
         options.Supersample = 2;
         EXPECT_EQ(ApplyViewerOptions(f, options, Program()), 0);
         return Read(*options.Record + "/000001.png");
       }},
  };
  for (const THolds holds : {THolds::Scene, THolds::SceneAndLabels, THolds::Everything}) {
    form->Labels = holds != THolds::Scene;
    form->ShowKeyHelp(holds == THolds::Everything);
    form->ShowMessage("Komunikat", holds == THolds::Everything ? 100000 : 0);
    form->PicturesShowInterface = holds == THolds::Everything;
    const TOstrelImage expected = form->CaptureFrame(kW, kH, 2);
    for (const TWay& way : ways) {
      SCOPED_TRACE(std::string(way.Name) + ", holding " + std::to_string(static_cast<int>(holds)));
      Show(holds);
      const TOstrelImage taken = way.Take(*this, *form);
      ASSERT_EQ(taken.Width, kW);
      ASSERT_EQ(taken.Height, kH);
      EXPECT_EQ(DifferingBox(taken, expected), (std::array<int, 4>{0, 0, 0, 0}));
    }
  }
  EXPECT_TRUE(RecordedBoxes().empty());
}

// The labels of a picture larger than the window stand where they stand in
// the window, as much larger as the picture; supersampled, where they are.
TEST_F(PictureContents, TheViewersTextsAreLaidOutForThePicture) {
  form->Labels = false;
  const TOstrelImage plain = form->CaptureFrame();
  form->Labels = true;
  const std::array<int, 4> window = DifferingBox(form->CaptureFrame(), plain);
  ASSERT_NE(window, (std::array<int, 4>{0, 0, 0, 0}));
  struct TCase {
    int Scale, Supersample;
  };
  for (const TCase c : {TCase{1, 2}, TCase{3, 1}, TCase{2, 3}}) {
    SCOPED_TRACE(std::to_string(c.Scale) + "x, supersampled " + std::to_string(c.Supersample));
    const int w = kFormWidth * c.Scale, h = kFormHeight * c.Scale;
    form->Labels = false;
    const TOstrelImage without = form->CaptureFrame(w, h, c.Supersample);
    form->Labels = true;
    const std::array<int, 4> box = DifferingBox(form->CaptureFrame(w, h, c.Supersample), without);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], window[i] * c.Scale, 2 * c.Scale + 1) << i;
  }
}

// The frame rate, shown in the window, is in no picture: two pictures of
// the same view are the same.
TEST_F(PictureContents, TheFrameRateShownChangesNoPicture) {
  form->Labels = true;
  const TOstrelImage before = form->CaptureFrame();
  form->ShowFrameRate = true;
  for (int i = 0; i < 3; ++i) form->RenderFrame();
  EXPECT_EQ(form->CaptureFrame().Pixels, before.Pixels);
  EXPECT_EQ(form->CaptureFrame(kFormWidth * 2, kFormHeight, 2).Pixels,
            (form->ShowFrameRate = false, form->CaptureFrame(kFormWidth * 2, kFormHeight, 2)).Pixels);
}

}  // namespace

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same view, size and options give the same file, run after run, with
// the frame rate shown in the window.
TEST_F(PictureContents, TheSameViewGivesTheSameBytes) {
  form->Labels = true;
  form->ShowFrameRate = true;
  const auto run = [&](int n) {
    TViewerOptions snapshot;
    snapshot.Snapshot = folder.Path + "/s" + std::to_string(n) + ".png";
    EXPECT_EQ(ApplyViewerOptions(*form, snapshot, Program()), 0);
    TViewerOptions big = snapshot;
    big.Snapshot = folder.Path + "/b" + std::to_string(n) + ".png";
    big.Size = TClientSize{300, 200};
    big.Supersample = 2;
    EXPECT_EQ(ApplyViewerOptions(*form, big, Program()), 0);
    TViewerOptions record;
    record.Record = folder.Path + "/r" + std::to_string(n);
    record.Frames = 3;
    EXPECT_EQ(ApplyViewerOptions(*form, record, Program()), 0);
    form->RenderFrame();  // another second of frames in the window between
    return std::vector<std::string>{Bytes(*snapshot.Snapshot), Bytes(*big.Snapshot),
                                    Bytes(*record.Record + "/000001.png"), Bytes(*record.Record + "/000003.png")};
  };
  const std::vector<std::string> first = run(1), second = run(2);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_FALSE(first[i].empty()) << i;
    EXPECT_TRUE(first[i] == second[i]) << i;
  }
}

}  // namespace
