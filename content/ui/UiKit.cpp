// Interface building helpers and the painted pictures of the interface.
#include "content/ui/UiKit.h"

#include <cmath>
#include <vector>

#include "content/ui/IconPainter.h"
#include "platform/core/World.h"

namespace trubelix::content::ui {

using platform::Vec4;

// Builds interface objects by hanging components on a newly created child, and draws icons in code
// instead of loading them. The builders stack: PillButton makes its object with Node, then adds an
// image, a button and a label held by a Fill child. The icon functions pass a drawing lambda to
// Painted, which runs it on a fresh painter and turns the result into a sprite. Each icon lives in
// a function-local static, so it is drawn on the first call and later calls return the same
// object. Within a lambda, later shapes cover earlier ones, so the order of calls matters.
GameObject& Node(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::optional<Vec2> pivot) {
  GameObject& o = parent.world().CreateObject(std::move(name), &parent);
  auto& rect = o.AddComponent<platform::UIRect>();
  rect.Place(anchor, pos, size);
  if (pivot) rect.pivot = *pivot;
  return o;
}

GameObject& Fill(GameObject& parent, std::string name, float inset) {
  GameObject& o = parent.world().CreateObject(std::move(name), &parent);
  o.AddComponent<platform::UIRect>().Stretch(inset);
  return o;
}

platform::Image& AddImage(GameObject& object, const platform::Sprite& sprite, Color color, bool pointerTarget) {
  auto& image = object.AddComponent<platform::Image>(sprite, color);
  image.raycastTarget = pointerTarget;
  return image;
}

platform::Sprite Panel(float radius, float border, Color edge, float shade, std::string name) {
  platform::Sprite s = platform::Sprite::Rounded(radius, std::move(name));
  s.borderWidth = border;
  s.borderColor = edge;
  s.shade = shade;
  return s;
}

// A negative outline means "derive it from the font size": size 40 gives round(3.6) = 4 and a
// shadow offset of -2. Zero or more is taken as given.
platform::Text& AddText(GameObject& object, std::string text, float size, Color color, platform::TextAnchor align,
                        float outline) {
  auto& t = object.AddComponent<platform::Text>(std::move(text), size, color);
  t.alignment = align;
  t.outlineWidth = outline < 0 ? std::round(size * 0.09f) : outline;
  t.outlineColor = kInk;
  // The shadow goes with the outline. An explicit 0 turns both off, and so does a derived width
  // that rounds to 0, as with size 5 (0.45).
  if (t.outlineWidth > 0) {
    t.shadowOffset = Vec2(0, -std::round(size * 0.06f));
    t.shadowColor = Vec4(0, 0, 0.05f, 0.45f);
  }
  return t;
}

platform::Button& AddButton(GameObject& object, std::function<void()> action) {
  auto& b = object.AddComponent<platform::Button>();
  b.onClick = std::move(action);
  b.disabledTint = Vec4(0.62f, 0.62f, 0.68f, 0.5f);  // dim and see-through: plainly out of reach
  return b;
}

GameObject& PillButton(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string label,
                       float fontSize, Color color, Color edge, std::function<void()> action) {
  GameObject& o = Node(parent, std::move(name), anchor, pos, size, Vec2(0.5f, 0.5f));
  platform::Sprite pill = platform::Sprite::Circle("Pill");
  pill.borderWidth = 8;
  pill.borderColor = edge;
  pill.shade = 0.28f;
  // The image has to be a pointer target, since it is the surface that receives presses for the
  // button added next.
  AddImage(o, pill, color, true);
  AddButton(o, std::move(action));
  // The label sits on its own child, stretched to the pill with an inset of 10, so it follows the
  // pill's size.
  AddText(Fill(o, "Label", 10), std::move(label), fontSize, kWhite);
  return o;
}

// Unscaled time keeps interface animations running at normal speed while the game clock is slowed
// or stopped.
platform::Animator& AddAnimator(GameObject& object, platform::ControllerPtr controller) {
  auto& a = object.AddComponent<platform::Animator>(std::move(controller));
  a.updateMode = platform::AnimatorUpdateMode::UnscaledTime;
  return a;
}

// ---- painted pictures --------------------------------------------------------------------------

namespace {

const Vec4 kWhitePaint{1, 1, 1, 1};

Vec4 Paint(uint32_t rgb, float alpha = 1) { return Rgb(rgb, alpha); }

// Sizes are fractions of r, so the same coin can be drawn at any scale; the icons here use 60 and
// 48.
void Coin(IconPainter& p, Vec2 c, float r) {
  p.Circle(c, r, Paint(0xc98a12));
  p.Circle(c, r * 0.86f, Paint(0xffc533));
  p.Ring(c, r * 0.66f, r * 0.08f, Paint(0xe09f1c));
  // A five-pointed star embossed in the middle.
  std::vector<Vec2> star;
  // Ten points 36 degrees apart alternate between outer tips and inner notches. Painter y grows
  // downwards, so the start at -90 degrees is straight up. With r = 60 the tips lie 26.4 from the
  // centre and the notches 11.4.
  for (int i = 0; i < 10; ++i) {
    const float a = (-90.0f + 36.0f * float(i)) * platform::kDeg2Rad;
    const float rr = (i % 2 == 0 ? 0.44f : 0.19f) * r;
    star.push_back(c + Vec2(std::cos(a), std::sin(a)) * rr);
  }
  p.Polygon(star, Paint(0xfff0a8));
  // Ring angles run counter-clockwise from the right, so 100 to 170 puts the highlight at the
  // upper left.
  p.Ring(c, r * 0.76f, r * 0.08f, Vec4(1, 1, 1, 0.55f), 100, 170);
}

// A padlock of body width `s` centred at c; open ones lift the shackle out of the body.
void Padlock(IconPainter& p, Vec2 c, float s, Vec4 body, Vec4 shackle, bool open) {
  const float lift = open ? 0.22f * s : 0;
  const Vec2 arc = c + Vec2(0, -0.28f * s - lift);
  const float r = 0.27f * s, th = 0.12f * s;
  p.Ring(arc, r, th, shackle, 0, 180);
  p.Line(arc + Vec2(-r, 0), c + Vec2(-r, 0.05f * s), th, shackle);
  // The body's top edge is at -0.11s. A closed leg runs down to 0.05s, inside the body; an open
  // one stops at -0.5s + 0.08s = -0.42s, leaving a visible gap. The left leg reaches into the body
  // in both states.
  p.Line(arc + Vec2(r, 0), open ? arc + Vec2(r, 0.08f * s) : c + Vec2(r, 0.05f * s), th, shackle);
  // Painted after the shackle so that it hides the leg ends. The size argument is half the width
  // and height.
  p.RoundedRect(c + Vec2(0, 0.22f * s), Vec2(0.45f, 0.33f) * s, 0.1f * s, body);
  p.Circle(c + Vec2(0, 0.17f * s), 0.08f * s, Vec4(0.1f, 0.12f, 0.18f, 1));
  p.Line(c + Vec2(0, 0.17f * s), c + Vec2(0, 0.33f * s), 0.07f * s, Vec4(0.1f, 0.12f, 0.18f, 1));
}

void Check(IconPainter& p, Vec2 c, float s, Vec4 color) {
  const Vec2 a = c + Vec2(-0.45f, 0.0f) * s, b = c + Vec2(-0.12f, 0.32f) * s, d = c + Vec2(0.5f, -0.38f) * s;
  p.Line(a, b, 0.2f * s, color);
  p.Line(b, d, 0.2f * s, color);
}

void Speaker(IconPainter& p, Vec2 c, float s) {
  p.Polygon({c + Vec2(-0.42f, -0.16f) * s, c + Vec2(-0.2f, -0.16f) * s, c + Vec2(0.04f, -0.42f) * s,
             c + Vec2(0.04f, 0.42f) * s, c + Vec2(-0.2f, 0.16f) * s, c + Vec2(-0.42f, 0.16f) * s},
            kWhitePaint);
}

void Phone(IconPainter& p, Vec2 c, float s, Vec4 screen) {
  p.RoundedRect(c, Vec2(0.27f, 0.45f) * s, 0.1f * s, kWhitePaint);
  p.RoundedRect(c + Vec2(0, -0.03f * s), Vec2(0.19f, 0.33f) * s, 0.04f * s, screen);
  // The button dot spans 0.34s to 0.42s, which fits between the screen's lower edge at 0.30s and
  // the body's at 0.45s.
  p.Circle(c + Vec2(0, 0.38f * s), 0.04f * s, screen);
}

platform::Sprite Painted(const char* name, int w, int h, const std::function<void(IconPainter&)>& draw) {
  IconPainter p(w, h);
  draw(p);
  return p.ToSprite(name);
}

const Vec2 kCell = kCellSize;
// Serves both as the centre and as the half size of a rectangle that fills the whole cell.
const Vec2 kCellCenter = kCellSize * 0.5f;
const float kCellRadius = 28;

}  // namespace

void PaintCoin(IconPainter& p, Vec2 center, float radius) { Coin(p, center, radius); }

const platform::Sprite& CoinSprite() {
  static const platform::Sprite s = Painted("Coin", 128, 128, [](IconPainter& p) { Coin(p, {64, 64}, 60); });
  return s;
}

const platform::Sprite& CellLockSprite() {
  static const platform::Sprite s = Painted("LockIMG", int(kCell.x), int(kCell.y), [](IconPainter& p) {
    p.RoundedRect(kCellCenter, kCellCenter, kCellRadius, Vec4(0.05f, 0.07f, 0.13f, 0.64f));
    // The inset is taken off the corner radius as well (28 - 4 = 24), which keeps the ring's
    // corners concentric with the cell's. The other cell rings follow the same rule.
    p.RoundedRectRing(kCellCenter, kCellCenter - Vec2(4), kCellRadius - 4, 5, Paint(0x59627a));
    Padlock(p, {kCell.x - 48, 52}, 58, Paint(0xc9ced8), Paint(0x9aa3b5), false);
  });
  return s;
}

const platform::Sprite& CellUnlockSprite() {
  static const platform::Sprite s = Painted("UnlockIMG", int(kCell.x), int(kCell.y), [](IconPainter& p) {
    p.RoundedRect(kCellCenter, kCellCenter, kCellRadius, Paint(0x34c759, 0.08f));
    // A wide translucent band goes down first as a glow, and the narrow solid ring is then drawn
    // over it.
    p.RoundedRectRing(kCellCenter, kCellCenter - Vec2(9), kCellRadius - 9, 14, Paint(0x34c759, 0.3f));
    p.RoundedRectRing(kCellCenter, kCellCenter - Vec2(5), kCellRadius - 5, 7, Paint(0x25b24a));
    // Placed lower than the closed lock because the shackle rises by 0.22 * 56, about 12 units;
    // its arc still peaks near y = 15, inside the picture.
    Padlock(p, {kCell.x - 48, 58}, 56, Paint(0x34c759), Paint(0x25b24a), true);
  });
  return s;
}

const platform::Sprite& CellFrameSprite() {
  static const platform::Sprite s = Painted("Frame", int(kCell.x), int(kCell.y), [](IconPainter& p) {
    p.RoundedRectRing(kCellCenter, kCellCenter - Vec2(5), kCellRadius - 5, 7, Paint(0x4f8cff));
  });
  return s;
}

const platform::Sprite& CellSelectedSprite() {
  static const platform::Sprite s = Painted("SelectedIMG", int(kCell.x), int(kCell.y), [](IconPainter& p) {
    p.RoundedRect(kCellCenter, kCellCenter, kCellRadius, Paint(0xffc533, 0.16f));
    p.RoundedRectRing(kCellCenter, kCellCenter - Vec2(7), kCellRadius - 7, 12, Paint(0xffb21f));
    p.RoundedRectRing(kCellCenter, kCellCenter - Vec2(16), kCellRadius - 16, 3, Vec4(1, 1, 1, 0.8f));
    const Vec2 badge{kCell.x - 46, 46};
    // The darker disc is 4 units larger than the one on top, which leaves a rim around the badge.
    p.Circle(badge, 32, Paint(0xb86f00));
    p.Circle(badge, 28, Paint(0xffc533));
    Check(p, badge, 36, kWhitePaint);
  });
  return s;
}

const platform::Sprite& SoundOnSprite() {
  static const platform::Sprite s = Painted("SoundIMGOn", 160, 160, [](IconPainter& p) {
    p.Circle({80, 80}, 76, Paint(0x34c759));
    p.Ring({80, 80}, 70, 4, Vec4(1, 1, 1, 0.35f));
    Speaker(p, {72, 80}, 80);
    // The end angle passes 360 so the arc can cross zero: 305 to 415 is 55 degrees either side of
    // the right-hand direction.
    p.Ring({78, 80}, 20, 7, kWhitePaint, 305, 415);
    p.Ring({78, 80}, 36, 7, kWhitePaint, 310, 410);
  });
  return s;
}

const platform::Sprite& SoundOffSprite() {
  static const platform::Sprite s = Painted("SoundIMGOff", 160, 160, [](IconPainter& p) {
    p.Circle({80, 80}, 76, Paint(0x8a93a6));
    p.Ring({80, 80}, 70, 4, Vec4(1, 1, 1, 0.25f));
    // Shifted 4 units left of its place in the sound-on picture. The cone then ends near x = 71,
    // clear of the cross that starts at 94.
    Speaker(p, {68, 80}, 80);
    p.Line({94, 64}, {122, 96}, 9, Paint(0xff4d5e));
    p.Line({122, 64}, {94, 96}, 9, Paint(0xff4d5e));
  });
  return s;
}

const platform::Sprite& VibrateOnSprite() {
  static const platform::Sprite s = Painted("VibrateIMGOn", 160, 160, [](IconPainter& p) {
    p.Circle({80, 80}, 76, Paint(0x34c759));
    p.Ring({80, 80}, 70, 4, Vec4(1, 1, 1, 0.35f));
    Phone(p, {80, 80}, 88, Paint(0x1e9a45));
    // Mirrors one zigzag to both sides. It starts 38 units from the centre, beyond the phone's
    // half width of about 24.
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = 80 + side * 38, x1 = 80 + side * 48;
      p.Line({x0, 56}, {x1, 68}, 6, kWhitePaint);
      p.Line({x1, 68}, {x0, 80}, 6, kWhitePaint);
      p.Line({x0, 80}, {x1, 92}, 6, kWhitePaint);
      p.Line({x1, 92}, {x0, 104}, 6, kWhitePaint);
    }
  });
  return s;
}

