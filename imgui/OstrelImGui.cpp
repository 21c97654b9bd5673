// TOstrelImGui: the viewer's ImGui context, fed from the platform's
// messages, and the panels drawn by ImGui's OpenGL 2 renderer in the pass
// after the overlay.
#include "OstrelImGui.h"

#include <GL/gl.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <string>

#include "Clipbrd.h"
#include "Glyphs.h"
#include "glstate/GlState.h"

namespace {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The interface font's ranges: Latin with the Polish letters, and the
// punctuation of Polish texts (dashes, quotes, ellipsis).
constexpr ImWchar kRanges[] = {0x0020, 0x017F, 0x2013, 0x2026, 0};

// ImGui's clipboard is the platform's.
const char* GetClipboard(void*) {
  static std::string text;
  text = Clipboard()->AsText();
  return text.c_str();
}
void SetClipboard(void*, const char* text) { Clipboard()->SetAsText(text); }

// Which of ImGui's mouse buttons a message is about, or -1.
int ButtonOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return 2;
    default: return -1;
  }
}

bool IsPress(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
         msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}

// The context current for the life of one, and the previous one back after.
class TContextScope {
 public:
  explicit TContextScope(ImGuiContext* context) : FPrevious(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~TContextScope() { ImGui::SetCurrentContext(FPrevious); }
  TContextScope(const TContextScope&) = delete;
  TContextScope& operator=(const TContextScope&) = delete;

 private:
  ImGuiContext* FPrevious;
};

}  // namespace

TOstrelImGui::TOstrelImGui(TComponent* AOwner, TFormResource Resource) : TOstrel(AOwner, std::move(Resource)) {}

TOstrelImGui::~TOstrelImGui() {
  if (!FContext) return;
  // The context current before: another viewer's stays current, this one's
  // (the window procedure leaves it current) must not outlive it, or ImGui's
  // next allocation would count itself into freed memory.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(FContext);
  // The renderer's objects live in this viewer's GL context.
  if (FRendererReady && HasRenderingContext()) ImGui_ImplOpenGL2_Shutdown();
  ImGui::DestroyContext(FContext);
  ImGui::SetCurrentContext(previous == FContext ? nullptr : previous);
}

void TOstrelImGui::Create() {
  TOstrel::Create();
  if (!HasRenderingContext()) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  FContext = ImGui::CreateContext();
  ImGui::SetCurrentContext(FContext);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no settings file in the working folder
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;  // a blink would need frames while idle
  io.SetClipboardTextFn = SetClipboard;
  io.GetClipboardTextFn = GetClipboard;
  static constexpr std::pair<ImGuiKey, WORD> kKeys[] = {{ImGuiKey_Tab, VK_TAB},
                                                        {ImGuiKey_LeftArrow, VK_LEFT},
                                                        {ImGuiKey_RightArrow, VK_RIGHT},
                                                        {ImGuiKey_UpArrow, VK_UP},
                                                        {ImGuiKey_DownArrow, VK_DOWN},
                                                        {ImGuiKey_PageUp, VK_PRIOR},
                                                        {ImGuiKey_PageDown, VK_NEXT},
                                                        {ImGuiKey_Home, VK_HOME},
                                                        {ImGuiKey_End, VK_END},
                                                        {ImGuiKey_Insert, VK_INSERT},
                                                        {ImGuiKey_Delete, VK_DELETE},
                                                        {ImGuiKey_Backspace, VK_BACK},
                                                        {ImGuiKey_Space, VK_SPACE},
                                                        {ImGuiKey_Enter, VK_RETURN},
                                                        {ImGuiKey_Escape, VK_ESCAPE},
                                                        {ImGuiKey_A, 'A'},
                                                        {ImGuiKey_C, 'C'},
                                                        {ImGuiKey_V, 'V'},
                                                        {ImGuiKey_X, 'X'},
                                                        {ImGuiKey_Y, 'Y'},
                                                        {ImGuiKey_Z, 'Z'}};
  for (const auto& [key, vk] : kKeys) io.KeyMap[key] = vk;
  const double ratio = WindowPixelRatio(Handle());
  const std::string font = InterfaceFontPath();
  if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.c_str(), static_cast<float>(15 * ratio), nullptr, kRanges))
    io.Fonts->AddFontDefault();
  ImGui::StyleColorsDark();
  ImGui::GetStyle().ScaleAllSizes(static_cast<float>(ratio));
  FRendererReady = ImGui_ImplOpenGL2_Init();
  FLastFrame = Seconds();
  ImGui::SetCurrentContext(previous);
}

