// Course content: the start base, twenty segments laid out from one table, the background
// building, six cloud kinds and the run-up to the multiplier blocks.
//
// Layout conventions: the course runs along +z, its centre line at x = 0, 6 units wide (x from -3
// to 3); floors have their top at y = 0 unless raised. The gun flies at a height of about 2 (its
// recoil pulls it there), so walls and fences stay below 1.7 to be hopped or cleared, and every gap
// is at most 4 long. Static geometry of a segment is merged into one mesh (one draw call); colliders
// sit on child objects without renderers, each with the tag the game reacts to.
#include "content/level/Course.h"

#include <array>
#include <string>

#include "content/projectiles/Breakables.h"
#include "game/Tags.h"
#include "level/CloudController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace trubelix::content {

using platform::Color;
using platform::GameObject;
using platform::Prefab;
using platform::Quat;
using platform::Rgb;
using platform::Vec3;

namespace {

// ---- palette ----------------------------------------------------------------------------------
constexpr Color kConcrete = Rgb(0xdcd6cb);
constexpr Color kSeam = Rgb(0xb9b2a6);
constexpr Color kConcreteSide = Rgb(0xc9c4ba);
constexpr Color kTrim = Rgb(0x6f6c68);
constexpr Color kWallGrey = Rgb(0x838c97);
constexpr Color kWallCap = Rgb(0x5d656f);
constexpr Color kFenceMetal = Rgb(0x4d5863);
constexpr Color kFenceRail = Rgb(0xe0b43c);
constexpr Color kShield = Rgb(0x475260);
constexpr Color kShieldStripe = Rgb(0xf2c230);
constexpr Color kPropTeal = Rgb(0x3f9f9a);
constexpr Color kPropCoral = Rgb(0xd9735a);
constexpr Color kWood = Rgb(0xa06a38);
constexpr Color kWoodDark = Rgb(0x7a4e27);
constexpr Color kBuilding = Rgb(0x9aa7b8);
constexpr Color kWindow = Rgb(0xcfe3f5);

const platform::MaterialPtr& VertexColourMaterial() {
  static platform::MaterialPtr m = [] {
    auto mat = platform::Material::Make("course", platform::colors::kWhite);
    mat->smoothness = 0.1f;
    return mat;
  }();
  return m;
}

const platform::Mesh& UnitBox() {
  static platform::Mesh box = platform::primitives::Box({1, 1, 1});
  return box;
}

// ---- the pieces a segment is made of ----------------------------------------------------------
enum class Kind { Floor, Wall, Fence, Shield, Prop, Crates, Marker, Glass };

struct Piece {
  Kind kind;
  Vec3 center;  // Marker: the spot on the surface; others: the box centre
  Vec3 size;    // full extents
};

constexpr Piece Floor(float z0, float z1, float top = 0, float x0 = -3, float x1 = 3) {
  return {Kind::Floor, {(x0 + x1) / 2, top - 0.5f, (z0 + z1) / 2}, {x1 - x0, 1.0f, z1 - z0}};
}
// A raised concrete stop across the course from z0 to z1, `height` above the floor top 0; untagged
// (no wall hop, which keeps the gun's speed along the course and would carry it over).
constexpr Piece Kerb(float z0, float z1, float height, float x0 = -3.5f, float x1 = 3.5f) {
  return {Kind::Floor, {(x0 + x1) / 2, (height - 1) / 2, (z0 + z1) / 2}, {x1 - x0, height + 1, z1 - z0}};
}
constexpr Piece Wall(float x, float z, float width, float height = 1.4f, float depth = 0.4f, float base = 0) {
  return {Kind::Wall, {x, base + height / 2, z}, {width, height, depth}};
}
constexpr Piece SideWall(float side, float z0, float z1, float height = 2.6f) {
  return {Kind::Wall, {side * 3.2f, height / 2, (z0 + z1) / 2}, {0.4f, height, z1 - z0}};
}
constexpr Piece Fence(float x, float z, float width, float base = 0) {
  return {Kind::Fence, {x, base + 0.55f, z}, {width, 1.1f, 0.12f}};
}
constexpr Piece Shield(float x, float z, float width = 1.6f, float base = 0) {
  return {Kind::Shield, {x, base + 0.7f, z}, {width, 1.4f, 0.2f}};
}
constexpr Piece Prop(float x, float z, Vec3 size, float base = 0) {
  return {Kind::Prop, {x, base + size.y / 2, z}, size};
}
constexpr Piece Crates(float x, float z, float base = 0) { return {Kind::Crates, {x, base, z}, {1, 1, 1}}; }
constexpr Piece Marker(float x, float z, float top = 0) { return {Kind::Marker, {x, top, z}, {0, 0, 0}}; }
constexpr Piece Glass(float x, float z, float width = 2.4f, float base = 0) {
  return {Kind::Glass, {x, base + 1.1f, z}, {width, 2.2f, 0.08f}};
}

struct SegmentDef {
  const char* name;
  std::vector<Piece> pieces;
};

// Twenty segments, 17 long (local z 0..17). Each brings three rival markers.
const std::vector<SegmentDef>& Segments() {
  // clang-format off
  static const std::vector<SegmentDef> defs = {
      {"FlatRun", {Floor(0, 17), Fence(0, 9, 6), Marker(-1.5f, 5), Marker(1.2f, 12), Marker(-0.8f, 15.5f),
                   Prop(2.3f, 3, {0.8f, 0.8f, 0.8f})}},
      {"Gap", {Floor(0, 6.5f), Floor(10, 17), Marker(0.8f, 4.5f), Marker(-1, 12.5f), Marker(1.5f, 15.5f),
               Crates(-2, 2)}},
      {"LowWall", {Floor(0, 17), Wall(0, 8, 6, 1.2f), Marker(-1.2f, 10), Marker(1.4f, 11.5f), Marker(0, 15),
                   Prop(-2.2f, 4, {0.9f, 0.5f, 1.6f})}},
      {"Terrace", {Floor(0, 5), Floor(5, 12, 1.2f), Floor(12, 17), Marker(0, 8, 1.2f), Marker(-1.6f, 10.5f, 1.2f),
                   Marker(1.2f, 15), Wall(0, 5.2f, 6, 0.01f, 0.4f, 1.19f)}},
      {"GlassHall", {Floor(0, 17), Glass(0, 6, 5.6f), Glass(0, 13, 5.6f), Marker(-1, 9), Marker(1.3f, 10),
                     Marker(0, 15.5f)}},
      {"ShieldLine", {Floor(0, 17), Shield(-1.4f, 7), Shield(1.4f, 7), Marker(-1.4f, 8.2f), Marker(1.4f, 8.2f),
                      Marker(0, 14), Shield(0, 12.8f, 2)}},
      {"CrateYard", {Floor(0, 17), Crates(-1.8f, 5), Crates(1.6f, 7), Crates(-0.5f, 11), Marker(0.4f, 6),
                     Marker(-1.6f, 9), Marker(1.5f, 13.5f)}},
      {"Plaza", {Floor(0, 17, 0, -4, 4), Prop(-2.8f, 4, {1, 1.2f, 1}), Prop(2.9f, 10, {1.2f, 0.6f, 2.4f}),
                 Prop(-3, 14, {0.6f, 1.4f, 0.6f}), Marker(0, 6), Marker(-1.5f, 11), Marker(1.6f, 15)}},
      {"StairsUp", {Floor(0, 4), Floor(4, 8, 0.5f), Floor(8, 12, 1.0f), Floor(12, 17, 1.5f), Marker(0, 6, 0.5f),
                    Marker(-1.2f, 10, 1.0f), Marker(1, 15, 1.5f)}},
      {"StairsDown", {Floor(0, 5, 1.2f), Floor(5, 10, 0.6f), Floor(10, 17), Wall(0, 0.2f, 6, 1.2f, 0.4f, 0),
                      Marker(-1, 3, 1.2f), Marker(1.3f, 8, 0.6f), Marker(0, 13)}},
      {"Corridor", {Floor(0, 17), SideWall(-1, 2, 15), SideWall(1, 2, 15), Marker(-1.4f, 6), Marker(1.4f, 10),
                    Marker(0, 14), Fence(0, 16.2f, 3)}},
      {"Pillars", {Floor(0, 17), Wall(-1.8f, 5, 0.8f, 1.6f, 0.8f), Wall(1.8f, 9, 0.8f, 1.6f, 0.8f),
                   Wall(-0.6f, 13, 0.8f, 1.6f, 0.8f), Marker(0.6f, 6), Marker(-1.5f, 10.5f), Marker(1.2f, 14.5f)}},
      {"TwinGaps", {Floor(0, 4.5f), Floor(7.5f, 10.5f), Floor(13.5f, 17), Marker(0, 3), Marker(-1, 9),
                    Marker(1, 15.5f)}},
      {"FenceRows", {Floor(0, 17), Fence(-1.5f, 5, 3), Fence(1.5f, 10, 3), Fence(-1.5f, 14.5f, 3), Marker(1.5f, 6.5f),
                     Marker(-1.5f, 11.5f), Marker(1.5f, 16)}},
      {"Tower", {Floor(0, 17), Floor(7, 11, 1.6f, -1.2f, 1.2f), Wall(0, 6.8f, 2.4f, 1.6f, 0.4f), Marker(0, 9, 1.6f),
                 Marker(-2, 13), Marker(2, 4)}},
      {"Bridge", {Floor(0, 5), Floor(5, 12, 0, -0.9f, 0.9f), Floor(12, 17), Fence(-0.95f, 8.5f, 0.1f),
                  Marker(0, 7), Marker(0, 10.5f), Marker(1.4f, 15)}},
      {"GlassCrates", {Floor(0, 17), Glass(-1.4f, 7, 2.6f), Crates(1.6f, 7), Marker(-1.4f, 9), Marker(1.2f, 12),
                       Marker(-0.5f, 15.5f)}},
      {"DoubleWall", {Floor(0, 17), Wall(0, 5, 6, 1.0f), Wall(0, 11, 6, 1.3f), Marker(-1.5f, 7), Marker(1.5f, 8.5f),
                      Marker(0, 14.5f)}},
      {"Market", {Floor(0, 17), Prop(-2.2f, 5, {1.4f, 0.9f, 1}), Prop(2.2f, 5, {1.4f, 0.9f, 1}),
                  Prop(0, 12, {2, 0.5f, 0.8f}), Shield(0, 15, 2.4f), Marker(0, 7), Marker(-1.5f, 13.5f),
                  Marker(1.5f, 16.2f)}},
      {"Mixed", {Floor(0, 8), Floor(11, 17, 0.8f), Glass(1.4f, 13.5f, 2.2f, 0.8f), Crates(-1.7f, 4),
                 Marker(0.8f, 6), Marker(-1, 14, 0.8f), Marker(0.6f, 16, 0.8f)}},
  };
  // clang-format on
  return defs;
}

void AddCollider(GameObject& parent, const char* name, std::string_view tag, Vec3 center, Vec3 size) {
  GameObject& c = parent.world().CreateObject(name, &parent);
  c.SetTag(std::string(tag));
  c.transform().SetLocalPosition(center);
  c.AddComponent<platform::BoxCollider>(Vec3(0), size);
}

/// A box in the merged mesh with a darker band at its base (trim) and lighter top.
void AddTrimmedSlab(platform::MeshBuilder& mb, Vec3 c, Vec3 s, Color top, Color side) {
  mb.Add(UnitBox(), c, Quat(1, 0, 0, 0), s, side);
  mb.Add(UnitBox(), c + Vec3(0, s.y / 2 + 0.005f, 0), Quat(1, 0, 0, 0), Vec3(s.x - 0.02f, 0.01f, s.z - 0.02f), top);
  // Seams across the slab every 2 units: they show the speed of the flight over the floor.
  for (float z = -s.z / 2 + 2.0f; z < s.z / 2 - 0.2f; z += 2.0f)
    mb.Add(UnitBox(), c + Vec3(0, s.y / 2 + 0.011f, z), Quat(1, 0, 0, 0), Vec3(s.x - 0.3f, 0.012f, 0.06f), kSeam);
  // Edge trim along both long sides.
  mb.Add(UnitBox(), c + Vec3(s.x / 2 - 0.06f, s.y / 2 + 0.012f, 0), Quat(1, 0, 0, 0), Vec3(0.12f, 0.02f, s.z), kTrim);
  mb.Add(UnitBox(), c + Vec3(-s.x / 2 + 0.06f, s.y / 2 + 0.012f, 0), Quat(1, 0, 0, 0), Vec3(0.12f, 0.02f, s.z), kTrim);
}

void AddFenceVisual(platform::MeshBuilder& mb, Vec3 c, Vec3 s) {
  const int posts = std::max(2, int(s.x / 1.2f) + 1);
  for (int i = 0; i < posts; ++i) {
    const float x = c.x - s.x / 2 + s.x * float(i) / float(posts - 1);
    mb.Add(UnitBox(), Vec3(x, c.y, c.z), Quat(1, 0, 0, 0), Vec3(0.1f, s.y, 0.1f), kFenceMetal);
  }
  for (float h : {0.3f, 0.75f})
    mb.Add(UnitBox(), Vec3(c.x, c.y - s.y / 2 + h + 0.2f, c.z), Quat(1, 0, 0, 0), Vec3(s.x, 0.08f, 0.06f), kFenceRail);
}

void AddShieldVisual(platform::MeshBuilder& mb, Vec3 c, Vec3 s) {
  mb.Add(UnitBox(), c, Quat(1, 0, 0, 0), s, kShield);
  for (int i = 0; i < 3; ++i)
    mb.Add(UnitBox(), c + Vec3(0, -s.y / 2 + 0.3f + 0.4f * float(i), -s.z / 2 - 0.01f), Quat(1, 0, 0, 0),
           Vec3(s.x * 0.9f, 0.1f, 0.01f), kShieldStripe);
}

/// A prop tagged "LVLStuff": its own object with a kinematic body so a bullet's blast can throw it.
void AddProp(GameObject& parent, Vec3 c, Vec3 s, int variant) {
  GameObject& p = parent.world().CreateObject("Prop", &parent);
  p.SetTag(std::string(tags::kLvlStuff));
  p.transform().SetLocalPosition(c);
  platform::MeshBuilder mb;
  const Color body = variant % 2 ? kPropCoral : kPropTeal;
  mb.Add(UnitBox(), Vec3(0), Quat(1, 0, 0, 0), s, body);
  mb.Add(UnitBox(), Vec3(0, s.y / 2 + 0.03f, 0), Quat(1, 0, 0, 0), Vec3(s.x + 0.06f, 0.06f, s.z + 0.06f), kTrim);
  p.AddComponent<platform::MeshRenderer>(mb.Build("prop"), VertexColourMaterial());
  p.AddComponent<platform::BoxCollider>(Vec3(0), s);
  auto& rb = p.AddComponent<platform::Rigidbody>();
  rb.SetMass(3);
  rb.SetKinematic(true);
}

/// A stack of three loose wooden boxes tagged "fragmentedBox", pushed by every explosion.
void AddCrates(GameObject& parent, Vec3 base) {
  static std::shared_ptr<platform::Mesh> crate = [] {
    platform::MeshBuilder mb;
    mb.Add(UnitBox(), Vec3(0), Quat(1, 0, 0, 0), Vec3(0.5f), kWood);
    for (float y : {-0.2f, 0.2f})
      mb.Add(UnitBox(), Vec3(0, y, 0), Quat(1, 0, 0, 0), Vec3(0.52f, 0.06f, 0.52f), kWoodDark);
    return mb.Build("crate");
  }();
  const Vec3 offsets[] = {{-0.28f, 0.25f, 0}, {0.28f, 0.25f, 0.05f}, {0, 0.75f, 0}};
  for (Vec3 o : offsets) {
    GameObject& c = parent.world().CreateObject("Crate", &parent);
    c.SetTag(std::string(tags::kFragmentedBox));
    c.transform().SetLocalPosition(base + o);
    c.AddComponent<platform::MeshRenderer>(crate, VertexColourMaterial());
    c.AddComponent<platform::BoxCollider>(Vec3(0), Vec3(0.5f));
    c.AddComponent<platform::Rigidbody>().SetMass(0.4f);
  }
}

void AddMarker(GameObject& parent, Vec3 spot) {
  GameObject& m = parent.world().CreateObject("RivalPos", &parent);
  m.SetTag(std::string(tags::kRivalPos));
  m.transform().SetLocalPosition(spot);
}

/// Builds a list of pieces under `root` (local coordinates).
void BuildPieces(GameObject& root, const std::vector<Piece>& pieces) {
  platform::MeshBuilder mb;
  int propIndex = 0;
  for (const Piece& p : pieces) {
    switch (p.kind) {
      case Kind::Floor:
        AddTrimmedSlab(mb, p.center, p.size, kConcrete, kConcreteSide);
        AddCollider(root, "Floor", tags::kUntagged, p.center, p.size);
        break;
      case Kind::Wall:
        mb.Add(UnitBox(), p.center, Quat(1, 0, 0, 0), p.size, kWallGrey);
        mb.Add(UnitBox(), p.center + Vec3(0, p.size.y / 2, 0), Quat(1, 0, 0, 0),
               Vec3(p.size.x + 0.04f, 0.08f, p.size.z + 0.04f), kWallCap);
        AddCollider(root, "Wall", tags::kWall, p.center, p.size);
        break;
      case Kind::Fence:
        AddFenceVisual(mb, p.center, p.size);
        AddCollider(root, "Fence", tags::kFence, p.center, p.size);
        break;
      case Kind::Shield:
        AddShieldVisual(mb, p.center, p.size);
        AddCollider(root, "Shield", tags::kShield, p.center, p.size);
        break;
      case Kind::Prop: AddProp(root, p.center, p.size, propIndex++); break;
      case Kind::Crates: AddCrates(root, p.center); break;
      case Kind::Marker: AddMarker(root, p.center); break;
      case Kind::Glass: {
        GameObject& pane = root.world().Instantiate(GlassPanePrefab(), root.transform().TransformPoint(p.center),
                                                    root.transform().rotation(), &root);
        pane.transform().SetLocalScale(Vec3(p.size.x, p.size.y, 1));
        break;
      }
    }
  }
  if (mb.vertexCount() > 0) {
    GameObject& visual = root.world().CreateObject("Geometry", &root);
    visual.AddComponent<platform::MeshRenderer>(mb.Build("segment"), VertexColourMaterial());
  }
}

std::vector<Prefab>& SegmentPrefabStore() {
  static std::vector<Prefab> store = [] {
    std::vector<Prefab> v;
    for (size_t i = 0; i < Segments().size(); ++i)
      v.push_back(Prefab{std::string("Segment") + Segments()[i].name,
                         [i](GameObject& root) { BuildPieces(root, Segments()[i].pieces); }});
    return v;
  }();
  return store;
}

std::shared_ptr<platform::Mesh> CloudMesh(int kind) {
  platform::MeshBuilder mb;
  // Puffs of different counts and spreads; flattened spheres read as soft cumulus.
  const int puffs = 4 + kind;
  for (int i = 0; i < puffs; ++i) {
    const float t = float(i) / float(puffs - 1) - 0.5f;
    const float r = 2.2f + 1.4f * std::cos(t * 2.6f) + 0.3f * float((i * 7 + kind) % 3);
    const Vec3 pos(t * (9.0f + float(kind)), 0.6f * std::sin(float(i + kind)), 0.8f * std::cos(float(i * 3 + kind)));
    mb.Add(platform::primitives::Sphere(0.5f, 14, 10), pos, Quat(1, 0, 0, 0), Vec3(r * 2, r * 1.3f, r * 1.7f),
           platform::Rgb(kind % 2 ? 0xffffff : 0xf3f7fb));
  }
  return mb.Build("cloud" + std::to_string(kind));
}

}  // namespace

