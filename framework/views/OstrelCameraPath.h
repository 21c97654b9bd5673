/// \file
/// Camera paths: key views and the time to go through them, played back at a
/// constant speed along a smooth curve (TOstrel::PlayCameraPath, --path) and
/// kept as text (ostrel-path/1).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Ostrel.h"

/// A camera path: the key views it passes through, in order, and the time the
/// whole path takes.
struct TCameraPath {
  /// The key views, every field of each (distance, angles, pan, pivot, field
  /// of view).
  std::vector<TOstrelView> Views;
  /// The time for the whole path, in seconds; for a loop the way back from
  /// the last view to the first is included.
  double Seconds = 10;

  /// The path as text, the same in every locale, that reads back to the same
  /// values bit for bit: a first line "ostrel-path/1 seconds=10", then one
  /// view a line (TOstrelView::ToText), each line ending in a line break.
  /// \return the text
  std::string ToText() const;
  /// Reads a path's text: the first line as ToText writes it (unknown
  /// key=value fields skipped), then a view a line; blank lines are skipped.
  /// A text of another version, a duration that is not a finite number above
  /// 0, a line that is not a view, and a text without a view are refused.
  /// \param Text the text to read
  /// \param Path set to the path read; untouched when refused
  /// \param Reason when given and the text is refused, set to why (in the
  ///        viewer's language, as the caption shows it)
  /// \return false when refused
  static bool FromText(const std::string& Text, TCameraPath& Path, std::string* Reason);

  /// Whether two paths hold the same values.
  /// \return true when equal field by field
  bool operator==(const TCameraPath&) const = default;
};

/// Whether a text is meant as a camera path: its first word starts with
/// "ostrel-path/" (TCameraPath::FromText then says whether it is one).
/// \param Text the text
/// \return true for a path's text
bool LooksLikeCameraPath(std::string_view Text);

/// A path made ready to play: a curve through the key views, smooth at each
/// (its first derivative continuous, across the seam of a loop too), walked at
/// a constant speed. The speed is measured on the screen's scale: a turn of
/// one radian counts as far as a pan of the mean distance, and so does a
/// change of the distance by a factor of e or of the field of view by a
/// radian. Angles go the short way round from one key to the next. A loop of
/// two views goes there and back, turning round at each.
class TCameraPathCurve {
 public:
  /// \param Path the path; consecutive key views that are the same count once
  /// \param Loop whether the path goes on from its last view back to its
  ///        first
  TCameraPathCurve(const TCameraPath& Path, bool Loop);

  /// The view a fraction of the way along. At 0 it is the first key view
  /// exactly; at 1 the last (a loop's 1 is its first again). A key view is
  /// passed through exactly, but for its angles, which are reached as the
  /// short way round arrives at them: the key's value plus a whole number of
  /// turns.
  /// \param Fraction 0 to 1; values outside are clamped
  /// \return the view there
  TOstrelView At(double Fraction) const;
  /// The fraction of the way at which a key view is passed (after
  /// consecutive repeats are merged into one).
  /// \param Key the key's index in the path's Views
  /// \return 0 to 1
  double KeyFraction(std::size_t Key) const;
  /// Whether the path moves at all.
  /// \return false with fewer than two different views
  bool Moves() const { return FLength > 0; }

 private:
  static constexpr int kCoordinates = 9;
  using TPoint = std::array<double, kCoordinates>;
  TPoint PointAt(std::size_t Segment, double S) const;
  TOstrelView ViewOf(const TPoint& Point) const;

  bool FLoop = false;
  double FScale = 1;                // the length a radian counts as
  std::vector<TOstrelView> FKeys;   // the keys, repeats merged; a loop's first again at the end
  std::vector<std::size_t> FKeyOf;  // Views index -> FKeys index
  std::vector<TPoint> FPoints;      // the keys as curve points, angles unwrapped
  std::vector<TPoint> FTangents;    // the curve's derivative at each key, by knot
  std::vector<double> FKnots;       // the chord length from the start to each key
  std::vector<double> FTable;       // arc length at each sample, kSamples a segment
  double FLength = 0;
};
