// trubelix_web_icons: draws the web app's icons from the game's own look — the pistol turning over
// the course's sky with the game's coin — and writes them as PNGs into a folder:
//   icon-192.png, icon-512.png (rounded, transparent corners) and icon-maskable-512.png (full
//   bleed, the picture inside the central safe circle phones crop to).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/ui/IconPainter.h"
#include "content/ui/UiKit.h"
#include "platform/render/SceneRenderer.h"

namespace {

using platform::Vec2;
using platform::Vec4;
using trubelix::content::IconPainter;

Vec4 Hex(unsigned rgb, float a = 1) {
  return Vec4(float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, a);
}

// The pistol of the start screen, tilted as it turns, in a square of side `s` at `o`.
void Pistol(IconPainter& p, Vec2 o, float s) {
  auto at = [&](float x, float y) {
    // Tilt the drawing by -28 degrees around the middle of its square.
    const float a = -28.f * 3.14159265f / 180.f, cx = x - 0.5f, cy = y - 0.5f;
    return o + Vec2(0.5f + cx * std::cos(a) - cy * std::sin(a), 0.5f + cx * std::sin(a) + cy * std::cos(a)) * s;
  };
  const Vec4 metal = Hex(0x3a3f47), dark = Hex(0x24272d), polymer = Hex(0x1b1d21), accent = Hex(0xf08a24);
  p.Polygon({at(0.18f, 0.50f), at(0.36f, 0.50f), at(0.32f, 0.86f), at(0.12f, 0.86f)}, polymer);  // grip
  p.Polygon({at(0.20f, 0.56f), at(0.30f, 0.56f), at(0.28f, 0.80f), at(0.17f, 0.80f)}, accent);   // grip panel
  p.Ring((at(0.40f, 0.55f) + at(0.44f, 0.55f)) * 0.5f, s * 0.07f, s * 0.025f, dark);             // trigger guard
  p.Polygon({at(0.10f, 0.34f), at(0.90f, 0.34f), at(0.90f, 0.52f), at(0.10f, 0.52f)}, metal);    // slide
  p.Polygon({at(0.10f, 0.48f), at(0.90f, 0.48f), at(0.90f, 0.52f), at(0.10f, 0.52f)}, dark);     // frame line
  p.Line(at(0.88f, 0.43f), at(0.94f, 0.43f), s * 0.05f, dark);                                   // muzzle
  p.Polygon({at(0.80f, 0.30f), at(0.86f, 0.30f), at(0.86f, 0.34f), at(0.80f, 0.34f)}, accent);   // front sight
}

// Composites a sprite texture (straight alpha) scaled into the square at `o` of side `s`.
void Stamp(std::vector<uint8_t>& rgba, int w, const platform::SpriteTexture& t, Vec2 o, float s) {
  const int h = int(rgba.size() / 4 / size_t(w));
  for (int y = std::max(0, int(o.y)); y < std::min(h, int(o.y + s) + 1); ++y)
    for (int x = std::max(0, int(o.x)); x < std::min(w, int(o.x + s) + 1); ++x) {
      const float u = (float(x) + 0.5f - o.x) / s * float(t.width) - 0.5f;
      const float v = (float(y) + 0.5f - o.y) / s * float(t.height) - 0.5f;
      if (u < 0 || v < 0 || u > float(t.width - 1) || v > float(t.height - 1)) continue;
      const int u0 = int(u), v0 = int(v), u1 = std::min(u0 + 1, t.width - 1), v1 = std::min(v0 + 1, t.height - 1);
      const float fu = u - float(u0), fv = v - float(v0);
      float c[4];
      for (int k = 0; k < 4; ++k) {
        auto px = [&](int xx, int yy) {
          return float(t.rgba[(size_t(yy) * size_t(t.width) + size_t(xx)) * 4 + size_t(k)]);
        };
        c[k] = (px(u0, v0) * (1 - fu) + px(u1, v0) * fu) * (1 - fv) + (px(u0, v1) * (1 - fu) + px(u1, v1) * fu) * fv;
      }
      const float a = c[3] / 255.f;
      uint8_t* d = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      const float da = float(d[3]) / 255.f, oa = a + da * (1 - a);
      for (int k = 0; k < 3; ++k)
        d[k] = uint8_t(std::lround(oa > 0 ? (c[k] * a + float(d[k]) * da * (1 - a)) / oa : 0));
      d[3] = uint8_t(std::lround(oa * 255));
    }
}

std::vector<uint8_t> Icon(int size, bool maskable) {
  IconPainter p(size, size);
  const float s = float(size);
  const Vec2 mid(s / 2);
  // Maskable icons fill the square; the others are rounded like a phone's home-screen tile.
  const float radius = maskable ? 0 : s * 0.22f;
  p.RoundedRect(mid, mid, radius, Hex(0x7fb0e8));                                // sky
  p.RoundedRect({s / 2, s * 0.78f}, {s / 2, s * 0.22f}, radius, Hex(0xeef2f6));  // course
  p.RoundedRect({s / 2, s * 0.66f}, {s / 2, s * 0.10f}, 0, Hex(0xeef2f6));       // its square top
  p.RoundedRect({s / 2, s * 0.585f}, {s / 2, s * 0.03f}, 0, Hex(0xc8d0da));      // course edge
  // Inside the maskable safe zone (the central circle of 80% diameter) either way.
  const float art = maskable ? s * 0.62f : s * 0.74f;
  const Vec2 o = mid - Vec2(art / 2) + Vec2(-art * 0.04f, -art * 0.02f);
  Pistol(p, o, art);
  std::vector<uint8_t> rgba = p.Texture()->rgba;
  const platform::Sprite& coin = trubelix::content::ui::CoinSprite();
  Stamp(rgba, size, *coin.texture, o + Vec2(art * 0.62f, art * 0.56f), art * 0.36f);
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trubelix_web_icons OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  struct Want {
    const char* name;
    int size;
    bool maskable;
  };
  for (const Want& w :
       {Want{"icon-192.png", 192, false}, Want{"icon-512.png", 512, false}, Want{"icon-maskable-512.png", 512, true}}) {
    std::string error;
    if (!platform::WritePng((out / w.name).string(), w.size, w.size, Icon(w.size, w.maskable), &error)) {
      std::fprintf(stderr, "trubelix_web_icons: cannot write %s: %s\n", (out / w.name).c_str(), error.c_str());
      return 1;
    }
  }
  std::printf("icons written to %s\n", out.c_str());
  return 0;
}
