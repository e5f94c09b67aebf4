// Textures (CPU side).
#include "platform/render/Material.h"

#include <algorithm>

namespace platform {

// Stores RGBA bytes row by row, with filling, pixel access and the checker going through the same
// bounds test. Sizes below 1 become 1. Writing pixels leaves the version alone, so call
// MarkChanged() after editing an uploaded texture.
Texture::Texture(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(size_t(width_) * size_t(height_) * 4) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, fill);
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  // Rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
  for (int k = 0; k < 4; ++k) p[k] = uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return colors::kClear;
  const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, Color a, Color b) {
  auto t = std::make_shared<Texture>(size, size);
  // Integer division: 10 pixels with 4 cells gives 2 pixel squares, so five fit across.
  const int cell = std::max(1, size / std::max(1, cells));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
  return t;
}

}  // namespace platform
