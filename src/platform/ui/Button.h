// Button: a control that runs an action when the pointer is pressed and released over it.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace platform {

/// Put on an object with a raycast-target Image (or with such elements below it). The front-most
/// element under the pointer belongs to the nearest Button at or above it. The action runs when
/// the pointer is released over the same button it was pressed on, in the frame of the release,
/// after Update (before animators advance). A non-interactable button never fires and never looks
/// pressed, but it still blocks the pointer. The tints multiply the colours of the whole subtree.
class Button : public Component {
 public:
  bool interactable = true;
  /// Bound by content; may be empty.
  std::function<void()> onClick;

  Color normalTint{1, 1, 1, 1};
  Color pressedTint{0.82f, 0.82f, 0.82f, 1};
  Color disabledTint{0.5f, 0.5f, 0.5f, 0.8f};
  /// Scale of the subtree about the pivot while pressed (the pointer held over it).
  float pressedScale = 0.94f;

  /// True while the pointer that pressed this button is held over it.
  bool isPressed() const;
  /// The tint the button shows now.
  Color CurrentTint() const;
  /// Runs the action as a click would (harness and keyboard paths); nothing when not interactable.
  void Click();

 protected:
  void OnAttached() override;
};

}  // namespace platform
