// Views: a view's text, written with std::to_chars and read with
// std::from_chars, which neither look at the locale; and a viewer's view,
// read from its camera (View) and shown (ApplyView).
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "Ostrel.h"
#include "form/OstrelSum.h"
#include "form/OstrelWords.h"

namespace {

// The head of a view's text is these two joined with no blank between, "ostrel-view/1". They are
// kept apart so that FromText can tell text that is no view at all from a view of another version.
constexpr std::string_view kMagic = "ostrel-view/";
constexpr std::string_view kVersion = "1";

// A piece of the text as a reason quotes it: at most a few dozen bytes.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kMost = 40;
  const char* open = Lang("„", "\"");
  const char* close = Lang("”", "\"");
  if (text.size() <= kMost) return open + std::string(text) + close;
  // Cut between characters, not inside one's UTF-8 bytes.
  std::size_t cut = kMost;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // text[cut] is the first byte left out, so the loop stops once that byte starts a character.
  // With a two-byte character at bytes 39 and 40, cut goes from 40 to 39 and the character is
  // dropped whole.
  return open + std::string(text.substr(0, cut)) + "…" + close;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next blank-separated word of text from pos, or an empty one at the end.
std::string_view NextWord(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && Blank(text[pos])) ++pos;
  // pos is left on the blank after the word or at the end of the text, so the next call carries on
  // from there. The word points into text, which must outlive it.
  const std::size_t start = pos;
  while (pos < text.size() && !Blank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

template <class T>
void AppendNumber(std::string& out, T value) {
  // Without a precision std::to_chars writes the shortest digits that read back as the same value,
  // at most 24 characters for a double, so 32 are enough. It writes no closing null; result.ptr
  // marks the end.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

// The fields a view may leave out: the pivot and the field of view.
bool DefaultPivot(const TOstrelView& view) { return view.PivotX == 0 && view.PivotY == 0 && view.PivotZ == 0; }

}  // namespace

// Gives for instance "ostrel-view/1 r=5 phi=0 theta=90 x=0 y=0". The values are not checked here:
// one that is not finite is written too, and FromText then refuses it.
std::string TOstrelView::ToText() const {
  std::string text(kMagic);
  text += kVersion;
  const std::pair<const char*, float> fields[] = {
      {" r=", R}, {" phi=", Phi}, {" theta=", Theta}, {" x=", X}, {" y=", Y}};
  for (const auto& [key, value] : fields) {
    text += key;
    AppendNumber(text, value);
  }
  // The pivot is written whole or not at all: one coordinate other than 0 brings all three. A
  // pivot or field of view left out is read back as whatever a fresh TOstrelView holds, so its
  // defaults must agree with these tests.
  if (!DefaultPivot(*this)) {
    const std::pair<const char*, float> pivot[] = {{" px=", PivotX}, {" py=", PivotY}, {" pz=", PivotZ}};
    for (const auto& [key, value] : pivot) {
      text += key;
      AppendNumber(text, value);
    }
  }
  if (FieldOfView != kOstrelDefaultFieldOfView) {
    text += " fov=";
    AppendNumber(text, FieldOfView);
  }
  return text;
}

// View is assigned only after every check has passed, so a refused text leaves the caller's view
// as it was. Reason is set only on failure.
bool TOstrelView::FromText(std::string_view Text, TOstrelView& View, std::string& Reason) {
  std::size_t pos = 0;
  const std::string_view head = NextWord(Text, pos);
  if (head.empty()) {
    Reason = Lang("Brak tekstu widoku", "No view text");
    return false;
  }
  // substr shortens itself to a head smaller than the magic, which then compares unequal. Past
  // this test the head is at least as long as the magic, so the next substr cannot throw.
  if (head.substr(0, kMagic.size()) != kMagic) {
    Reason = Lang("To nie jest widok: ", "Not a view: ") + Quoted(head);
    return false;
  }
  if (head.substr(kMagic.size()) != kVersion) {
    Reason = Lang("Nieobsługiwana wersja widoku: ", "Unsupported view version: ") + Quoted(head);
    return false;
  }
  struct TField {
    std::string_view Key;
    // Null for the field of view, which is a double and so has no float member to point to; the
    // code below tests this to choose the type.
    float TOstrelView::*Member;
    bool Optional = false;
    bool Seen = false;
  };
  std::array<TField, 9> fields{{{"r", &TOstrelView::R},
                                {"phi", &TOstrelView::Phi},
                                {"theta", &TOstrelView::Theta},
                                {"x", &TOstrelView::X},
                                {"y", &TOstrelView::Y},
                                {"px", &TOstrelView::PivotX, true},
                                {"py", &TOstrelView::PivotY, true},
                                {"pz", &TOstrelView::PivotZ, true},
                                {"fov", nullptr, true}}};
  TOstrelView read;
  for (std::string_view word = NextWord(Text, pos); !word.empty(); word = NextWord(Text, pos)) {
    // "=5" is refused here, while "r=" passes with an empty value and fails below as not a number.
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      Reason =
          Lang("Pole widoku bez postaci klucz=wartość: ", "A view field not in the form key=value: ") + Quoted(word);
      return false;
    }
    const std::string_view key = word.substr(0, equals);
    const std::string_view value = word.substr(equals + 1);
    TField* field = nullptr;
    for (TField& f : fields)
      if (f.Key == key) field = &f;
    if (!field) continue;  // a field of a later version
    const std::string name = std::string(key) + "=";
    if (field->Seen) {
      Reason = Lang("Pole ", "The field ") + name + Lang(" występuje w widoku dwa razy", " is in the view twice");
      return false;
    }
    // The field of view is a double; every other field a float.
    float number = 0;
    double wide = 0;
    const auto [end, error] = field->Member ? std::from_chars(value.data(), value.data() + value.size(), number)
                                            : std::from_chars(value.data(), value.data() + value.size(), wide);
    // The whole value must be used up: "5x" stops at the x, and "+5" fails because std::from_chars
    // takes no plus sign. A number out of range still has its end set past its digits, so "r=1e99"
    // gets through to the next test.
    if (error == std::errc::invalid_argument || end != value.data() + value.size()) {
      Reason = Lang("Wartość pola ", "The value of ") + name + Lang(" nie jest liczbą: ", " is not a number: ") +
               Quoted(value);
      return false;
    }
    if (error == std::errc::result_out_of_range) {
      Reason = Lang("Wartość pola ", "The value of ") + name + Lang(" nie mieści się w liczbie ", " does not fit a ") +
               (field->Member ? "32" : "64") + Lang("-bitowej: ", "-bit number: ") + Quoted(value);
      return false;
    }
    // std::from_chars reads "inf" and "nan" without an error.
    if (!std::isfinite(field->Member ? number : wide)) {
      Reason = Lang("Wartość pola ", "The value of ") + name +
               Lang(" nie jest liczbą skończoną: ", " is not a finite number: ") + Quoted(value);
      return false;
    }
    if (!field->Member && !(wide > 0 && wide < 180)) {
      Reason = Lang("Kąt widzenia ", "The field of view ") + name +
               Lang(" musi być większy od 0 i mniejszy od 180: ", " must be above 0 and below 180: ") + Quoted(value);
      return false;
    }
    if (field->Member)
      read.*(field->Member) = number;
    else
      read.FieldOfView = wide;
    field->Seen = true;
  }
  for (const TField& f : fields)
    if (!f.Seen && !f.Optional) {
      Reason = Lang("W widoku brak pola ", "The view has no field ") + std::string(f.Key) + "=";
      return false;
    }
  // Adds the test that r is above 0, which the loop does not make.
  if (!read.Usable(&Reason)) return false;
  View = read;
  return true;
}

// Reason may be null. The field of view is not looked at, so FromText and ApplyView each test its
// range themselves.
bool TOstrelView::Usable(std::string* Reason) const {
  const std::pair<const char*, float> fields[] = {{"r=", R}, {"phi=", Phi},   {"theta=", Theta}, {"x=", X},
                                                  {"y=", Y}, {"px=", PivotX}, {"py=", PivotY},   {"pz=", PivotZ}};
  for (const auto& [name, value] : fields) {
    if (std::isfinite(value)) continue;
    if (Reason)
      *Reason = Lang("Wartość pola ", "The value of ") + std::string(name) +
                Lang(" nie jest liczbą skończoną", " is not a finite number");
    return false;
  }
  // At a distance of 0 or less the camera sees nothing, and the wheel's
  // steps, a share of the distance, could never bring it back.
  if (R > 0) return true;
  if (Reason) {
    std::string number;
    AppendNumber(number, R);
    *Reason = Lang("Wartość pola r= nie jest dodatnia: ", "The value of r= is not positive: ") + Quoted(number);
  }
  return false;
}

// The drag's offsets are added in, so a view taken in the middle of a drag includes it. The values
// are given by position and must follow the order of TOstrelView's members.
TOstrelView TOstrel::View() const {
  return {Sum(FCameraR, 0),
          Sum(FCameraPhi, FDragPhi),
          Sum(FCameraTheta, FDragTheta),
          Sum(FCameraX, FDragX),
          Sum(FCameraY, FDragY),
          FPivotX,
          FPivotY,
          FPivotZ,
          FFieldOfView};
}

// A view that is not usable changes nothing in the viewer. Reason may be null.
bool TOstrel::ApplyView(const TOstrelView& Value, std::string* Reason) {
  std::string why;
  if (!Value.Usable(&why)) {
    if (Reason) *Reason = why;
    return false;
  }
  FCameraR = Value.R;
  FCameraPhi = Value.Phi;
  FCameraTheta = Value.Theta;
  FCameraX = Value.X;
  FCameraY = Value.Y;
  FPivotX = Value.PivotX;
  FPivotY = Value.PivotY;
  FPivotZ = Value.PivotZ;
  // View adds these to the camera: a leftover FDragPhi of 10 would turn an applied phi of 30 into
  // 40.
  FDragPhi = FDragTheta = FDragX = FDragY = 0;
  FSpeedPhi = FSpeedTheta = 0;
  if (FRotationTimer) FRotationTimer->SetEnabled(false);
  // The projection is loaded again only when the angle changes. An angle outside 0 to 180 does not
  // fail the call; the viewer keeps its own.
  if (Value.FieldOfView != FFieldOfView && Value.FieldOfView > 0 && Value.FieldOfView < 180) {
    FFieldOfView = Value.FieldOfView;
    LoadProjection();
  }
  if (ShowInfo) ShowCameraInCaption();
  RenderFrame();
  return true;
}
