// The shop's gun drawings: per model a table of flat parts in the gun's own units (metres, x along
// the barrel, y up), fitted into the cell. The parts follow the 3D bodies' proportions and colours.
#include "content/ui/GunDrawings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace trubelix::content {

using platform::Color;
using platform::Rgb;
using platform::Vec2;

namespace {

const Color kGunmetal = Rgb(0x3a3f47);
const Color kDarkMetal = Rgb(0x24272d);
const Color kPolymer = Rgb(0x1b1d21);
const Color kSteel = Rgb(0x6d747e);
const Color kString = Rgb(0xeee4cc);

// Box and Round both end up as rounded rectangles that differ only in corner radius (8% and 18% of
// the shorter side); Disc and Stroke both use the circle sprite, which a stroke stretches into a
// pill.
enum class Kind { Box, Round, Disc, Stroke };

/// One flat piece. Box/Round: centre, size, turn (degrees, counter-clockwise). Disc: centre and
/// diameter in size.x. Stroke: a pill from `center` to `to`, size.x thick.
struct Part {
  Kind kind;
  Vec2 center;
  Vec2 size;
  // Not used by strokes: BuildGunDrawing works out their angle from the two end points.
  float turn = 0;
  Color color{1, 1, 1, 1};
  // Read for strokes only; the other kinds leave it at zero.
  Vec2 to{0, 0};
};

// These four helpers fill Part by position, so the order of its fields matters: swapping two
// fields of the same type would still compile and quietly mix up centre and size.
Part Box(Vec2 c, Vec2 s, Color col, float turn = 0) { return {Kind::Box, c, s, turn, col}; }
Part Round(Vec2 c, Vec2 s, Color col, float turn = 0) { return {Kind::Round, c, s, turn, col}; }
Part Disc(Vec2 c, float d, Color col) { return {Kind::Disc, c, {d, d}, 0, col}; }
Part Stroke(Vec2 a, Vec2 b, float thick, Color col) { return {Kind::Stroke, a, {thick, thick}, 0, col, b}; }

// The 3D grip tilts 15° about x (top forward), which turns the side view clockwise.
void Grip(std::vector<Part>& p, Vec2 top, float height, Color c) {
  // The turn is about the part's centre, so the centre is set 0.03 back to keep the upper end near
  // top.x. With height 0.26 the clockwise 15° moves that end forward by 0.13 * sin 15° = 0.034,
  // which cancels the offset.
  p.push_back(Round({top.x - 0.03f, top.y - height * 0.5f}, {0.1f, height}, c, -15));
  // This bar and the upright at its front end form the trigger guard around the steel trigger.
  // Their offsets from `top` don't depend on `height`, so the guard has the same size on all guns
  // that use Grip.
  p.push_back(Box({top.x + 0.09f, top.y - 0.075f}, {0.12f, 0.014f}, kDarkMetal));
  p.push_back(Box({top.x + 0.15f, top.y - 0.045f}, {0.014f, 0.06f}, kDarkMetal));
  p.push_back(Box({top.x + 0.08f, top.y - 0.035f}, {0.012f, 0.045f}, kSteel, -10));
}

// Order in the list is drawing order: BuildGunDrawing creates the pieces as siblings in this order
// and later siblings lie on top. The grip therefore comes first, so that the frame covers its
// upper end.
std::vector<Part> Pistol() {
  const Color accent = Rgb(0xff8a1f);
  std::vector<Part> p;
  Grip(p, {-0.09f, -0.02f}, 0.26f, kPolymer);
  p.push_back(Round({-0.14f, -0.13f}, {0.07f, 0.15f}, accent, -15));  // grip panel
  p.push_back(Box({0.03f, 0.0f}, {0.38f, 0.06f}, kDarkMetal));        // frame
  p.push_back(Box({0.3f, 0.07f}, {0.06f, 0.052f}, kSteel));           // barrel tip
  // Spans x -0.18 to 0.28 and covers the inner end of the barrel tip (0.27 to 0.33), leaving 0.05
  // of it showing at the muzzle.
  p.push_back(Round({0.05f, 0.07f}, {0.46f, 0.1f}, kGunmetal));       // slide
  p.push_back(Box({-0.13f, 0.1f}, {0.09f, 0.03f}, accent));           // rear serrations
  p.push_back(Box({0.25f, 0.135f}, {0.03f, 0.03f}, accent));          // front sight
  p.push_back(Box({-0.15f, 0.135f}, {0.03f, 0.03f}, kPolymer));       // rear sight
  return p;
}

std::vector<Part> Shotgun() {
  const Color accent = Rgb(0xd83a3a);
  std::vector<Part> p;
  // A positive turn raises the front end and drops the butt. The butt pad carries the same 9° so
  // that it stays square to the stock, and the receiver, added later, hides the stock's front
  // edge.
  p.push_back(Box({-0.52f, -0.07f}, {0.42f, 0.15f}, kPolymer, 9));  // stock
  p.push_back(Box({-0.74f, -0.11f}, {0.03f, 0.17f}, accent, 9));    // butt pad
  Grip(p, {-0.24f, -0.04f}, 0.16f, kPolymer);
  p.push_back(Box({0.29f, 0.05f}, {0.78f, 0.072f}, kGunmetal));   // barrels
  p.push_back(Box({0.29f, 0.09f}, {0.74f, 0.012f}, kSteel));      // rib
  p.push_back(Disc({0.65f, 0.105f}, 0.03f, accent));              // bead sight
  p.push_back(Box({-0.2f, 0.02f}, {0.26f, 0.13f}, kDarkMetal));   // receiver
  p.push_back(Round({0.16f, -0.015f}, {0.28f, 0.075f}, accent));  // forend
  return p;
}

std::vector<Part> Smg() {
  const Color accent = Rgb(0x8bd93b);
  std::vector<Part> p;
  p.push_back(Stroke({-0.18f, 0.03f}, {-0.47f, 0.0f}, 0.016f, kSteel));  // wire stock
  p.push_back(Stroke({-0.18f, -0.04f}, {-0.47f, -0.06f}, 0.016f, kSteel));
  p.push_back(Box({-0.48f, -0.02f}, {0.022f, 0.13f}, kDarkMetal));  // butt plate
  p.push_back(Box({0.13f, -0.2f}, {0.075f, 0.32f}, kPolymer, -4));  // long magazine
  p.push_back(Box({0.14f, -0.36f}, {0.085f, 0.025f}, accent, -4));  // magazine base
  Grip(p, {-0.11f, -0.03f}, 0.2f, kPolymer);
  p.push_back(Box({0.39f, 0.04f}, {0.1f, 0.04f}, kSteel));        // barrel
  p.push_back(Box({0.29f, 0.04f}, {0.12f, 0.076f}, kDarkMetal));  // shroud
  p.push_back(Round({0.02f, 0.04f}, {0.42f, 0.13f}, kGunmetal));  // receiver
  p.push_back(Box({0.03f, 0.1f}, {0.32f, 0.025f}, accent));       // top stripe
  return p;
}

std::vector<Part> M4() {
  const Color accent = Rgb(0x2fc6e0);
  std::vector<Part> p;
  p.push_back(Box({-0.29f, 0.04f}, {0.22f, 0.052f}, kDarkMetal));     // buffer tube
  p.push_back(Round({-0.44f, 0.0f}, {0.22f, 0.16f}, kPolymer));       // stock
  p.push_back(Box({-0.56f, 0.0f}, {0.03f, 0.17f}, accent));           // butt pad
  p.push_back(Box({0.07f, -0.12f}, {0.09f, 0.15f}, kGunmetal, -10));  // magazine, upper
  p.push_back(Box({0.1f, -0.25f}, {0.09f, 0.13f}, kGunmetal, -22));   // magazine, curving
  p.push_back(Box({0.125f, -0.315f}, {0.1f, 0.025f}, accent, -22));   // magazine base
  Grip(p, {-0.13f, -0.06f}, 0.17f, kPolymer);
  p.push_back(Box({0.64f, 0.045f}, {0.24f, 0.036f}, kSteel));      // barrel
  p.push_back(Box({0.77f, 0.045f}, {0.06f, 0.052f}, kDarkMetal));  // flash hider
  p.push_back(Box({0.55f, 0.11f}, {0.03f, 0.1f}, kDarkMetal));     // front sight post
  p.push_back(Round({0.36f, 0.045f}, {0.34f, 0.096f}, kPolymer));  // handguard
  p.push_back(Box({0.25f, 0.045f}, {0.03f, 0.1f}, accent));        // handguard ring
  p.push_back(Box({-0.01f, -0.03f}, {0.3f, 0.07f}, kDarkMetal));   // lower receiver
  p.push_back(Box({0.0f, 0.05f}, {0.38f, 0.1f}, kGunmetal));       // upper receiver
  p.push_back(Box({0.05f, 0.115f}, {0.34f, 0.035f}, kDarkMetal));  // top rail
  return p;
}

std::vector<Part> GrenadeLauncher() {
  const Color accent = Rgb(0xffd23f);
  std::vector<Part> p;
  p.push_back(Box({-0.35f, -0.04f}, {0.3f, 0.12f}, kPolymer, 6));    // stock
  p.push_back(Box({-0.5f, -0.06f}, {0.03f, 0.14f}, accent, 6));      // butt pad
  p.push_back(Box({0.0f, -0.1f}, {0.34f, 0.08f}, kDarkMetal));       // frame
  p.push_back(Round({0.24f, -0.16f}, {0.07f, 0.15f}, kPolymer, 8));  // front grip
  Grip(p, {-0.1f, -0.12f}, 0.2f, kPolymer);
  p.push_back(Round({0.27f, 0.07f}, {0.5f, 0.22f}, kGunmetal));    // fat barrel
  // Rings and bands are made a little taller than what they wrap, here 0.244 against the barrel's
  // 0.22, so they stand out by 0.012 above and below it.
  p.push_back(Box({0.5f, 0.07f}, {0.05f, 0.244f}, accent));        // muzzle ring
  p.push_back(Box({0.06f, 0.07f}, {0.04f, 0.248f}, kDarkMetal));   // breech ring
  p.push_back(Round({-0.08f, 0.04f}, {0.18f, 0.3f}, kDarkMetal));  // drum
  p.push_back(Box({-0.08f, 0.04f}, {0.03f, 0.306f}, accent));      // drum band
  return p;
}

std::vector<Part> Mp50() {
  const Color accent = Rgb(0xa05cff);
  std::vector<Part> p;
  p.push_back(Box({-0.33f, 0.0f}, {0.28f, 0.12f}, kPolymer, 5));  // stock
  Grip(p, {-0.1f, -0.05f}, 0.2f, kPolymer);
  // Three barrels 0.06 apart and 0.044 thick leave gaps of 0.016 between them. Together they span
  // y -0.052 to 0.112, which the two 0.17 high plates just cover.
  for (float y : {0.09f, 0.03f, -0.03f}) p.push_back(Box({0.38f, y}, {0.4f, 0.044f}, kSteel));  // barrels
  p.push_back(Box({0.22f, 0.03f}, {0.035f, 0.17f}, accent));                                    // rear barrel plate
  p.push_back(Box({0.54f, 0.03f}, {0.035f, 0.17f}, accent));                                    // front barrel plate
  p.push_back(Round({0.0f, 0.03f}, {0.4f, 0.16f}, kGunmetal));                                  // body
  // Three discs on one centre, largest first, give a dark rim, a coloured face and a dark hub; in
  // the reverse order the big disc would hide the others. The drum reaches down to y 0.06 and so
  // overlaps the body, whose top is at 0.11.
  p.push_back(Disc({-0.04f, 0.18f}, 0.24f, kDarkMetal));                                        // drum magazine
  p.push_back(Disc({-0.04f, 0.18f}, 0.17f, accent));                                            // drum face
  p.push_back(Disc({-0.04f, 0.18f}, 0.06f, kDarkMetal));
  return p;
}

// Shrinks the bow's offsets in y, at the limb roots as well as the tips. Stroke thicknesses and
// the stock's parts are not squashed.
constexpr float kBowSquash = 0.55f;

struct CrossbowStyle {
  Color wood;
  Color accent;
  float limbLength;
  // Measured back from straight across the bow: 0 would send the limb directly sideways, larger
  // angles bring the tip towards the butt.
  float limbSweep;  // degrees
  bool magazine;
  bool recurve;
  bool scope;
};

// Seen from above and a little behind: x along the bolt, y across the bow, foreshortened so the
// bow does not dwarf the stock in a wide cell.
std::vector<Part> Crossbow(const CrossbowStyle& st) {
  std::vector<Part> p;
  const Vec2 nut{-0.06f, 0.0f};
  const float sweep = st.limbSweep * platform::kDeg2Rad;
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 root{0.32f, side * 0.06f * kBowSquash};
    // For model 6 (length 0.3, sweep 18°) the upper root is at (0.32, 0.033). The tip moves back
    // by 0.3 * sin 18° = 0.093 and out by 0.3 * cos 18° * 0.55 = 0.157, ending near (0.227, 0.19).
    Vec2 tip = root + Vec2(-std::sin(sweep), side * std::cos(sweep) * kBowSquash) * st.limbLength;
    // Without a recurve `curl` stays equal to `tip`, so the string and the tip cap below attach to
    // the right point in both cases.
    Vec2 curl = tip;
    if (st.recurve) curl = tip + Vec2(0.06f, side * 0.05f * kBowSquash);
    // Drawn before the limb and the cap, so that the cap hides the string's end.
    p.push_back(Stroke(curl, nut + Vec2(0, side * 0.01f), 0.01f, kString));  // drawn string
    p.push_back(Stroke(root, tip, 0.036f, kDarkMetal));                      // limb
    if (st.recurve) p.push_back(Stroke(tip, curl, 0.03f, kDarkMetal));
    p.push_back(Disc(curl, 0.05f, st.accent));  // tip cap
  }
  // From here on the parts lie along the centre line and cover the limb roots and the point where
  // the two string halves meet.
  p.push_back(Round({-0.04f, 0.0f}, {0.72f, 0.08f}, st.wood));         // stock
  p.push_back(Round({-0.4f, 0.0f}, {0.22f, 0.1f}, st.wood));           // butt
  p.push_back(Box({-0.52f, 0.0f}, {0.025f, 0.1f}, kDarkMetal));        // butt plate
  p.push_back(Box({0.03f, 0.0f}, {0.62f, 0.03f}, kSteel));             // rail
  p.push_back(Box({0.31f, 0.0f}, {0.07f, 0.13f}, kGunmetal));          // riser
  p.push_back(Box({0.31f, 0.0f}, {0.03f, 0.135f}, st.accent));         // riser band
  p.push_back(Box({0.43f, 0.0f}, {0.035f, 0.14f}, kDarkMetal));        // stirrup
  p.push_back(Stroke({-0.06f, 0.0f}, {0.36f, 0.0f}, 0.014f, kSteel));  // loaded bolt
  // A square turned by 45° shows as a diamond, which makes the point of the bolt.
  p.push_back(Box({0.375f, 0.0f}, {0.03f, 0.03f}, kSteel, 45));        // bolt head
  p.push_back(Box({-0.06f, 0.0f}, {0.04f, 0.05f}, st.accent));         // fletching
  if (st.magazine) {
    // Lies over the bolt and hides its fletching (x -0.08 to -0.04), while the bolt head at 0.375
    // stays visible in front.
    p.push_back(Round({0.06f, 0.0f}, {0.32f, 0.09f}, kGunmetal));
    p.push_back(Box({0.06f, 0.0f}, {0.2f, 0.05f}, st.accent));
  }
  if (st.scope) {
    p.push_back(Round({-0.02f, 0.0f}, {0.24f, 0.06f}, kDarkMetal));
    p.push_back(Box({0.1f, 0.0f}, {0.04f, 0.076f}, st.accent));
  }
  return p;
}

