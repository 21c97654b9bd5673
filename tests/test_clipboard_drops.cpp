// The clipboard, files dropped on a window, and the replaceable clock the
// loop's timers read, on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "BoxSeam.h"
#include "Clipbrd.h"
#include "LoopSupport.h"
#include "ShellApi.h"
#include "TestClock.h"
#include "TestSupport.h"

namespace {

// A form that keeps the path of every file dropped on it, and counts the
// other input it gets.
class TDropForm : public TForm {
 public:
  explicit TDropForm(TComponent* AOwner) : TForm(AOwner, Resource()) {}
  std::vector<std::string> Dropped;
  int Keys = 0;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_DROPFILES) {
      const auto drop = reinterpret_cast<HDROP>(Message.WParam);
      EXPECT_EQ(DragQueryFileCount(drop), 1u);
      Dropped.push_back(DragQueryFile(drop, 0));
      EXPECT_EQ(DragQueryFile(drop, 1), "");
    }
    if (Message.Msg == WM_KEYDOWN) ++Keys;
    TForm::WndProc(Message);
  }
  Uint32 WindowId() { return SDL_GetWindowID(Handle()->Window); }

 private:
  static TFormResource Resource() {
    TFormResource r;
    r.Width = 64;
    r.Height = 48;
    return r;
  }
};

// A drop as SDL makes it: the name is SDL's to allocate and ours to free.
SDL_Event DropEvent(Uint32 windowId, const char* path) {
  SDL_Event e{};
  e.drop.type = SDL_DROPFILE;
  e.drop.windowID = windowId;
  const std::size_t size = std::strlen(path) + 1;
  e.drop.file = static_cast<char*>(SDL_malloc(size));
  std::memcpy(e.drop.file, path, size);
  return e;
}

TEST(Clipboard, KeepsTextExactly) {
  for (const std::string text : {"ostrel-view/1 r=10 phi=350 theta=0 x=0 y=0", "zażółć gęślą jaźń", ""}) {
    ASSERT_TRUE(Clipboard()->SetAsText(text));
    EXPECT_EQ(Clipboard()->AsText(), text);
    EXPECT_EQ(Clipboard()->HasText(), !text.empty());
  }
}

TEST(Drops, EachFileArrivesAsOneMessageInOrderWithTheKeysAroundIt) {
  auto form = std::unique_ptr<TDropForm>(NewForm<TDropForm>(nullptr));
  const Uint32 id = form->WindowId();
  SDL_Event events[] = {DropEvent(id, "/tmp/a b.png"), KeyEvent(id, SDLK_a, SDL_SCANCODE_A),
                        DropEvent(id, "/tmp/zdjęcie.png")};
  for (SDL_Event& e : events) SDL_PushEvent(&e);
  ASSERT_TRUE(PumpUntil([&] { return form->Dropped.size() == 2; }));
  EXPECT_EQ(form->Dropped, (std::vector<std::string>{"/tmp/a b.png", "/tmp/zdjęcie.png"}));
  EXPECT_EQ(form->Keys, 1);
}

TEST(Drops, ForNoFormOrUnderABoxAreDroppedAndFreed) {
  auto form = std::unique_ptr<TDropForm>(NewForm<TDropForm>(nullptr));
  const Uint32 id = form->WindowId();
  SDL_Event stray = DropEvent(id + 1000, "/tmp/stray.png");
  SDL_PushEvent(&stray);
  // Under a box, as its handler runs the nested loop: input to forms goes.
  SetMessageBoxHandler([&](const TMessageBoxRequest&) {
    const backend::TModalScope modal;
    SDL_Event under = DropEvent(id, "/tmp/under.png");
    SDL_PushEvent(&under);
    Application->ProcessMessages();
    return IDOK;
  });
  MessageBox(nullptr, "text", "title", MB_OK);
  RecordMessageBoxes();
  Application->ProcessMessages();
  EXPECT_TRUE(form->Dropped.empty());  // and the leak check finds no name left
}

std::uint64_t gTestNow = 0;
std::uint64_t TestNow() { return gTestNow; }

TEST(Clock, TimersFollowAReplacedClockAndNothingElse) {
  gTestNow = 1'000'000;
  const backend::TClock previous = backend::SetClock(TestNow);
  EXPECT_EQ(previous, nullptr);
  TCountingTimer timer(10);
  EXPECT_EQ(backend::NextTimerTimeout(), 10);
  Application->ProcessMessages();
  EXPECT_EQ(timer.Ticks, 0);  // the real time that passed counts for nothing
  for (int step = 1; step <= 25; ++step) {
    ++gTestNow;
    Application->ProcessMessages();
  }
  EXPECT_EQ(timer.Ticks, 2);
  EXPECT_EQ(backend::NextTimerTimeout(), 5);
  EXPECT_EQ(backend::SetClock(nullptr), &TestNow);
  timer.Timer->SetEnabled(false);
}

}  // namespace
