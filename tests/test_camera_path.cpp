// Camera paths: the text form, and the curve played along a path: constant
// speed, every key met, smooth at the keys and at a loop's seam, angles the
// short way round.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OstrelCameraPath.h"

namespace {

// Checks camera paths by sampling them. The tests fill a TCameraPath with views, build a
// TCameraPathCurve from it and read At at fractions from 0 to 1. The table from Cases feeds both
// the evenness and the smoothness tests, with Step measuring the distance between neighbouring
// samples and Turns comparing angles that may differ by whole turns. The later tests cover paths
// that cannot move and the text form, where ToText and FromText must agree and a refused text must
// leave its target alone.
TOstrelView View(float R, float Phi, float Theta, float X = 0, float Y = 0) {
  TOstrelView view;
  view.R = R;
  view.Phi = Phi;
  view.Theta = Theta;
  view.X = X;
  view.Y = Y;
  return view;
}

// The distance the curve's metric puts between two views of one path: the
// distance by its logarithm and angles in radians, both times Scale.
double Step(const TOstrelView& a, const TOstrelView& b, double Scale) {
  constexpr double kRad = 3.14159265358979323846 / 180;
  // The logarithm makes zooming count by ratio: going from 10 to 20 is as long as going from 20 to
  // 40, Scale * 0.693 either way. X, Y and the pivot are lengths already, so they are not scaled.
  const double d[] = {Scale * std::log(double(b.R) / a.R),
                      Scale * (b.Phi - a.Phi) * kRad,
                      Scale * (b.Theta - a.Theta) * kRad,
                      double(b.X) - a.X,
                      double(b.Y) - a.Y,
                      double(b.PivotX) - a.PivotX,
                      double(b.PivotY) - a.PivotY,
                      double(b.PivotZ) - a.PivotZ,
                      Scale * (b.FieldOfView - a.FieldOfView) * kRad};
  double sum = 0;
  for (double x : d) sum += x * x;
  return std::sqrt(sum);
}

// Gives the signed rest after whole turns, from -180 to 180: 360 becomes 0 and 350 becomes -10.
// Exact whole turns therefore compare equal to 0.
double Turns(double Degrees) { return std::remainder(Degrees, 360.0); }

struct TPathCase {
  const char* Name;
  std::vector<TOstrelView> Views;
  bool Loop;
};

std::vector<TPathCase> Cases() {
  // View cannot set the field of view or the pivot, so this key sets them by hand; its neighbours
  // keep the defaults, and the curve has to blend both fields there and back.
  TOstrelView fov = View(8, 30, 10, 1, -1);
  fov.FieldOfView = 60;
  fov.PivotX = 2;
  // The uneven keys put a leg of 5 degrees beside one of 115, so a curve that gave each leg the
  // same time would fail the evenness check. The loops need a closing leg from the last view to
  // the first, and the last case crosses 360.
  return {
      {"two keys", {View(10, 0, 0), View(10, 90, 0)}, false},
      {"uneven keys", {View(10, 0, 0), View(10, 5, 0), View(20, 120, 40, 3, 1), View(12, 130, 45)}, false},
      {"every field", {View(10, 0, 0), fov, View(15, -40, -20, 0, 2)}, false},
      {"loop", {View(10, 0, 0), View(12, 120, 10), View(9, 240, -10)}, true},
      {"loop of two", {View(10, 0, 0), View(10, 90, 30)}, true},
      {"short way over 360", {View(10, 350, 0), View(10, 10, 0), View(10, 30, 0)}, false},
  };
}

TEST(CameraPath, StepsAreEvenAndTheKeysAreMet) {
  for (const TPathCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TCameraPath path;
    path.Views = c.Views;
    const TCameraPathCurve curve(path, c.Loop);
    // A curve that stands still would have a mean step of 0, and with it a tolerance of 0, so the
    // checks below would say nothing about speed.
    ASSERT_TRUE(curve.Moves());
    double scale = 0;
    // The scale is the mean distance of the keys: 10, 10, 20 and 12 give 13. It turns radians into
    // lengths comparable with X and Y.
    for (const TOstrelView& v : c.Views) scale += v.R;
    scale /= static_cast<double>(c.Views.size());

    constexpr int kFrames = 400;
    std::vector<double> steps;
    TOstrelView last = curve.At(0);
    // Starts at 1 because last already holds the view at 0, so 400 steps come from 401 samples.
    // The cast keeps the division from truncating to 0 before the last frame.
    for (int i = 1; i <= kFrames; ++i) {
      const TOstrelView now = curve.At(static_cast<double>(i) / kFrames);
      steps.push_back(Step(last, now, scale));
      last = now;
    }
    double mean = 0;
    for (double s : steps) mean += s;
    mean /= kFrames;
    // The tolerance is relative, since path lengths differ: 90 degrees at distance 10 is about
    // 15.7 long, so a step is about 0.039 and may be off by about 0.002.
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], mean, 0.05 * mean) << "frame " << i + 1;