// The numbers must agree with the rows of kCells in UiBuilder.cpp, which passes its row index here
// as the model. The default branch serves model 9 and also any number out of range, so the list is
// never empty and the fit always has parts to measure.
std::vector<Part> PartsOf(int model) {
  switch (model) {
    case 0: return Pistol();
    case 1: return Shotgun();
    case 2: return Smg();
    case 3: return M4();
    case 4: return GrenadeLauncher();
    case 5: return Mp50();
    case 6: return Crossbow({Rgb(0xa8703a), Rgb(0x3bd16f), 0.3f, 18, false, false, false});
    case 7: return Crossbow({Rgb(0x6b3f1d), Rgb(0xe5484d), 0.38f, 12, false, false, false});
    case 8: return Crossbow({Rgb(0x8a5a2b), Rgb(0x3b8bff), 0.28f, 22, true, false, false});
    default: return Crossbow({Rgb(0x5a3418), Rgb(0xffc533), 0.36f, 20, false, true, true});
  }
}

// Corners of a part's outline, for the fit.
void Extend(const Part& part, Vec2& lo, Vec2& hi) {
  auto add = [&](Vec2 q) { lo = glm::min(lo, q), hi = glm::max(hi, q); };
  if (part.kind == Kind::Stroke) {
    // A stroke is bounded by a square of its thickness around each end, which takes in the round
    // caps.
    const Vec2 r(part.size.x * 0.5f);
    add(part.center - r), add(part.center + r), add(part.to - r), add(part.to + r);
    return;
  }
  // `ax` and `ay` are the part's own axes after the turn, and the four corners are half a size
  // along each. A turned part needs more room than its size says: the pistol grip, 0.1 wide, takes
  // about 0.164 in x at -15°. Discs pass through here with turn 0, as squares.
  const float a = part.turn * platform::kDeg2Rad;
  const Vec2 ax(std::cos(a), std::sin(a)), ay(-std::sin(a), std::cos(a));
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f}) add(part.center + ax * (sx * part.size.x) + ay * (sy * part.size.y));
}

}  // namespace

