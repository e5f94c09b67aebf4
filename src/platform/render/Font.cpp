// Font atlas (signed distance fields from stb_truetype) and layout.
#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/core/GameData.h"
#include "platform/core/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace platform {

namespace {
constexpr int kPadding = 8;        // pixels of distance field around each glyph
// Load lets the value change by 128 / 8 = 16 per pixel: 3 pixels inside the outline gives 176, 3
// pixels outside gives 80, and it reaches 0 at the edge of the padding.
constexpr float kOnEdge = 128.0f;  // atlas value on the outline
constexpr int kAtlasWidth = 1024;

// The only characters the atlas can hold: printable ASCII and a few signs and accented letters.
// Others are drawn with the fallback glyph, so new text may need an entry here.
std::vector<uint32_t> AtlasCodepoints() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c : {0xD7u, 0xB0u, 0xA9u, 0xAEu, 0x2022u, 0x20ACu, 0xE9u, 0xE8u, 0xFCu, 0xF6u, 0xE4u, 0xFFFDu})
    cps.push_back(c);
  return cps;
}
}  // namespace

std::vector<uint32_t> Font::DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a character,
    // such as a stray continuation byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((cc >> 6) != 2) ok = false;
      // Each continuation byte adds six bits: for C3 A9, 3 << 6 is 192, and 192 | 0x29 is 0xE9.
      cp = (cp << 6) | (cc & 0x3f);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // A broken sequence uses up only its first byte, so the bytes after it get their own chance:
    // E2 41 42 gives U+FFFD, A, B.
    i += ok ? size_t(len) : 1;
  }
  return out;
}

std::shared_ptr<Font> Font::Load(const std::string& path, int pixelHeight, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read font " + path;
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  font->fileData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto info = std::make_shared<stbtt_fontinfo>();
  if (font->fileData_.empty() ||
      !stbtt_InitFont(info.get(), font->fileData_.data(), stbtt_GetFontOffsetForIndex(font->fileData_.data(), 0))) {
    if (error) *error = "not a TrueType font: " + path;
    return nullptr;
  }
  // stbtt_fontinfo points into fileData_ instead of copying it, so the font keeps both and the
  // bytes must not change after this.
  font->info_ = info;
  font->pixelHeight_ = std::max(8, pixelHeight);
  const float px = float(font->pixelHeight_);
  font->scale_ = stbtt_ScaleForPixelHeight(info.get(), px);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(info.get(), &asc, &desc, &gap);
  // Metrics go from font units to pixels and then to fractions of the pixel height, so layout does
  // not depend on the atlas size. The descent is normally negative.
  font->ascent_ = float(asc) * font->scale_ / px;
  font->descent_ = float(desc) * font->scale_ / px;
  font->lineGap_ = float(gap) * font->scale_ / px;
  font->spread_ = float(kPadding) / px;

  // Render every glyph's distance field, then pack them on shelves.
  struct Bitmap {
    uint32_t cp;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* data = nullptr;
    int advance = 0;
  };
  std::vector<Bitmap> bitmaps;
  for (uint32_t cp : AtlasCodepoints()) {
    // Index 0 means the font lacks the character, so it is left out and Glyph falls back. The
    // space is kept regardless, since text needs its advance.
    if (cp != 32 && stbtt_FindGlyphIndex(info.get(), int(cp)) == 0) continue;
    Bitmap b;
    b.cp = cp;
    int lsb = 0;
    stbtt_GetCodepointHMetrics(info.get(), int(cp), &b.advance, &lsb);
    // An empty outline, such as the space's, returns null and leaves the sizes at their zero
    // defaults. Other bitmaps belong to stb_truetype until stbtt_FreeSDF.
    b.data = stbtt_GetCodepointSDF(info.get(), font->scale_, int(cp), kPadding, static_cast<unsigned char>(kOnEdge),
                                   kOnEdge / float(kPadding), &b.w, &b.h, &b.xoff, &b.yoff);
    bitmaps.push_back(b);
  }
  int x = 1, y = 1, shelf = 0;
  std::vector<std::pair<int, int>> places(bitmaps.size());
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    // Glyphs fill a row with one free pixel between them. At x = 960 a width of 60 fits (1021) and
    // moves x to 1021; a width of 40 would then need 1062, so it starts a new row below the
    // tallest glyph so far.
    if (x + bitmaps[i].w + 1 > kAtlasWidth) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    places[i] = {x, y};
    x += bitmaps[i].w + 1;
    shelf = std::max(shelf, bitmaps[i].h);
  }
  // Doubled up to a power of two: y = 301 with a shelf of 80 needs 382 rows and gets 512. The
  // height must be final before the loop below divides by it.
  int height = 1;
  while (height < y + shelf + 1) height *= 2;
  font->atlasWidth_ = kAtlasWidth;
  font->atlasHeight_ = height;
  font->atlas_.assign(size_t(kAtlasWidth) * size_t(height), 0);
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    const Bitmap& b = bitmaps[i];
    const auto [px0, py0] = places[i];
    for (int r = 0; r < b.h; ++r)
      std::copy_n(b.data + size_t(r) * size_t(b.w), size_t(b.w),
                  font->atlas_.begin() + long(size_t(py0 + r) * kAtlasWidth + size_t(px0)));
    GlyphInfo g;
    g.advance = float(b.advance) * font->scale_ / px;
    if (b.w > 0 && b.h > 0) {
      // Bitmap rows run downwards from yoff, while layout has y upwards from the baseline, hence
      // the signs. At 64 pixels, yoff -55 and h 63 give min.y = -0.125 and max.y = 0.859. The box
      // includes the padding.
      g.min = Vec2(float(b.xoff) / px, -float(b.yoff + b.h) / px);
      g.max = Vec2(float(b.xoff + b.w) / px, -float(b.yoff) / px);
      // uvMin.y is the bitmap's top row, so it belongs to max.y of the quad, not to min.y.
      g.uvMin = Vec2(float(px0) / float(kAtlasWidth), float(py0) / float(height));
      g.uvMax = Vec2(float(px0 + b.w) / float(kAtlasWidth), float(py0 + b.h) / float(height));
    }
    font->glyphs_[b.cp] = g;
    if (b.data) stbtt_FreeSDF(b.data, nullptr);
  }
  // Copied only after all glyphs are stored. A font without a question mark keeps the default
  // fallback_.
  auto q = font->glyphs_.find('?');
  if (q != font->glyphs_.end()) font->fallback_ = q->second;
  return font;
}

