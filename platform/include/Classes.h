// The component model the forms stand on: objects, owned components, event
// types, the shift state of input events and colours.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "Messages.h"

class TScreen;

class TObject {
 public:
  // Names that window-system headers also declare at global scope, and so
  // are not declared there (Messages.h, Forms.h): a member of every object,
  // the code of forms and components names them as before.
  using BOOL = winapi::BOOL;
  static TScreen* const Screen;

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A component is destroyed by its owner: destroying an owner destroys every
// component it still owns, newest first. A component destroyed earlier
// removes itself from its owner's list.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }

 protected:
  // Destroys every component this one owns, newest first.
  void DestroyComponents();

 private:
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
};

// Modifier keys and mouse buttons held during an input event.
enum class TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr TShiftState(std::initializer_list<TShiftStateItem> items) {
    for (auto i : items) FBits |= Bit(i);
  }
  constexpr bool Contains(TShiftStateItem i) const { return (FBits & Bit(i)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TShiftState& operator<<(TShiftStateItem i) {
    FBits |= Bit(i);
    return *this;
  }
  constexpr bool operator==(const TShiftState&) const = default;

 private:
  static constexpr std::uint8_t Bit(TShiftStateItem i) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(i)); }
  std::uint8_t FBits = 0;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

// 0x00BBGGRR. Values with a non-zero top byte are system-colour codes.
using TColor = std::int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
