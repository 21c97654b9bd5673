// The view keys and drops of every viewer, through SDL's real event queue:
// Ctrl+C and Ctrl+V, Home and the start view, dropped snapshots, exact
// modifiers, the caption notices, and ViewKeys off.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Backend.h"
#include "Clipbrd.h"
#include "TestClock.h"
#include "ViewSupport.h"
#include "pictures/PngFile.h"

namespace {

// A global, because SetClock is handed a plain function, which has no object to keep the time in.
std::uint64_t gNow = 0;
std::uint64_t Now() { return gNow; }

// The loop's timers on a clock of the test's own for the scope.
class TOwnClock {
 public:
  TOwnClock() {
    gNow = 1'000'000;
    backend::SetClock(Now);
  }
  // Without this, later tests in the same process would run on a clock that nobody moves.
  ~TOwnClock() { backend::SetClock(nullptr); }
  // A copy's destructor would take the clock away while the first object still needs it.
  TOwnClock(const TOwnClock&) = delete;
  TOwnClock& operator=(const TOwnClock&) = delete;
  void Advance(std::uint64_t ms) {
    // Time moves only here, and in one jump. It has to move before Drain, so that the loop judges
    // its timers by the new time.
    gNow += ms;
    Drain();
  }
};

class ViewKeys : public ::testing::Test {
 protected:
  // Every test gets a new form. Draining handles the events of its creation first, so they do not
  // mix with the keys and drops a test sends to id.
  void SetUp() override {
    form = MakeForm<TViewForm>();
    id = form->WindowId();
    Drain();
  }
  void TearDown() override {
    // The event queue and the recorded boxes outlive the form, so leftovers would otherwise reach
    // the next test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ClearRecordedBoxes();
  }
  std::vector<std::uint8_t> Frame() { return form->CaptureFrame().Pixels; }
  bool Spinning() { return form->FRotationTimer->Enabled(); }

  std::unique_ptr<TViewForm> form;
  Uint32 id = 0;
};

TEST_F(ViewKeys, CopyThenPasteAfterDragsRestoresTheFramePixelForPixel) {
  struct Case {
    const char* What;
    bool CopyMidDrag;  // copied with the left button still held
  };
  for (const Case c : {Case{"committed view", false}, Case{"view during a drag", true}}) {
    SCOPED_TRACE(c.What);
    // The numbers are r, phi, theta, x and y, in the order of the view's text.
    form->ApplyView({8, 30, 20, 0.5f, -0.25f});
    if (c.CopyMidDrag) {
      // The button goes down and the mouse moves, but no release follows yet, so the view copied
      // below includes a drag still in progress.
      form->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
      form->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(47, 23));
    }
    const TOstrelView copied = form->View();
    const std::vector<std::uint8_t> before = Frame();
    // Other text goes in first, so that the next check passes only if Ctrl+C really wrote the
    // view.
    ASSERT_TRUE(Clipboard()->SetAsText("something else"));
    Press(id, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    EXPECT_EQ(Clipboard()->AsText(), copied.ToText());
    if (c.CopyMidDrag) form->Perform(WM_LBUTTONUP, 0, MAKELPARAM(47, 23));  // released moving: a spin
    Drag(*form, 60, -25);
    form->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    // Guards the test itself: if the drag and the wheel had changed nothing, the paste would have
    // nothing to restore.
    ASSERT_NE(Frame(), before);
    // Copying used the left Ctrl and pasting uses the right one; either must do.
    Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_RCTRL);
    EXPECT_EQ(form->View(), copied);
    EXPECT_FALSE(Spinning());
    EXPECT_EQ(Frame(), before);
    // The drag's leftovers must be zero too, or they would be added to the pasted view.
    EXPECT_EQ(form->FDragPhi, 0);
    EXPECT_EQ(form->FDragX, 0);
  }
}

TEST_F(ViewKeys, HomeAfterDragsAndASpinGivesTheStartFrame) {
  const std::vector<std::uint8_t> start = Frame();
  EXPECT_EQ(form->StartView(), (TOstrelView{10, 0, 0, 0, 0}));
  Drag(*form, 40, 15);
  form->StartFreeRotation(10, 3, 0);
  // Waits for the spin to turn the camera well past the start, so that the start frame can come
  // back only through Home.
  ASSERT_TRUE(PumpUntil([&] { return form->FCameraPhi > 45; }));
  ASSERT_NE(Frame(), start);
  // With ShowInfo on, the caption gives the camera, so the last check sees that Home updates it as
  // well.
  form->ShowInfo = true;
  Press(id, SDLK_HOME, SDL_SCANCODE_HOME);
  EXPECT_FALSE(Spinning());
  EXPECT_EQ(form->View(), form->StartView());
  EXPECT_EQ(Frame(), start);
  EXPECT_EQ(form->Caption(), "Kamera: R=10, Phi=0, Theta=0, X=0, Y=0");
}

