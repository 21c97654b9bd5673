// A viewer's caption notices (TOstrel::ShowCaptionNotice): a text in the
// caption for a while, then the caption it replaced; not the messages on
// the view (ViewMessages.h). Internal to the framework (not installed).
#pragma once

// How long a notice stays in the caption, in milliseconds.
inline constexpr unsigned kNoticeTime = 3000;
