/// \file
/// Dear ImGui panels over a viewer (the Ostrel::imgui library, pkg-config
/// module ostrel-imgui): TOstrelImGui is a TOstrel whose frames end with the
/// panels its DrawPanels makes, drawn after the overlay by ImGui's OpenGL 2
/// renderer, and whose pointer, wheel, key and text messages reach ImGui
/// first:
/// \code{.unparsed}
///   a press on a panel         belongs to the panel until its release: the
///                              camera neither turns, pans nor stops
///   a press on the scene       belongs to the camera: its drag goes on turning
///                              over a panel
///   the wheel over a panel     scrolls the panel, not the camera: where
///                              the wheel message says the pointer is
///   keys while a text field    go to the field only: neither OnKeyDown nor
///   has the keyboard           the framework's keys see them
///   WM_UNICHAR                 typed characters, into that field: the
///                              window gets them only while a field is
///                              being edited (SetTextInput)
/// \endcode
/// Frames are drawn when input changes what the panels show; nothing runs
/// while idle.
#pragma once

#include <imgui.h>

#include <vector>

#include "Ostrel.h"

/// A viewer with Dear ImGui panels; see the file's description.
class TOstrelImGui : public TOstrel {
 public:
  /// Sets the fields only; NewForm or TApplication::CreateForm runs Create.
  /// \param AOwner the owner that destroys it, or null
  /// \param Resource the window's placement, caption and settings
  explicit TOstrelImGui(TComponent* AOwner, TFormResource Resource = {});
  /// Ends the viewer's ImGui context.
  ~TOstrelImGui() override;

  /// TOstrel's construction, then the viewer's own ImGui context: the
  /// interface font (DejaVu Sans, with the Polish letters) at the window's
  /// pixel ratio, no settings file, the dark style.
  void Create() override;
  /// Draws a frame as TOstrel does, the panels last. A frame asked for
  /// while the panels are being made (a setter called from DrawPanels) is
  /// drawn once they are done.
  void RenderFrame() override;
  /// Hands input to ImGui first and to TOstrel as the file's description
  /// says.
  /// \param Message the message
  void WndProc(TMessage& Message) override;

  /// The panels: ImGui calls (ImGui::Begin ... ImGui::End) made in every
  /// frame, with this viewer's ImGui context current, after the overlay.
  /// The GL state is the frame's as the scene left it; what a panel's
  /// control changes there (fog, a light) stays, as a scene's changes do,
  /// and a frame it asks for (RenderFrame, a setter) is drawn once the
  /// panels are done. The default makes none.
  virtual void DrawPanels() {}

  /// The viewer's ImGui context.
  /// \return the context; null before Create or without a rendering context
  ImGuiContext* Context() const { return FContext; }
  /// Whether a point of the client area lies on a panel shown in the last
  /// frame.
  /// \param X the column, in client pixels
  /// \param Y the row, in client pixels
  /// \return true over a panel
  bool PanelAt(int X, int Y) const;
  /// Whether a text field of the panels has the keyboard.
  /// \return true while keys go to a field
  bool PanelsHaveKeyboard() const;

 protected:
  /// The panels' pass: ImGui's frame and DrawPanels, then their drawing in
  /// the state the overlay draws in, pushed and popped. In a tile of a
  /// picture (PicturesShowInterface) the last frame's panels, laid out for
  /// the picture, without a new ImGui frame.
  void DrawAfterOverlay() override;

 private:
  enum class TOwner { Nobody, Panel, Scene };  // not None: X11 defines it
  struct TRect {
    float X0, Y0, X1, Y1;
  };
  void Redraw();
  void DrawPanelsInTile(const TFrameTarget& Target);

  ImGuiContext* FContext = nullptr;
  bool FRendererReady = false;
  bool FFontReady = false;
  bool FInPanels = false;
  bool FRedrawAsked = false;
  bool FOverPanel = false;
  bool FTextInput = false;  // typed text asked of the window (SetTextInput)
  TOwner FPressOwner = TOwner::Nobody;
  unsigned FButtons = 0;
  double FLastFrame = 0;
  std::vector<TRect> FPanels;
};
