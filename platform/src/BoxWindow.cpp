// The platform's own message box window; its nested loop is the message
// loop's (RunModalLoop, MessageLoop.cpp).
//
// The box is an SDL window with a software renderer, so it needs no GL
// context of its own and looks the same on X11 and Wayland. Creating the
// software renderer may make or drop a GL context behind our back (SDL
// tests for an accelerated framebuffer, and on Wayland draws the window's
// surface through GL): every GL user of the platform makes its own context
// current before drawing, and the one current when the box opened is made
// current again once the box is up.
//
// Order matters: the renderer is created before the window is shown, and
// the box is made modal for its owner only once shown (X11 drops, and
// Wayland refuses, a parent set on a hidden window).
#include "BoxWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Backend.h"
#include "BoxFont.h"
#include "BoxIcon.h"
#include "BoxLayout.h"
#include "OffscreenDrawable.h"
#include "X11Dialog.h"

namespace backend {

namespace {

constexpr int kFontPixels = 13;  // DejaVu Sans at 10 pt on a 96 dpi screen
constexpr const char* kButtonLabel = "OK";

constexpr SDL_Color kBackground{242, 242, 242, 255};
constexpr SDL_Color kText{26, 26, 26, 255};
constexpr SDL_Color kButtonFace{253, 253, 253, 255};
constexpr SDL_Color kButtonPressed{218, 218, 218, 255};
constexpr SDL_Color kFocus{53, 116, 196, 255};

class TBoxWindow;

// The registries are never destroyed: nothing of ours runs in static
// destruction, and a box asked for late still finds them.
std::vector<TBoxWindow*>& OpenBoxes() {
  static auto* boxes = new std::vector<TBoxWindow*>;
  return *boxes;
}

// Box windows that could not be destroyed safely (see DestroySdlWindow):
// kept hidden and reused by the next box.
std::vector<SDL_Window*>& SpareWindows() {
  static auto* windows = new std::vector<SDL_Window*>;
  return *windows;
}

SDL_Texture* TakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  return texture;
}

struct TTextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TTexture = std::unique_ptr<SDL_Texture, TTextureDeleter>;

struct TRendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using TRenderer = std::unique_ptr<SDL_Renderer, TRendererDeleter>;

// A box's window. One that cannot be destroyed safely (see
// DestroySdlWindow) is kept hidden for the next box.
struct TBoxWindowDeleter {
  void operator()(SDL_Window* w) const {
    if (!DestroySdlWindow(w)) SpareWindows().push_back(w);
  }
};
using TWindow = std::unique_ptr<SDL_Window, TBoxWindowDeleter>;

bool gFailAfterWindow = false;

class TBoxWindow {
 public:
  explicit TBoxWindow(const TMessageBoxRequest& request);
  TBoxWindow(const TBoxWindow&) = delete;
  TBoxWindow& operator=(const TBoxWindow&) = delete;

  Uint32 Id() const { return FId; }
  SDL_Point ButtonCentre() const;
  bool Closed() const { return FClosed; }
  SDL_Window* Window() const { return FWindow.get(); }
  // Handles an event for the box's window.
  void Handle(const SDL_Event& e);

 private:
  double Scale() const;
  bool Build(double scale);
  void Fit();
  void Paint();
  bool OnButton(int x, int y) const;
  void Close() { FClosed = true; }

