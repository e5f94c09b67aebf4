// Font: a signed-distance-field glyph atlas made with stb_truetype, and text layout in em units.
// Used by TextLabel (text in the world) and open to the on-screen UI: the atlas is plain bytes,
// so any pass can upload it. No GL here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

/// One glyph. Geometry in em units (1 em = the font's pixel height), x right and y up from the pen
/// position on the baseline; uv in the atlas with v growing downwards (row 0 = top row).
struct GlyphInfo {
  Vec2 min{0, 0};     // bottom-left corner of the glyph quad (em)
  Vec2 max{0, 0};     // top-right corner (em)
  Vec2 uvMin{0, 0};   // atlas uv of the top-left corner
  Vec2 uvMax{0, 0};   // atlas uv of the bottom-right corner
  float advance = 0;  // em
};

/// A laid out glyph quad (em units, y up), with its atlas uv (top-left, bottom-right).
struct TextQuad {
  Vec2 min, max;
  Vec2 uvMin, uvMax;
};

class Font {
 public:
  /// Loads a TrueType file and builds the atlas at `pixelHeight` pixels per em (ASCII and a few
  /// Latin-1 signs). Returns nullptr (and sets *error) when the file cannot be read or parsed.
  static std::shared_ptr<Font> Load(const std::string& path, int pixelHeight = 64, std::string* error = nullptr);
  /// DejaVu Sans Bold from the system fonts, loaded once per process (nullptr when missing).
  static std::shared_ptr<Font> Default();

  /// The glyph of a code point; unknown ones fall back to '?'.
  const GlyphInfo& Glyph(uint32_t codepoint) const;
  /// Kerning between two code points in em.
  float Kerning(uint32_t a, uint32_t b) const;

  float ascent() const { return ascent_; }    // em, above the baseline (positive)
  float descent() const { return descent_; }  // em, below the baseline (negative)
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

  /// Single-channel distance field, top row first: 128 on the glyph outline, more inside; the value
  /// falls by 128 over sdfSpread() em outside the outline.
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }
  float sdfSpread() const { return spread_; }

  /// Lays out UTF-8 text ('\n' breaks lines). The block is anchored at its centre (horizontally per
  /// `align`: left edge, centre or right edge at x = 0; vertically the middle of the lines at y = 0).
  /// Writes the block size (em) to *size when given.
  std::vector<TextQuad> Layout(std::string_view utf8, TextAlign align = TextAlign::Center, Vec2* size = nullptr) const;
  /// Width and height of the laid out block in em.
  Vec2 Measure(std::string_view utf8) const;

  /// Decodes UTF-8 (invalid bytes become U+FFFD).
  static std::vector<uint32_t> DecodeUtf8(std::string_view s);

  /// The renderer's GPU copy of the atlas.
  mutable std::shared_ptr<void> gpu;

  Font() = default;

 private:
  std::vector<uint8_t> fileData_;
  std::shared_ptr<void> info_;  // stbtt_fontinfo
  float scale_ = 1;             // stb scale for pixelHeight
  int pixelHeight_ = 64;
  std::unordered_map<uint32_t, GlyphInfo> glyphs_;
  GlyphInfo fallback_;
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0;
  std::vector<uint8_t> atlas_;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  float spread_ = 0.125f;
};

}  // namespace platform
