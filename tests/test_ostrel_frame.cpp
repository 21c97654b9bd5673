// What a TOstrel frame shows and the GL state it relies on: the background,
// the stationary room, the two axis triples, texturing around the scene, the
// lighting, blending and fog set-up, and the appearance properties that
// redraw or relight when they change.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "Backend.h"
#include "LoopSupport.h"
#include "OstrelTestForm.h"
#include "form/OstrelCaptions.h"

namespace {

using Vec3 = std::array<GLfloat, 3>;
using Vec4 = std::array<GLfloat, 4>;

// Probes are offsets from this centre pixel. A positive y offset goes up the window, so the white
// y axis is looked for at plus half a unit.
constexpr int kCentreX = kFormWidth / 2;
constexpr int kCentreY = kFormHeight / 2;
// With the camera at its starting distance, one scene unit in the plane
// z = 0 spans this many pixels, across and up alike.
constexpr int kUnit = 24;

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kLightBlue{100, 100, 255};

// The two values that no ordinary clamp test covers: NaN fails both comparisons with 0 and 1, and
// infinity has to end at a limit of the range.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Names a parameterised case after its row.
struct CaseName {
  // A template, so that one functor serves the different case structs here; each needs a member
  // called name. GoogleTest takes only letters, digits and underscores in such names, and no two
  // rows of a suite may share one.
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& row) const {
    return row.param.name;
  }
};

Vec4 GetFloat4(GLenum name) {
  // Four zeroed floats hold the widest state read here. A query with fewer values leaves the rest
  // at zero: a fog distance fills only the first, the current normal the first three.
  Vec4 v{};
  glGetFloatv(name, v.data());
  return v;
}

