/*
 * Builds a demo form and a plain-GL context of one size, checks that both draw the same pixels,
 * and turns paired frame times into benchmark counters. RunBenchmarkMain starts the application,
 * and the benchmarks then fetch pairs through SizedPair, which creates and checks each size once
 * and caches it, with a failed check kept as text in Problem. GL calls act on whichever context is
 * current, so the order in which contexts are made current matters throughout. Cached pairs must
 * be released before the application destroys its forms.
 */
#include "BenchSupport.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>

#include "Forms.h"

// --- The demo form at a size ------------------------------------------------

namespace {
// The demo's resource, at another client size where one is given.
TFormResource SizedResource(int width, int height) {
  TFormResource resource = Form1Resource();
  // Both dimensions must be positive to take effect; 640 x 0 leaves the resource's width as well
  // as its height unchanged.
  if (width > 0 && height > 0) {
    resource.Width = width;
    resource.Height = height;
  }
  return resource;
}
}  // namespace

TBenchForm1::TBenchForm1(TComponent* AOwner, int width, int height) : TForm1(AOwner, SizedResource(width, height)) {}

void TBenchForm1::RenderFrame() {
  ++FFrames;
  TForm1::RenderFrame();
}

// Press and release share one point, the middle of the client area, so the click involves no drag.
// Perform sends them directly, without the SDL queue.
void TBenchForm1::StopSpin() {
  const LPARAM where = MAKELPARAM(ClientWidth() / 2, ClientHeight() / 2);
  Perform(WM_LBUTTONDOWN, MK_LBUTTON, where);
  Perform(WM_LBUTTONUP, 0, where);
}

// Asking for the window also switches the current GL context to the form's, so a caller that was
// drawing elsewhere must make its own context current again.
SDL_Window* TBenchForm1::Window() { return HasRenderingContext() ? SDL_GL_GetCurrentWindow() : nullptr; }

// --- The baseline's context ---------------------------------------------------

TBaselineContext::TBaselineContext(int width, int height) {
  // The platform's one pixel format, set the same way.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // SDL applies these attributes when it creates a window and context, so they have to be set
  // before both calls below.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  FWindow = SDL_CreateWindow("baseline", 0, 0, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!FWindow) throw std::runtime_error(std::string("baseline window: ") + SDL_GetError());
  FContext = SDL_GL_CreateContext(FWindow);
  if (!FContext) throw std::runtime_error(std::string("baseline context: ") + SDL_GetError());
  // The state set-up issues GL calls at once and needs this context to be current.
  MakeCurrent();
  SetupBaselineState(width, height);
}

TBaselineContext::~TBaselineContext() {
  // The context is released first if it is still current, then deleted before the window it was
  // created for.
  if (SDL_GL_GetCurrentContext() == FContext) SDL_GL_MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(FContext);
  SDL_DestroyWindow(FWindow);
}

void TBaselineContext::MakeCurrent() {
  SDL_GL_MakeCurrent(FWindow, FContext);
  // The swap interval belongs to the current context, so it is set after the switch. Zero keeps a
  // buffer swap from waiting for the display's refresh, which would otherwise swamp the frame
  // times.
  SDL_GL_SetSwapInterval(0);
}

// --- Checks -------------------------------------------------------------------

std::string DrawableMismatch(int width, int height) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The sizes start at 0, so a query that writes nothing shows up as a mismatch.
  EGLint surfaceWidth = 0, surfaceHeight = 0;
  const EGLDisplay display = eglGetCurrentDisplay();
  const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
  eglQuerySurface(display, surface, EGL_WIDTH, &surfaceWidth);
  eglQuerySurface(display, surface, EGL_HEIGHT, &surfaceHeight);
  if (viewport[2] == width && viewport[3] == height && surfaceWidth == width && surfaceHeight == height) return {};
  return "viewport " + std::to_string(viewport[2]) + "x" + std::to_string(viewport[3]) + ", surface " +
         std::to_string(surfaceWidth) + "x" + std::to_string(surfaceHeight);
}

std::vector<std::uint8_t> ReadFrame(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
  // Rows are packed without padding to fit the buffer. With GL's default alignment of 4, a row 870
  // pixels wide would take 2612 bytes instead of 2610 and the read would run past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

long DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // Frames of unequal size give -1, which callers testing for nonzero also treat as a difference.
  if (a.size() != b.size()) return -1;
  long differing = 0;
  for (std::size_t i = 0; i + 2 < a.size(); i += 3)
    if (std::memcmp(&a[i], &b[i], 3) != 0) ++differing;
  return differing;
}

namespace {

// The value below which the fraction q of the values lie.
double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  // The position is truncated, not interpolated: for four values and q = 0.5, 0.5 * 3 = 1.5 gives
  // index 1, the lower of the middle two. The vector is taken by value because nth_element
  // reorders it.
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

// The half-width of the 95 % confidence interval of a median: the standard
// error of a median, 1.2533 sigma / sqrt(n), with sigma estimated from the
// interquartile range (robust against the odd frame the machine delays).
double MedianConfidence(const std::vector<double>& values) {
  if (values.size() < 2) return 0;
  // The interquartile range of a normal distribution is about 1.349 sigma. With a range of 1.349
  // and 100 values, sigma is 1 and the half-width is 1.96 * 1.2533 / 10, about 0.246.
  const double sigma = (Quantile(values, 0.75) - Quantile(values, 0.25)) / 1.349;
  return 1.96 * 1.2533 * sigma / std::sqrt(static_cast<double>(values.size()));
}

}  // namespace

