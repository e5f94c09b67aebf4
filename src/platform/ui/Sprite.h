// Sprites: what an Image draws — a solid shape (rectangle, rounded rectangle, circle/pill) or a
// texture, with an optional border and a vertical shade. Sprites are plain shared values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Color.h"

namespace platform {

/// RGBA8 pixels for textured sprites (row 0 at the top). Immutable once shared; the overlay
/// uploads it on first draw and keeps the GPU copy while any sprite holds it.
struct SpriteTexture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, straight (not premultiplied) alpha

  /// A shared texture from pixels; nullptr when the size does not match the data.
  static std::shared_ptr<const SpriteTexture> Create(int width, int height, std::vector<uint8_t> rgba);
};

/// The outline of a shape sprite.
enum class SpriteShape {
  Rect,
  RoundedRect,  // corners of `cornerRadius` reference pixels
  Circle,       // radius = half the shorter side: a circle on a square, a pill on a long rect
};

/// What an Image draws. Compared by value (the texture by identity).
struct Sprite {
  std::string name;
  SpriteShape shape = SpriteShape::Rect;
  float cornerRadius = 0;  // reference pixels, RoundedRect only (clamped to half the shorter side)
  float borderWidth = 0;   // reference pixels, drawn inside the edge
  Color borderColor{0, 0, 0, 1};
  /// Vertical shading: the top is brightened and the bottom darkened by this fraction (0 = flat).
  float shade = 0;
  /// Optional texture, multiplied by the image colour and clipped to the shape.
  std::shared_ptr<const SpriteTexture> texture;

  bool operator==(const Sprite&) const = default;

  static Sprite Solid(std::string name = "Solid") {
    Sprite s;
    s.name = std::move(name);
    return s;
  }
  static Sprite Rounded(float radius, std::string name = "Rounded") {
    Sprite s;
    s.name = std::move(name);
    s.shape = SpriteShape::RoundedRect;
    s.cornerRadius = radius;
    return s;
  }
  static Sprite Circle(std::string name = "Circle") {
    Sprite s;
    s.name = std::move(name);
    s.shape = SpriteShape::Circle;
    return s;
  }
  static Sprite Textured(std::shared_ptr<const SpriteTexture> texture, std::string name = "Texture") {
    Sprite s;
    s.name = std::move(name);
    s.texture = std::move(texture);
    return s;
  }
};

}  // namespace platform
