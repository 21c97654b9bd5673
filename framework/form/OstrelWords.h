// The texts the framework shows, in the viewer's language (SetOstrelLanguage):
// each call site holds its text in both languages side by side. Internal to
// the framework (not installed).
#pragma once

// Polish or English, as the viewer's language is.
const char* Lang(const char* Polish, const char* English);
// Whether the viewer's language is English.
bool LangIsEnglish();