const platform::Sprite& VibrateOffSprite() {
  static const platform::Sprite s = Painted("VibrateIMGOff", 160, 160, [](IconPainter& p) {
    p.Circle({80, 80}, 76, Paint(0x8a93a6));
    p.Ring({80, 80}, 70, 4, Vec4(1, 1, 1, 0.25f));
    Phone(p, {80, 80}, 88, Paint(0x6b7385));
    // A wider stroke in the disc's colour comes first and cuts the phone, leaving a gap of 4.5
    // units on each side of the red slash.
    p.Line({42, 124}, {118, 36}, 18, Paint(0x8a93a6));
    p.Line({42, 124}, {118, 36}, 9, Paint(0xff4d5e));
  });
  return s;
}

const platform::Sprite& GearSprite() {
  static const platform::Sprite s = Painted("Gear", 160, 160, [](IconPainter& p) {
    const Vec2 c{80, 80};
    // Each tooth is a trapezoid along direction d, with n as its sideways axis. It starts at
    // radius 40, under the disc of radius 48 drawn afterwards, so no seam shows at the root.
    for (int i = 0; i < 8; ++i) {
      const float a = float(i) * 45.0f * platform::kDeg2Rad;
      const Vec2 d(std::cos(a), std::sin(a)), n(-d.y, d.x);
      p.Polygon(
          {c + d * 40.0f + n * 13.0f, c + d * 64.0f + n * 10.0f, c + d * 64.0f - n * 10.0f, c + d * 40.0f - n * 13.0f},
          kWhitePaint);
    }
    p.Circle(c, 48, kWhitePaint);
    p.Circle(c, 20, Paint(0x5b6b8f));
  });
  return s;
}

