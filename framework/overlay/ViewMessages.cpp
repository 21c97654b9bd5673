// The messages at the foot of a viewer's view: each shown for its own time,
// the newest lowest, at most kMostViewMessages at once.
#include <algorithm>

#include "ExtCtrls.h"
#include "Ostrel.h"
#include "overlay/OstrelOverlayState.h"

void TOstrel::ShowViewMessage(std::string_view Utf8, int Milliseconds) {
  TOstrelOverlayState& state = OverlayState();
  auto& notices = state.Messages;
  auto same = std::find_if(notices.begin(), notices.end(), [&](const auto& n) { return n.Text == Utf8; });
  if (same != notices.end()) {
    delete same->Timer;
    notices.erase(same);
  }
  if (Milliseconds > 0 && !Utf8.empty()) {
    if (notices.size() >= kMostViewMessages) {
      delete notices.front().Timer;
      notices.erase(notices.begin());
    }
    auto* timer = new TTimer(this);
    timer->SetInterval(static_cast<unsigned>(Milliseconds));
    timer->OnTimer = [this, timer](TObject*) { ViewMessageExpired(timer); };
    timer->SetEnabled(true);
    notices.push_back({std::string(Utf8), timer});
  }
  RenderFrame();
}

void TOstrel::ViewMessageExpired(TTimer* Timer) {
  auto& notices = OverlayState().Messages;
  auto found = std::find_if(notices.begin(), notices.end(), [&](const auto& n) { return n.Timer == Timer; });
  if (found == notices.end()) return;
  notices.erase(found);
  delete Timer;  // from its own tick, which the timer allows
  RenderFrame();
}

std::vector<std::string> TOstrel::ViewMessages() const {
  std::vector<std::string> texts;
  if (FOverlayState)
    for (const auto& n : FOverlayState->Messages) texts.push_back(n.Text);
  return texts;
}