void TPairedFrames::Report(benchmark::State& state) const {
  const double ours = Median(FOurs);
  const double baseline = Median(FBaseline);
  std::vector<double> differences(FOurs.size());
  // Index i means the same place in the same round on both sides, because each round appends
  // kBlock - 1 times to each vector. This pairing cancels slow drifts of the machine.
  for (std::size_t i = 0; i < FOurs.size(); ++i) differences[i] = FOurs[i] - FBaseline[i];
  state.counters["ours_us"] = ours;
  state.counters["baseline_us"] = baseline;
  state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
  // Times are kept in microseconds, hence the factor 1000 for nanoseconds.
  state.counters["diff_ns"] = Median(differences) * 1000;
  state.counters["diff_ci_ns"] = MedianConfidence(differences) * 1000;
  state.counters["frames"] = static_cast<double>(FOurs.size());
}

namespace {

std::map<std::pair<int, int>, TSizedPair>& Pairs() {
  // Map entries stay where they are when others are added, so references handed out by SizedPair
  // remain valid until the map is cleared.
  static std::map<std::pair<int, int>, TSizedPair> pairs;
  return pairs;
}

// Draws one frame on each side, which also compiles what the driver
// compiles on first use, and compares sizes and pixels. The frames are
// drawn from the same camera, so they must match exactly.
std::string CheckPair(TSizedPair& pair) {
  const int w = pair.Width, h = pair.Height;
  pair.Form->RenderFrame();
  std::string problem = DrawableMismatch(w, h);
  if (!problem.empty()) return "demo form: " + problem;
  if (pair.Form->ClientWidth() != w || pair.Form->ClientHeight() != h)
    return "demo form: client size " + std::to_string(pair.Form->ClientWidth()) + "x" +
           std::to_string(pair.Form->ClientHeight());
  const auto ours = ReadFrame(w, h);

  // The baseline's calls in the form's context, then in its own.
  DrawBaselineFrame(pair.Form->Window(), {});
  long differing = DifferingPixels(ours, ReadFrame(w, h));
  if (differing != 0)
    return std::to_string(differing) + " pixels differ between the demo form and the baseline in its context";
  // Window() above left the form's context current, so the baseline's must be selected before its
  // frame is drawn and read.
  pair.Baseline->MakeCurrent();
  pair.Baseline->DrawFrame({});
  problem = DrawableMismatch(w, h);
  if (!problem.empty()) return "baseline: " + problem;
  differing = DifferingPixels(ours, ReadFrame(w, h));
  if (differing != 0)
    return std::to_string(differing) + " pixels differ between the demo form and the baseline in its own context";
  return {};
}

}  // namespace

TSizedPair& SizedPair(int width, int height) {
  auto& pairs = Pairs();
  const auto key = std::make_pair(width, height);
  auto found = pairs.find(key);
  if (found != pairs.end()) return found->second;

  TSizedPair pair{width, height, nullptr, nullptr, {}};
  pair.Form.reset(NewForm<TBenchForm1>(nullptr, width, height));
  // The spin has to stop before the check, since the baseline draws with all camera values at 0
  // and a turning form would not match it.
  pair.Form->StopSpin();
  pair.Baseline = std::make_unique<TBaselineContext>(width, height);
  pair.Problem = CheckPair(pair);
  if (!pair.Problem.empty()) std::fprintf(stderr, "%dx%d: %s\n", width, height, pair.Problem.c_str());
  // A pair that failed its check is stored too, so the failure is printed once per size and
  // callers must look at Problem before measuring.
  return pairs.emplace(key, std::move(pair)).first->second;
}

// --- The drag ------------------------------------------------------------------

TSizedPair& DemoSizedPair() {
  static const TFormResource resource = Form1Resource();
  // Passing the real size rather than 0 x 0 makes this share its cache entry with a SizedPair call
  // for the same size.
  return SizedPair(resource.Width, resource.Height);
}

namespace {

SDL_Event MouseEvent(Uint32 type, SDL_Window* window) {
  SDL_Event e{};
  e.type = type;
  e.common.timestamp = SDL_GetTicks();
  if (type == SDL_MOUSEMOTION)
    e.motion.windowID = SDL_GetWindowID(window);
  else
    e.button.windowID = SDL_GetWindowID(window);
  return e;
}

}  // namespace

SDL_Event DragMotion(SDL_Window* window, int x, Uint32 buttons) {
  SDL_Event e = MouseEvent(SDL_MOUSEMOTION, window);
  e.motion.state = buttons;
  e.motion.x = x;
  e.motion.y = kDragY;
  // The relative step follows from the target: a move to 405 came from 400 and gives +5, a move
  // back to 400 gives -5.
  e.motion.xrel = x == kDragX ? -kDragStep : kDragStep;
  return e;
}

TSizedPair& DraggedDemoForm() {
  TSizedPair& pair = DemoSizedPair();
  // The static initializer runs once per program, so later calls return the pair without pressing
  // again.
  static const bool pressed = [&pair] {
    SDL_Event press = MouseEvent(SDL_MOUSEBUTTONDOWN, pair.Form->Window());
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 1;
    press.button.x = kDragX;
    press.button.y = kDragY;
    SDL_PushEvent(&press);
    // The press is handled here, so the button is already down when the first motion is pushed.
    Application->ProcessMessages();
    return true;
  }();
  (void)pressed;
  return pair;
}

int RunBenchmarkMain(int argc, char** argv) {
  // The driver must be chosen before the application is initialized, and the last argument
  // overrides any value already in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Application->Initialize();
  if (argc == 2 && std::strcmp(argv[1], "--renderer") == 0) {
    // glGetString needs a current context, which this small one supplies.
    TBaselineContext context(16, 16);
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; whatever is left is an error and ends the
  // program with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Forms and contexts go before the application shuts SDL down.
  Pairs().clear();
  Application->DestroyForms();
  return 0;
}
