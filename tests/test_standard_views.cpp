// Standard views on a real context: each looks along its axis and keeps the
// pivot, the pan, the distance and the scale; the turn eases over its time
// and any press ends it at its view; the nearest view; and their keys
// through SDL's queue by key position, on the digit row of any layout and
// on the keypad, leaving a viewer's own keys to it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Backend.h"
#include "OstrelOptions.h"
#include "TestClock.h"
#include "ViewSupport.h"

namespace {

// The test clock's time in milliseconds. SetClock is given a plain function, which cannot carry an
// object, so the time lives outside TOwnClock and two of those at once would share it.
std::uint64_t gNow = 0;
std::uint64_t Now() { return gNow; }

// The loop's timers on a clock of the test's own, moved tick by tick.
class TOwnClock {
 public:
  // The time is set before the function is handed over, so the first reading already sees it.
  TOwnClock() {
    gNow = 1'000'000;
    backend::SetClock(Now);
  }
  // Takes Now away again at the end of the scope. Copying is deleted because a copy's destructor
  // would do this while the original was still in use.
  ~TOwnClock() { backend::SetClock(nullptr); }
  TOwnClock(const TOwnClock&) = delete;
  TOwnClock& operator=(const TOwnClock&) = delete;
  // Moves in steps of 10 ms and handles the queue after each, so timers fire along the way and not
  // in one late burst. A time between steps is rounded up: 25 takes three steps and moves 30.
  void Advance(std::uint64_t ms) {
    for (std::uint64_t t = 0; t < ms; t += 10) {
      gNow += 10;
      Drain();
    }
  }
};

// The scene's direction towards the eye in the last frame: the model-view
// matrix's third row (its turn is orthonormal).
std::array<double, 3> TowardsEye() {
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // OpenGL stores matrices by column, so the element at row r and column c is m[4 * c + r]; row 2
  // is 2, 6 and 10. The matrix is that of the last drawing, so a test has to draw a frame before
  // it asks.
  return {m[2], m[6], m[10]};
}
// The scene's direction that is up on the screen: the second row.
std::array<double, 3> Up() {
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  return {m[1], m[5], m[9]};
}

void ExpectDirection(const std::array<double, 3>& actual, const std::array<double, 3>& expected) {
  // The angles pass through float and sine, so a zero may come out as a tiny number; hence a
  // tolerance and not equality.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "component " << i;
}

class StandardViews : public ::testing::Test {
 protected:
  void SetUp() override {
    form = MakeForm<TViewForm>();
    id = form->WindowId();
    // Handles the events that making the window has queued, before a test sends its own.
    Drain();
  }
  void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
  std::unique_ptr<TViewForm> form;
  Uint32 id = 0;
};

// Each component of the unit vector along the diagonal of x, y and z.
const double kThird = 1 / std::sqrt(3.0);

// The expected directions are in the scene's axes: the front view has the eye on +z with y up.
// From the top y points at the eye, so another axis, -z, has to be up.
struct TViewCase {
  const char* Name;
  TStandardView View;
  std::array<double, 3> TowardsEye, Up;
};
const TViewCase kViews[] = {
    {"front", TStandardView::Front, {0, 0, 1}, {0, 1, 0}}, {"back", TStandardView::Back, {0, 0, -1}, {0, 1, 0}},
    {"left", TStandardView::Left, {-1, 0, 0}, {0, 1, 0}},  {"right", TStandardView::Right, {1, 0, 0}, {0, 1, 0}},
    {"top", TStandardView::Top, {0, 1, 0}, {0, 0, -1}},    {"bottom", TStandardView::Bottom, {0, -1, 0}, {0, 0, 1}},
};

// Starts from an oblique view with pan and pivot set, jumps to each axis view in both projections,
// and checks that only the direction has changed.
TEST_F(StandardViews, EachLooksAlongItsAxisKeepingPivotPanAndSize) {
  // With no time for the turn the view is reached within the call, so this test needs no clock of
  // its own.
  form->StandardViewMilliseconds = 0;
  for (const bool ortho : {false, true}) {
    for (const TViewCase& c : kViews) {
      SCOPED_TRACE(testing::Message() << c.Name << (ortho ? ", orthographic" : ""));
      TOstrelView start{7, 33, -21, 0.4f, -0.3f, 1, 2, -0.5f};
      form->ApplyView(start);
      form->SetOrthographic(ortho);
      // Read back after the projection is switched, so that whatever the switch does to the view
      // counts as the start and not as a change made by the standard view.
      start = form->View();
      form->ShowStandardView(c.View);
      EXPECT_FALSE(form->StandardViewMoving());
      const TOstrelView now = form->View();
      EXPECT_EQ(now.R, start.R);
      EXPECT_EQ(now.X, start.X);
      EXPECT_EQ(now.Y, start.Y);
      EXPECT_EQ(now.Scale, start.Scale);
      EXPECT_EQ(now.PivotX, 1);
      EXPECT_EQ(now.PivotY, 2);
      EXPECT_EQ(now.PivotZ, -0.5f);
      // Draws the frame whose matrix the two checks below read.
      form->CaptureFrame();
      ExpectDirection(TowardsEye(), c.TowardsEye);
      ExpectDirection(Up(), c.Up);
    }
  }
  // The isometric view looks along the diagonal.
  form->ShowStandardView(TStandardView::Isometric);
  form->CaptureFrame();
  ExpectDirection(TowardsEye(), {kThird, kThird, kThird});
}

// Follows one turn on the test clock, then the short way round, then five kinds of input that cut
// a turn off.
TEST_F(StandardViews, TheTurnEasesOverItsTimeAndAnyPressEndsItAtTheView) {
  TOwnClock clock;
  form->ApplyView({7, 100, 40, 0, 0});
  const int framesBefore = form->Frames;
  form->ShowStandardView(TStandardView::Front);
  EXPECT_TRUE(form->StandardViewMoving());
  EXPECT_EQ(form->View().Phi, 100);  // nothing moved yet
  clock.Advance(120);
  const TOstrelView half = form->View();
  // The bounds are wide on purpose: part of the way must be done and part must be left, whatever
  // the easing curve.
  EXPECT_GT(half.Phi, 0);
  EXPECT_LT(half.Phi, 100);
  EXPECT_GT(half.Theta, 0);
  EXPECT_LT(half.Theta, 40);
  // 120 and 140 make 260 ms, which has to cover the form's default time for a turn.
  clock.Advance(140);
  EXPECT_FALSE(form->StandardViewMoving());
  EXPECT_EQ(form->View().Phi, 0);
  EXPECT_EQ(form->View().Theta, 0);
  // 260 ms are 26 steps of the clock; at least 20 frames show that the turn is drawn as it goes
  // and not just at its end.
  EXPECT_GE(form->Frames - framesBefore, 20);
  // The short way round: from 350 to 0 through 355, not 175.
  form->ApplyView({7, 350, 0, 0, 0});
  form->ShowStandardView(TStandardView::Front);
  clock.Advance(120);
  // Phi has to rise from 350 towards 360, which is the same direction as 0; the long way would
  // make it fall.
  EXPECT_GT(form->View().Phi, 350);
  clock.Advance(200);
  // Presses, keys and the wheel end a turn at its view before they act.
  struct TPress {
    const char* Name;
    UINT Msg;
    WPARAM WParam;
  };
  const TPress presses[] = {{"left button", WM_LBUTTONDOWN, MK_LBUTTON},
                            {"right button", WM_RBUTTONDOWN, MK_RBUTTON},
                            {"middle button", WM_MBUTTONDOWN, MK_MBUTTON},
                            {"a key", WM_KEYDOWN, 'Q'},
                            {"the wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA)}};
  for (const TPress& p : presses) {
    SCOPED_TRACE(p.Name);
    form->ApplyView({7, 100, 40, 0, 0});
    form->ShowStandardView(TStandardView::Top);
    clock.Advance(50);
    // Comes 50 ms into the turn. The view must then be exactly the top one, Phi 0 and Theta 90,
    // and not where the turn had got to.
    form->Perform(p.Msg, p.WParam, MAKELPARAM(20, 20));
    EXPECT_FALSE(form->StandardViewMoving());
    EXPECT_EQ(form->View().Phi, 0);
    EXPECT_EQ(form->View().Theta, 90);
    // Lets go of the buttons, so that no drag runs on into the next case.
    form->Perform(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    form->Perform(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
  }
}

TEST_F(StandardViews, SnapsToTheNearestAxisView) {
  form->StandardViewMilliseconds = 0;
  struct TCase {
    float Phi, Theta;
    TStandardView Nearest;
  };
  // Angles need not be in one round: 265 is the same as -95, five degrees from the right view at
  // -90. The sign of Theta alone does not tell top from bottom: with Phi 10 a Theta of 70 is
  // nearest the top, with Phi 180 a Theta of 120 nearest the bottom.
  const TCase cases[] = {
      {20, 10, TStandardView::Front},   {-30, -40, TStandardView::Front}, {170, 20, TStandardView::Back},
      {100, 5, TStandardView::Left},    {-80, 30, TStandardView::Right},  {265, -10, TStandardView::Right},
      {10, 70, TStandardView::Top},     {0, -60, TStandardView::Bottom},  {180, 120, TStandardView::Bottom},
      {180, 200, TStandardView::Front},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Phi << ", " << c.Theta);
    form->ApplyView({7, c.Phi, c.Theta, 0, 0});
    EXPECT_EQ(form->SnapToNearestStandardView(), c.Nearest);
    form->CaptureFrame();
    // Finds the expected direction in the shared table. The cases name axis views, which are all
    // in it, so the search does not run off the end; the isometric view is not there and could not
    // be used.
    const auto expected =
        std::find_if(std::begin(kViews), std::end(kViews), [&](const TViewCase& v) { return v.View == c.Nearest; });
    ExpectDirection(TowardsEye(), expected->TowardsEye);
  }
}

TEST_F(StandardViews, KeysByPositionOnTheDigitRowWithAltAndOnTheKeypad) {
  form->StandardViewMilliseconds = 0;
  // The digit row's keycodes of a French layout; a German one has digits.
  struct TCase {
    const char* Name;
    SDL_Keycode Sym;
    SDL_Scancode Scancode;
    Uint16 Mod;
    std::array<double, 3> TowardsEye;
  };
  // Rows with one scancode and different keycodes must give the same view: the key at position 1
  // sends & on a French layout, and keypad 1 sends End without Num Lock. Ctrl turns a view into
  // its opposite: front to back, right to left, top to bottom.
  const TCase cases[] = {
      {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, {0, 0, 1}},
      {"Alt+1, French &", SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_LALT, {0, 0, 1}},
      {"Ctrl+Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT | KMOD_LCTRL, {0, 0, -1}},
      {"Alt+3, French \"", SDLK_QUOTEDBL, SDL_SCANCODE_3, KMOD_LALT, {1, 0, 0}},
      {"Ctrl+Alt+3", SDLK_3, SDL_SCANCODE_3, KMOD_RALT | KMOD_RCTRL, {-1, 0, 0}},
      {"Alt+7, French è", 0xE8, SDL_SCANCODE_7, KMOD_LALT, {0, 1, 0}},
      {"Ctrl+Alt+7", SDLK_7, SDL_SCANCODE_7, KMOD_LALT | KMOD_LCTRL, {0, -1, 0}},
      {"Alt+9, French ç", 0xE7, SDL_SCANCODE_9, KMOD_LALT, {kThird, kThird, kThird}},
      {"Num 1", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, {0, 0, 1}},
      {"Num 1 without Num Lock", SDLK_END, SDL_SCANCODE_KP_1, KMOD_NONE, {0, 0, 1}},
      {"Ctrl+Num 1", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_LCTRL, {0, 0, -1}},
      {"Num 3", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NUM, {1, 0, 0}},
      {"Ctrl+Num 3", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_LCTRL | KMOD_NUM, {-1, 0, 0}},
      {"Num 7", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, {0, 1, 0}},
      {"Ctrl+Num 7", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_LCTRL, {0, -1, 0}},
      {"Num 9", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, {kThird, kThird, kThird}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Goes back to an oblique view that matches no row, so a key that does nothing fails instead
    // of passing on the result of the row before.
    form->ApplyView({7, 33, -21, 0, 0});
    Press(id, c.Sym, c.Scancode, c.Mod);
    form->CaptureFrame();
    ExpectDirection(TowardsEye(), c.TowardsEye);
  }
  // Alt+0 and Num 0: the nearest view; Alt+5 and Num 5: the projection.
  for (const auto& [sym, scancode, mod] :
       {std::tuple{SDLK_0, SDL_SCANCODE_0, KMOD_LALT}, std::tuple{SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE}}) {
    form->ApplyView({7, 100, 5, 0, 0});
    Press(id, sym, scancode, static_cast<Uint16>(mod));
    // From 100 and 5 the nearest axis view is the left one, at exactly 90 and 0.
    EXPECT_EQ(form->View().Phi, 90);
    EXPECT_EQ(form->View().Theta, 0);
  }
  for (const auto& [sym, scancode, mod] :
       {std::tuple{SDLK_5, SDL_SCANCODE_5, KMOD_LALT}, std::tuple{SDLK_LEFTPAREN, SDL_SCANCODE_5, KMOD_LALT},
        std::tuple{SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE}}) {
    // The key toggles, so each press is compared with the state just before it and not with a
    // fixed value.
    const bool before = form->Orthographic();
    Press(id, sym, scancode, static_cast<Uint16>(mod));
    EXPECT_NE(form->Orthographic(), before);
  }
}

TEST_F(StandardViews, KeysLeaveTheViewersOwnAndTakeNothingWhileViewKeysIsOff) {
  form->StandardViewMilliseconds = 0;
  const TOstrelView start{7, 33, -21, 0, 0};
  form->ApplyView(start);
  // Plain digits, Shift+digits and Alt+letters are the viewer's.
  Press(id, SDLK_1, SDL_SCANCODE_1);
  Press(id, SDLK_7, SDL_SCANCODE_7, KMOD_LSHIFT);
  Press(id, SDLK_a, SDL_SCANCODE_A, KMOD_LALT);
  Press(id, SDLK_1, SDL_SCANCODE_1, KMOD_LALT | KMOD_LSHIFT);
  EXPECT_EQ(form->View(), start);
  // The keys arrive as codes that do not depend on the modifiers: Shift+7 is '7' and Alt+A is 'A'.
  // Alt+Shift+1 is in the list too, because the added Shift makes it no view key.
  EXPECT_EQ(form->OwnKeys, (std::vector<WORD>{'1', '7', 'A', '1'}));
  // From here on the same keys that turned the view in the test above must leave both it and the
  // projection alone.
  form->ViewKeys = false;
  Press(id, SDLK_1, SDL_SCANCODE_1, KMOD_LALT);
  Press(id, SDLK_KP_7, SDL_SCANCODE_KP_7);
  Press(id, SDLK_KP_5, SDL_SCANCODE_KP_5);
  EXPECT_EQ(form->View(), start);
  EXPECT_FALSE(form->Orthographic());
}

TEST_F(StandardViews, TheKeyHelpAndTheUsageListThem) {
  const std::vector<TKeyHelpLine> lines = form->KeyHelp();
  for (const char* keys : {"Alt+1, Num 1", "Ctrl+Alt+1, Ctrl+Num 1", "Alt+3, Num 3", "Ctrl+Alt+3, Ctrl+Num 3",
                           "Alt+7, Num 7", "Ctrl+Alt+7, Ctrl+Num 7", "Alt+9, Num 9", "Alt+0, Num 0", "Alt+5, Num 5"})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const TKeyHelpLine& l) { return l.Keys == keys; })) << keys;
  // The help follows the switch: with the view keys off, their line must be gone from a list asked
  // for anew.
  form->ViewKeys = false;
  for (const TKeyHelpLine& line : form->KeyHelp()) EXPECT_NE(line.Keys, "Alt+1, Num 1");
  // The usage text is built from the program's description, without a form, so it is checked
  // separately from the key help.
  TViewerProgram program;
  program.Name = "viewer";
  const std::string usage = ViewerUsage(program);
  EXPECT_NE(usage.find("Standard views"), std::string::npos) << usage;
  EXPECT_NE(usage.find("Alt+5, Num 5 orthographic"), std::string::npos) << usage;
  EXPECT_NE(usage.find("Alt+X add or remove the x plane"), std::string::npos) << usage;
}

}  // namespace
