// A viewer's caption notices (TOstrel::ShowNotice): a text in the caption
// for a while, then the caption it replaced. Internal to the framework (not
// installed).
#pragma once

// How long a notice stays in the caption, in milliseconds.
inline constexpr unsigned kNoticeTime = 3000;
