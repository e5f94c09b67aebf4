// Text: an on-screen UTF-8 label in DejaVu Sans (Bold), aligned in its rectangle, with outline/shadow.
#pragma once

#include <array>

#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/ui/Graphic.h"

namespace platform {

/// Where the text block sits in the rectangle; the horizontal part also aligns the lines.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// A label, drawn with the shared distance-field font (render/Font.h), so it stays sharp at any
/// size. Sizes are in reference pixels (the canvas scales them); fontSize is the em height. Glyphs
/// outside the font's atlas show as '?'. Not a raycast target by default, so labels never block
/// the pointer unless asked to. Text may overflow its rectangle (no clipping) unless bestFit
/// shrinks it.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  explicit Text(std::string content, float size = 64, Color tint = {1, 1, 1, 1}) : Text() {
    text = std::move(content);
    fontSize = size;
    color = tint;
  }

  std::string text;
  float fontSize = 64;
  /// DejaVu Sans Bold (the game's look) or DejaVu Sans.
  bool bold = true;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  /// Multiplies the font's line height.
  float lineSpacing = 1;
  /// Breaks lines at spaces to fit the rectangle's width.
  bool wrap = false;
  /// Shrinks the font (not below minFontSize) until the block fits the rectangle.
  bool bestFit = false;
  float minFontSize = 16;
  /// Outline around the glyphs, reference pixels; 0 = none. At most an eighth of the font size.
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};
  /// A copy of the glyphs (with the outline) drawn behind them at this offset in reference pixels
  /// (x right, y up); zero = none.
  Vec2 shadowOffset{0, 0};
  Color shadowColor{0, 0, 0, 0.5f};

  /// One glyph quad of the laid-out text: reference pixels from the block's centre, y up.
  struct Glyph {
    Vec2 min, max;
    Vec2 uvMin, uvMax;  // atlas uv of the top-left and bottom-right corners
  };
  /// The laid-out block for a rectangle of `rectSize` reference pixels (wrap and bestFit applied).
  struct Block {
    std::vector<Glyph> glyphs;
    Vec2 size{0, 0};             // block size in reference pixels
    float fontSize = 0;          // the size used (bestFit may lower it)
    const Font* font = nullptr;  // nullptr when the font file is missing (nothing draws)
  };
  /// Lays the text out (cached until the text, its settings or the width change).
  const Block& LayoutFor(Vec2 rectSize) const;
  /// Size of the text block without wrapping or fitting, in reference pixels.
  Vec2 PreferredSize() const;
  /// The font this text draws with (nullptr when missing).
  const Font* font() const;

 private:
  mutable Block cache_;
  mutable std::string cacheText_;
  mutable std::array<float, 9> cacheKey_{};  // the settings the cache was laid out with
};

}  // namespace platform