std::shared_ptr<Font> Font::Default() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  // Runs once per process, so a failed load is not retried: every later call returns null too, and
  // callers must handle that.
  std::call_once(once, [] {
    std::string error;
    font = Load(GameDataFile("fonts/DejaVuSans-Bold.ttf").string(), 64, &error);
    if (!font)
      Log::Warning("text is not drawn: " + error + (GameDataDir().empty() ? "; " + GameDataMissingMessage() : ""));
  });
  return font;
}

const GlyphInfo& Font::Glyph(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  return it == glyphs_.end() ? fallback_ : it->second;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
  if (!info_) return 0;
  auto* info = static_cast<stbtt_fontinfo*>(info_.get());
  // The same units as the advances, so Layout can simply add the two.
  return float(stbtt_GetCodepointKernAdvance(info, int(a), int(b))) * scale_ / float(pixelHeight_);
}

std::vector<TextQuad> Font::Layout(std::string_view utf8, TextAlign align, Vec2* size) const {
  const std::vector<uint32_t> cps = DecodeUtf8(utf8);
  // Split into lines and measure each.
  std::vector<std::pair<size_t, size_t>> lines;
  size_t start = 0;
  // Runs one step past the end to close the last line. Empty text thus still gives one line, which
  // keeps lines.size() - 1 from wrapping below, and a trailing newline adds an empty line.
  for (size_t i = 0; i <= cps.size(); ++i)
    if (i == cps.size() || cps[i] == '\n') {
      lines.emplace_back(start, i);
      start = i + 1;
    }
  std::vector<float> widths;
  float maxWidth = 0;
  for (auto [b, e] : lines) {
    float w = 0;
    for (size_t i = b; i < e; ++i) {
      w += Glyph(cps[i]).advance;
      // Only pairs within a line are kerned. The placing loop below must add the same amounts, or
      // centred and right-aligned lines would be off.
      if (i + 1 < e) w += Kerning(cps[i], cps[i + 1]);
    }
    widths.push_back(w);
    maxWidth = std::max(maxWidth, w);
  }
  const float lh = lineHeight();
  const float capHeight = ascent_ * 0.72f;  // roughly the height of capitals and digits
  // Measured from the capitals' top on the first line to the last baseline, so descenders hang
  // below the reported size. With a line height of 1.2 and capitals of 0.65, two lines give 1.85,
  // with baselines at 0.275 and -0.925.
  const float blockHeight = lh * float(lines.size() - 1) + capHeight;
  if (size) *size = Vec2(maxWidth, blockHeight);
  std::vector<TextQuad> out;
  // Baseline of the first line: the block's middle at y = 0.
  float baseline = blockHeight * 0.5f - capHeight;
  for (size_t l = 0; l < lines.size(); ++l) {
    // Each line is aligned by its own width around x = 0: it starts there, is centred on it or
    // ends at it.
    float pen = align == TextAlign::Left ? 0.0f : align == TextAlign::Center ? -widths[l] * 0.5f : -widths[l];
    for (size_t i = lines[l].first; i < lines[l].second; ++i) {
      const GlyphInfo& g = Glyph(cps[i]);
      // Glyphs without a bitmap, such as the space, add no quad but still move the pen.
      if (g.max.x > g.min.x)
        out.push_back(TextQuad{Vec2(pen, baseline) + g.min, Vec2(pen, baseline) + g.max, g.uvMin, g.uvMax});
      pen += g.advance;
      if (i + 1 < lines[l].second) pen += Kerning(cps[i], cps[i + 1]);
    }
    baseline -= lh;
  }
  return out;
}

Vec2 Font::Measure(std::string_view utf8) const {
  Vec2 size;
  // The alignment does not affect the size, so any would do. This does the full layout and drops
  // the quads, so a caller that needs both should call Layout once.
  Layout(utf8, TextAlign::Left, &size);
  return size;
}

}  // namespace platform
