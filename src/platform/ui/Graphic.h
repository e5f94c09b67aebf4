// Graphic: the base of on-screen elements that draw and can be hit by the pointer (Image, Text).
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace platform {

/// An element drawn by the canvas it sits under (the nearest Canvas ancestor). Its rectangle is the
/// object's UIRect (or the parent's rectangle when the object has none).
class Graphic : public Component {
 public:
  /// Straight-alpha RGBA 0..1, multiplied by button tints and group alphas above it.
  Color color{1, 1, 1, 1};
  /// Whether the pointer-over-control query and buttons see this element. An element that is a
  /// target blocks what lies under it, even if it is fully transparent.
  bool raycastTarget = true;

 protected:
  void OnAttached() override;
};

}  // namespace platform