    // The first view exactly at 0; the last (a loop: the first again) at 1.
    EXPECT_EQ(curve.At(0), c.Views.front());
    const TOstrelView end = curve.At(1);
    const TOstrelView& goal = c.Loop ? c.Views.front() : c.Views.back();
    // The end may lie whole turns away from the goal: the loop 0, 120, 240 closes at 360, not 0.
    EXPECT_EQ(Turns(end.Phi - goal.Phi), 0);
    EXPECT_EQ(end.R, goal.R);
    EXPECT_EQ(end.X, goal.X);
    // Each key at its fraction: every field but whole turns of the angles.
    for (std::size_t k = 0; k < c.Views.size(); ++k) {
      TOstrelView at = curve.At(curve.KeyFraction(k));
      const TOstrelView& key = c.Views[k];
      EXPECT_EQ(Turns(at.Phi - key.Phi), 0) << "key " << k;
      EXPECT_EQ(Turns(at.Theta - key.Theta), 0) << "key " << k;
      // With the angles already compared modulo 360, copying the key's own values lets the
      // whole-view comparison check the remaining fields exactly.
      at.Phi = key.Phi;
      at.Theta = key.Theta;
      EXPECT_EQ(at, key) << "key " << k;
    }
  }
}

// The direction of motion just before and just after each key (and a loop's
// seam) is the same: the first derivative is continuous.
TEST(CameraPath, SmoothAtTheKeysAndTheSeam) {
  for (const TPathCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TCameraPath path;
    path.Views = c.Views;
    const TCameraPathCurve curve(path, c.Loop);
    constexpr double h = 1e-4;
    std::vector<double> at;
    // Takes the keys with a listed neighbour on both sides: three views give only k = 1, two give
    // none. Writing k + 1 on the left avoids the unsigned wrap that size() - 1 has on an empty
    // list.
    for (std::size_t k = 1; k + 1 < c.Views.size(); ++k) at.push_back(curve.KeyFraction(k));
    for (double f : at) {
      // Both differences span the same h, so they agree when the slope does not jump at the key.
      // In the loop case phi turns about 360 degrees in all, roughly 0.036 per h, well above the
      // tolerance of 1e-3.
      const TOstrelView before = curve.At(f - h), key = curve.At(f), after = curve.At(f + h);
      EXPECT_NEAR(key.Phi - before.Phi, after.Phi - key.Phi, 1e-3) << f;
      EXPECT_NEAR(key.R - before.R, after.R - key.R, 1e-4) << f;
      EXPECT_NEAR(key.Theta - before.Theta, after.Theta - key.Theta, 1e-3) << f;
    }
    // A loop of two views goes there and back: it turns round at each.
    if (c.Loop && c.Views.size() > 2) {
      // The two ends of a loop can be whole turns apart in phi, so each side is subtracted from
      // its own end; mixing them would add 360 to the difference.
      const TOstrelView before = curve.At(1 - h), end = curve.At(1), start = curve.At(0), after = curve.At(h);
      EXPECT_NEAR(end.Phi - before.Phi, after.Phi - start.Phi, 1e-3);
      EXPECT_NEAR(end.R - before.R, after.R - start.R, 1e-4);
      EXPECT_NEAR(end.Theta - before.Theta, after.Theta - start.Theta, 1e-3);
    }
  }
}

TEST(CameraPath, AnglesGoTheShortWayRound) {
  TCameraPath path;
  path.Views = {View(10, 350, 0), View(10, 10, 0)};
  const TCameraPathCurve curve(path, false);
  const TOstrelView middle = curve.At(0.5);
  EXPECT_NEAR(Turns(middle.Phi), 0, 1e-3);
  for (int i = 0; i <= 20; ++i) {
    const float phi = curve.At(i / 20.0).Phi;
    // The angle runs on past 360 instead of jumping back to 0: it ends at 370 for the key at 10.
    // The long way round would drop below 350 at once.
    EXPECT_GE(phi, 350 - 1e-3);
    EXPECT_LE(phi, 370 + 1e-3);
  }
}