// Works in two passes over the same list: the first measures the whole gun in its own units, the
// second creates one UI object per part, scaled and centred by that result. Changing any part can
// therefore shift and rescale the entire drawing.
platform::GameObject& BuildGunDrawing(platform::GameObject& parent, int model, Vec2 box) {
  auto& world = parent.world();
  platform::GameObject& drawing = world.CreateObject("Drawing", &parent);
  drawing.AddComponent<platform::UIRect>().Place({0.5f, 0.5f}, {0, 0}, box);

  const std::vector<Part> parts = PartsOf(model);
  // Starts inside out, so that the first corner added sets both bounds.
  Vec2 lo(1e9f), hi(-1e9f);
  for (const Part& part : parts) Extend(part, lo, hi);
  // Keeps the divisions below from dividing by zero if the parts had no width or height.
  const Vec2 extent = glm::max(hi - lo, Vec2(1e-3f));
  // One scale for both axes keeps the proportions, and the tighter side decides. The pistol
  // measures about 0.532 by 0.438; in a 330 by 104 box the height allows 237 px per unit and the
  // width 620, so 237 is taken and the gun is about 126 px wide.
  const float scale = std::min(box.x / extent.x, box.y / extent.y);
  const Vec2 mid = (lo + hi) * 0.5f;

  int index = 0;
  for (const Part& part : parts) {
    platform::GameObject& piece = world.CreateObject("Part" + std::to_string(index++), &drawing);
    auto& rect = piece.AddComponent<platform::UIRect>();
    Vec2 center = part.center, size = part.size * scale;
    float turn = part.turn;
    platform::Sprite sprite = platform::Sprite::Rounded(std::min(size.x, size.y) * 0.18f, "GunPart");
    if (part.kind == Kind::Box) sprite = platform::Sprite::Rounded(std::min(size.x, size.y) * 0.08f, "GunPart");
    if (part.kind == Kind::Disc || part.kind == Kind::Stroke) sprite = platform::Sprite::Circle("GunPart");
    if (part.kind == Kind::Stroke) {
      const Vec2 d = part.to - part.center;
      center = (part.center + part.to) * 0.5f;
      // The length is the distance between the ends plus one thickness, so the round caps reach
      // half a thickness past both points, just as Extend measured them.
      size = Vec2(glm::length(d) * scale + part.size.x * scale, part.size.x * scale);
      turn = std::atan2(d.y, d.x) * platform::kRad2Deg;
    }
    // Subtracting `mid` puts the middle of the measured bounds, not the gun's origin, on the
    // centre of the box.
    rect.Place({0.5f, 0.5f}, (center - mid) * scale, size);
    if (turn != 0) piece.transform().SetLocalRotation(platform::Euler(0, 0, turn));
    sprite.shade = 0.22f;
    // Thin parts get a thinner outline so that the border doesn't swallow their colour: a part 5
    // px thick gets 1 px, and from 10 px up the limit of 2 px applies.
    sprite.borderWidth = std::min(2.0f, std::min(size.x, size.y) * 0.2f);
    sprite.borderColor = platform::Vec4(0.04f, 0.05f, 0.06f, 0.55f);
    auto& image = piece.AddComponent<platform::Image>(sprite, part.color);
    // Lets a tap on the picture go through to the button that the drawing sits on.
    image.raycastTarget = false;
  }
  return drawing;
}

}  // namespace trubelix::content