  // Destroyed in the reverse order: the textures, the renderer (which holds
  // the window's surface), the window, SDL2_ttf.
  TMessageBoxRequest FRequest;
  TTtfUse FTtf;
  std::string FFontPath;
  std::vector<std::string> FLines;
  TWindow FWindow;
  TRenderer FRenderer;
  Uint32 FId = 0;
  bool FClosed = false;
  bool FPressed = false;  // the left button went down on OK and is held
  double FScale = 0;      // the scale the textures and layout were built for
  TBoxLayout FLayout;
  std::vector<TTexture> FLineTextures;
  TTexture FLabel;
  TTexture FIcon;
};

TBoxWindow::TBoxWindow(const TMessageBoxRequest& request) : FRequest(request), FLines(SplitLines(request.Text)) {
  if (!FTtf.Ok()) throw EBoxUnavailable(std::string("cannot start SDL2_ttf: ") + TTF_GetError());
  FFontPath = BoxFontPath();
  if (FFontPath.empty()) throw EBoxUnavailable("DejaVu Sans not found (install fonts-dejavu-core)");

  HGLRC context = wglGetCurrentContext();
  SDL_Window* contextWindow = context ? SDL_GL_GetCurrentWindow() : nullptr;

  // Sized for scale 1 first; a high-density drawable is found once the
  // renderer exists, and the box is sized again for it.
  if (!Build(1.0)) throw EBoxUnavailable("cannot open " + FFontPath + ": " + TTF_GetError());
  SDL_Window* owner = request.Owner ? request.Owner->Window : nullptr;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (owner) {
    int ox = 0, oy = 0, ow = 0, oh = 0;
    SDL_GetWindowPosition(owner, &ox, &oy);
    SDL_GetWindowSize(owner, &ow, &oh);
    // The window manager puts the box's frame where asked; the box's frame
    // is taken to be like its owner's, so both are centred.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(owner, &top, &left, &bottom, &right) != 0) top = left = 0;
    x = ox - left + (ow - FLayout.Width) / 2;
    y = oy - top + (oh - FLayout.Height) / 2;
  }
  if (!SpareWindows().empty()) {
    FWindow.reset(SpareWindows().back());
    SpareWindows().pop_back();
    SDL_SetWindowTitle(FWindow.get(), request.Caption.c_str());
    SDL_SetWindowSize(FWindow.get(), FLayout.Width, FLayout.Height);
    SDL_SetWindowPosition(FWindow.get(), x, y);
  } else {
    FWindow.reset(SDL_CreateWindow(request.Caption.c_str(), x, y, FLayout.Width, FLayout.Height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SKIP_TASKBAR));
  }
  if (!FWindow) throw EBoxUnavailable(std::string("cannot create the box's window: ") + SDL_GetError());
  FId = SDL_GetWindowID(FWindow.get());
  FRenderer.reset(SDL_CreateRenderer(FWindow.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!FRenderer) throw EBoxUnavailable(std::string("cannot create the box's renderer: ") + SDL_GetError());
  // Not resizable (made without SDL_WINDOW_RESIZABLE), and a dialog to the
  // window manager before it is mapped; only now, as making the renderer may
  // have made the window again.
  MarkAsDialog(FWindow.get());
  Fit();
  SDL_ShowWindow(FWindow.get());
  if (owner) SDL_SetWindowModalFor(FWindow.get(), owner);
  SDL_RaiseWindow(FWindow.get());
  if (context && contextWindow) MakeGlCurrent(contextWindow, context->Context);
  Paint();
}

double TBoxWindow::Scale() const {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(FWindow.get(), &w, &h);
  if (SDL_GetRendererOutputSize(FRenderer.get(), &pw, &ph) != 0 || w <= 0 || pw <= 0) return 1.0;
  // Whole and half steps only: a surface caught between two sizes must not
  // make the text a pixel larger or smaller.
  return std::max(1.0, std::round(2.0 * pw / w) / 2.0);
}

bool TBoxWindow::Build(double scale) {
  const TFont owned = OpenBoxFont(FFontPath, static_cast<int>(std::lround(kFontPixels * scale)));
  if (!owned) return false;
  TTF_Font* font = owned.get();
  std::vector<int> widths;
  for (const std::string& line : FLines) {
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
    widths.push_back(w);
  }
  int labelWidth = 0, labelHeight = 0;
  TTF_SizeUTF8(font, kButtonLabel, &labelWidth, &labelHeight);
  const bool icon = (FRequest.Type & 0xF0) != 0;
  FLayout = LayoutBox(widths, BoxMetrics(TTF_FontLineSkip(font), labelWidth, icon, scale));
  FScale = scale;

  FLineTextures.clear();
  FLabel.reset();
  FIcon.reset();
  if (FRenderer) {
    SDL_Renderer* r = FRenderer.get();
    for (const std::string& line : FLines)
      FLineTextures.emplace_back(line.empty() ? nullptr
                                              : TakeTexture(r, TTF_RenderUTF8_Blended(font, line.c_str(), kText)));
    FLabel.reset(TakeTexture(r, TTF_RenderUTF8_Blended(font, kButtonLabel, kText)));
    if (icon) FIcon.reset(TakeTexture(r, DrawBoxIcon(FRequest.Type, FLayout.Icon.W)));
    if (gFailAfterWindow) {
      gFailAfterWindow = false;
      throw EBoxUnavailable("the box failed after its window (test)");
    }
  }
  return true;
}

// Builds the text and the layout for the drawable's scale, when not built
// for it yet, and sizes the window to fit.
void TBoxWindow::Fit() {
  const double scale = Scale();
  if (scale == FScale && FLabel) return;
  if (!Build(scale)) return;
  // The window, in window coordinates, for the layout in pixels.
  const int w = static_cast<int>(std::ceil(FLayout.Width / scale));
  const int h = static_cast<int>(std::ceil(FLayout.Height / scale));
  int cw = 0, ch = 0;
  SDL_GetWindowSize(FWindow.get(), &cw, &ch);
  if (cw != w || ch != h) SDL_SetWindowSize(FWindow.get(), w, h);
}

void SetColour(SDL_Renderer* r, SDL_Color c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }

void FrameRect(SDL_Renderer* r, const SDL_Rect& rect, int thickness) {
  for (int i = 0; i < thickness; ++i) {
    const SDL_Rect ring{rect.x + i, rect.y + i, rect.w - 2 * i, rect.h - 2 * i};
    SDL_RenderDrawRect(r, &ring);
  }
}

void Copy(SDL_Renderer* r, SDL_Texture* t, int x, int y) {
  if (!t) return;
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  const SDL_Rect to{x, y, w, h};
  SDL_RenderCopy(r, t, nullptr, &to);
}

void TBoxWindow::Paint() {
  Fit();
  SDL_Renderer* r = FRenderer.get();
  SetColour(r, kBackground);
  SDL_RenderClear(r);
  if (FIcon) {
    const SDL_Rect to{FLayout.Icon.X, FLayout.Icon.Y, FLayout.Icon.W, FLayout.Icon.H};
    SDL_RenderCopy(r, FIcon.get(), nullptr, &to);
  }
  for (std::size_t i = 0; i < FLineTextures.size() && i < FLayout.Lines.size(); ++i)
    Copy(r, FLineTextures[i].get(), FLayout.Lines[i].X, FLayout.Lines[i].Y);

  const TBoxRect& b = FLayout.Button;
  const SDL_Rect button{b.X, b.Y, b.W, b.H};
  const int line = std::max(1, static_cast<int>(std::lround(FScale)));
  SetColour(r, FPressed ? kButtonPressed : kButtonFace);
  SDL_RenderFillRect(r, &button);
  // The button has the keyboard focus: a ring in the accent colour.
  SetColour(r, kFocus);
  FrameRect(r, button, 2 * line);
  if (FLabel) {
    int w = 0, h = 0;
    SDL_QueryTexture(FLabel.get(), nullptr, nullptr, &w, &h);
    Copy(r, FLabel.get(), b.X + (b.W - w) / 2, b.Y + (b.H - h) / 2);
  }
  SDL_RenderPresent(r);
}

bool TBoxWindow::OnButton(int x, int y) const {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(FWindow.get(), &w, &h);
  SDL_GetRendererOutputSize(FRenderer.get(), &pw, &ph);
  const double sx = w > 0 && pw > 0 ? static_cast<double>(pw) / w : 1.0;
  const double sy = h > 0 && ph > 0 ? static_cast<double>(ph) / h : 1.0;
  return FLayout.Button.Contains(static_cast<int>(x * sx), static_cast<int>(y * sy));
}

SDL_Point TBoxWindow::ButtonCentre() const {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(FWindow.get(), &w, &h);
  SDL_GetRendererOutputSize(FRenderer.get(), &pw, &ph);
  const TBoxRect& b = FLayout.Button;
  const double sx = w > 0 && pw > 0 ? static_cast<double>(pw) / w : 1.0;
  const double sy = h > 0 && ph > 0 ? static_cast<double>(ph) / h : 1.0;
  return {static_cast<int>((b.X + b.W / 2.0) / sx), static_cast<int>((b.Y + b.H / 2.0) / sy)};
}

void TBoxWindow::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Close(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED: Paint(); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
        case SDLK_ESCAPE: Close(); break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && OnButton(e.button.x, e.button.y)) {
        FPressed = true;
        Paint();
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !FPressed) break;
      FPressed = false;
      if (OnButton(e.button.x, e.button.y))
        Close();
      else
        Paint();
      break;
    default: break;
  }
}

