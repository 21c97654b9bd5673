// A viewer's caption notices: what the view keys, drops and snapshots say
// for about three seconds (and at the foot of the view with NoticesInView),
// after which the caption they replaced comes back.
#include "overlay/OstrelNotices.h"
#include "Ostrel.h"

void TOstrel::ShowCaptionNotice(const std::string& Text) {
  // A notice over a notice keeps the caption from before the first.
  if (!FNoticeTimer->Enabled() || Caption() != FNoticeText) FCaptionBeforeNotice = Caption();
  FNoticeText = Text;
  SetCaption(Text);
  FNoticeTimer->SetEnabled(false);
  FNoticeTimer->SetEnabled(true);
  if (NoticesInView) ShowViewMessage(Text, static_cast<int>(kNoticeTime));
}

void TOstrel::NoticeTimerTick() { ClearNotice(); }

void TOstrel::ClearNotice() {
  if (!FNoticeTimer->Enabled()) return;
  FNoticeTimer->SetEnabled(false);
  if (Caption() == FNoticeText) SetCaption(FCaptionBeforeNotice);
}

void TOstrel::DropNotice() {
  if (!FNoticeTimer->Enabled()) return;
  const std::string text = FNoticeText;
  ClearNotice();
  if (NoticesInView) ShowViewMessage(text, 0);  // its copy in the view goes too
}
