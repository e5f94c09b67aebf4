// Canvas scaling and registration with the world's UISystem.
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/ui/UISystem.h"

namespace platform {

// Picks the canvas scale and registers attached canvases; with Shrink, a 1080×2400 screen against
// 1080×1920 gives min(1, 1.25) = 1.
float Canvas::ScaleFor(Vec2 screen) const {
  const Vec2 ref(std::max(referenceResolution.x, 1.0f), std::max(referenceResolution.y, 1.0f));
  float s = 1;
  switch (scaleMode) {
    case CanvasScaleMode::Shrink: s = std::min(screen.x / ref.x, screen.y / ref.y); break;
    case CanvasScaleMode::MatchWidth: s = screen.x / ref.x; break;
    case CanvasScaleMode::MatchHeight: s = screen.y / ref.y; break;
    case CanvasScaleMode::ConstantPixelSize: s = constantScale; break;
  }
  // SizeFor divides by this result, so a zero screen size or constantScale must not yield zero.
  return std::max(s, 1e-4f);
}

void Canvas::OnAttached() { world().Get<UISystem>().RegisterCanvas(*this); }

}  // namespace platform
