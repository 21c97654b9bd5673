/// \file
/// The component model the forms stand on: objects, owned components, event
/// types, the shift state of input events and colours. Everything here lives
/// on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "Messages.h"

class TScreen;

/// The root of the class tree: not copyable, destroyed through any base.
class TObject {
 public:
  /// The Win32 boolean (Messages.h), which is not declared at global scope,
  /// as a member, so that the code of every form and component names it
  /// unqualified.
  using BOOL = winapi::BOOL;
  /// The screen object (Forms.h), likewise: <X11/Xlib.h> declares a type
  /// Screen at global scope.
  static TScreen* const Screen;

  /// An object.
  TObject() = default;
  /// Objects are not copied.
  TObject(const TObject&) = delete;
  /// Objects are not assigned.
  /// \return never
  TObject& operator=(const TObject&) = delete;
  /// Destroys the object.
  virtual ~TObject() = default;
};

/// A component is destroyed by its owner: destroying an owner destroys every
/// component it still owns, newest first. A component destroyed earlier
/// removes itself from its owner's list.
class TComponent : public TObject {
 public:
  /// A component owned by AOwner.
  /// \param AOwner the owner that destroys it, or null for one the caller
  ///        destroys
  explicit TComponent(TComponent* AOwner);
  /// Destroys the components it still owns, newest first, and leaves its
  /// owner's list.
  ~TComponent() override;

  /// The owner.
  /// \return the owner given to the constructor, or null
  TComponent* Owner() const { return FOwner; }
  /// The components this one owns.
  /// \return how many it owns now
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }

 protected:
  /// Destroys every component this one owns, newest first.
  void DestroyComponents();

 private:
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
};

/// Modifier keys and mouse buttons held during an input event: Shift, Alt,
/// Ctrl, the left, right and middle buttons, and a double click.
/// @{
enum class TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
/// @}

/// A set of TShiftStateItem: what was held during an input event.
class TShiftState {
 public:
  /// The empty set.
  constexpr TShiftState() = default;
  /// A set of the given items.
  /// \param items the items held
  constexpr TShiftState(std::initializer_list<TShiftStateItem> items) {
    for (auto i : items) FBits |= Bit(i);
  }
  /// Whether an item is in the set.
  /// \param i the item
  /// \return true when it was held
  constexpr bool Contains(TShiftStateItem i) const { return (FBits & Bit(i)) != 0; }
  /// Whether nothing was held.
  /// \return true for the empty set
  constexpr bool Empty() const { return FBits == 0; }
  /// Adds an item.
  /// \param i the item
  /// \return this set
  constexpr TShiftState& operator<<(TShiftStateItem i) {
    FBits |= Bit(i);
    return *this;
  }
  /// Whether two sets hold the same items.
  /// \return true when they do
  constexpr bool operator==(const TShiftState&) const = default;

 private:
  static constexpr std::uint8_t Bit(TShiftStateItem i) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(i));
  }
  std::uint8_t FBits = 0;
};

/// An event handler that is told only who sent it (TTimer::OnTimer).
using TNotifyEvent = std::function<void(TObject* Sender)>;
/// A key event handler (TForm::OnKeyDown): the virtual key, which the
/// handler may set to 0 to keep it from the rest of the window procedure,
/// and the shift state.
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

/// A colour, 0x00BBGGRR. Values with a non-zero top byte are system-colour
/// codes.
using TColor = std::int32_t;
/// Colours: black, and the system colours of window text and of a button's
/// face (what a form's resource names).
/// @{
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
/// @}