// A form whose own construction moves the camera: that is its start view.
class TMovedForm : public TViewForm {
 public:
  using TViewForm::TViewForm;
  // The camera moves after the base Create has returned. A start view recorded inside
  // TViewForm::Create would miss it, so it has to be taken once the whole override is done.
  void Create() override {
    TViewForm::Create();
    FCameraR = 6;
    FCameraPhi = 40;
    FCameraY = 0.75f;
  }
};

TEST(StartView, IsWhereTheWholeConstructionLeftTheCamera) {
  auto form = MakeForm<TMovedForm>();
  EXPECT_EQ(form->StartView(), (TOstrelView{6, 40, 0, 0, 0.75f}));
  const std::vector<std::uint8_t> start = form->CaptureFrame().Pixels;
  Drag(*form, 30, 30);
  // The reset is called directly here; further down the Home key must lead to the newly set view
  // in the same way.
  form->ResetView();
  EXPECT_EQ(form->CaptureFrame().Pixels, start);
  // Set anew, it is where Home goes.
  form->SetStartView({12, 5, 6, 0, 0});
  Drag(*form, 30, 30);
  Press(form->WindowId(), SDLK_HOME, SDL_SCANCODE_HOME);
  EXPECT_EQ(form->View(), (TOstrelView{12, 5, 6, 0, 0}));
}

TEST_F(ViewKeys, PasteOfAnythingButAViewChangesNoPixelAndSaysWhy) {
  // Most texts break one rule of a view: another version, a missing y, a number that is not
  // finite, one too large for a float (1e99), and an r of zero or below. The last is the form's
  // own caption, which resembles a view but is not the text Ctrl+C copies.
  const char* texts[] = {
      "",
      "hello",
      "ostrel-view/2 r=10 phi=0 theta=0 x=0 y=0",
      "ostrel-view/1 r=10 phi=0 theta=0 x=0",
      "ostrel-view/1 r=nan phi=0 theta=0 x=0 y=0",
      "ostrel-view/1 r=1e99 phi=0 theta=0 x=0 y=0",
      "ostrel-view/1 r=0 phi=0 theta=0 x=0 y=0",
      "ostrel-view/1 r=-4 phi=0 theta=0 x=0 y=0",
      "Kamera: R=10, Phi=0, Theta=0, X=0, Y=0",
  };
  // Moves away from the start view, so that a refused paste that reset the camera would be
  // noticed.
  Drag(*form, 33, 12);
  const TOstrelView view = form->View();
  const std::vector<std::uint8_t> before = Frame();
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Clipboard()->SetAsText(text));
    Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
    EXPECT_EQ(form->View(), view);
    EXPECT_EQ(Frame(), before);
    TOstrelView ignored;
    std::string reason;
    // The same text is parsed directly for its reason, and the caption must carry exactly that
    // reason after its fixed opening.
    ASSERT_FALSE(TOstrelView::FromText(text, ignored, reason));
    EXPECT_EQ(form->Caption(), "Schowek nie zawiera widoku: " + reason);
  }
  // A refusal is told in the caption only; no message box may have opened.
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(ViewKeys, ANoticeGoesAfterAboutThreeSecondsUnlessTheCaptionChanged) {
  TOwnClock clock;
  form->SetCaption("Przed");
  ASSERT_TRUE(Clipboard()->SetAsText("nie widok"));
  Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
  const std::string notice = form->Caption();
  ASSERT_NE(notice, "Przed");
  clock.Advance(1000);
  EXPECT_EQ(form->Caption(), notice);
  // A second notice meanwhile: the first caption still comes back after it.
  Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
  // This is 3500 ms after the first notice but only 2500 ms after the second, so the second must
  // have started the time again.
  clock.Advance(2500);
  EXPECT_EQ(form->Caption(), notice);
  // Now 3100 ms after the second notice. The caption that returns is the one from before the
  // first, so the second notice must not have remembered the first as the caption to restore.
  clock.Advance(600);
  EXPECT_EQ(form->Caption(), "Przed");
  // A caption set by something else during the notice stays.
  Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
  // When the notice's time runs out, the caption is no longer the notice, so nothing may be
  // restored over it.
  form->SetCaption("Nowy");
  clock.Advance(3100);
  EXPECT_EQ(form->Caption(), "Nowy");
}