TEST(CameraPath, StillPathsStay) {
  TCameraPath one, repeated, none;
  one.Views = {View(5, 10, 20)};
  repeated.Views = {View(5, 10, 20), View(5, 10, 20)};
  // One view, two equal views and no view at all must behave alike, looped or not: no motion, and
  // the same view at whatever fraction is asked.
  for (const TCameraPath* path : {&one, &repeated, &none})
    for (bool loop : {false, true}) {
      const TCameraPathCurve curve(*path, loop);
      EXPECT_FALSE(curve.Moves());
      // An empty path has no first view to show, so the curve answers with a default view.
      const TOstrelView expected = path->Views.empty() ? TOstrelView{} : path->Views.front();
      EXPECT_EQ(curve.At(0.3), expected);
      EXPECT_EQ(curve.At(1), expected);
    }
}

TEST(CameraPath, TextRoundTripsBitForBit) {
  TCameraPath path;
  path.Seconds = 7.25;
  // Values that shortened decimals would lose: 0.1f and 3.3333333f have no exact binary form,
  // 1e-7f is tiny, and -0.0f differs from 0 only in its sign.
  TOstrelView odd = View(0.1f, -1234.5678f, 1e-7f, 3.3333333f, -0.0f);
  odd.FieldOfView = 50.123456789;
  odd.PivotZ = 1.5f;
  path.Views = {View(10, 0, 0), odd};
  const std::string text = path.ToText();
  EXPECT_EQ(text.substr(0, text.find('\n')), "ostrel-path/1 seconds=7.25");
  TCameraPath read;
  std::string reason;
  ASSERT_TRUE(TCameraPath::FromText(text, read, &reason)) << reason;
  EXPECT_EQ(read, path);
  // Negative zero equals zero under ==, so the comparison above cannot notice a lost sign.
  EXPECT_EQ(std::signbit(read.Views[1].Y), true);
  // Blank lines, CR LF endings and fields of a later version are fine.
  ASSERT_TRUE(TCameraPath::FromText("\r\nostrel-path/1 speed=fast seconds=2\r\n\r\n" + View(3, 4, 5).ToText() + "\r\n",
                                    read, &reason))
      << reason;
  // The target still held 7.25 seconds and two views; reading replaces both rather than appending
  // to them.
  EXPECT_EQ(read.Seconds, 2);
  ASSERT_EQ(read.Views.size(), 1u);
  EXPECT_EQ(read.Views[0], View(3, 4, 5));
}

TEST(CameraPath, RefusedTexts) {
  const std::string view = View(10, 0, 0).ToText();
  const char* texts[] = {"",
                         "ostrel-view/1 r=10 phi=0 theta=0 x=0 y=0",
                         "ostrel-path/2 seconds=3\n",
                         "ostrel-path/1\n",
                         "ostrel-path/1 seconds=0\n",
                         "ostrel-path/1 seconds=-1\n",
                         "ostrel-path/1 seconds=inf\n",
                         "ostrel-path/1 seconds=nan\n",
                         "ostrel-path/1 seconds=3s\n",
                         "ostrel-path/1 seconds=3 seconds=4\n",
                         "ostrel-path/1 seconds=3\n",
                         "ostrel-path/1 seconds=3\nostrel-view/1 r=0 phi=0 theta=0 x=0 y=0\n",
                         "ostrel-path/1 seconds=3\nnot a view\n"};
  for (const char* text : texts) {
    TCameraPath path;
    // 99 appears in none of the texts, so finding it afterwards shows that a refused text did not
    // write its seconds into the target.
    path.Seconds = 99;
    std::string reason;
    EXPECT_FALSE(TCameraPath::FromText(text, path, &reason)) << text;
    EXPECT_FALSE(reason.empty()) << text;
    EXPECT_EQ(path.Seconds, 99) << text;
  }
  TCameraPath path;
  // A good view before the garbage does not save the text, and the caller may pass no place for
  // the reason.
  EXPECT_FALSE(TCameraPath::FromText("ostrel-path/1 seconds=3\n" + view + "garbage\n", path, nullptr));
}

}  // namespace
