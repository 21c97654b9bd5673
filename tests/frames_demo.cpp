// The demo's pictures as its user makes them, with the testing kit: the
// demo form hosted offscreen, driven by real input through the loop and by
// the test clock, each frame compared with its baseline in tests/baselines/
// (OSTREL_UPDATE_BASELINES=1 writes them anew after a deliberate change of
// the scene; the README's "Testing your viewer" says what the tolerance
// lets through).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "Unit1.h"

namespace {

// Half the main form's client area: the whole scene, smaller files.
constexpr int kWidth = 435;
constexpr int kHeight = 250;

struct Script {
  const char* Baseline;
  std::function<TTestResult(TTestViewer&)> Input;
};
void PrintTo(const Script& s, std::ostream* os) { *os << s.Baseline; }

// Runs steps in order, stopping at the first that fails.
TTestResult Steps(std::initializer_list<std::function<TTestResult()>> steps) {
  for (const auto& step : steps)
    if (TTestResult r = step(); !r) return r;
  return TTestResult::Pass();
}

class DemoFrames : public ::testing::TestWithParam<Script> {};

TEST_P(DemoFrames, MatchTheirBaselines) {
  TViewerHost host;
  TTestViewer demo = host.Create<TForm1>(kWidth, kHeight);
  OSTREL_ASSERT_OK(demo.Check());
  OSTREL_ASSERT_OK(GetParam().Input(demo));
  OSTREL_EXPECT_OK(demo.MatchesBaseline(GetParam().Baseline));
  EXPECT_TRUE(host.Boxes().empty());
}

const Script kScripts[] = {
    {"demo-start", [](TTestViewer&) { return TTestResult::Pass(); }},
    // 100 ticks of the start-up spin: Phi 10 and Theta 1 degree a tick.
    {"demo-spun-1s", [](TTestViewer& v) { return v.Advance(1000); }},
    // A click stops the spin; a left drag turns the scene, and released
    // while moving it spins on at the last move's speed.
    {"demo-turned",
     [](TTestViewer& v) {
       return Steps({[&] { return v.Click(200, 120); }, [&] { return v.Drag(150, 150, 250, 100, 10); }});
     }},
    {"demo-turned-spinning",
     [](TTestViewer& v) {
       return Steps({[&] { return v.Click(200, 120); }, [&] { return v.Drag(150, 150, 250, 100, 10); },
                     [&] { return v.Advance(200); }});
     }},
    {"demo-panned",
     [](TTestViewer& v) {
       return Steps({[&] { return v.Click(200, 120, TMouseButton::Right); },
                     [&] { return v.Drag(200, 120, 275, 45, 5, TMouseButton::Right); }});
     }},
    {"demo-nearer",
     [](TTestViewer& v) {
       return Steps({[&] { return v.Click(200, 120); }, [&] { return v.Wheel(200, 120, -3); }});
     }},
    {"demo-fog", [](TTestViewer& v) { return v.Key('M'); }},
    {"demo-room", [](TTestViewer& v) { return v.Key('N'); }},
    {"demo-antialiased", [](TTestViewer& v) { return v.Key('A'); }},
    // Twenty steps of 1 % up: ambient 0.5.
    {"demo-ambient-up",
     [](TTestViewer& v) {
       for (int i = 0; i < 20; ++i)
         if (TTestResult r = v.Key(VK_OEM_PLUS); !r) return r;
       return TTestResult::Pass();
     }},
    {"demo-light-0", [](TTestViewer& v) { return v.Key('0'); }},
    {"demo-lights-1-4-off",
     [](TTestViewer& v) {
       return Steps({[&] { return v.Key('1'); }, [&] { return v.Key('4'); }});
     }},
    // Shift, Ctrl and Alt keep the demo's keys from acting.
    {"demo-start",
     [](TTestViewer& v) {
       using enum TShiftStateItem;
       return Steps({[&] { return v.Key('M', {ssShift}); }, [&] { return v.Key('N', {ssCtrl}); },
                     [&] { return v.Key('T', {ssAlt}); }});
     }},
};

std::string ScriptName(const ::testing::TestParamInfo<Script>& info) {
  std::string name = std::to_string(info.index) + "_" + info.param.Baseline;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoFrames, ::testing::ValuesIn(kScripts), ScriptName);

}  // namespace