const platform::Sprite& RetrySprite() {
  static const platform::Sprite s = Painted("Retry", 260, 260, [](IconPainter& p) {
    const Vec2 c{130, 130};
    const float r = 86;
    // The arc covers 70 to 340 degrees, leaving a 90 degree opening for the arrow head at its 70
    // degree end.
    p.Ring(c, r, 28, kWhitePaint, 70, 340);
    const float a = 70 * platform::kDeg2Rad;
    // The sine is negated because ring angles turn counter-clockwise while y grows downwards. This
    // lands at about (159, 49), the arc's upper end.
    const Vec2 at = c + Vec2(std::cos(a), -std::sin(a)) * r;
    const Vec2 dir(std::sin(a), std::cos(a));  // clockwise along the ring, y down
    const Vec2 n(std::cos(a), -std::sin(a));
    // The tip points 44 units into the opening. The base is 80 wide against a ring width of 28,
    // and sits 4 units back so that it overlaps the arc.
    p.Polygon({at + dir * 44.0f, at + n * 40.0f - dir * 4.0f, at - n * 40.0f - dir * 4.0f}, kWhitePaint);
  });
  return s;
}

const platform::Sprite& SunburstSprite() {
  static const platform::Sprite s = Painted("Sunburst", 512, 512, [](IconPainter& p) {
    const Vec2 c{256, 256};
    // Sixteen rays 22.5 degrees apart, each 12 degrees wide, leave gaps of 10.5 degrees. They end
    // at radius 256, so the corners of the square stay empty.
    for (int i = 0; i < 16; ++i) {
      const float a0 = (float(i) * 22.5f - 6.0f) * platform::kDeg2Rad;
      const float a1 = (float(i) * 22.5f + 6.0f) * platform::kDeg2Rad;
      p.Polygon({c, c + Vec2(std::cos(a0), std::sin(a0)) * 256.0f, c + Vec2(std::cos(a1), std::sin(a1)) * 256.0f},
                Vec4(1, 1, 1, 0.9f));
    }
  });
  return s;
}

