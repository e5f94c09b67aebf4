// Canvas: the root of a tree of on-screen controls, scaled from the 1080×1920 reference to the screen.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {

/// How a canvas maps reference pixels to screen pixels.
enum class CanvasScaleMode {
  /// scale = min(screen w / ref w, screen h / ref h): the whole reference layout stays visible on
  /// any aspect; the extra room on the longer axis goes to the anchors (the default).
  Shrink,
  MatchWidth,         // scale = screen w / ref w
  MatchHeight,        // scale = screen h / ref h
  ConstantPixelSize,  // scale = constantScale
};

/// Marks the root of a control tree. Every object under it (active, in hierarchy order) is laid out
/// in a rectangle covering the whole screen, in reference pixels with y up. Drawn after the 3D
/// scene; canvases draw in sortOrder (then creation order), each in hierarchy order: later siblings
/// on top. A disabled canvas draws nothing and hides its controls from the pointer. A canvas inside
/// another canvas is laid out as an ordinary part of the outer one.
class Canvas : public Component {
 public:
  static constexpr Vec2 kReferenceResolution{1080, 1920};

  Vec2 referenceResolution = kReferenceResolution;
  CanvasScaleMode scaleMode = CanvasScaleMode::Shrink;
  float constantScale = 1;
  int sortOrder = 0;

  /// Screen pixels per reference pixel for a screen of `screen` pixels.
  float ScaleFor(Vec2 screen) const;
  /// The canvas rectangle size in reference pixels (the screen divided by the scale).
  Vec2 SizeFor(Vec2 screen) const { return screen / ScaleFor(screen); }

 protected:
  void OnAttached() override;
};

}  // namespace platform