TEST_F(ViewKeys, AGoodPasteOrDropTakesAnEarlierNoticeAwayAtOnce) {
  TOwnClock clock;
  TTempFolder folder;
  const std::string snapshot = folder.Path + "/view.png";
  // The snapshot holds 6, 7, 8 and the pasted text 5, 1, 2, so the view shows which of the two was
  // applied.
  form->ApplyView({6, 7, 8, 0, 0});
  ASSERT_TRUE(form->SaveSnapshot(snapshot));
  form->SetCaption("Przed");
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "a drop" : "a paste");
    ASSERT_TRUE(Clipboard()->SetAsText("nie widok"));
    Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
    ASSERT_NE(form->Caption(), "Przed");
    // Far less than the notice's three seconds, so it is the paste or the drop that takes it away
    // and not its timer.
    clock.Advance(500);
    if (drop) {
      Drop(id, snapshot);
    } else {
      ASSERT_TRUE(Clipboard()->SetAsText("ostrel-view/1 r=5 phi=1 theta=2 x=0 y=0"));
      Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
    }
    EXPECT_EQ(form->Caption(), "Przed");
    EXPECT_EQ(form->View(), drop ? (TOstrelView{6, 7, 8, 0, 0}) : (TOstrelView{5, 1, 2, 0, 0}));
    // The notice's timer went with it: a caption set now stays.
    form->SetCaption("Nowy");
    // Longer than any time the notice had left; a timer still running would put the old caption
    // back.
    clock.Advance(5000);
    EXPECT_EQ(form->Caption(), "Nowy");
    // Puts the caption back for the next round and for the checks after the loop.
    form->SetCaption("Przed");
  }
  // A notice shown in the view too goes from both.
  form->NoticesInView = true;
  ASSERT_TRUE(Clipboard()->SetAsText("nie widok"));
  Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
  ASSERT_EQ(form->Messages().size(), 1u);
  Drop(id, snapshot);
  EXPECT_EQ(form->Caption(), "Przed");
  EXPECT_TRUE(form->Messages().empty());
  form->NoticesInView = false;
  // With the camera in the caption, the camera shows, not the old caption.
  form->ShowInfo = true;
  // The notice and the good paste again, but now the caption that returns has to be the pasted
  // camera.
  ASSERT_TRUE(Clipboard()->SetAsText("nie widok"));
  Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
  ASSERT_TRUE(Clipboard()->SetAsText("ostrel-view/1 r=5 phi=1 theta=2 x=0 y=0"));
  Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
  EXPECT_EQ(form->Caption(), "Kamera: R=5, Phi=1, Theta=2, X=0, Y=0");
}

TEST_F(ViewKeys, ApplyViewRefusesAViewItCannotShowAndSaysWhy) {
  form->ApplyView({8, 30, 20, 0.5f, -0.25f});
  // A running spin lets the test see that a refused view does not stop it.
  form->StartFreeRotation(4, 4, 0);
  const std::vector<std::uint8_t> before = Frame();
  // Read after the capture, so anything the capture drew is already counted.
  const int frames = form->Frames;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    TOstrelView View;
    const char* Reason;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, "Wartość pola r= nie jest dodatnia: „0”"},
      {{-3, 0, 0, 0, 0}, "Wartość pola r= nie jest dodatnia: „-3”"},
      {{nan, 0, 0, 0, 0}, "Wartość pola r= nie jest liczbą skończoną"},
      {{5, 0, 0, std::numeric_limits<float>::infinity(), 0}, "Wartość pola x= nie jest liczbą skończoną"},
  };
  // The loop neither drains nor pumps events, so the spin's timer gets no turn between the checks,
  // and view and frame count can be compared exactly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reason);
    std::string reason;
    EXPECT_FALSE(form->ApplyView(c.View, &reason));
    EXPECT_EQ(reason, c.Reason);
    // The reason is optional: without a place for it the view is refused just the same.
    EXPECT_FALSE(form->ApplyView(c.View));
    EXPECT_EQ(form->View(), (TOstrelView{8, 30, 20, 0.5f, -0.25f}));
    EXPECT_EQ(form->Frames, frames);  // nothing drawn
    EXPECT_TRUE(Spinning());          // nothing stopped
  }
  // The spin is stopped before the picture is compared with the one taken at its start.
  form->FRotationTimer->SetEnabled(false);
  EXPECT_EQ(Frame(), before);
  EXPECT_TRUE(form->ApplyView({2, 0, 0, 0, 0}));
  EXPECT_EQ(form->View(), (TOstrelView{2, 0, 0, 0, 0}));
}

