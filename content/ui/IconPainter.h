// IconPainter: draws small anti-aliased pictures (shapes, rings, strokes) into RGBA textures for the
// interface's sprites: coin, padlocks, cell frames, switches, gear.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Sprite.h"

namespace trubelix::content {

/// A picture of width × height pixels, y down, in straight-alpha RGBA floats. Every shape is drawn
/// "over" what is there, with one pixel of soft edge.
class IconPainter {
 public:
  IconPainter(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  /// Rectangle centred at `center` with half extents `half`, corners rounded by `radius`.
  void RoundedRect(platform::Vec2 center, platform::Vec2 half, float radius, platform::Vec4 color);
  /// Outline of the same rectangle, `thickness` pixels wide, centred on its edge.
  void RoundedRectRing(platform::Vec2 center, platform::Vec2 half, float radius, float thickness, platform::Vec4 color);
  void Circle(platform::Vec2 center, float radius, platform::Vec4 color);
  /// A ring of mean radius `radius`; optionally only the arc between two angles (degrees, 0 = +x,
  /// counter-clockwise as seen with y up).
  void Ring(platform::Vec2 center, float radius, float thickness, platform::Vec4 color, float fromDeg = 0,
            float toDeg = 360);
  /// A stroke with round ends from a to b.
  void Line(platform::Vec2 a, platform::Vec2 b, float thickness, platform::Vec4 color);
  /// A filled convex polygon (points in either winding).
  void Polygon(const std::vector<platform::Vec2>& points, platform::Vec4 color);

  /// The picture as a shared sprite texture.
  std::shared_ptr<const platform::SpriteTexture> Texture() const;
  /// The picture as a textured sprite named `name`.
  platform::Sprite ToSprite(std::string name) const;

 private:
  template <class Dist>
  void Fill(platform::Vec2 lo, platform::Vec2 hi, platform::Vec4 color, Dist&& distance);
  void Blend(int x, int y, platform::Vec4 color, float coverage);

  int width_;
  int height_;
  std::vector<platform::Vec4> pixels_;
};

}  // namespace trubelix::content
