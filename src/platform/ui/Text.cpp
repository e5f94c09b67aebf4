// Text layout on top of the shared distance-field font: wrapping, best fit and line spacing.
#include "platform/ui/Text.h"

#include <algorithm>
#include <memory>

#include "platform/core/GameData.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

const Font* RegularFont() {
  static std::shared_ptr<Font> font = [] {
    std::string error;
    auto f = Font::Load(GameDataFile("fonts/DejaVuSans.ttf").string(), 64, &error);
    if (!f) Log::Warning("ui: " + error + "; regular texts use the bold face");
    return f;
  }();
  return font ? font.get() : Font::Default().get();
}

TextAlign Horizontal(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft: return TextAlign::Left;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return TextAlign::Right;
    default: return TextAlign::Center;
  }
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == '\n') {
      std::string line = s.substr(start, i - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = i + 1;
    }
  return lines;
}

// Greedy word wrap of one line to `maxWidth` em; a single word wider than that stays whole.
void WrapLine(const Font& font, const std::string& line, float maxWidthEm, std::vector<std::string>& out) {
  std::string current;
  size_t pos = 0;
  while (pos <= line.size()) {
    size_t next = line.find(' ', pos);
    if (next == std::string::npos) next = line.size();
    const std::string word = line.substr(pos, next - pos);
    const std::string candidate = current.empty() ? word : current + " " + word;
    if (!current.empty() && font.Measure(candidate).x > maxWidthEm) {
      out.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    pos = next + 1;
  }
  out.push_back(current);
}

float CapHeight(const Font& f) {
  const GlyphInfo& h = f.Glyph('H');
  return h.max.y > h.min.y ? h.max.y - f.sdfSpread() : f.Measure("H").y;
}

}  // namespace

const Font* Text::font() const { return bold ? Font::Default().get() : RegularFont(); }

const Text::Block& Text::LayoutFor(Vec2 rectSize) const {
  // A fixed-size key: a cache hit costs no allocation.
  const std::array<float, 9> key{fontSize,
                                 wrap || bestFit ? rectSize.x : -1,
                                 bestFit ? rectSize.y : -1,
                                 lineSpacing,
                                 float(bold),
                                 float(wrap),
                                 float(bestFit),
                                 minFontSize,
                                 float(int(alignment))};
  if (key == cacheKey_ && text == cacheText_ && cache_.font) return cache_;
  cacheKey_ = key;
  cacheText_ = text;
  cache_ = Block{};
  const Font* f = font();
  cache_.font = f;
  if (!f || text.empty() || fontSize <= 0) return cache_;

  const TextAlign align = Horizontal(alignment);
  // Lines are boxes of the capitals' height. The font's layout centres a line on an estimate of
  // that height; the real one comes from the ink of 'H' (its quad less the distance-field margin).
  const float capEstimate = f->Measure("H").y;
  const float capHeight = CapHeight(*f);
  const float lineStep = f->lineHeight() * lineSpacing;

  // Lines at a given size, wrapped to the rectangle when asked.
  auto linesAt = [&](float size) {
    std::vector<std::string> lines;
    for (const auto& hard : SplitLines(text)) {
      if (wrap && rectSize.x > 0)
        WrapLine(*f, hard, rectSize.x / size, lines);
      else
        lines.push_back(hard);
    }
    return lines;
  };
  auto blockEm = [&](const std::vector<std::string>& lines) {
    float w = 0;
    for (const auto& l : lines) w = std::max(w, f->Measure(l).x);
    return Vec2(w, capHeight + lineStep * float(lines.size() - 1));
  };

  float size = fontSize;
  std::vector<std::string> lines = linesAt(size);
  Vec2 em = blockEm(lines);
  if (bestFit && rectSize.x > 0 && rectSize.y > 0) {
    const float floor = std::min(minFontSize, fontSize);
    while (size > floor && (em.x * size > rectSize.x + 0.01f || em.y * size > rectSize.y + 0.01f)) {
      const float fit = std::min(rectSize.x / std::max(em.x * size, 1e-3f), rectSize.y / std::max(em.y * size, 1e-3f));
      size = std::max(floor, size * std::min(0.95f, fit));
      lines = linesAt(size);
      em = blockEm(lines);
    }
  }

  // Each line is laid out on its own (centred on its cap height at y = 0, anchored at x = 0 by
  // the alignment) and moved to its place in a block centred on (0, 0).
  const float shiftX = align == TextAlign::Left ? -em.x * 0.5f : align == TextAlign::Right ? em.x * 0.5f : 0.0f;
  for (size_t i = 0; i < lines.size(); ++i) {
    const float lineY = em.y * 0.5f - capHeight * 0.5f - lineStep * float(i) + (capEstimate - capHeight) * 0.5f;
    for (const TextQuad& q : f->Layout(lines[i], align)) {
      Glyph g;
      g.min = (q.min + Vec2(shiftX, lineY)) * size;
      g.max = (q.max + Vec2(shiftX, lineY)) * size;
      g.uvMin = q.uvMin;
      g.uvMax = q.uvMax;
      cache_.glyphs.push_back(g);
    }
  }
  cache_.size = em * size;
  cache_.fontSize = size;
  return cache_;
}

Vec2 Text::PreferredSize() const {
  const Font* f = font();
  if (!f || text.empty()) return {0, 0};
  const auto lines = SplitLines(text);
  float w = 0;
  for (const auto& l : lines) w = std::max(w, f->Measure(l).x);
  const float h = CapHeight(*f) + f->lineHeight() * lineSpacing * float(lines.size() - 1);
  return Vec2(w, h) * fontSize;
}

}  // namespace platform
