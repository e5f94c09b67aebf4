// IconPainter: signed-distance shapes rasterised into RGBA sprite textures.
#include "content/ui/IconPainter.h"

#include <algorithm>
#include <cmath>

namespace trubelix::content {

using platform::Vec2;
using platform::Vec3;
using platform::Vec4;

namespace {

// Negative inside, zero on the edge, positive outside, in pixels. Symmetry folds the point into
// one quadrant, then the box shrunk by the radius is measured and the radius taken off again. With
// half (10, 6) and radius 2, the point (13, 0) gives q = (5, -4) and a distance of 5 - 2 = 3.
float RoundedBoxDistance(Vec2 p, Vec2 half, float radius) {
  radius = std::min({radius, half.x, half.y});
  const Vec2 q = glm::abs(p) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 pa = p - a, ba = b - a;
  const float len2 = glm::dot(ba, ba);
  // A segment of zero length has no direction; h = 0 then measures to the point a, so a line from
  // a point to itself draws a dot.
  const float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(pa - ba * h);
}

// Angle of v in degrees in [0, 360), counter-clockwise with y up (the picture's y points down).
float AngleDeg(Vec2 v) {
  float a = std::atan2(-v.y, v.x) * platform::kRad2Deg;
  return a < 0 ? a + 360 : a;
}

}  // namespace

IconPainter::IconPainter(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width * height), Vec4(0)) {}

// Has no bounds check of its own: Fill clips the coordinates first. The sum is weighted by alpha
// and divided by the result, since the stored colours are not premultiplied: half-covered white
// over opaque black gives grey 0.5 with alpha 1.
void IconPainter::Blend(int x, int y, Vec4 color, float coverage) {
  const float a = color.w * coverage;
  if (a <= 0) return;
  Vec4& dst = pixels_[size_t(y * width_ + x)];
  const float outA = a + dst.w * (1 - a);
  if (outA <= 0) return;
  const Vec3 rgb = (Vec3(color) * a + Vec3(dst) * dst.w * (1 - a)) / outA;
  dst = Vec4(rgb, outA);
}

// All shapes come through here with a distance function in pixels. Only pixels in the given bounds
// plus a margin for the soft edge are visited, so bounds that are too tight cut the shape off.
// Bounds wholly outside the picture leave the loops empty.
template <class Dist>
void IconPainter::Fill(Vec2 lo, Vec2 hi, Vec4 color, Dist&& distance) {
  const int x0 = std::max(0, int(std::floor(lo.x)) - 1), x1 = std::min(width_ - 1, int(std::ceil(hi.x)) + 1);
  const int y0 = std::max(0, int(std::floor(lo.y)) - 1), y1 = std::min(height_ - 1, int(std::ceil(hi.y)) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d = distance(Vec2(float(x) + 0.5f, float(y) + 0.5f));
      // The distance is taken at the pixel's centre: on the edge it gives half coverage, half a
      // pixel inside full, half a pixel outside none.
      Blend(x, y, color, std::clamp(0.5f - d, 0.0f, 1.0f));
    }
}

void IconPainter::RoundedRect(Vec2 center, Vec2 half, float radius, Vec4 color) {
  Fill(center - half, center + half, color, [&](Vec2 p) { return RoundedBoxDistance(p - center, half, radius); });
}

void IconPainter::RoundedRectRing(Vec2 center, Vec2 half, float radius, float thickness, Vec4 color) {
  const Vec2 grow(thickness);
  Fill(center - half - grow, center + half + grow, color,
       [&](Vec2 p) { return std::abs(RoundedBoxDistance(p - center, half, radius)) - thickness * 0.5f; });
}

void IconPainter::Circle(Vec2 center, float radius, Vec4 color) {
  Fill(center - Vec2(radius), center + Vec2(radius), color, [&](Vec2 p) { return glm::length(p - center) - radius; });
}

void IconPainter::Ring(Vec2 center, float radius, float thickness, Vec4 color, float fromDeg, float toDeg) {
  const float outer = radius + thickness;
  const bool full = toDeg - fromDeg >= 360;
  Fill(center - Vec2(outer), center + Vec2(outer), color, [&](Vec2 p) {
    const Vec2 v = p - center;
    const float d = std::abs(glm::length(v) - radius) - thickness * 0.5f;
    if (full) return d;
    float a = AngleDeg(v);
    // Lifts angles below the start by a full turn, so an arc may cross 0°: from 300 to 420, a
    // pixel at 30° counts as 390 and is drawn. The arc's two ends are cut straight, without a soft
    // edge.
    if (a < fromDeg) a += 360;
    return a <= toDeg ? d : 1e9f;
  });
}

void IconPainter::Line(Vec2 a, Vec2 b, float thickness, Vec4 color) {
  const Vec2 r(thickness);
  Fill(glm::min(a, b) - r, glm::max(a, b) + r, color,
       [&](Vec2 p) { return SegmentDistance(p, a, b) - thickness * 0.5f; });
}

void IconPainter::Polygon(const std::vector<Vec2>& points, Vec4 color) {
  if (points.size() < 3) return;
  Vec2 lo = points[0], hi = points[0];
  for (Vec2 q : points) lo = glm::min(lo, q), hi = glm::max(hi, q);
  Fill(lo, hi, color, [&](Vec2 p) {
    // Distance to the outline, negative inside (even-odd test).
    float d = 1e9f;
    bool inside = false;
    // `j` trails `i` by one and starts at the last point, which closes the outline.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Vec2 a = points[i], b = points[j];
      d = std::min(d, SegmentDistance(p, a, b));
      // Counts the edges crossed by a ray going right from p. The first test is false for level
      // edges, so the division by b.y - a.y never meets zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -d : d;
  });
}

std::shared_ptr<const platform::SpriteTexture> IconPainter::Texture() const {
  // Fully transparent pixels take the colour of their painted neighbours, so that filtering at the
  // edges of shapes does not bleed black into them.
  std::vector<Vec4> px = pixels_;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      Vec4& p = px[size_t(y * width_ + x)];
      if (p.w > 0) continue;
      Vec3 sum(0);
      float weight = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
          // Reads from the untouched pixels_ and not from px, so a colour filled in here can't
          // spread on to the next pixel.
          const Vec4& n = pixels_[size_t(ny * width_ + nx)];
          sum += Vec3(n) * n.w;
          weight += n.w;
        }
      // Alpha stays 0, so the pixel remains invisible; only the colour that filtering mixes in
      // changes.
      if (weight > 0) p = Vec4(sum / weight, 0);
    }
  std::vector<uint8_t> rgba(px.size() * 4);
  for (size_t i = 0; i < px.size(); ++i)
    for (int c = 0; c < 4; ++c) rgba[i * 4 + size_t(c)] = uint8_t(std::lround(std::clamp(px[i][c], 0.0f, 1.0f) * 255));
  return platform::SpriteTexture::Create(width_, height_, std::move(rgba));
}

platform::Sprite IconPainter::ToSprite(std::string name) const {
  return platform::Sprite::Textured(Texture(), std::move(name));
}

}  // namespace trubelix::content
