// Camera paths: the text form, and the curve a path is played along.
//
// The curve is a cubic Hermite spline through the key views in a space where
// every coordinate is a length on the screen's scale (the distance by its
// logarithm, angles in radians times the mean distance), with knots spaced by
// the chord lengths between keys and Catmull-Rom tangents, so it is smooth at
// every key. It is then walked by arc length, read from a table of samples,
// so the camera moves at one speed from the first view to the last.
#include "OstrelCameraPath.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>

#include "form/OstrelWords.h"

namespace {

constexpr std::string_view kMagic = "ostrel-path/";
constexpr std::string_view kVersion = "1";
constexpr int kSamples = 128;  // arc-length samples a segment

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180; }
double Degrees(double Radians) { return Radians * 180 / std::numbers::pi; }

// The angle's difference brought into (-180, 180].
double ShortWay(double Degrees) {
  double d = std::remainder(Degrees, 360.0);
  if (d <= -180) d += 360;
  return d;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view NextWord(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && Blank(text[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && !Blank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

bool Refuse(std::string* Reason, std::string Text) {
  if (Reason) *Reason = std::move(Text);
  return false;
}

// The header line's fields: "seconds=..." (and any of a later version).
bool ReadHeader(std::string_view line, double& seconds, std::string* Reason) {
  std::size_t pos = 0;
  const std::string_view head = NextWord(line, pos);
  if (head.substr(0, kMagic.size()) != kMagic)
    return Refuse(Reason, Lang("To nie jest ścieżka kamery", "This is not a camera path"));
  if (head.substr(kMagic.size()) != kVersion)
    return Refuse(Reason, Lang("Nieobsługiwana wersja ścieżki kamery", "Unsupported camera path version"));
  bool seen = false;
  for (std::string_view word = NextWord(line, pos); !word.empty(); word = NextWord(line, pos)) {
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos || word.substr(0, equals) != "seconds") continue;
    const std::string_view value = word.substr(equals + 1);
    double read = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), read);
    if (seen || result.ec != std::errc() || result.ptr != value.data() + value.size() || !std::isfinite(read) ||
        read <= 0)
      return Refuse(Reason, Lang("Czas ścieżki kamery nie jest liczbą sekund większą od zera",
                                 "The camera path's time is not a number of seconds above zero"));
    seconds = read;
    seen = true;
  }
  if (!seen) return Refuse(Reason, Lang("Ścieżce kamery brak pola seconds=", "The camera path has no seconds= field"));
  return true;
}

}  // namespace

std::string TCameraPath::ToText() const {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), Seconds);
  std::string text(kMagic);
  text += kVersion;
  text += " seconds=";
  text.append(buffer.data(), result.ptr);
  text += '\n';
  for (const TOstrelView& view : Views) text += view.ToText() + '\n';
  return text;
}

bool TCameraPath::FromText(const std::string& Text, TCameraPath& Path, std::string* Reason) {
  TCameraPath read;
  bool header = false;
  std::size_t start = 0;
  int number = 0;
  while (start <= Text.size()) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    const std::string_view line(Text.data() + start, end - start);
    start = end + 1;
    ++number;
    std::size_t pos = 0;
    if (NextWord(line, pos).empty()) continue;
    if (!header) {
      if (!ReadHeader(line, read.Seconds, Reason)) return false;
      header = true;
      continue;
    }
    TOstrelView view;
    std::string why;
    if (!TOstrelView::FromText(line, view, why))
      return Refuse(Reason, Lang("Wiersz ", "Line ") + std::to_string(number) +
                                Lang(" ścieżki kamery: ", " of the camera path: ") + why);
    read.Views.push_back(view);
  }
  if (!header) return Refuse(Reason, Lang("Brak tekstu ścieżki kamery", "No camera path text"));
  if (read.Views.empty())
    return Refuse(Reason, Lang("Ścieżka kamery nie ma żadnego widoku", "The camera path holds no view"));
  Path = std::move(read);
  return true;
}

