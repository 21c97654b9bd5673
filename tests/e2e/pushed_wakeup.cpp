// Under a real X server: an event pushed from another thread while the
// message loop waits on the X connection for a timer's far tick reaches the
// loop before that tick. The loop's wait there is the platform's own, not
// SDL's (whose wait SDL wakes itself): it must wake for the push.
//
// Each round arms a 2 s timer, makes the next wait the platform's (SDL's
// turn has just been), and has a second thread push a key for the form's
// window once the loop blocks; the form records what comes first, the key
// or the tick. Exit code 0 when the key came first in every round.
#include <SDL.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Backend.h"
#include "ExtCtrls.h"
#include "X11Wait.h"

namespace {

// A form that records the keys it gets, beside the timer's ticks.
class TOrderForm : public TForm {
 public:
  TOrderForm(TComponent* Owner, std::vector<std::string>& Order)
      : TForm(Owner, TFormResource(0, 0, 64, 48, "kolejnosc")), FOrder(Order) {}
  void WndProc(TMessage& Message) override {
    TForm::WndProc(Message);
    if (Message.Msg == WM_KEYDOWN) FOrder.emplace_back("key");
  }

 private:
  std::vector<std::string>& FOrder;
};

// Whether thread tid is blocked waiting on a descriptor.
bool Blocked(long tid) {
  std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long call = -1;
  f >> call;
  return call == SYS_poll || call == SYS_ppoll || call == SYS_select || call == SYS_pselect6;
}

SDL_Event KeyDown(Uint32 window) {
  SDL_Event e{};
  e.key.type = SDL_KEYDOWN;
  e.key.windowID = window;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  e.key.keysym.sym = SDLK_a;
  return e;
}

}  // namespace

int main() {
  Application->Initialize();
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") {
    std::fprintf(stderr, "FAIL: SDL runs on %s, not x11\n", SDL_GetCurrentVideoDriver());
    return 1;
  }
  std::vector<std::string> order;
  auto* form = NewForm<TOrderForm>(nullptr, order);
  form->Show();
  const Uint32 window = SDL_GetWindowID(form->Handle()->Window);
  // The window manager's first events for the new window.
  for (int i = 0; i < 100; ++i) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  TTimer timer(nullptr);
  timer.SetInterval(2000);
  timer.OnTimer = [&order](TObject*) { order.emplace_back("tick"); };

  int failures = 0;
  const long self = syscall(SYS_gettid);
  for (int round = 1; round <= 3; ++round) {
    order.clear();
    timer.SetEnabled(false);
    timer.SetEnabled(true);  // the tick 2 s away
    while (backend::WaitForX11Input(1) != -1) {
    }
    std::thread pusher([self, window] {
      for (int i = 0; i < 2000 && !Blocked(self); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      SDL_Event key = KeyDown(window);
      SDL_PushEvent(&key);
    });
    while (order.empty()) backend::PumpOnce(true, {});
    pusher.join();
    const bool keyFirst = order.front() == "key";
    std::fprintf(stderr, "%s: round %d: the pushed key came %s the timer's tick\n", keyFirst ? "ok" : "FAIL", round,
                 keyFirst ? "before" : "after");
    if (!keyFirst) ++failures;
    // What the push left (the key's translation) goes before the next round.
    Application->ProcessMessages();
  }
  timer.SetEnabled(false);
  delete form;
  Application->Finalize();
  std::fprintf(stderr, failures ? "failed\n" : "pass\n");
  return failures ? 1 : 0;
}