bool TOstrelImGui::PanelAt(int X, int Y) const {
  const auto x = static_cast<float>(X), y = static_cast<float>(Y);
  for (const TRect& r : FPanels)
    if (x >= r.X0 && x < r.X1 && y >= r.Y0 && y < r.Y1) return true;
  return false;
}

namespace {
// Whether a text field is being edited now (ImGui's WantTextInput says so
// only from the next frame on).
bool EditingText(const ImGuiContext& g) { return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID; }
}  // namespace

bool TOstrelImGui::PanelsHaveKeyboard() const { return FContext && EditingText(*FContext); }

void TOstrelImGui::RenderFrame() {
  if (FInPanels) {  // a setter called from DrawPanels: once they are done
    FRedrawAsked = true;
    return;
  }
  TOstrel::RenderFrame();
  // What the panels changed shows in one more frame; so does a layout that
  // moved (ImGui sizes a new window over its first frames).
  for (int again = 0; again < 3 && FRedrawAsked; ++again) {
    FRedrawAsked = false;
    TOstrel::RenderFrame();
  }
  FRedrawAsked = false;
}

void TOstrelImGui::Redraw() { RenderFrame(); }

void TOstrelImGui::DrawAfterOverlay() {
  if (!FContext || !FRendererReady || !PassMayDraw()) return;
  const TContextScope scope(FContext);
  ImGuiIO& io = ImGui::GetIO();
  const int width = ClientWidth(), height = ClientHeight();
  if (const TFrameTarget target = FrameTarget(); target.Tile) {
    DrawPanelsInTile(target);
    return;
  }
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);  // client pixels are the drawable's
  const double now = Seconds();
  io.DeltaTime = static_cast<float>(std::max(now - FLastFrame, 1e-4));
  FLastFrame = now;
  // The renderer's font texture is made in the pass's state; the panels
  // are made outside it, so that what DrawPanels changes (fog, lights)
  // stays as a scene's changes do.
  if (!FFontReady) {  // once: the renderer's objects stay
    TSavedGlState saved;
    saved.SetFlatState(width, height);
    ImGui_ImplOpenGL2_NewFrame();
    FFontReady = true;
  }
  ImGui::NewFrame();
  FInPanels = true;
  try {
    DrawPanels();
  } catch (...) {
    FInPanels = false;
    ImGui::EndFrame();
    throw;
  }
  FInPanels = false;
  ImGui::Render();
  {
    TSavedGlState saved;
    if (saved.Saved()) {
      saved.SetFlatState(width, height);
      ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    }
  }
  // A window still hidden is being measured: ImGui shows it a frame later.
  std::vector<TRect> panels;
  for (ImGuiWindow* window : GImGui->Windows) {
    if (!window->Active) continue;
    if (window->Hidden) {
      FRedrawAsked = true;
      continue;
    }
    panels.push_back({window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y});
  }
  const auto same = [](const TRect& a, const TRect& b) {
    return a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1;
  };
  if (!std::equal(panels.begin(), panels.end(), FPanels.begin(), FPanels.end(), same)) FRedrawAsked = true;
  FPanels = std::move(panels);
  // Typed text comes while a field is being edited; otherwise keys stay
  // keys, with no input method in between.
  if (const bool editing = EditingText(*GImGui); editing != FTextInput) {
    FTextInput = editing;
    SetTextInput(Handle(), editing);
    // The field was drawn as it was before this frame ended its editing (or
    // began it): once more, so that it shows as it is.
    FRedrawAsked = true;
  }
}