GLint GetInt(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

// A tolerance of 0 asks for exact equality, as the background test does for the clear colour.
void ExpectNear(const Vec4& actual, const Vec4& expected, float tolerance = 1e-6f) {
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

std::string ToString(const Rgb& c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

// A form whose ambient light is full, so that with no light of its own a lit
// colour shows exactly as given.
std::unique_ptr<TTestForm> FullyLitForm() {
  // The setter relights and redraws, so the form returned has already counted an extra frame. A
  // test that counts frames has to take its starting number after this call.
  auto form = MakeForm();
  form->SetNatezenieSwiatlaOtoczenia(1);
  return form;
}

// A flat quad of half-size 0.5 at the origin, facing the camera.
void DrawQuad(const Rgb& colour) {
  // Half a unit is 12 pixels at the starting distance, so the window's centre lies well inside the
  // quad and its edges cannot disturb the pixel read there.
  glColor3ub(colour[0], colour[1], colour[2]);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  glVertex3f(-0.5f, -0.5f, 0);
  glVertex3f(0.5f, -0.5f, 0);
  glVertex3f(0.5f, 0.5f, 0);
  glVertex3f(-0.5f, 0.5f, 0);
  glEnd();
}

// --- Colours -------------------------------------------------------------------

struct ChannelCase {
  const char* name;
  TColor colour;
  // 0 is red, 1 green and 2 blue, counted from the lowest byte of the colour: 0x230000 has 35 in
  // channel 2 and nothing in channel 0.
  int channel;
  float expected;
};

class ColourConversion : public ::testing::TestWithParam<ChannelCase> {};

// The comparison is exact on purpose: 35 / 255 must come out as the float 0.13725491f, not merely
// close to it.
TEST_P(ColourConversion, EachByteIsDividedBy255InSinglePrecision) {
  const ChannelCase& c = GetParam();
  EXPECT_EQ(ColorChannel(c.colour, c.channel), c.expected);
}

// The last two rows set the byte above blue. 0xFF000000 must still read 0 in blue, and 0x7F000080
// must still read 128 / 255 in red, so the channel has to be masked after any shift.
INSTANTIATE_TEST_SUITE_P(
    Channels, ColourConversion,
    ::testing::Values(ChannelCase{"Red35", 0x000023, 0, 0.13725491f}, ChannelCase{"Green100", 0x006400, 1, 0.39215687f},
                      ChannelCase{"Blue128", 0x800000, 2, 0.50196081f}, ChannelCase{"Red255", 0x0000FF, 0, 1.0f},
                      ChannelCase{"Green255", 0x00FF00, 1, 1.0f}, ChannelCase{"Blue255", 0xFF0000, 2, 1.0f},
                      ChannelCase{"BlueOfDarkBlue", 0x230000, 2, 0.13725491f},
                      ChannelCase{"RedOfDarkBlue", 0x230000, 0, 0.0f},
                      ChannelCase{"TopByteIsNoChannel", static_cast<TColor>(0xFF000000u), 2, 0.0f},
                      ChannelCase{"TopByteLeavesRed", static_cast<TColor>(0x7F000080u), 0, 0.50196081f}),
    CaseName());

// --- Background -----------------------------------------------------------------

struct BackgroundCase {
  const char* name;
  TColor colour;
  // In red, green, blue order, the reverse of how the hexadecimal colour reads: 0x230000 is
  // expected as {0, 0, 35}.
  Rgb pixel;
};

class Background : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(Background, KolorTlaRedrawsTheWholeWindowInItsThreeLowBytes) {
  const BackgroundCase& c = GetParam();
  auto form = MakeForm();
  // Creating the form may have drawn already, so only the difference counts: one assignment, one
  // frame.
  const int frames = form->Frames;

  form->SetKolorTla(c.colour);

  EXPECT_EQ(form->KolorTla(), c.colour);
  EXPECT_EQ(form->Frames, frames + 1);
  ExpectNear(GetFloat4(GL_COLOR_CLEAR_VALUE),
             {ColorChannel(c.colour, 0), ColorChannel(c.colour, 1), ColorChannel(c.colour, 2), 0.0f}, 0);
  // Two opposite corners and the centre stand for the whole window. One step of tolerance allows
  // for rounding when the float clear colour is turned back into bytes.
  for (const auto& [x, y] : {std::pair{0, 0}, {kFormWidth - 1, kFormHeight - 1}, {kCentreX, kCentreY}})
    EXPECT_TRUE(Near(ReadPixel(x, y), c.pixel, 1)) << ToString(ReadPixel(x, y)) << " at " << x << ", " << y;
}

// A system-colour code keeps its low bytes as they stand: clBtnFace shows as
// the dark red 15.
INSTANTIATE_TEST_SUITE_P(Colours, Background,
                         ::testing::Values(BackgroundCase{"DarkBlue", 0x230000, {0, 0, 35}},
                                           BackgroundCase{"White", 0xFFFFFF, {255, 255, 255}},
                                           BackgroundCase{
                                               "TopByteSet", static_cast<TColor>(0x80402010u), {0x10, 0x20, 0x40}},
                                           BackgroundCase{"SystemColourCode", clBtnFace, {15, 0, 0}}),
                         CaseName());

// --- The stationary room ------------------------------------------------------------

TEST(StationaryRoom, StaysWhereItIsInTheWindowWhateverTheCameraDoes) {
  auto form = FullyLitForm();
  form->SetNieruchomyPokoj(true);
  form->SetNieruchomyPokoj_Kolor(0x00FF00);
  form->SetMgla(true);  // fog tells every depth apart
  // The setters above each had their effect drawn, so this frame is the reference with the camera
  // still at its start.
  const std::vector<Rgb> still = ReadFrame();

  // The back wall, 24.9 deep in white linear fog over 0 to 100, fills the
  // centre; the side walls reach towards the viewer, less fogged.
  const Rgb centre = ReadPixel(kCentreX, kCentreY);
  // Fog at 24.9 of 100 mixes in 24.9% white: red and blue rise from 0 to about 0.249 * 255 = 64,
  // while green is already 255 and stays.
  EXPECT_TRUE(Near(centre, {64, 255, 64}, 3)) << ToString(centre);
  // Red measures only the fog here, since the room itself is pure green. Less red near the
  // window's edges therefore means a nearer surface.
  EXPECT_LT(ReadPixel(1, kCentreY)[0], centre[0] - 20);
  EXPECT_LT(ReadPixel(kFormWidth - 2, kCentreY)[0], centre[0] - 20);

  // The moves add up: nothing is reset between them, so the last frame is drawn with the distance,
  // angles, pan and unfinished drag all changed at once.
  const std::vector<std::function<void()>> cameraMoves{
      [&] { form->FCameraR = 3; },
      [&] { form->FCameraPhi = 30, form->FCameraTheta = -20; },
      [&] { form->FCameraX = 0.7f, form->FCameraY = -0.4f; },
      [&] { form->FDragPhi = 15, form->FDragTheta = 5, form->FDragX = 0.3f, form->FDragY = 0.2f; },
  };
  for (std::size_t i = 0; i < cameraMoves.size(); ++i) {
    cameraMoves[i]();
    // The camera fields are plain members and writing them draws nothing, so each move needs a
    // paint message before the frame is read.
    form->Perform(WM_PAINT, 0, 0);
    // The whole frame is compared without tolerance, so a single pixel that follows the camera
    // fails the test.
    EXPECT_EQ(ReadFrame(), still) << "after camera move " << i;
  }
}

// --- Axes -----------------------------------------------------------------------------

struct Probe {
  // Given in the window's plane with y upwards; kUnit pixels make one scene unit.
  int dx, dy;  // pixels from the window's centre
  Rgb colour;  // kBlack: nothing drawn anywhere near
};

struct AxesCase {
  const char* name;
  bool showAxes;
  // The camera values are the committed pan and turn, the drag values the part still under the
  // mouse. The picture depends on their sums: 0.5 + 0.5 and 90 + 90 must look like 1 and 180.
  float cameraX, cameraY, cameraPhi, dragX, dragY, dragPhi;
  bool sceneMoves;  // the scene itself pans by (1, 0.5) and turns by 180
  std::vector<Probe> probes;
};

// A line's pixels may fall on either side of a pixel boundary: look one pixel
// around the probe.
void ExpectProbe(const Probe& p) {
  const int x = kCentreX + p.dx, y = kCentreY + p.dy;
  // Both answers are gathered over the same block of 3 by 3 pixels. A colour needs one pixel close
  // to it, while an empty place needs all nine to be exactly black.
  bool found = false, allBlack = true;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) {
      const Rgb pixel = ReadPixel(x + i, y + j);
      found = found || Near(pixel, p.colour);
      allBlack = allBlack && pixel == kBlack;
    }
  // Black selects the opposite check. Asking whether black is found would pass beside almost any
  // line, as its surroundings are background.
  if (p.colour == kBlack)
    EXPECT_TRUE(allBlack) << "something drawn near " << p.dx << ", " << p.dy;
  else
    EXPECT_TRUE(found) << ToString(p.colour) << " not found near " << p.dx << ", " << p.dy;
}

class Axes : public ::testing::TestWithParam<AxesCase> {};

TEST_P(Axes, WhiteTripleStaysAtTheOriginAndLightBlueOneFollowsTheScene) {
  const AxesCase& c = GetParam();
  auto form = FullyLitForm();
  form->ShowAxes = c.showAxes;
  form->FCameraX = c.cameraX;
  form->FCameraY = c.cameraY;
  form->FCameraPhi = c.cameraPhi;
  form->FDragX = c.dragX;
  form->FDragY = c.dragY;
  form->FDragPhi = c.dragPhi;
  // The scene leaves its translation and rotation on the matrix. The row passes only if the light
  // blue triple is drawn under that matrix and the white one is not.
  if (c.sceneMoves)
    form->Scene = [] {
      glTranslatef(1, 0.5f, 0);
      glRotatef(180, 0, 1, 0);
    };

  // The fields above are set without a redraw, so this single paint shows them all together.
  form->Perform(WM_PAINT, 0, 0);

  for (const Probe& p : c.probes) ExpectProbe(p);
}

// The light blue triple starts at (1, 0.5) and, turned half round, its x axis
// points left; the white one stays at the origin, x to the right, y up.
const std::vector<Probe> kTwoTriples{
    {kUnit / 2, 0, kWhite},              // white x axis
    {0, kUnit / 2, kWhite},              // white y axis
    {kUnit / 2, kUnit / 2, kLightBlue},  // light blue x axis, turned
    {kUnit, kUnit, kLightBlue},          // light blue y axis
    {kUnit * 3 / 2, kUnit / 2, kBlack},  // where it would point unturned
    {-kUnit / 2, 0, kBlack},             // where a turned white one would point
};
// The first four places of kTwoTriples, where lines show when the axes are on. The row that uses
// it keeps the same pan and turn, so only the switch differs.
const std::vector<Probe> kNoTriple{
    {kUnit / 2, 0, kBlack}, {0, kUnit / 2, kBlack}, {kUnit / 2, kUnit / 2, kBlack}, {kUnit, kUnit, kBlack}};

// The first three rows reach one picture by different routes: a committed camera, half of it still
// being dragged, and the scene's own matrix. They share one probe list so that the routes cannot
// drift apart.
INSTANTIATE_TEST_SUITE_P(
    Cameras, Axes,
    ::testing::Values(AxesCase{"CommittedPanAndTurn", true, 1, 0.5f, 180, 0, 0, 0, false, kTwoTriples},
                      AxesCase{"DragInProgress", true, 0.5f, 0.25f, 90, 0.5f, 0.25f, 90, false, kTwoTriples},
                      AxesCase{"SceneMovesItsOwnMatrix", true, 0, 0, 0, 0, 0, 0, true, kTwoTriples},
                      AxesCase{"Hidden", false, 1, 0.5f, 180, 0, 0, 0, false, kNoTriple}),
    CaseName());

// --- Texturing around the scene ----------------------------------------------------------

struct TexturingCase {
  const char* name;
  bool teksturowanie;
};

class Texturing : public ::testing::TestWithParam<TexturingCase> {};

TEST_P(Texturing, IsOnOnlyInsideTheSceneAndWithoutATextureChangesNothing) {
  const TexturingCase& c = GetParam();
  auto form = FullyLitForm();
  form->SetTeksturowanie(c.teksturowanie);
  // Records the switch once for each run of the scene, so comparing it with a list of one value
  // also proves that the paint drew the scene exactly once.
  std::vector<bool> insideScene;
  form->Scene = [&] {
    insideScene.push_back(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE);
    // No texture image is given, and OpenGL then treats the texture as incomplete and skips
    // texturing. The quad must stay red whether the switch is on or off.
    DrawQuad({255, 0, 0});
  };

  form->Perform(WM_PAINT, 0, 0);

  EXPECT_EQ(insideScene, std::vector<bool>{c.teksturowanie});
  // Holds for both rows: whatever is drawn after the scene, such as the axes, must not inherit its
  // texturing.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(Near(ReadPixel(kCentreX, kCentreY), {255, 0, 0})) << ToString(ReadPixel(kCentreX, kCentreY));
}

INSTANTIATE_TEST_SUITE_P(Switch, Texturing, ::testing::Values(TexturingCase{"On", true}, TexturingCase{"Off", false}),
                         CaseName());

// A window nobody can see gets no frames, but its camera goes on changing;
// the message that brings it back draws the picture as it is then.
TEST(UnseenWindow, DrawsNothingWhileMinimisedOrHiddenAndTheSpinGoesOn) {
  struct Case {
    const char* What;
    SDL_WindowEventID Away;
    SDL_WindowEventID Back;
  };
  const Case cases[] = {
      {"minimised, then restored", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
      {"hidden, then shown", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
  };
  // Goes in through the backend's dispatcher with the form's own SDL window id, the route by which
  // an event is matched to its form, and not by calling the form directly.
  const auto send = [](TOstrel& form, SDL_WindowEventID what) {
    backend::DispatchEvent(WindowEvent(SDL_GetWindowID(form.Handle()->Window), what));
  };
  for (const Case& c : cases) {
    auto form = MakeForm();
    // Paints the window red first. The later checks need a known old picture: red still there
    // means no frame was drawn, green means one was.
    form->SetKolorTla(0x0000FF);
    ASSERT_TRUE(Near(ReadPixel(1, 1), {255, 0, 0})) << c.What;

    send(*form, c.Away);
    form->StartFreeRotation(10, 0, 0);
    // The tick is called by hand, so the test waits for no timer. At speed 10 a single tick has to
    // leave Phi at 1.
    form->RotationTimerTick(nullptr);
    // Stored while the window is away but not drawn. This is the state that the first frame after
    // the return must show.
    form->SetKolorTla(0x00FF00);
    EXPECT_FLOAT_EQ(form->FCameraPhi, 1.0f) << c.What << ": the spin goes on";
    EXPECT_TRUE(Near(ReadPixel(1, 1), {255, 0, 0})) << c.What << ": no frame was drawn";

    send(*form, c.Back);
    // Returning and being exposed are separate SDL events, and both are sent before the pixel is
    // read.
    send(*form, SDL_WINDOWEVENT_EXPOSED);
    EXPECT_TRUE(Near(ReadPixel(1, 1), {0, 255, 0})) << c.What << ": drawn again";
  }
}

// --- Fog ---------------------------------------------------------------------------------------

TEST(Fog, MglaReadsAndWritesTheContextsFogSwitchAndRedraws) {
  auto form = MakeForm();
  // Covers switching on, off and on again, so a setter that can only enable fog, or that remembers
  // only its first value, fails.
  for (const bool on : {true, false, true}) {
    // Taken anew in each round, so every single assignment has to draw exactly one frame.
    const int frames = form->Frames;
    form->SetMgla(on);
    EXPECT_EQ(form->Frames, frames + 1);
    EXPECT_EQ(glIsEnabled(GL_FOG) == GL_TRUE, on);
    EXPECT_EQ(form->GetMgla(), on);
  }
}

TEST(Fog, MglaReportsFogThatTheSceneSwitchedOnItself) {
  auto form = MakeForm();
  form->Scene = [] { glEnable(GL_FOG); };
  // Fog starts off, and giving the form a scene does not run it. The value read after the paint
  // can therefore come only from the scene's own glEnable.
  ASSERT_FALSE(form->GetMgla());

  form->Perform(WM_PAINT, 0, 0);

  EXPECT_TRUE(form->GetMgla());
}

// --- Lighting, blending and fog set-up --------------------------------------------------------

// Sets everything SetupLighting is responsible for to something else.
void ScrambleLightingState() {
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_EMISSION);
  // No row of the Lighting suite uses 0.5 as its ambient. Whoever adds a row or changes a value
  // here must keep the scrambled state different from the expected one, or a call dropped from
  // SetupLighting would go unnoticed.
  const Vec4 grey{0.5f, 0.5f, 0.5f, 0.5f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey.data());
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glFogfv(GL_FOG_COLOR, grey.data());
  glFogf(GL_FOG_START, 5);
  glFogf(GL_FOG_END, 7);
  glFogi(GL_FOG_MODE, GL_EXP2);
}

struct LightingCase {
  const char* name;
  float ambient;
  // The scramble leaves this switch alone and the test sets it itself, since SetupLighting owns
  // the fog's parameters but not whether fog is on.
  bool fog;  // what SetupLighting must leave as it found it
};

class Lighting : public ::testing::TestWithParam<LightingCase> {};

TEST_P(Lighting, SetupLightingRestoresLightingBlendingAndFogParameters) {
  const LightingCase& c = GetParam();
  auto form = MakeForm();
  // Must come before the scramble: the setter relights by itself and would otherwise repair the
  // very state that SetupLighting is to be tested on. The set-up count is taken later for the same
  // reason.
  form->SetNatezenieSwiatlaOtoczenia(c.ambient);
  ScrambleLightingState();
  c.fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
  const int lightSetups = form->SceneLightSetups;

  form->SetupLighting();

  EXPECT_EQ(form->SceneLightSetups, lightSetups + 1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_FACE), GL_FRONT_AND_BACK);
  EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
  const Vec4 ambient = GetFloat4(GL_LIGHT_MODEL_AMBIENT);
  // Only red, green and blue are compared; the alpha of the ambient light is left open.
  ExpectNear({ambient[0], ambient[1], ambient[2]}, {c.ambient, c.ambient, c.ambient});
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  ExpectNear(GetFloat4(GL_FOG_COLOR), {1, 1, 1, 1});
  EXPECT_EQ(GetFloat4(GL_FOG_START)[0], 0.0f);
  EXPECT_EQ(GetFloat4(GL_FOG_END)[0], 100.0f);
  EXPECT_EQ(GetInt(GL_FOG_MODE), GL_LINEAR);
  EXPECT_EQ(glIsEnabled(GL_FOG) == GL_TRUE, c.fog);
  // Eight is the number of lights that every OpenGL implementation of this kind must offer.
  for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + 8; ++light)
    EXPECT_FALSE(glIsEnabled(light)) << "light " << light - GL_LIGHT0 << " is the scene's to enable";
}

INSTANTIATE_TEST_SUITE_P(Ambients, Lighting,
                         ::testing::Values(LightingCase{"Dark", 0, false}, LightingCase{"Start", 0.3f, true},
                                           LightingCase{"Full", 1, false}),
                         CaseName());

// --- Ambient intensity ---------------------------------------------------------------------------

struct AmbientCase {
  const char* name;
  float value;
  // What the getter must return, bit for bit: values outside 0 to 1 go to the nearer end, NaN goes
  // to 0, and values inside are kept without rounding.
  float stored;
  // The percentage needs more than single precision before it is cut: 0.45f is about 0.449999988,
  // which gives 44.9999988 and so 44%, whereas a float product would round up to 45.
  const char* caption;
};

class AmbientIntensity : public ::testing::TestWithParam<AmbientCase> {};

TEST_P(AmbientIntensity, IsClampedStoredShownRelitAndRedrawn) {
  const AmbientCase& c = GetParam();
  auto form = MakeForm();
  // Without this the caption would not change, and the text check below would fail.
  form->ShowInfo = true;
  const int frames = form->Frames, lightSetups = form->SceneLightSetups;

  form->SetNatezenieSwiatlaOtoczenia(c.value);

  EXPECT_EQ(form->NatezenieSwiatlaOtoczenia(), c.stored);
  EXPECT_EQ(form->Caption(), std::string("Natezenie oswietlenia otoczenia: ") + c.caption);
  EXPECT_EQ(GetFloat4(GL_LIGHT_MODEL_AMBIENT)[0], c.stored);
  EXPECT_EQ(form->SceneLightSetups, lightSetups + 1);
  EXPECT_EQ(form->Frames, frames + 1);
  // Only the last three recorded calls matter, since creating the form records some too. Lights
  // set after the frame would leave the old brightness on the screen until the next paint.
  const std::vector<std::string> tail(form->Calls.end() - 3, form->Calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SetupSceneLights", "RenderFrame", "DrawScene"}));  // relit, then drawn
}

// The percentage is truncated from the single-precision value: 0.45f and
// 0.7f lie just below their decimals.
INSTANTIATE_TEST_SUITE_P(
    Values, AmbientIntensity,
    ::testing::Values(AmbientCase{"NaN", kNaN, 0, "0%"}, AmbientCase{"AboveOne", 1.5f, 1, "100%"},
                      AmbientCase{"Negative", -0.2f, 0, "0%"}, AmbientCase{"Infinity", kInf, 1, "100%"},
                      AmbientCase{"MinusInfinity", -kInf, 0, "0%"}, AmbientCase{"Zero", 0, 0, "0%"},
                      AmbientCase{"One", 1, 1, "100%"}, AmbientCase{"Start", 0.3f, 0.3f, "30%"},
                      AmbientCase{"JustBelowDecimal", 0.45f, 0.45f, "44%"}, AmbientCase{"Seventy", 0.7f, 0.7f, "69%"}),
    CaseName());

TEST(AmbientIntensityCaption, RaisingBySinglePrecisionStepsReads30Then31Then31) {
  auto form = MakeForm();
  form->ShowInfo = true;
  std::vector<std::string> captions;
  form->SetNatezenieSwiatlaOtoczenia(0.3f);
  captions.push_back(form->Caption());
  for (int step = 0; step < 2; ++step) {
    // The sum is made in double and rounded back to float, and that produces the repeated 31: the
    // second step lands on about 0.319999993, just under 0.32, and is cut to 31%.
    form->SetNatezenieSwiatlaOtoczenia(float(form->NatezenieSwiatlaOtoczenia() + 0.01));
    captions.push_back(form->Caption());
  }
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Natezenie oswietlenia otoczenia: 30%", "Natezenie oswietlenia otoczenia: 31%",
                                      "Natezenie oswietlenia otoczenia: 31%"}));
}