TCameraPathCurve::TCameraPathCurve(const TCameraPath& Path, bool Loop) : FLoop(Loop) {
  if (Path.Views.empty()) {
    FKeys.emplace_back();
    FPoints.emplace_back();
    FTangents.emplace_back();
    FKnots.push_back(0);
    FTable.push_back(0);
    return;
  }
  double sum = 0;
  for (const TOstrelView& view : Path.Views) sum += view.R;
  FScale = sum / static_cast<double>(Path.Views.size());

  // The keys as points, each angle the short way round from the one before;
  // a key the same as the one before is merged into it.
  const auto point_of = [this](const TOstrelView& view, double phi, double theta) {
    return TPoint{FScale * std::log(static_cast<double>(view.R)),
                  FScale * Radians(phi),
                  FScale * Radians(theta),
                  view.X,
                  view.Y,
                  view.PivotX,
                  view.PivotY,
                  view.PivotZ,
                  FScale * Radians(view.FieldOfView)};
  };
  const auto add_key = [&](const TOstrelView& view) {
    double phi = view.Phi, theta = view.Theta;
    if (!FKeys.empty()) {
      const TOstrelView& last = FKeys.back();
      // The key's own value plus whole turns, so a key is met exactly.
      phi = view.Phi + 360 * std::round((last.Phi + ShortWay(view.Phi - last.Phi) - view.Phi) / 360);
      theta = view.Theta + 360 * std::round((last.Theta + ShortWay(view.Theta - last.Theta) - view.Theta) / 360);
    }
    TOstrelView key = view;
    key.Phi = static_cast<float>(phi);
    key.Theta = static_cast<float>(theta);
    const TPoint point = point_of(key, key.Phi, key.Theta);
    if (!FPoints.empty() && point == FPoints.back()) return false;
    FKeys.push_back(key);
    FPoints.push_back(point);
    return true;
  };
  for (const TOstrelView& view : Path.Views) {
    add_key(view);
    FKeyOf.push_back(FKeys.size() - 1);
  }
  if (FLoop && FKeys.size() > 1) add_key(FKeys.front());
  FLoop = FLoop && FKeys.size() > 2;

  const std::size_t last = FPoints.size() - 1;
  const auto distance = [](const TPoint& a, const TPoint& b) {
    double d = 0;
    for (int i = 0; i < kCoordinates; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(d);
  };
  FKnots.assign(FPoints.size(), 0);
  for (std::size_t i = 1; i <= last; ++i) FKnots[i] = FKnots[i - 1] + distance(FPoints[i - 1], FPoints[i]);

  // Catmull-Rom tangents on the chord-length knots: the derivative, at the
  // middle point, of the parabola through a key and its two neighbours. A
  // loop's first and last keys are one point: they take the same tangent,
  // from the last segment and the first.
  const auto tangent = [](const TPoint& before, double h0, const TPoint& at, const TPoint& after, double h1) {
    TPoint m{};
    for (int i = 0; i < kCoordinates; ++i)
      m[i] = ((at[i] - before[i]) / h0 * h1 + (after[i] - at[i]) / h1 * h0) / (h0 + h1);
    return m;
  };
  FTangents.assign(FPoints.size(), TPoint{});
  for (std::size_t i = 1; i < last; ++i)
    FTangents[i] =
        tangent(FPoints[i - 1], FKnots[i] - FKnots[i - 1], FPoints[i], FPoints[i + 1], FKnots[i + 1] - FKnots[i]);
  if (last > 0) {
    if (FLoop) {
      // The point before the first is the one before the last, less the
      // turns the loop makes.
      TPoint before = FPoints[last - 1];
      for (int i = 0; i < kCoordinates; ++i) before[i] -= FPoints[last][i] - FPoints[0][i];
      FTangents[0] = tangent(before, FKnots[last] - FKnots[last - 1], FPoints[0], FPoints[1], FKnots[1]);
      FTangents[last] = FTangents[0];
    } else {
      for (int i = 0; i < kCoordinates; ++i) {
        FTangents[0][i] = (FPoints[1][i] - FPoints[0][i]) / FKnots[1];
        FTangents[last][i] = (FPoints[last][i] - FPoints[last - 1][i]) / (FKnots[last] - FKnots[last - 1]);
      }
    }
  }

  FTable.assign(last * kSamples + 1, 0);
  TPoint previous = FPoints[0];
  for (std::size_t segment = 0; segment < last; ++segment)
    for (int j = 1; j <= kSamples; ++j) {
      const TPoint p = PointAt(segment, static_cast<double>(j) / kSamples);
      const std::size_t index = segment * kSamples + static_cast<std::size_t>(j);
      FTable[index] = FTable[index - 1] + distance(previous, p);
      previous = p;
    }
  FLength = FTable.back();
}

TCameraPathCurve::TPoint TCameraPathCurve::PointAt(std::size_t Segment, double S) const {
  const double h = FKnots[Segment + 1] - FKnots[Segment];
  const double s2 = S * S, s3 = s2 * S;
  const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + S, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  const TPoint& p0 = FPoints[Segment];
  const TPoint& p1 = FPoints[Segment + 1];
  const TPoint& m0 = FTangents[Segment];
  const TPoint& m1 = FTangents[Segment + 1];
  TPoint p{};
  for (int i = 0; i < kCoordinates; ++i) p[i] = h00 * p0[i] + h10 * h * m0[i] + h01 * p1[i] + h11 * h * m1[i];
  return p;
}

TOstrelView TCameraPathCurve::ViewOf(const TPoint& Point) const {
  TOstrelView view;
  view.R = static_cast<float>(std::exp(Point[0] / FScale));
  view.Phi = static_cast<float>(Degrees(Point[1] / FScale));
  view.Theta = static_cast<float>(Degrees(Point[2] / FScale));
  view.X = static_cast<float>(Point[3]);
  view.Y = static_cast<float>(Point[4]);
  view.PivotX = static_cast<float>(Point[5]);
  view.PivotY = static_cast<float>(Point[6]);
  view.PivotZ = static_cast<float>(Point[7]);
  // Between two angles in (0, 180) the curve can overshoot only slightly;
  // keep it a usable angle whatever the keys.
  view.FieldOfView = std::clamp(Degrees(Point[8] / FScale), 1e-3, 179.999);
  return view;
}

TOstrelView TCameraPathCurve::At(double Fraction) const {
  if (!Moves() || !(Fraction > 0)) return FKeys.front();
  if (Fraction >= 1) return FKeys.back();
  const double target = Fraction * FLength;
  // The last sample at or before the target.
  const auto above = std::upper_bound(FTable.begin(), FTable.end(), target);
  const std::size_t index = static_cast<std::size_t>(above - FTable.begin()) - 1;
  if (index + 1 >= FTable.size()) return FKeys.back();
  const std::size_t segment = index / kSamples;
  const double within = static_cast<double>(index % kSamples);
  const double step = FTable[index + 1] - FTable[index];
  const double part = step > 0 ? (target - FTable[index]) / step : 0;
  if (within == 0 && part == 0) return FKeys[segment];
  return ViewOf(PointAt(segment, (within + part) / kSamples));
}

double TCameraPathCurve::KeyFraction(std::size_t Key) const {
  if (!Moves() || Key >= FKeyOf.size()) return 0;
  return FTable[FKeyOf[Key] * kSamples] / FLength;
}
