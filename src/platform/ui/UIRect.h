// UIRect: the layout rectangle of an on-screen element, placed by anchors in its parent's rectangle.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

/// Layout of a UI object, in reference pixels with y up (anchor (0, 0) = the parent's bottom-left
/// corner, (1, 1) = its top-right). The rectangle is:
///   anchor box  = the parent's rect between anchorMin and anchorMax
///   size        = anchor box size + sizeDelta
///   pivot point = lerp(anchor box min, max, pivot) + anchoredPosition + transform local position.xy
///   rect        = size placed so that `pivot` (0..1 inside the rect) sits on the pivot point.
/// The object's transform then scales (local scale x, y) and turns (local rotation about z) the
/// rectangle and its children about the pivot, so tweens of the transform move controls too.
/// An object under a canvas without a UIRect covers its parent's rectangle.
class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  /// Anchors at one point of the parent (both anchors and the pivot), with a fixed size.
  void Place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
  }
  /// Fills the parent with `inset` reference pixels of margin on every side.
  void Stretch(float inset = 0) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {0, 0};
    sizeDelta = {-2 * inset, -2 * inset};
  }
};

}  // namespace platform