TEST(AmbientIntensityCaption, WithoutShowInfoTheCaptionStaysAndTheSceneIsStillRelitAndRedrawn) {
  auto form = FullyLitForm();
  // Giving the scene draws nothing, so the quad first appears in the redraw that the setter
  // causes.
  form->Scene = [] { DrawQuad({200, 100, 50}); };
  const std::string caption = form->Caption();
  const int frames = form->Frames, lightSetups = form->SceneLightSetups;

  form->SetNatezenieSwiatlaOtoczenia(0.5f);

  EXPECT_EQ(form->Caption(), caption);
  EXPECT_EQ(form->SceneLightSetups, lightSetups + 1);
  EXPECT_EQ(form->Frames, frames + 1);
  // Ambient light is the only light, so 0.5 halves each channel: 200, 100, 50 become 100, 50, 25.
  EXPECT_TRUE(Near(ReadPixel(kCentreX, kCentreY), {100, 50, 25})) << ToString(ReadPixel(kCentreX, kCentreY));
}

// --- DrawRoom and DrawAxes -------------------------------------------------------------------------

struct FeedbackVertex {
  Vec3 position;  // object coordinates (identity matrices, viewport of 2 x 2)
  Vec4 colour;
};

struct FeedbackPrimitive {
  // Kept as read from the buffer: a line or polygon token, which decides how many vertices follow.
  GLenum token;
  std::vector<FeedbackVertex> vertices;
};

