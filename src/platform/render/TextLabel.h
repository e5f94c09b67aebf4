// TextLabel: text drawn in the world on a quad (labels on objects: "x5" on a multiplier block).
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"

namespace platform {

/// Text in the object's local XY plane, readable from its -Z side (that is, by a camera looking
/// along the object's +Z), centred on the object (per `alignment` horizontally). Drawn after the
/// opaque scene with the transparent objects; a small depth offset keeps it over the face it sits on.
/// Uses Font::Default() (DejaVu Sans Bold) with a signed distance field, so it stays sharp at any size.
class TextLabel : public Component {
 public:
  TextLabel() = default;
  explicit TextLabel(std::string t, float size = 1.0f) : text(std::move(t)), fontSize(size) {}

  std::string text;
  /// Height of one em in the object's local units (capitals are about 0.73 em high).
  float fontSize = 1.0f;
  Color color = colors::kWhite;
  /// Outline around each glyph; width in em (0 = none; at most Font::sdfSpread(), 0.125 em).
  Color outlineColor = Rgb(0x1c1c28);
  float outlineWidth = 0.07f;
  TextAlign alignment = TextAlign::Center;
  /// Turn to face the camera (screen-aligned) instead of lying in the object's XY plane.
  bool billboard = false;

  /// The text laid out with `font` (kept until the text, the alignment or the font change).
  const std::vector<TextQuad>& Quads(const Font& font) const {
    if (&font != quadsFont_ || text != quadsText_ || alignment != quadsAlign_) {
      quads_ = font.Layout(text, alignment);
      quadsFont_ = &font;
      quadsText_ = text;
      quadsAlign_ = alignment;
    }
    return quads_;
  }

 private:
  mutable std::vector<TextQuad> quads_;
  mutable std::string quadsText_;
  mutable const Font* quadsFont_ = nullptr;
  mutable TextAlign quadsAlign_ = TextAlign::Center;
};

}  // namespace platform