TEST_F(ViewKeys, ActOnlyWithExactlyTheirModifier) {
  struct Case {
    const char* What;
    SDL_Keycode Sym;
    SDL_Scancode Scancode;
    Uint16 Mod;
  };
  // Each key comes with its modifier missing, replaced, or joined by one too many. Combinations
  // that have a use of their own are left out.
  const Case cases[] = {
      {"C", SDLK_c, SDL_SCANCODE_C, KMOD_NONE},
      // Ctrl+Shift+C copies the camera path.
      {"Ctrl+Shift+Alt+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT},
      {"Ctrl+Alt+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LALT},
      {"V", SDLK_v, SDL_SCANCODE_V, KMOD_NONE},
      {"Ctrl+Shift+V", SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LSHIFT},
      {"S", SDLK_s, SDL_SCANCODE_S, KMOD_NONE},
      // Ctrl+Shift+S is the large snapshot's key.
      {"Ctrl+Alt+S", SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LALT},
      {"Ctrl+Shift+Alt+S", SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT},
      {"Alt+S", SDLK_s, SDL_SCANCODE_S, KMOD_LALT},
      {"R", SDLK_r, SDL_SCANCODE_R, KMOD_NONE},
      {"Ctrl+Shift+R", SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL | KMOD_LSHIFT},
      {"Alt+R", SDLK_r, SDL_SCANCODE_R, KMOD_LALT},
      {"Ctrl+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL},
      {"Alt+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LALT},
  };
  const char* homeVariable = std::getenv("HOME");
  ASSERT_NE(homeVariable, nullptr);  // the test main gives every suite a HOME of its own
  const std::string pictures = homeVariable;
  const std::vector<std::string> files = FilesIn(pictures);
  // A valid view on purpose: a paste by mistake would be accepted and move the camera, and a copy
  // by mistake would replace the text.
  const std::string pasted = TOstrelView{3, 3, 3, 3, 3}.ToText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(Clipboard()->SetAsText(pasted));
    // Leaves the camera away from both the start view and the pasted one, so Home or V acting by
    // mistake would show. View and caption are read after it, as the state the key must not
    // change.
    Drag(*form, 21, 8);
    const TOstrelView view = form->View();
    const std::string caption = form->Caption();
    Press(id, c.Sym, c.Scancode, c.Mod);
    EXPECT_EQ(form->View(), view);
    EXPECT_EQ(Clipboard()->AsText(), pasted);
    EXPECT_EQ(form->Caption(), caption);
    EXPECT_EQ(FilesIn(pictures), files);
  }
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(ViewKeys, WhenSwitchedOffAreTheDerivedFormsOwn) {
  TTempFolder folder;
  const std::string snapshot = folder.Path + "/view.png";
  // The snapshot holds 4, 4, 4, the form shows 9, 9, 9 and the clipboard has 1, 1, 1, so a drop, a
  // paste or Home acting by mistake would each change the view.
  form->ApplyView({4, 4, 4, 0, 0});
  ASSERT_TRUE(form->SaveSnapshot(snapshot));
  // Switched off only after the snapshot is saved. ApplyView called from code still works on the
  // next line, as the switch concerns keys and drops.
  form->ViewKeys = false;
  form->ApplyView({9, 9, 9, 0, 0});
  const char* homeVariable = std::getenv("HOME");
  ASSERT_NE(homeVariable, nullptr);
  const std::string home = homeVariable;
  const std::vector<std::string> files = FilesIn(home);
  ASSERT_TRUE(Clipboard()->SetAsText("ostrel-view/1 r=1 phi=1 theta=1 x=1 y=1"));
  form->OwnKeys.clear();
  Press(id, SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL);
  Press(id, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
  Press(id, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
  Press(id, SDLK_HOME, SDL_SCANCODE_HOME);
  Press(id, SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LSHIFT);
  Press(id, SDLK_r, SDL_SCANCODE_R, KMOD_LCTRL);
  Drop(id, snapshot);
  // All six presses arrive in order, S and Ctrl+Shift+S both as 'S', since the handler records the
  // key without its modifiers. The drop is no key and adds no entry.
  EXPECT_EQ(form->OwnKeys, (std::vector<WORD>{'S', 'C', 'V', VK_HOME, 'S', 'R'}));
  EXPECT_EQ(form->View(), (TOstrelView{9, 9, 9, 0, 0}));
  EXPECT_EQ(Clipboard()->AsText(), "ostrel-view/1 r=1 phi=1 theta=1 x=1 y=1");
  EXPECT_EQ(FilesIn(home), files);
  EXPECT_TRUE(RecordedBoxes().empty());
  // With the switch on, the form's own handler still has them first.
  form->ViewKeys = true;
  form->OwnKeys.clear();
  Press(id, SDLK_HOME, SDL_SCANCODE_HOME);
  // Both act on the one press: the handler records it, and the view then still goes to the start.
  EXPECT_EQ(form->OwnKeys, (std::vector<WORD>{VK_HOME}));
  EXPECT_EQ(form->View(), form->StartView());
}

TEST_F(ViewKeys, ADroppedSnapshotAppliesItsViewAndAnythingElseSaysWhy) {
  TTempFolder folder;
  const std::string ours = folder.Path + "/ours.png";
  const TOstrelView stored{7, 300, 15, -0.5f, 0.25f};
  form->ApplyView(stored);
  ASSERT_TRUE(form->SaveSnapshot(ours));
  // Read back now for its pixels, which make the other test files and serve as the expected
  // picture at the end.
  const TPngReadResult png = ReadPngFile(ours);
  ASSERT_TRUE(png.Ok());

  // Other files beside it.
  std::ifstream in(ours, std::ios::binary);
  // The extra parentheses keep the compiler from reading this as the declaration of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Half the bytes keep the PNG signature, so this file is refused as incomplete and not as a file
  // of another kind.
  WriteText(folder.Path + "/truncated.png", bytes.substr(0, bytes.size() / 2));
  // The text is a valid view, but in a dropped file a view counts only inside a PNG.
  WriteText(folder.Path + "/text.png", "ostrel-view/1 r=1 phi=1 theta=1 x=1 y=1\n");
  ASSERT_TRUE(WritePngFile(folder.Path + "/plain.png", png.Image, {{"Software", "other"}}, true).Ok());
  // A view entry of a later version gets a notice of its own, unlike a picture with no entry at
  // all.
  ASSERT_TRUE(WritePngFile(folder.Path + "/newer.png", png.Image, {{"ostrel-view", "ostrel-view/2 r=1"}}, true).Ok());

  struct Case {
    const char* File;
    const char* Caption;  // how the notice starts
  };
  const Case refused[] = {
      {"truncated.png", "Plik PNG jest niepełny"}, {"text.png", "To nie jest plik PNG"},
      {"plain.png", "Plik nie zawiera widoku"},    {"newer.png", "Nieobsługiwana wersja widoku"},
      {"missing.png", "Nie można otworzyć pliku"}, {"", "Nie można otworzyć pliku"},  // the folder itself
  };
  // Differs from the stored view, so a refused file that still moved the camera would be noticed.
  form->ApplyView({10, 20, 30, 0, 0});
  const std::vector<std::uint8_t> before = Frame();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.File);
    const std::string path = folder.Path + "/" + c.File;
    Drop(id, path);
    EXPECT_EQ(form->View(), (TOstrelView{10, 20, 30, 0, 0}));
    EXPECT_EQ(Frame(), before);
    // rfind from position 0 can match only at the very start, so 0 means that the caption begins
    // with this text.
    EXPECT_EQ(form->Caption().rfind(c.Caption, 0), 0u) << form->Caption();
    EXPECT_NE(form->Caption().find(path), std::string::npos) << form->Caption();
  }
  // Spinning when the good file arrives, so the drop has to stop the spin as well as set the view.
  form->StartFreeRotation(5, 5, 0);
  Drop(id, ours);
  EXPECT_EQ(form->View(), stored);
  EXPECT_FALSE(Spinning());
  const TOstrelImage frame = form->CaptureFrame();
  // The view is restored exactly enough to draw the saved picture again, pixel for pixel.
  EXPECT_EQ(frame.Pixels, png.Image.Pixels);
  EXPECT_TRUE(RecordedBoxes().empty());
}

}  // namespace