const Prefab& StartBasePrefab() {
  static const Prefab p{"StartBase", [](GameObject& root) {
                          // The opening recoil may throw the gun up to about 6 units back (its
                          // barrel pointing forward at the tap); the floor runs 10 back and ends
                          // in a kerb, so the tap alone never drops it off the back.
                          BuildPieces(root, {Floor(-10, 4, 0, -3.5f, 3.5f), Kerb(-10.6f, -10, 0.8f),
                                             Prop(-2.6f, -2.6f, {0.8f, 0.6f, 0.8f})});
                        }};
  return p;
}

std::vector<const Prefab*> SegmentPrefabs() {
  std::vector<const Prefab*> out;
  for (auto& p : SegmentPrefabStore()) out.push_back(&p);
  return out;
}

std::vector<SegmentInfo> SegmentInfos() {
  std::vector<SegmentInfo> out;
  for (auto& d : Segments()) {
    int markers = 0;
    for (auto& p : d.pieces) markers += p.kind == Kind::Marker;
    out.push_back({d.name, markers});
  }
  return out;
}

const Prefab& BuildingPrefab() {
  // A unit tower centred on its origin; the generator scales it to 100 high and sinks it so that
  // the tops stand around the course's height: a city below the rooftop course, fading in the fog.
  static const Prefab p{
      "Building", [](GameObject& root) {
        platform::MeshBuilder mb;
        mb.Add(UnitBox(), Vec3(0), Quat(1, 0, 0, 0), Vec3(1), kBuilding);
        for (int i = 0; i < 12; ++i)
          mb.Add(UnitBox(), Vec3(0, 0.5f - 0.02f - 0.035f * float(i), 0), Quat(1, 0, 0, 0), Vec3(1.02f, 0.008f, 1.02f),
                 kWindow);
        root.AddComponent<platform::MeshRenderer>(mb.Build("building"), VertexColourMaterial()).castShadows = false;
      }};
  return p;
}