// What draw sends to the rasteriser, with identity matrices and a 2 x 2
// viewport so that window coordinates are object coordinates plus one.
std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw) {
  // The matrices and the viewport are not put back, so nothing later in a test may count on the
  // form's own projection. With identity matrices anything outside -1 to 1 is clipped, hence the
  // small sizes the callers use.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, 2, 2);
  std::vector<GLfloat> buffer(1 << 16);
  // OpenGL wants the buffer before feedback mode is entered. GL_3D_COLOR writes seven floats for a
  // vertex: x, y, z and then red, green, blue, alpha.
  glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns how many floats were written, or a negative number if they did
  // not fit. In that case the loop below does not run and the result is empty.
  const GLint used = glRenderMode(GL_RENDER);
  EXPECT_GE(used, 0) << "feedback buffer overflow";

  std::vector<FeedbackPrimitive> primitives;
  GLint at = 0;
  auto vertex = [&] {
    // Undoes the viewport: x = 0.5 arrives as 1.5 and loses 1, while depth is stored from 0 to 1,
    // so z = -0.9 arrives as 0.05 and 2 * 0.05 - 1 restores it.
    FeedbackVertex v{{buffer[at] - 1, buffer[at + 1] - 1, 2 * buffer[at + 2] - 1},
                     {buffer[at + 3], buffer[at + 4], buffer[at + 5], buffer[at + 6]}};
    at += 7;
    return v;
  };
  while (at < used) {
    FeedbackPrimitive p{GLenum(buffer[at++]), {}};
    int count = 0;
    // A line always has two vertices and carries no count; a polygon states its count in the next
    // float, which has to be consumed before the vertices.
    switch (p.token) {
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN: count = 2; break;
      case GL_POLYGON_TOKEN: count = int(buffer[at++]); break;
      // The length of another primitive is not known here, so the rest of the buffer could not be
      // read in step. The test is failed and what was read so far is returned.
      default: ADD_FAILURE() << "unexpected feedback token " << p.token; return primitives;
    }
    for (int i = 0; i < count; ++i) p.vertices.push_back(vertex());
    primitives.push_back(std::move(p));
  }
  return primitives;
}

bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > tolerance) return false;
  return true;
}

std::string ToString(const Vec3& v) {
  return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
}

// Two directional lights over a white material with nothing else lit, a red
// one shining from direction L and a green one from -L: a vertex's red is
// max(0, n . L) and its green max(0, -n . L), different for each of the six
// axis normals.
const Vec3 kLightDirection{1 / std::sqrt(21.0f), 2 / std::sqrt(21.0f), 4 / std::sqrt(21.0f)};

void LightByNormal() {
  const Vec4 none{0, 0, 0, 1}, white{1, 1, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1};
  const Vec4 forward{kLightDirection[0], kLightDirection[1], kLightDirection[2], 0};
  const Vec4 backward{-forward[0], -forward[1], -forward[2], 0};
  // With colour material on, the current colour would replace the white material, and fog would
  // tint the result by depth. Either would break the link between a colour and its normal.
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_FOG);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none.data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white.data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none.data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none.data());
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none.data());
  for (const auto& [light, colour, position] : {std::tuple{GL_LIGHT0, red, forward}, {GL_LIGHT1, green, backward}}) {
    glLightfv(light, GL_AMBIENT, none.data());
    glLightfv(light, GL_DIFFUSE, colour.data());
    glLightfv(light, GL_SPECULAR, none.data());
    // OpenGL transforms the position by the modelview matrix current at this call, before
    // CaptureFeedback loads the identity. The zero w makes it a direction, so the camera's
    // distance has no effect, but a turned camera would rotate the lights.
    glLightfv(light, GL_POSITION, position.data());
    glEnable(light);
  }
  glEnable(GL_LIGHTING);
}

