// Materials and textures: what a renderer's material slot draws with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Color.h"

namespace platform {

/// RGBA8 pixels kept on the CPU, top row first; uploaded by the renderer on first use and again
/// after MarkChanged().
class Texture {
 public:
  Texture(int width, int height, Color fill = colors::kWhite);
  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  /// Linear filtering with mipmaps (true) or nearest (false, crisp pixel patterns).
  bool smooth = true;
  /// Repeat outside 0..1 (true) or clamp.
  bool repeat = true;
  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }

  /// A two-colour checker of `cells` x `cells` squares.
  static std::shared_ptr<Texture> Checker(int size, int cells, Color a, Color b);

  /// The renderer's GPU copy.
  mutable std::shared_ptr<void> gpu;
  mutable uint64_t gpuVersion = 0;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

/// Surface description. Shared between renderers (std::shared_ptr); editing one changes every
/// object drawn with it, so swap a whole material to change one object's look.
class Material {
 public:
  Material() = default;
  explicit Material(std::string n, Color c = colors::kWhite) : name(std::move(n)), color(c) {}

  std::string name = "Material";
  /// Base colour; multiplied by the vertex colour and the texture. Its alpha is the opacity of a
  /// transparent material.
  Color color = colors::kWhite;
  std::shared_ptr<Texture> texture;
  /// Scales the texture coordinates.
  Vec2 textureScale{1, 1};
  /// Light the surface gives off itself (rgb, added after lighting; not fogged out entirely).
  Color emissive = colors::kBlack;
  /// Drawn after the opaque objects, back to front, blended by alpha; casts no shadow. Glass.
  bool transparent = false;
  /// 0 = matte, 1 = a tight bright highlight.
  float smoothness = 0.15f;
  /// Ignore lighting and fog: the colour as is (flashes, UI-like props).
  bool unlit = false;
  /// Draw both faces (thin glass panes, leaves).
  bool doubleSided = false;

  static std::shared_ptr<Material> Make(std::string name, Color color) {
    return std::make_shared<Material>(std::move(name), color);
  }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace platform
