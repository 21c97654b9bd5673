// The demo form's keys: what each key changes (lights, smoothing, blending,
// fog, room, texturing, ambient), the frames it draws, modifiers and
// auto-repeat, the relighting that undoes some of them, and the order of the
// demo's redraw and the window keys' actions.
//
// Most cases send the key messages themselves; the last suite sends real
// SDL key events through the backend's dispatch (the key map, Caps Lock,
// the keypad) to the same handler.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Backend.h"
#include "LoopSupport.h"
#include "OstrelTesting.h"
#include "OstrelTestingGTest.h"
#include "TestSupport.h"
#include "Unit1.h"

namespace {

// The demo form, counting its frames and noting what each one saw.
class DemoForm : public TForm1 {
 public:
  using TForm1::TForm1;
  using TOstrel::FMaximized;

  void RenderFrame() override {
    ++frames;
    maximizedAtLastFrame = FMaximized;
    shownAtLastFrame = Shown();
    TForm1::RenderFrame();
  }

  bool Shown() { return HandleAllocated() && (SDL_GetWindowFlags(Handle()->Window) & SDL_WINDOW_SHOWN) != 0; }

  int frames = 0;
  bool maximizedAtLastFrame = false;
  bool shownAtLastFrame = false;
};

// Everything a key of the demo may change.
struct KeyState {
  std::array<bool, 8> lights{};
  bool pointSmooth = false, lineSmooth = false, polygonSmooth = false;
  bool blend = false, fog = false, room = false, texturing = false;
  float ambient = 0;
};

std::ostream& operator<<(std::ostream& os, const KeyState& s) {
  os << "lights ";
  for (bool on : s.lights) os << (on ? '1' : '0');
  return os << ", smoothing " << s.pointSmooth << s.lineSmooth << s.polygonSmooth << ", blend " << s.blend << ", fog "
            << s.fog << ", room " << s.room << ", texturing " << s.texturing << ", ambient " << s.ambient;
}

bool On(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

KeyState ReadState(DemoForm& form) {
  KeyState s;
  for (int n = 0; n < 8; ++n) s.lights[std::size_t(n)] = On(GLenum(GL_LIGHT0 + n));
  s.pointSmooth = On(GL_POINT_SMOOTH);
  s.lineSmooth = On(GL_LINE_SMOOTH);
  s.polygonSmooth = On(GL_POLYGON_SMOOTH);
  s.blend = On(GL_BLEND);
  s.fog = form.GetMgla();
  s.room = form.NieruchomyPokoj();
  s.texturing = form.Teksturowanie();
  s.ambient = form.NatezenieSwiatlaOtoczenia();
  return s;
}

// The ambient steps' exact values are checked by the walks below; here a
// step only has to be one of ±0.01.
void ExpectState(const KeyState& actual, const KeyState& expected) {
  EXPECT_EQ(actual.lights, expected.lights) << actual;
  EXPECT_EQ(actual.pointSmooth, expected.pointSmooth) << actual;
  EXPECT_EQ(actual.lineSmooth, expected.lineSmooth) << actual;
  EXPECT_EQ(actual.polygonSmooth, expected.polygonSmooth) << actual;
  EXPECT_EQ(actual.blend, expected.blend) << actual;
  EXPECT_EQ(actual.fog, expected.fog) << actual;
  EXPECT_EQ(actual.room, expected.room) << actual;
  EXPECT_EQ(actual.texturing, expected.texturing) << actual;
  EXPECT_NEAR(actual.ambient, expected.ambient, 1e-6) << actual;
}

constexpr int kWidth = 870;
constexpr int kHeight = 500;

long Brightness(const TOstrelImage& frame) {
  long sum = 0;
  for (std::uint8_t c : frame.Pixels) sum += c;
  return sum;
}

std::unique_ptr<DemoForm> StartDemo() { return std::unique_ptr<DemoForm>(NewForm<DemoForm>(nullptr)); }

void Press(DemoForm& form, WORD key, LPARAM keyData = 0, UINT message = WM_KEYDOWN) {
  form.Perform(message, key, keyData);
}

// A key (with its modifiers), the frames one press draws, and the change one
// press makes to the state.
struct KeyCase {
  std::string name;
  WORD key;
  LPARAM keyData;
  UINT message;
  int frames;
  std::function<void(KeyState&)> change;
};

std::vector<KeyCase> KeyTable() {
  const auto nothing = [](KeyState&) {};
  const auto ambientStep = [](float step) { return [step](KeyState& s) { s.ambient += step; }; };
  std::vector<KeyCase> table;
  for (int n = 0; n < 8; ++n)
    table.push_back({"digit " + std::to_string(n), WORD('0' + n), 0, WM_KEYDOWN, 1,
                     [n](KeyState& s) { s.lights[std::size_t(n)] = !s.lights[std::size_t(n)]; }});
  for (char digit : {'8', '9'})
    table.push_back({std::string("digit ") + digit, WORD(digit), 0, WM_KEYDOWN, 1, nothing});
  const std::vector<KeyCase> commands = {
      {"A", 'A', 0, WM_KEYDOWN, 1,
       [](KeyState& s) { s.pointSmooth = s.lineSmooth = s.polygonSmooth = !s.pointSmooth; }},
      {"B", 'B', 0, WM_KEYDOWN, 1, [](KeyState& s) { s.blend = !s.blend; }},
      {"M", 'M', 0, WM_KEYDOWN, 2, [](KeyState& s) { s.fog = !s.fog; }},
      {"N", 'N', 0, WM_KEYDOWN, 1, [](KeyState& s) { s.room = !s.room; }},
      {"T", 'T', 0, WM_KEYDOWN, 1, [](KeyState& s) { s.texturing = !s.texturing; }},
      {"plus", VK_OEM_PLUS, 0, WM_KEYDOWN, 2, ambientStep(0.01f)},
      {"minus", VK_OEM_MINUS, 0, WM_KEYDOWN, 2, ambientStep(-0.01f)},
      {"a letter with no command", 'Z', 0, WM_KEYDOWN, 1, nothing},
      {"keypad plus", VK_ADD, 0, WM_KEYDOWN, 1, nothing},
      {"keypad minus", VK_SUBTRACT, 0, WM_KEYDOWN, 1, nothing},
      // A modifier or a mouse button held: nothing changes, but a frame.
      {"Shift+A", 'A', KF_SHIFT, WM_KEYDOWN, 1, nothing},
      {"Ctrl+B", 'B', KF_CONTROL, WM_KEYDOWN, 1, nothing},
      {"Alt+M", 'M', KF_ALTDOWN, WM_SYSKEYDOWN, 1, nothing},
      {"Shift+1", '1', KF_SHIFT, WM_KEYDOWN, 1, nothing},
      {"Ctrl+plus", VK_OEM_PLUS, KF_CONTROL, WM_KEYDOWN, 1, nothing},
      {"Alt+minus", VK_OEM_MINUS, KF_ALTDOWN, WM_SYSKEYDOWN, 1, nothing},
      {"left button held, T", 'T', KF_LBUTTON, WM_KEYDOWN, 1, nothing},
      {"right button held, N", 'N', KF_RBUTTON, WM_KEYDOWN, 1, nothing},
      {"middle button held, 4", '4', KF_MBUTTON, WM_KEYDOWN, 1, nothing},
  };
  table.insert(table.end(), commands.begin(), commands.end());
  // The keypad's other digits are the framework's standard views.
  for (int n : {2, 4, 6, 8})
    table.push_back({"keypad " + std::to_string(n), WORD(VK_NUMPAD0 + n), 0, WM_KEYDOWN, 1, nothing});
  return table;
}

TEST(DemoKeys, EachKeyChangesWhatItCommandsAndAgainOnEveryRepeat) {
  for (const KeyCase& c : KeyTable()) {
    SCOPED_TRACE(c.name);
    const auto form = StartDemo();
    KeyState expected = ReadState(*form);
    // The first press, then two auto-repeats of it.
    for (const LPARAM repeat : {LPARAM(0), KF_REPEAT, KF_REPEAT}) {
      const int frames = form->frames;
      Press(*form, c.key, c.keyData | repeat, c.message);
      c.change(expected);
      ExpectState(ReadState(*form), expected);
      EXPECT_EQ(form->frames - frames, c.frames);
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
  }
}

TEST(DemoKeys, AntialiasingFollowsPointSmoothingAlone) {
  struct Case {
    const char* name;
    GLenum enabledAlone;
    bool allAfterFirstPress;
  };
  const Case cases[] = {
      {"line smoothing alone", GL_LINE_SMOOTH, true},
      {"polygon smoothing alone", GL_POLYGON_SMOOTH, true},
      {"point smoothing alone", GL_POINT_SMOOTH, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto form = StartDemo();
    glEnable(c.enabledAlone);
    for (const bool all : {c.allAfterFirstPress, !c.allAfterFirstPress}) {
      Press(*form, 'A');
      EXPECT_EQ(On(GL_POINT_SMOOTH), all);
      EXPECT_EQ(On(GL_LINE_SMOOTH), all);
      EXPECT_EQ(On(GL_POLYGON_SMOOTH), all);
    }
  }
}

TEST(DemoKeys, LightKeysChangeThePictureOnlyForLightsWithColour) {
  // Light 0's defaults are white; lights 2, 3, 5, 6, 7 keep OpenGL's black.
  // The keys come as the keyboard sends them, through the testing kit.
  enum class Picture { Same, Brighter, Darker };
  struct Case {
    WORD key;
    Picture picture;
  };
  const Case cases[] = {{'0', Picture::Brighter}, {'1', Picture::Darker}, {'2', Picture::Same}, {'3', Picture::Same},
                        {'4', Picture::Darker},   {'5', Picture::Same},   {'6', Picture::Same}, {'7', Picture::Same}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key ") + char(c.key));
    TViewerHost host;
    TTestViewer demo = host.Create<DemoForm>(kWidth, kHeight);
    const TFrameResult before = demo.Capture();
    ASSERT_TRUE(Passed(before));
    ASSERT_TRUE(Passed(demo.Key(c.key)));
    const TFrameResult after = demo.Capture();
    ASSERT_TRUE(Passed(after));
    switch (c.picture) {
      case Picture::Same: EXPECT_EQ(DifferenceOf(after.Image, before.Image, 0).Differing, 0u); break;
      case Picture::Brighter: EXPECT_GT(Brightness(after.Image), Brightness(before.Image)); break;
      case Picture::Darker: EXPECT_LT(Brightness(after.Image), Brightness(before.Image)); break;
    }
    // Pressed again, the light goes off and the picture is as it was.
    ASSERT_TRUE(Passed(demo.Key(c.key)));
    EXPECT_EQ(DifferenceOf(demo.Capture().Image, before.Image, 0).Differing, 0u);
  }
}

TEST(DemoKeys, RelightingTurnsLightsOneAndFourAndBlendingOnAgain) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const Case cases[] = {
      {"size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(kWidth, kHeight)},
      {"sizing", WM_SIZING, 0, 0},
      {"plus", WM_KEYDOWN, VK_OEM_PLUS, 0},
      {"minus", WM_KEYDOWN, VK_OEM_MINUS, 0},
      {"Enter", WM_KEYDOWN, VK_RETURN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto form = StartDemo();
    for (const WORD key : {WORD{'1'}, WORD{'4'}, WORD{'B'}, WORD{'0'}}) Press(*form, key);
    ASSERT_FALSE(On(GL_LIGHT1) || On(GL_LIGHT4) || On(GL_BLEND));
    form->Perform(c.message, c.wParam, c.lParam);
    EXPECT_TRUE(On(GL_LIGHT1));
    EXPECT_TRUE(On(GL_LIGHT4));
    EXPECT_TRUE(On(GL_BLEND));
    EXPECT_TRUE(On(GL_LIGHT0)) << "light 0 is the user's to switch";
  }
}

TEST(DemoKeys, AmbientStepsRoundToSinglePrecisionBeforeTheClamp) {
  // Each step adds ±0.01 to the float intensity and rounds the sum to a
  // float; stepping in float arithmetic instead would leave 2^-26 after
  // thirty steps down and 0.049999997 after five up from 0.
  struct Presses {
    WORD key;
    int count;
  };
  struct Case {
    const char* name;
    std::vector<Presses> presses;
    float value;  // what the last press leaves
  };
  const Case cases[] = {
      {"thirty minus", {{VK_OEM_MINUS, 30}}, 0x1.e147aep-29f},  // 3.50177287e-9
      {"thirty-one minus", {{VK_OEM_MINUS, 31}}, 0.0f},
      {"thirty-two minus", {{VK_OEM_MINUS, 32}}, 0.0f},
      {"seventy plus", {{VK_OEM_PLUS, 70}}, 0x1.ffffeap-1f},  // 0.999999344, 0.9999993 to 7 digits
      {"seventy-one plus", {{VK_OEM_PLUS, 71}}, 1.0f},
      {"seventy-two plus", {{VK_OEM_PLUS, 72}}, 1.0f},
      {"five plus from 0", {{VK_OEM_MINUS, 31}, {VK_OEM_PLUS, 5}}, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto form = StartDemo();
    int frames = 0;
    for (const Presses& p : c.presses)
      for (int i = 0; i < p.count; ++i) {
        frames = form->frames;
        Press(*form, p.key);
      }
    const float value = form->NatezenieSwiatlaOtoczenia();
    EXPECT_EQ(value, c.value);
    EXPECT_FALSE(std::signbit(value));
    EXPECT_EQ(form->frames - frames, 2);
    // Through the setter: the lighting was set up again with the new value.
    GLfloat ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_EQ(ambient[0], value);
  }
}

TEST(DemoKeys, WindowKeysActAfterTheDemosRedraw) {
  {
    SCOPED_TRACE("Enter maximises");
    const auto form = StartDemo();
    const int frames = form->frames;
    Press(*form, VK_RETURN);
    EXPECT_EQ(form->frames, frames + 1);
    EXPECT_FALSE(form->maximizedAtLastFrame);
    EXPECT_TRUE(form->FMaximized);
  }
  {
    SCOPED_TRACE("Escape closes");
    const auto form = StartDemo();
    form->Show();
    const int frames = form->frames;
    Press(*form, VK_ESCAPE);
    EXPECT_EQ(form->frames, frames + 1);
    EXPECT_TRUE(form->shownAtLastFrame);
    EXPECT_FALSE(form->Shown());
  }
  {
    SCOPED_TRACE("F1 shows the about box");
    const auto form = StartDemo();
    const int frames = form->frames;
    int framesAtBox = -1;
    std::string boxCaption;
    SetMessageBoxHandler([&](const TMessageBoxRequest& box) {
      framesAtBox = form->frames;
      boxCaption = box.Caption;
      return IDOK;
    });
    Press(*form, VK_F1);
    RecordMessageBoxes();
    EXPECT_EQ(boxCaption, "TOstrel");
    EXPECT_EQ(framesAtBox, frames + 1);
    EXPECT_EQ(form->frames, frames + 1);
  }
}

TEST(DemoKeys, KeyboardEventsReachTheHandlerByTheirKeyNotTheirCharacter) {
  // Caps Lock and Num Lock change neither the key code nor the shift state;
  // the keypad's digits and plus have codes of their own.
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    Uint16 mods;
    std::function<void(KeyState&)> change;
    int frames = 1;
  };
  const Case cases[] = {
      {"A", SDL_SCANCODE_A, SDLK_a, KMOD_NONE,
       [](KeyState& s) { s.pointSmooth = s.lineSmooth = s.polygonSmooth = true; }},
      {"A with Caps Lock", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS,
       [](KeyState& s) { s.pointSmooth = s.lineSmooth = s.polygonSmooth = true; }},
      {"Shift+A", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, [](KeyState&) {}},
      {"1 of the digit row", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, [](KeyState& s) { s.lights[1] = false; }},
      {"1 of the keypad", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, [](KeyState&) {}},
      {"= +", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_NONE, [](KeyState& s) { s.ambient += 0.01f; }, 2},
      {"+ of the keypad", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, [](KeyState&) {}},
      {"Alt+B", SDL_SCANCODE_B, SDLK_b, KMOD_LALT, [](KeyState&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto form = StartDemo();
    KeyState expected = ReadState(*form);
    const int frames = form->frames;
    backend::DispatchEvent(
        KeyEvent(SDL_GetWindowID(form->Handle()->Window), c.keycode, c.scancode, SDL_KEYDOWN, c.mods));
    c.change(expected);
    ExpectState(ReadState(*form), expected);
    EXPECT_EQ(form->frames - frames, c.frames);
  }
}

}  // namespace
