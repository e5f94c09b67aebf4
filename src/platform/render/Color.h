// Colours: RGBA floats in 0..1 (the renderer treats them as display colours, no gamma step).
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/core/Math.h"

namespace platform {

/// r, g, b, a in 0..1. Multiplies component-wise (tints) and converts to and from Vec4.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
  constexpr Color(const Vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}  // NOLINT: implicit on purpose
  constexpr operator Vec4() const { return Vec4(r, g, b, a); }
  constexpr Vec3 rgb() const { return Vec3(r, g, b); }
  /// The same colour with another alpha.
  constexpr Color WithAlpha(float alpha) const { return Color(r, g, b, alpha); }
  const float* data() const { return &r; }

  constexpr float& operator[](int i) { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
  constexpr float operator[](int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }

  friend constexpr Color operator*(Color x, Color y) { return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
  friend constexpr Color operator*(Color x, float s) { return Color(x.r * s, x.g * s, x.b * s, x.a * s); }
  friend constexpr Color operator*(float s, Color x) { return x * s; }
  friend constexpr Color operator+(Color x, Color y) { return Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
  friend constexpr Color operator-(Color x, Color y) { return Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
  Color& operator*=(Color y) { return *this = *this * y; }
  Color& operator*=(float s) { return *this = *this * s; }
  friend constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }

  /// x at t = 0, y at t = 1 (t clamped to 0..1).
  static constexpr Color Lerp(Color x, Color y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return x + (y - x) * t;
  }
};

/// A colour from 0xRRGGBB (opaque) with an optional alpha.
constexpr Color Rgb(uint32_t rgb, float alpha = 1.0f) {
  return Color(float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
               alpha);
}

/// Packs a colour into RGBA8 bytes in memory order r, g, b, a (the vertex colour format).
uint32_t PackColor(Color c);
Color UnpackColor(uint32_t rgba);

namespace colors {
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};
}  // namespace colors

}  // namespace platform