// The expected colour under LightByNormal. The back wall's normal (0, 0, 1) gives red 4 /
// sqrt(21), about 0.873; the ceiling's (0, -1, 0) gives green 2 / sqrt(21), about 0.436. A wall
// facing outwards would swap red and green.
Vec3 ColourOfNormal(const Vec3& n) {
  const float d = n[0] * kLightDirection[0] + n[1] * kLightDirection[1] + n[2] * kLightDirection[2];
  return {std::fmax(0.0f, d), std::fmax(0.0f, -d), 0};
}

struct Face {
  const char* name;
  Vec3 normal;
  // An unordered set: the test asks which corners are reached, not in what order or how the face
  // is split.
  std::vector<Vec3> corners;
};

TEST(DrawRoom, DrawsFiveInwardFacingWallsInOrderOpenTowardsTheViewer) {
  auto form = MakeForm();
  // Both below 1, so that no wall is clipped and every corner comes back as it was given.
  const float a = 0.5f, d = 0.9f;
  const std::vector<Face> faces{
      {"back wall", {0, 0, 1}, {{-a, -a, -d}, {-a, a, -d}, {a, a, -d}, {a, -a, -d}}},
      {"left wall", {1, 0, 0}, {{-a, -a, -d}, {-a, a, -d}, {-a, a, 0}, {-a, -a, 0}}},
      {"right wall", {-1, 0, 0}, {{a, -a, -d}, {a, a, -d}, {a, a, 0}, {a, -a, 0}}},
      {"ceiling", {0, -1, 0}, {{-a, a, -d}, {a, a, -d}, {a, a, 0}, {-a, a, 0}}},
      {"floor", {0, 1, 0}, {{-a, -a, -d}, {a, -a, -d}, {a, -a, 0}, {-a, -a, 0}}},
  };
  LightByNormal();
  const Vec4 colour{0.2f, 0.4f, 0.6f, 0.8f};
  glColor4fv(colour.data());

  const std::vector<FeedbackPrimitive> primitives = CaptureFeedback([&] { form->DrawRoom(a, d); });

  // Each face may reach the rasteriser as one polygon or as triangles; in
  // drawing order, each covers exactly its four corners.
  std::size_t next = 0;
  // The position in the primitives carries over from face to face. A wall drawn out of turn or
  // with a wrong normal matches no colour, leaves its covered list empty and is reported as
  // missing its corners.
  for (const Face& face : faces) {
    std::vector<Vec3> covered;
    const Vec3 lit = ColourOfNormal(face.normal);
    for (; next < primitives.size(); ++next) {
      const FeedbackPrimitive& p = primitives[next];
      ASSERT_EQ(p.token, GLenum(GL_POLYGON_TOKEN));
      // The first primitive lit differently belongs to the next face. The shades are at least
      // about 0.2 apart, so this tolerance cannot confuse two walls.
      if (!Near({p.vertices[0].colour[0], p.vertices[0].colour[1], p.vertices[0].colour[2]}, lit, 1e-3f)) break;
      for (const FeedbackVertex& v : p.vertices) covered.push_back(v.position);
    }
    for (const Vec3& corner : face.corners)
      EXPECT_TRUE(std::any_of(covered.begin(), covered.end(), [&](const Vec3& v) { return Near(v, corner); }))
          << face.name << " misses " << ToString(corner);
    // The opposite direction of the check above: a wall that reaches all its corners but also goes
    // beyond them fails here.
    for (const Vec3& v : covered)
      EXPECT_TRUE(std::any_of(face.corners.begin(), face.corners.end(), [&](const Vec3& c) { return Near(v, c); }))
          << face.name << " reaches " << ToString(v);
  }
  EXPECT_EQ(next, primitives.size()) << "primitives beyond the five faces";

  // No colour of its own; the floor's normal stays current.
  ExpectNear(GetFloat4(GL_CURRENT_COLOR), colour);
  const Vec4 normal = GetFloat4(GL_CURRENT_NORMAL);
  EXPECT_TRUE(Near({normal[0], normal[1], normal[2]}, {0, 1, 0}));
}

