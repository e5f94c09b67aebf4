// Sprite textures.
#include "platform/ui/Sprite.h"

namespace platform {

// Turns raw pixels into a shared texture after a size check: 2×2 pixels need exactly 16 bytes.
std::shared_ptr<const SpriteTexture> SpriteTexture::Create(int width, int height, std::vector<uint8_t> rgba) {
  // Widening before multiplying avoids int overflow.
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
  auto t = std::make_shared<SpriteTexture>();
  t->width = width;
  t->height = height;
  t->rgba = std::move(rgba);
  return t;
}

}  // namespace platform
