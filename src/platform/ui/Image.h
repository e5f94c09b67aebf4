// Image: an on-screen element that draws a sprite (shape or texture) tinted by its colour.
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace platform {

/// Draws its sprite over the object's rectangle. A raycast target by default.
class Image : public Graphic {
 public:
  Image() = default;
  explicit Image(Sprite sprite, Color tint = {1, 1, 1, 1}) : sprite_(std::move(sprite)) { color = tint; }

  const Sprite& sprite() const { return sprite_; }
  /// Swaps the sprite (sprites are values; the game keeps the ones it switches between).
  void SetSprite(const Sprite& sprite) { sprite_ = sprite; }

  /// Portion drawn from the left edge, 0..1 (progress bars); the texture is cut, not squeezed.
  float fillAmount = 1;
  /// Textured sprites keep the texture's aspect ratio, centred in the rectangle.
  bool preserveAspect = false;

 private:
  Sprite sprite_;
};

}  // namespace platform