// The box's registration in the open boxes, for its life.
class TOpenBox {
 public:
  explicit TOpenBox(TBoxWindow& box) : FBox(box) { OpenBoxes().push_back(&box); }
  ~TOpenBox() {
    std::erase(OpenBoxes(), &FBox);
    NoteBoxClosed();
  }
  TOpenBox(const TOpenBox&) = delete;
  TOpenBox& operator=(const TOpenBox&) = delete;

 private:
  TBoxWindow& FBox;
};

}  // namespace

void FailNextBoxAfterItsWindow() { gFailAfterWindow = true; }

int ShowBoxWindow(const TMessageBoxRequest& request) {
  TBoxWindow box(request);
  const TOpenBox open(box);
  RunModalLoop([&] { return box.Closed() || Application->Terminated(); });
  return IDOK;
}

SDL_Point OpenBoxButtonCentre() { return OpenBoxes().empty() ? SDL_Point{0, 0} : OpenBoxes().back()->ButtonCentre(); }

Uint32 OpenBoxWindowId() { return OpenBoxes().empty() ? 0 : OpenBoxes().back()->Id(); }

bool DispatchToOpenBox(const SDL_Event& event, Uint32 windowId) {
  for (TBoxWindow* box : OpenBoxes())
    if (box->Id() == windowId) {
      box->Handle(event);
      return true;
    }
  return false;
}

bool IsSpareBoxWindow(Uint32 windowId) {
  for (SDL_Window* spare : SpareWindows())
    if (SDL_GetWindowID(spare) == windowId) return true;
  return false;
}

void ForgetSpareBoxWindows() { SpareWindows().clear(); }

SDL_Window* NewestOpenBoxWindow() { return OpenBoxes().empty() ? nullptr : OpenBoxes().back()->Window(); }

}  // namespace backend