std::vector<const Prefab*> CloudPrefabs() {
  static const std::array<Prefab, 6> clouds = [] {
    std::array<Prefab, 6> a;
    for (int k = 0; k < 6; ++k)
      a[size_t(k)] = Prefab{"Cloud" + std::to_string(k), [k](GameObject& root) {
                              static auto mat = [] {
                                auto m = platform::Material::Make("cloud", platform::colors::kWhite);
                                m->emissive = platform::Rgb(0x3a4452);
                                return m;
                              }();
                              root.AddComponent<platform::MeshRenderer>(CloudMesh(k), mat).castShadows = false;
                              root.AddComponent<CloudController>();
                            }};
    return a;
  }();
  std::vector<const Prefab*> out;
  for (auto& c : clouds) out.push_back(&c);
  return out;
}

GameObject& SpawnSegment(platform::World& world, int index, float z) {
  return world.Instantiate(*SegmentPrefabs()[size_t(index)], Vec3(0, 0, z), platform::IdentityQuat());
}

GameObject& BuildCourseEnd(platform::World& world) {
  GameObject& root = world.CreateObject("CourseEnd");
  root.transform().SetPosition(Vec3(0, 0, kCourseEndZ));
  BuildPieces(root, {Floor(0, kCourseEndRunUp, 0, -3, 3), Marker(0, 2.5f)});
  return root;
}

}  // namespace trubelix::content
