// The ten gun bodies: pistol, double-barrel shotgun, SMG, M4, grenade launcher, four-barrel MP50
// and four crossbows, each sketched from boxes and rods in dark metal with one accent colour.
#include "content/guns/GunMeshes.h"

#include <array>
#include <cmath>

namespace trubelix::content {

using platform::Color;
using platform::Euler;
using platform::Mat4;
using platform::Mesh;
using platform::Quat;
using platform::Rgb;
using platform::Vec3;
namespace primitives = platform::primitives;

namespace {

// Palette shared by every gun.
const Color kGunmetal = Rgb(0x3a3f47);
const Color kDarkMetal = Rgb(0x24272d);
const Color kBlackPolymer = Rgb(0x1b1d21);
const Color kSteel = Rgb(0x6d747e);
const Color kString = Rgb(0xeee4cc);

enum class Finish { Metal, Matte };

/// Collects parts in the gun's frame and merges them into one two-slot mesh.
class GunSketch {
 public:
  void Box(Vec3 size, Vec3 pos, Color c, Vec3 euler = {0, 0, 0}, Finish f = Finish::Metal) {
    Add(primitives::Box(size), platform::TRS(pos, Euler(euler)), c, f);
  }
  /// A round rod of `length` along the gun's +z, then turned by `euler`.
  void Rod(float radius, float length, Vec3 center, Color c, Vec3 euler = {0, 0, 0}, int segments = 14,
           Finish f = Finish::Metal) {
    const Quat q = Euler(euler) * Euler(90, 0, 0);  // cylinder's Y onto +z
    Add(primitives::Cylinder(radius, length, segments,
                             segments <= 8 ? platform::Shading::Flat : platform::Shading::Smooth),
        platform::TRS(center, q), c, f);
  }
  /// A square bar from a to b.
  void Strut(Vec3 a, Vec3 b, float thickness, Color c, Finish f = Finish::Metal) {
    const Vec3 d = b - a;
    Add(primitives::Box({thickness, thickness, glm::length(d)}),
        platform::TRS((a + b) * 0.5f, platform::LookRotation(d)), c, f);
  }
  std::shared_ptr<Mesh> Build(const char* name) {
    platform::MeshBuilder b;
    for (auto& p : parts_[0]) b.Add(p.mesh, p.local, p.color);
    b.NextSubMesh();
    for (auto& p : parts_[1]) b.Add(p.mesh, p.local, p.color);
    return b.Build(name);
  }