// A tile of a picture (with PicturesShowInterface) shows the panels of the
// window's last frame, scaled and moved as the picture's overlay is: the
// bound buffer from its corner to the tile's far corner, in client units.
void TOstrelImGui::DrawPanelsInTile(const TFrameTarget& Target) {
  ImDrawData* data = ImGui::GetDrawData();
  if (!FFontReady || !data || !data->Valid) return;
  const ImDrawData kept = *data;
  const auto s = static_cast<float>(Target.Scale);
  // The renderer takes the buffer's pixels as the size times the scale,
  // cut to a whole number: the least size that gives them all.
  const auto units = [s](int pixels) {
    float size = static_cast<float>(pixels) / s;
    while (static_cast<int>(size * s) < pixels) size = std::nextafter(size, 2 * size + 1);
    return size;
  };
  data->DisplayPos = ImVec2(static_cast<float>(Target.Left - Target.BufferX) / s, static_cast<float>(Target.Top) / s);
  data->DisplaySize = ImVec2(units(Target.BufferX + Target.Width), units(Target.BufferY + Target.Height));
  data->FramebufferScale = ImVec2(s, s);
  {
    TSavedGlState saved;
    if (saved.Saved()) {
      saved.SetFlatState(ClientWidth(), ClientHeight());
      ImGui_ImplOpenGL2_RenderDrawData(data);
    }
  }
  *data = kept;
}

void TOstrelImGui::WndProc(TMessage& Message) {
  if (!FContext) {
    TOstrel::WndProc(Message);
    return;
  }
  ImGuiIO& io = [this]() -> ImGuiIO& {
    ImGui::SetCurrentContext(FContext);
    return ImGui::GetIO();
  }();
  const UINT msg = Message.Msg;
  const auto x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  if (msg == WM_MOUSEMOVE) {
    io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    const bool over = PanelAt(x, y);
    const bool hoverChanged = over || FOverPanel;
    FOverPanel = over;
    if (FPressOwner == TOwner::Panel) {
      Redraw();
      return;  // a panel's drag: not the camera's
    }
    TOstrel::WndProc(Message);
    if (FPressOwner == TOwner::Nobody && hoverChanged) Redraw();
    return;
  }
  if (const int button = ButtonOf(msg); button >= 0) {
    const bool press = IsPress(msg);
    io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    io.MouseDown[button] = press;
    if (press) {
      if (FPressOwner == TOwner::Nobody) FPressOwner = PanelAt(x, y) ? TOwner::Panel : TOwner::Scene;
      FButtons |= 1u << button;
    } else {
      FButtons &= ~(1u << button);
    }
    const TOwner owner = FPressOwner;
    if (FButtons == 0) FPressOwner = TOwner::Nobody;
    if (owner == TOwner::Panel) {
      Redraw();
      return;
    }
    TOstrel::WndProc(Message);
    // A press on the scene takes a text field's keyboard away.
    if (press && EditingText(*FContext)) Redraw();
    return;
  }
  if (msg == WM_MOUSEWHEEL) {
    // The wheel's own position decides, not the last move: the pointer may
    // have come there with no move of its own (a window moved under it).
    if (FPressOwner != TOwner::Scene && PanelAt(x, y)) {
      io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
      io.MouseWheel += static_cast<float>(GET_WHEEL_DELTA_WPARAM(Message.WParam)) / WHEEL_DELTA;
      Redraw();
      return;
    }
    TOstrel::WndProc(Message);
    return;
  }
  if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) {
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    if (Message.WParam < 512) io.KeysDown[Message.WParam] = down;
    io.KeyShift = (Message.LParam & KF_SHIFT) != 0;
    io.KeyCtrl = (Message.LParam & KF_CONTROL) != 0;
    io.KeyAlt = (Message.LParam & KF_ALTDOWN) != 0;
    if (EditingText(*FContext)) {
      Redraw();
      return;  // the field's key: not the viewer's, nor the framework's
    }
    TOstrel::WndProc(Message);
    return;
  }
  if (msg == WM_UNICHAR) {
    if (EditingText(*FContext)) {
      io.AddInputCharacter(static_cast<unsigned int>(Message.WParam));
      Redraw();
      return;
    }
  }
  TOstrel::WndProc(Message);
}