const platform::Sprite& BulletSpeedIcon() {
  static const platform::Sprite s = Painted("BulletSpeedIcon", 128, 128, [](IconPainter& p) {
    p.Line({8, 40}, {36, 40}, 7, kWhitePaint);
    p.Line({16, 64}, {40, 64}, 7, kWhitePaint);
    p.Line({8, 88}, {36, 88}, 7, kWhitePaint);
    p.RoundedRect({72, 64}, {26, 17}, 3, Paint(0xd99a1a));
    p.RoundedRect({47, 64}, {5, 20}, 2, Paint(0xb87d10));
    // The circle has the case's half height, 17, so it rounds off the case's front end, and the
    // triangle continues from its middle to the tip.
    p.Circle({98, 64}, 17, Paint(0xc0c6d0));
    p.Polygon({{98, 47}, {122, 64}, {98, 81}}, Paint(0xc0c6d0));
  });
  return s;
}

const platform::Sprite& FireRateIcon() {
  static const platform::Sprite s = Painted("FireRateIcon", 128, 128, [](IconPainter& p) {
    p.RoundedRect({64, 18}, {12, 8}, 3, kWhitePaint);
    p.Line({64, 22}, {64, 32}, 8, kWhitePaint);
    p.Circle({64, 72}, 42, Vec4(1, 1, 1, 0.25f));
    p.Ring({64, 72}, 42, 10, kWhitePaint);
    p.Line({64, 72}, {84, 50}, 8, kWhitePaint);
    p.Circle({64, 72}, 8, kWhitePaint);
  });
  return s;
}

