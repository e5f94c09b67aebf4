// The application icon, painted with the interface's own painter so it shares the game's colours.
#include "content/ui/AppIcon.h"

#include <cmath>

#include "content/ui/IconPainter.h"
#include "content/ui/UiKit.h"

namespace trubelix::content {

using platform::Vec2;
using platform::Vec4;

std::vector<uint8_t> PaintAppIcon(int size) {
  IconPainter p(size, size);
  // Drawn on a 512-unit canvas, scaled to the size asked for.
  const float k = float(size) / 512.0f;
  auto at = [k](float x, float y) { return Vec2(x, y) * k; };
  auto paint = [](uint32_t rgb, float a = 1) { return Vec4(platform::Rgb(rgb, a)); };

  // The sky of the course: deep blue with a pale band at the horizon.
  p.RoundedRect(at(256, 256), at(240, 240), 96 * k, paint(0x2b7de0));
  p.RoundedRect(at(256, 380), at(232, 100), 80 * k, paint(0x5fa3ea));
  p.RoundedRect(at(256, 440), at(224, 48), 60 * k, paint(0xa9cdf2));

  // The pistol, tilted as it turns end over end: slide, barrel, grip, trigger guard, orange accent.
  const Vec2 pivot = at(236, 228);
  const float a = -24.0f * platform::kDeg2Rad, c = std::cos(a), s = std::sin(a);
  auto turn = [&](float x, float y) {  // gun space (512 units, y down) around the pivot
    const Vec2 d = at(x, y) - pivot;
    return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
  };
  auto quad = [&](float x0, float y0, float x1, float y1) {
    return std::vector<Vec2>{turn(x0, y0), turn(x1, y0), turn(x1, y1), turn(x0, y1)};
  };
  const Vec4 metal = paint(0x3a3f47), dark = paint(0x24272d), steel = paint(0x6d747e), accent = paint(0xff8a1f);
  p.Polygon({turn(150, 230), turn(214, 230), turn(196, 372), turn(124, 372)}, dark);  // grip
  p.Polygon({turn(160, 236), turn(204, 236), turn(190, 356), turn(142, 356)}, metal);
  p.Ring(turn(230, 252), 30 * k, 12 * k, dark, 0, 360);  // trigger guard
  p.Polygon(quad(96, 176, 400, 238), dark);              // slide
  p.Polygon(quad(104, 184, 392, 230), metal);
  p.Polygon(quad(400, 190, 436, 222), steel);                  // muzzle
  p.Polygon(quad(110, 190, 380, 200), paint(0x6d747e, 0.7f));  // top light
  p.Polygon(quad(300, 212, 380, 224), accent);
  p.Circle(turn(438, 206), 10 * k, paint(0xffd27a));  // muzzle flash
  p.Circle(turn(458, 206), 6 * k, paint(0xffa030));

  // The coin the kills pay, at the lower right.
  ui::PaintCoin(p, at(372, 376), 100 * k);

  return p.Texture()->rgba;
}

}  // namespace trubelix::content