 private:
  struct Part {
    Mesh mesh;
    Mat4 local;
    Color color;
  };
  void Add(Mesh m, const Mat4& local, Color c, Finish f) {
    parts_[f == Finish::Metal ? 0 : 1].push_back(Part{std::move(m), local, c});
  }
  std::array<std::vector<Part>, 2> parts_;
};

// A pistol grip leaning back, with the trigger guard in front of it.
void Grip(GunSketch& s, Vec3 top, float height, Color c, Finish f = Finish::Matte) {
  s.Box({0.08f, height, 0.1f}, top + Vec3(0, -height * 0.5f, -0.03f), c, {15, 0, 0}, f);
  s.Box({0.018f, 0.014f, 0.12f}, top + Vec3(0, -0.075f, 0.09f), kDarkMetal);
  s.Box({0.018f, 0.06f, 0.014f}, top + Vec3(0, -0.045f, 0.15f), kDarkMetal);
  s.Box({0.012f, 0.045f, 0.012f}, top + Vec3(0, -0.035f, 0.08f), kSteel);
}

GunLook Pistol() {
  const Color accent = Rgb(0xff8a1f);
  GunSketch s;
  s.Box({0.1f, 0.1f, 0.46f}, {0, 0.07f, 0.05f}, kGunmetal);          // slide
  s.Box({0.09f, 0.06f, 0.38f}, {0, 0.0f, 0.03f}, kDarkMetal);        // frame
  s.Rod(0.026f, 0.06f, {0, 0.07f, 0.3f}, kSteel);                    // barrel tip
  s.Box({0.104f, 0.03f, 0.09f}, {0, 0.1f, -0.13f}, accent);          // rear serrations
  s.Box({0.02f, 0.03f, 0.03f}, {0, 0.135f, 0.25f}, accent);          // front sight
  s.Box({0.05f, 0.03f, 0.03f}, {0, 0.135f, -0.15f}, kBlackPolymer);  // rear sight
  Grip(s, {0, -0.02f, -0.09f}, 0.26f, kBlackPolymer);
  s.Box({0.088f, 0.15f, 0.08f}, {0, -0.13f, -0.12f}, accent, {15, 0, 0}, Finish::Matte);  // grip panels
  return {s.Build("Pistol"), {0, 0.07f, 0.4f}, accent};
}

GunLook Shotgun() {
  const Color accent = Rgb(0xd83a3a);
  GunSketch s;
  for (float x : {-0.037f, 0.037f}) s.Rod(0.036f, 0.78f, {x, 0.05f, 0.29f}, kGunmetal);   // the two barrels
  s.Box({0.02f, 0.012f, 0.74f}, {0, 0.09f, 0.29f}, kSteel);                               // rib
  s.Box({0.022f, 0.022f, 0.022f}, {0, 0.105f, 0.65f}, accent);                            // bead sight
  s.Box({0.13f, 0.13f, 0.26f}, {0, 0.02f, -0.2f}, kDarkMetal);                            // receiver
  s.Box({0.135f, 0.075f, 0.28f}, {0, -0.015f, 0.16f}, accent, {0, 0, 0}, Finish::Matte);  // forend
  Grip(s, {0, -0.04f, -0.24f}, 0.16f, kBlackPolymer);
  s.Box({0.09f, 0.15f, 0.42f}, {0, -0.07f, -0.52f}, kBlackPolymer, {-9, 0, 0}, Finish::Matte);  // stock
  s.Box({0.095f, 0.17f, 0.03f}, {0, -0.11f, -0.74f}, accent, {-9, 0, 0}, Finish::Matte);        // butt pad
  return {s.Build("Shotgun"), {0, 0.05f, 0.73f}, accent};
}

GunLook Smg() {
  const Color accent = Rgb(0x8bd93b);
  GunSketch s;
  s.Box({0.1f, 0.13f, 0.42f}, {0, 0.04f, 0.02f}, kGunmetal);                    // receiver
  s.Box({0.104f, 0.025f, 0.32f}, {0, 0.1f, 0.03f}, accent);                     // top stripe
  s.Rod(0.038f, 0.12f, {0, 0.04f, 0.29f}, kDarkMetal, {0, 0, 0}, 8);            // barrel shroud
  s.Rod(0.02f, 0.1f, {0, 0.04f, 0.39f}, kSteel);                                // barrel
  s.Box({0.06f, 0.32f, 0.075f}, {0, -0.2f, 0.13f}, kBlackPolymer, {-4, 0, 0});  // long magazine
  s.Box({0.065f, 0.025f, 0.085f}, {0, -0.36f, 0.14f}, accent);                  // magazine base
  Grip(s, {0, -0.03f, -0.11f}, 0.2f, kBlackPolymer);
  for (float x : {-0.035f, 0.035f}) s.Strut({x, 0.03f, -0.18f}, {x, 0.0f, -0.47f}, 0.016f, kSteel);  // wire stock
  s.Box({0.09f, 0.13f, 0.022f}, {0, -0.02f, -0.48f}, kDarkMetal);                                    // butt plate
  return {s.Build("SMG"), {0, 0.04f, 0.47f}, accent};
}

GunLook M4() {
  const Color accent = Rgb(0x2fc6e0);
  GunSketch s;
  s.Box({0.09f, 0.1f, 0.38f}, {0, 0.05f, 0.0f}, kGunmetal);                              // upper receiver
  s.Box({0.085f, 0.07f, 0.3f}, {0, -0.03f, -0.01f}, kDarkMetal);                         // lower receiver
  s.Box({0.05f, 0.035f, 0.34f}, {0, 0.115f, 0.05f}, kDarkMetal);                         // top rail
  s.Rod(0.048f, 0.34f, {0, 0.045f, 0.36f}, kBlackPolymer, {0, 0, 0}, 8, Finish::Matte);  // handguard
  s.Rod(0.05f, 0.03f, {0, 0.045f, 0.25f}, accent, {0, 0, 0}, 8);                         // handguard ring
  s.Rod(0.018f, 0.24f, {0, 0.045f, 0.64f}, kSteel);                                      // barrel
  s.Rod(0.026f, 0.06f, {0, 0.045f, 0.77f}, kDarkMetal, {0, 0, 0}, 6);                    // flash hider
  s.Box({0.02f, 0.1f, 0.03f}, {0, 0.11f, 0.55f}, kDarkMetal);                            // front sight post
  s.Box({0.062f, 0.15f, 0.09f}, {0, -0.12f, 0.07f}, kGunmetal, {-10, 0, 0});             // magazine, upper
  s.Box({0.062f, 0.13f, 0.09f}, {0, -0.25f, 0.1f}, kGunmetal, {-22, 0, 0});              // magazine, curving forward
  s.Box({0.066f, 0.025f, 0.1f}, {0, -0.315f, 0.125f}, accent, {-22, 0, 0});              // magazine base
  Grip(s, {0, -0.06f, -0.13f}, 0.17f, kBlackPolymer);
  s.Rod(0.026f, 0.22f, {0, 0.04f, -0.29f}, kDarkMetal);                                      // buffer tube
  s.Box({0.08f, 0.16f, 0.22f}, {0, 0.0f, -0.44f}, kBlackPolymer, {0, 0, 0}, Finish::Matte);  // stock
  s.Box({0.084f, 0.17f, 0.03f}, {0, 0.0f, -0.56f}, accent, {0, 0, 0}, Finish::Matte);        // butt pad
  return {s.Build("M4"), {0, 0.045f, 0.83f}, accent};
}

GunLook GrenadeLauncher() {
  const Color accent = Rgb(0xffd23f);
  GunSketch s;
  s.Rod(0.11f, 0.5f, {0, 0.07f, 0.27f}, kGunmetal, {0, 0, 0}, 20);                              // fat barrel
  s.Rod(0.122f, 0.05f, {0, 0.07f, 0.5f}, accent, {0, 0, 0}, 20);                                // muzzle ring
  s.Rod(0.124f, 0.04f, {0, 0.07f, 0.06f}, kDarkMetal, {0, 0, 0}, 20);                           // breech ring
  s.Rod(0.15f, 0.18f, {0, 0.04f, -0.08f}, kDarkMetal, {0, 0, 0}, 6);                            // revolving drum
  s.Rod(0.153f, 0.03f, {0, 0.04f, -0.08f}, accent, {0, 0, 0}, 6);                               // drum band
  s.Box({0.08f, 0.08f, 0.34f}, {0, -0.1f, 0.0f}, kDarkMetal);                                   // frame
  s.Box({0.065f, 0.15f, 0.07f}, {0, -0.16f, 0.24f}, kBlackPolymer, {-8, 0, 0}, Finish::Matte);  // front grip
  Grip(s, {0, -0.12f, -0.1f}, 0.2f, kBlackPolymer);
  s.Box({0.07f, 0.12f, 0.3f}, {0, -0.04f, -0.35f}, kBlackPolymer, {-6, 0, 0}, Finish::Matte);  // stock
  s.Box({0.075f, 0.14f, 0.03f}, {0, -0.06f, -0.5f}, accent, {-6, 0, 0}, Finish::Matte);        // butt pad
  return {s.Build("GrenadeLauncher"), {0, 0.07f, 0.6f}, accent};
}

GunLook Mp50() {
  const Color accent = Rgb(0xa05cff);
  GunSketch s;
  s.Box({0.15f, 0.16f, 0.4f}, {0, 0.03f, 0.0f}, kGunmetal);  // body
  const std::array<Vec3, 4> barrels{Vec3(0, 0.09f, 0), Vec3(0, -0.03f, 0), Vec3(0.06f, 0.03f, 0),
                                    Vec3(-0.06f, 0.03f, 0)};
  for (Vec3 b : barrels) s.Rod(0.022f, 0.4f, b + Vec3(0, 0, 0.38f), kSteel);  // the four barrels
  s.Rod(0.035f, 0.4f, {0, 0.03f, 0.36f}, kDarkMetal);                         // centre spindle
  s.Box({0.17f, 0.17f, 0.035f}, {0, 0.03f, 0.22f}, accent);                   // rear barrel plate
  s.Box({0.17f, 0.17f, 0.035f}, {0, 0.03f, 0.54f}, accent);                   // front barrel plate
  s.Rod(0.12f, 0.08f, {0, 0.18f, -0.04f}, kDarkMetal, {0, 90, 0}, 20);        // drum magazine on top
  s.Rod(0.085f, 0.083f, {0, 0.18f, -0.04f}, accent, {0, 90, 0}, 20);          // drum face
  Grip(s, {0, -0.05f, -0.1f}, 0.2f, kBlackPolymer);
  s.Box({0.08f, 0.12f, 0.28f}, {0, 0.0f, -0.33f}, kBlackPolymer, {-5, 0, 0}, Finish::Matte);  // stock
  return {s.Build("MP50"), {0, 0.03f, 0.62f}, accent};
}

/// Settings that tell the four crossbows apart.
struct CrossbowStyle {
  const char* name;
  Color wood;
  Color accent;
  float limbLength;  // each side
  float limbSweep;   // degrees the limb tips sweep back
  bool magazine;     // repeating crossbow: box magazine and cocking lever on top
  bool recurve;      // tips bent forward again
  bool scope;
};

GunLook Crossbow(const CrossbowStyle& st) {
  GunSketch s;
  const Finish wood = Finish::Matte;
  s.Box({0.08f, 0.08f, 0.72f}, {0, 0.0f, -0.04f}, st.wood, {0, 0, 0}, wood);     // stock
  s.Box({0.08f, 0.17f, 0.22f}, {0, -0.05f, -0.4f}, st.wood, {-8, 0, 0}, wood);   // butt
  s.Box({0.084f, 0.18f, 0.025f}, {0, -0.065f, -0.52f}, kDarkMetal, {-8, 0, 0});  // butt plate
  s.Box({0.06f, 0.14f, 0.065f}, {0, -0.1f, -0.12f}, st.wood, {15, 0, 0}, wood);  // grip
  s.Box({0.016f, 0.012f, 0.1f}, {0, -0.07f, -0.03f}, kDarkMetal);                // trigger guard
  s.Box({0.03f, 0.022f, 0.62f}, {0, 0.05f, 0.03f}, kSteel);                      // rail
  s.Box({0.16f, 0.11f, 0.08f}, {0, 0.02f, 0.31f}, kGunmetal);                    // riser
  s.Box({0.05f, 0.05f, 0.04f}, {0, 0.075f, -0.06f}, kDarkMetal);                 // latch (nut)
  s.Box({0.14f, 0.035f, 0.035f}, {0, -0.02f, 0.4f}, kDarkMetal);                 // foot stirrup, lower bar
  const Vec3 nut{0, 0.065f, -0.06f};
  for (float side : {-1.0f, 1.0f}) {
    const float sweep = st.limbSweep * platform::kDeg2Rad;
    const Vec3 root{side * 0.06f, 0.03f, 0.32f};
    const Vec3 dir{side * std::cos(sweep), 0, -std::sin(sweep)};
    Vec3 tip = root + dir * st.limbLength;
    s.Strut(root, tip, 0.046f, kDarkMetal);  // limb
    if (st.recurve) {
      const Vec3 curl = tip + Vec3(side * 0.05f, 0, 0.06f);
      s.Strut(tip, curl, 0.036f, kDarkMetal);
      tip = curl;
    }
    s.Box({0.055f, 0.055f, 0.055f}, tip, st.accent);                               // limb tip cap
    s.Strut(tip, nut + Vec3(side * 0.01f, 0, 0), 0.008f, kString, Finish::Matte);  // drawn string
  }
  s.Box({0.165f, 0.03f, 0.035f}, {0, 0.08f, 0.31f}, st.accent);   // riser band
  s.Rod(0.007f, 0.42f, {0, 0.07f, 0.15f}, kSteel, {0, 0, 0}, 6);  // loaded bolt
  s.Box({0.03f, 0.02f, 0.03f}, {0, 0.07f, -0.06f}, st.accent);    // bolt fletching
  if (st.magazine) {
    s.Box({0.09f, 0.09f, 0.32f}, {0, 0.11f, 0.06f}, kGunmetal);  // magazine
    s.Box({0.094f, 0.03f, 0.2f}, {0, 0.16f, 0.06f}, st.accent);
    s.Strut({0, 0.16f, -0.08f}, {0, 0.26f, -0.26f}, 0.025f, kDarkMetal);  // cocking lever
  }
  if (st.scope) {
    s.Rod(0.03f, 0.24f, {0, 0.14f, -0.02f}, kDarkMetal);
    s.Rod(0.038f, 0.04f, {0, 0.14f, 0.1f}, st.accent);
    s.Box({0.02f, 0.05f, 0.03f}, {0, 0.09f, -0.02f}, kDarkMetal);
  }
  return {s.Build(st.name), {0, 0.07f, 0.46f}, st.accent};
}

GunLook Build(int model) {
  switch (model) {
    case 0: return Pistol();
    case 1: return Shotgun();
    case 2: return Smg();
    case 3: return M4();
    case 4: return GrenadeLauncher();
    case 5: return Mp50();
    case 6: return Crossbow({"Crossbow1", Rgb(0xa8703a), Rgb(0x3bd16f), 0.38f, 18, false, false, false});
    case 7: return Crossbow({"Crossbow2", Rgb(0x6b3f1d), Rgb(0xe5484d), 0.46f, 12, false, false, false});
    case 8: return Crossbow({"Crossbow3", Rgb(0x8a5a2b), Rgb(0x3b8bff), 0.34f, 22, true, false, false});
    default: return Crossbow({"Crossbow4", Rgb(0x5a3418), Rgb(0xffc533), 0.42f, 20, false, true, true});
  }
}

}  // namespace

const GunLook& GunLookOf(int model) {
  static const std::array<GunLook, 10> looks = [] {
    std::array<GunLook, 10> out;
    for (int m = 0; m < 10; ++m) out[size_t(m)] = Build(m);
    return out;
  }();
  return looks[size_t(model < 0 ? 0 : model > 9 ? 9 : model)];
}

const std::vector<platform::MaterialPtr>& GunMaterials() {
  static const std::vector<platform::MaterialPtr> materials = [] {
    auto metal = platform::Material::Make("GunMetal", platform::colors::kWhite);
    metal->smoothness = 0.6f;
    auto matte = platform::Material::Make("GunMatte", platform::colors::kWhite);
    matte->smoothness = 0.12f;
    return std::vector<platform::MaterialPtr>{metal, matte};
  }();
  return materials;
}

}  // namespace trubelix::content