TEST(DrawAxes, DrawsThreeSegmentsFromTheOriginWithTheCurrentColourAndNormal) {
  auto form = MakeForm();
  // With lighting off the feedback holds the current colour itself, so it can be compared
  // directly.
  glDisable(GL_LIGHTING);
  const Vec4 colour{0.2f, 0.4f, 0.6f, 0.8f};
  // Of unit length (0.36 + 0.64 = 1) but along no axis, so a normal set by DrawAxes would show in
  // the last check.
  const Vec3 normal{0.6f, 0, 0.8f};
  glColor4fv(colour.data());
  glNormal3fv(normal.data());

  const std::vector<FeedbackPrimitive> primitives = CaptureFeedback([&] { form->DrawAxes(0.5f); });

  // In the order x, y, z, each starting at the origin. Seen along z, the third is a single point
  // in the window, and only the depth in the feedback tells its ends apart.
  const std::vector<std::array<Vec3, 2>> segments{
      {{{0, 0, 0}, {0.5f, 0, 0}}}, {{{0, 0, 0}, {0, 0.5f, 0}}}, {{{0, 0, 0}, {0, 0, 0.5f}}}};
  // Stops the test on a wrong number, because the loop below indexes both lists together.
  ASSERT_EQ(primitives.size(), segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    ASSERT_EQ(primitives[i].vertices.size(), 2u);
    for (std::size_t end = 0; end < 2; ++end) {
      const FeedbackVertex& v = primitives[i].vertices[end];
      EXPECT_TRUE(Near(v.position, segments[i][end])) << "segment " << i << ": " << ToString(v.position);
      ExpectNear(v.colour, colour, 1e-3f);
    }
  }
  ExpectNear(GetFloat4(GL_CURRENT_COLOR), colour);
  const Vec4 after = GetFloat4(GL_CURRENT_NORMAL);
  EXPECT_TRUE(Near({after[0], after[1], after[2]}, normal));
}

}  // namespace