const platform::Sprite& RewardIcon() {
  static const platform::Sprite s = Painted("RewardIcon", 128, 128, [](IconPainter& p) {
    // The coin sits low and to the left, leaving the upper right corner for the plus badge that
    // overlaps it.
    Coin(p, {58, 70}, 48);
    p.Circle({100, 30}, 24, Paint(0x1e7a3a));
    p.Circle({100, 30}, 20, Paint(0x34c759));
    p.Line({100, 19}, {100, 41}, 7, kWhitePaint);
    p.Line({89, 30}, {111, 30}, 7, kWhitePaint);
  });
  return s;
}

const platform::Sprite& CrosshairIcon() {
  static const platform::Sprite s = Painted("Crosshair", 128, 128, [](IconPainter& p) {
    p.Ring({64, 64}, 40, 9, kWhitePaint);
    // Each arm runs from 58 to 28 units from the centre, crossing the ring at 40 and stopping well
    // short of the dot.
    p.Line({64, 6}, {64, 36}, 8, kWhitePaint);
    p.Line({64, 92}, {64, 122}, 8, kWhitePaint);
    p.Line({6, 64}, {36, 64}, 8, kWhitePaint);
    p.Line({92, 64}, {122, 64}, 8, kWhitePaint);
    p.Circle({64, 64}, 8, kWhitePaint);
  });
  return s;
}

}  // namespace trubelix::content::ui
