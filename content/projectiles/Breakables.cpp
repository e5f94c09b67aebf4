// Breakable templates: barrel and burst barrel, glass pane and shards, block fragments and the row
// of multiplier blocks. Meshes are built from primitives; every size comes from the tables below.
#include "content/projectiles/Breakables.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "content/physics/Layers.h"
#include "game/Tags.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "projectiles/GlassController.h"

namespace trubelix::content {

using platform::Color;
using platform::GameObject;
using platform::Mesh;
using platform::MeshBuilder;
using platform::Prefab;
using platform::Quat;
using platform::Rgb;
using platform::Vec3;

namespace {

// Builds the barrel, glass and multiplier-block templates as prefabs whose builder fills a root
// object with renderers, colliders, bodies and children. Meshes are made on first use and kept in
// function-local statics, so copies of a template share them. An intact thing and its broken form
// are separate prefabs laid out in the same local space, so one can take the other's place: staves
// stand on the barrel's skin, shards tile the unit pane, fragments fill one block. Irregular
// layouts come from Jitter, which gives the same value for the same arguments, so each build
// repeats the last.
const Quat kNoTurn = platform::IdentityQuat();

// The base colour is white so that the barrel's colours can come from the vertices of its meshes;
// one material then serves skin, band and rims.
platform::MaterialPtr PaintMaterial(const char* name, float smoothness) {
  auto m = platform::Material::Make(name, platform::colors::kWhite);
  m->smoothness = smoothness;
  return m;
}

/// A deterministic jitter in [-1, 1] for shard and chunk layouts (content must not draw from the
/// game's random sequence when it is built).
float Jitter(int i, int salt) {
  // Unsigned arithmetic wraps on overflow, so large products give a defined result. The salt gives
  // callers separate series for the same index.
  uint32_t h = uint32_t(i) * 2654435761u ^ uint32_t(salt) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // The low 16 bits run from 0 to 65535; divided by 32767.5 they span 0 to 2, so the result is -1
  // for 0 and +1 for 65535, both ends included.
  return float(h & 0xffff) / 32767.5f - 1.0f;
}

// ---- barrel -----------------------------------------------------------------------------------
constexpr float kBarrelRadius = 0.4f;
constexpr float kBarrelHeight = 1.4f;  // the barrel is placed with its centre 0.7 above the ground
constexpr Color kBarrelRed = Rgb(0xd3261d);
constexpr Color kBarrelRim = Rgb(0x8b1711);
constexpr Color kHazardYellow = Rgb(0xf7c815);
constexpr Color kHazardDark = Rgb(0x2a2420);
constexpr float kBandHalf = 0.13f;  // the hazard band around the middle
// Rim centres, mirrored about the middle. A rim is 0.04 high, so the outermost ends at 0.66, short
// of the barrel's end at 0.7. BarrelMesh and StaveMesh both read this table, which keeps the rims
// in place when the barrel bursts.
constexpr std::array<float, 4> kRimHeights{-0.64f, -0.32f, 0.32f, 0.64f};
constexpr int kStaves = 10;

const platform::MaterialPtr& BarrelMaterial() {
  static auto m = PaintMaterial("barrel", 0.45f);
  return m;
}

std::shared_ptr<Mesh> BarrelMesh() {
  static auto mesh = [] {
    MeshBuilder mb;
    mb.Add(platform::primitives::Cylinder(kBarrelRadius, kBarrelHeight, 28), Vec3(0), kNoTurn, Vec3(1), kBarrelRed);
    // Each layer has a slightly larger radius than the one it covers: skin 0.4, band 0.406, band
    // edges 0.409, rims 0.418. Surfaces at the same radius would flicker against each other.
    mb.Add(platform::primitives::Cylinder(kBarrelRadius + 0.006f, 2 * kBandHalf, 28), Vec3(0), kNoTurn, Vec3(1),
           kHazardYellow);
    for (float y : {-kBandHalf, kBandHalf})
      mb.Add(platform::primitives::Cylinder(kBarrelRadius + 0.009f, 0.025f, 28), Vec3(0, y, 0), kNoTurn, Vec3(1),
             kHazardDark);
    for (float y : kRimHeights)
      mb.Add(platform::primitives::Cylinder(kBarrelRadius + 0.018f, 0.04f, 28), Vec3(0, y, 0), kNoTurn, Vec3(1),
             kBarrelRim);
    // This disc is 0.02 high and centred on the top end at y = 0.7, so its upper half stands 0.01
    // above the red cap and stays visible.
    mb.Add(platform::primitives::Cylinder(kBarrelRadius - 0.05f, 0.02f, 24), Vec3(0, kBarrelHeight / 2, 0), kNoTurn,
           Vec3(1), kBarrelRim);
    return mb.Build("barrel");
  }();
  return mesh;
}

/// One stave of the burst barrel: the slice of the barrel's skin, band and rims at its angle.
std::shared_ptr<Mesh> StaveMesh() {
  static auto mesh = [] {
    // The circumference shared out among the staves: 2 x pi x 0.4 / 10, about 0.251.
    // FracturedBarrelPrefab repeats this formula for its colliders, so the two must change
    // together.
    const float width = 2 * platform::kPi * kBarrelRadius / kStaves;
    MeshBuilder mb;
    const platform::Mesh slab = platform::primitives::Box({1, 1, 1});
    mb.Add(slab, Vec3(0), kNoTurn, Vec3(width, kBarrelHeight, 0.05f), kBarrelRed);
    // Band and rims are as thick as the skin but shifted outwards along +Z, so they show on the
    // outer side alone: the skin's face lies at 0.025, the band's at 0.030 and the rims' at 0.037.
    mb.Add(slab, Vec3(0, 0, 0.005f), kNoTurn, Vec3(width, 2 * kBandHalf, 0.05f), kHazardYellow);
    for (float y : kRimHeights) mb.Add(slab, Vec3(0, y, 0.012f), kNoTurn, Vec3(width, 0.04f, 0.05f), kBarrelRim);
    return mb.Build("stave");
  }();
  return mesh;
}

std::shared_ptr<Mesh> LidMesh() {
  static auto mesh = [] {
    MeshBuilder mb;
    mb.Add(platform::primitives::Cylinder(kBarrelRadius - 0.02f, 0.04f, 20), Vec3(0), kNoTurn, Vec3(1), kBarrelRim);
    return mb.Build("lid");
  }();
  return mesh;
}

// ---- glass ------------------------------------------------------------------------------------
constexpr float kPaneThickness = 0.08f;
constexpr Color kGlassFace = Color(0.80f, 0.94f, 1.0f, 0.55f);
constexpr Color kGlassEdge = Color(1.0f, 1.0f, 1.0f, 1.0f);
// A grid cell is cut into two triangles, so 2 x 2 cells give 8 shards.
constexpr int kShardColumns = 2;
constexpr int kShardRows = 2;
constexpr float kShardMass = 0.05f;

// Intact panes and shards share this material, so the glass keeps its look as it breaks.
const platform::MaterialPtr& GlassMaterial() {
  static auto m = [] {
    auto mat = platform::Material::Make("glass", Rgb(0xc4efff, 0.55f));
    mat->transparent = true;
    mat->smoothness = 0.92f;
    mat->emissive = Rgb(0x163038);
    return mat;
  }();
  return m;
}

std::shared_ptr<Mesh> PaneMesh() {
  static auto mesh = [] {
    MeshBuilder mb;
    const platform::Mesh slab = platform::primitives::Box({1, 1, 1});
    mb.Add(slab, Vec3(0), kNoTurn, Vec3(1, 1, kPaneThickness), kGlassFace);
    // A brighter rim so the pane reads as glass edge-on and from afar.
    const float e = 0.035f;
    // The strip's centre lies half its width inside the edge: 0.5 - 0.0175 = 0.4825, so it spans
    // 0.465 to 0.5. The extra 0.004 of depth lifts the rim 0.002 off the face on either side,
    // which keeps the surfaces from coinciding.
    mb.Add(slab, Vec3(0, 0.5f - e / 2, 0), kNoTurn, Vec3(1, e, kPaneThickness + 0.004f), kGlassEdge);
    mb.Add(slab, Vec3(0, -0.5f + e / 2, 0), kNoTurn, Vec3(1, e, kPaneThickness + 0.004f), kGlassEdge);
    mb.Add(slab, Vec3(0.5f - e / 2, 0, 0), kNoTurn, Vec3(e, 1, kPaneThickness + 0.004f), kGlassEdge);
    mb.Add(slab, Vec3(-0.5f + e / 2, 0, 0), kNoTurn, Vec3(e, 1, kPaneThickness + 0.004f), kGlassEdge);
    return mb.Build("pane");
  }();
  return mesh;
}

/// A flat-shaded prism over the triangle (a, b, c) in the local XY plane, `half` thick on each side.
Mesh TrianglePrism(platform::Vec2 a, platform::Vec2 b, platform::Vec2 c, float half, Color color) {
  Mesh m;
  const platform::Vec2 pts[3] = {a, b, c};
  // The prism is convex and this point lies inside it, so the sign test in addTri finds the
  // outward side of every face, whichever way round a, b and c are given.
  const Vec3 centre((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, 0);
  auto addTri = [&](Vec3 p0, Vec3 p1, Vec3 p2) {
    // Wind each face so that it looks away from the prism's centre.
    const Vec3 n = glm::cross(p1 - p0, p2 - p0);
    if (glm::dot(n, (p0 + p1 + p2) / 3.0f - centre) < 0) std::swap(p1, p2);
    // Triangles do not share vertices: 8 triangles give 24. Flat shading needs this, since a
    // shared corner would have to hold one normal for several faces.
    for (Vec3 p : {p0, p1, p2}) {
      platform::Vertex v;
      v.position = p;
      v.uv = {p.x + 0.5f, p.y + 0.5f};
      v.color = platform::PackColor(color);
      m.indices.push_back(uint32_t(m.vertices.size()));
      m.vertices.push_back(v);
    }
  };
  auto front = [&](int i) { return Vec3(pts[i].x, pts[i].y, -half); };
  auto back = [&](int i) { return Vec3(pts[i].x, pts[i].y, half); };
  addTri(front(0), front(1), front(2));
  addTri(back(0), back(1), back(2));
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    addTri(front(i), front(j), back(j));
    addTri(front(i), back(j), back(i));
  }
  // Normals follow from positions and winding, so this comes after the last face is added.
  m.RecalculateNormals(platform::Shading::Flat);
  m.MarkChanged();
  return m;
}

/// Corner (i, j) of the shard grid over the unit pane; inner corners are jittered.
platform::Vec2 ShardCorner(int i, int j) {
  // Corners on the left or right border keep their x and those at the top or bottom keep their y,
  // so the shards still fill the unit square. Corner (1, 0) can slide along the bottom edge but
  // not leave it; (1, 1) lands within 0.12 of the middle on both axes.
  float x = -0.5f + float(i) / kShardColumns;
  float y = -0.5f + float(j) / kShardRows;
  // i * 7 + j gives each corner its own number as long as j stays below 7. Cells that share a
  // corner compute the same point, so no gaps open between them.
  if (i > 0 && i < kShardColumns) x += 0.12f * Jitter(i * 7 + j, 1);
  if (j > 0 && j < kShardRows) y += 0.12f * Jitter(i * 7 + j, 2);
  return {x, y};
}

// Lays the shards over the unit pane as children of root. Each sits at its triangle's centroid,
// with mesh and colliders given relative to that point.
void BuildShatteredPane(GameObject& root) {
  platform::PhysicsWorld& physics = root.world().Get<platform::PhysicsWorld>();
  // The ignored pairs are set on the physics world by layer, not on this pane, so they hold for
  // everything on the debris layer. Setting them first puts them in place before the first shard
  // is made.
  physics.IgnoreLayerCollision(kDebrisLayer, kGunLayer);
  physics.IgnoreLayerCollision(kDebrisLayer, kProjectileLayer);
  // Shards pass through one another: a pane broken twice in one frame lays two sets in one place.
  physics.IgnoreLayerCollision(kDebrisLayer, kDebrisLayer);
  int n = 0;
  for (int i = 0; i < kShardColumns; ++i)
    for (int j = 0; j < kShardRows; ++j) {
      const platform::Vec2 q[4] = {ShardCorner(i, j), ShardCorner(i + 1, j), ShardCorner(i + 1, j + 1),
                                   ShardCorner(i, j + 1)};
      // Odd cells are cut from q[1] to q[3], even ones from q[0] to q[2]. In the 2 x 2 grid each
      // cut then runs from an outer corner of the pane to the shared inner corner, so all 8 shards
      // meet there like spokes.
      const bool flip = (i + j) % 2 == 1;
      const std::array<std::array<platform::Vec2, 3>, 2> tris =
          flip ? std::array<std::array<platform::Vec2, 3>, 2>{{{q[0], q[1], q[3]}, {q[1], q[2], q[3]}}}
               : std::array<std::array<platform::Vec2, 3>, 2>{{{q[0], q[1], q[2]}, {q[0], q[2], q[3]}}};
      for (const auto& t : tris) {
        const platform::Vec2 c = (t[0] + t[1] + t[2]) / 3.0f;
        GameObject& shard = root.world().CreateObject("Shard" + std::to_string(n++), &root);
        shard.SetTag(std::string(tags::kFragmentedBox));
        shard.SetLayer(kDebrisLayer);
        shard.transform().SetLocalPosition(Vec3(c, 0));
        // The layout never changes, so every shattered pane shares one mesh per shard.
        static std::vector<std::shared_ptr<Mesh>> meshes;
        // n was raised when the shard was created, so it is 1 for Shard0. In the first pane the
        // list holds n - 1 meshes and one is added; later panes find all 8 and add none. The loop
        // order must stay the same, or a shard would get another's mesh.
        if (meshes.size() < size_t(n)) {
          const Color tint = n % 3 == 0 ? kGlassEdge : kGlassFace;
          meshes.push_back(std::make_shared<Mesh>(TrianglePrism(t[0] - c, t[1] - c, t[2] - c, 0.03f, tint)));
        }
        shard.AddComponent<platform::MeshRenderer>(meshes[size_t(n - 1)], GlassMaterial());
        // Boxes around the triangle: the shard's own collider turns into a trigger when the pane
        // breaks; a smaller solid core lets the shard land on the floor.
        platform::Vec2 lo = t[0] - c, hi = t[0] - c;
        // Widens the box from the first corner over all three. Its middle is generally not the
        // centroid, hence the collider's offset.
        for (const auto& p : t) lo = glm::min(lo, p - c), hi = glm::max(hi, p - c);
        const Vec3 extent(hi - lo, 0.06f);
        const Vec3 middle(Vec3((lo + hi) * 0.5f, 0));
        shard.AddComponent<platform::BoxCollider>(middle, extent);
        GameObject& solid = root.world().CreateObject("Core", &shard);
        solid.SetLayer(kDebrisLayer);
        solid.SetTag(std::string(tags::kFragmentedBox));
        solid.AddComponent<platform::BoxCollider>(middle, extent * Vec3(0.6f, 0.6f, 1));
        auto& body = shard.AddComponent<platform::Rigidbody>();
        body.SetMass(kShardMass);
        body.SetAngularDrag(0.5f);
      }
    }
}

// ---- multiplier blocks ------------------------------------------------------------------------
struct BlockLook {
  Color color;
  Color emissive;
};
// Matched with kMultiplierBlocks by index, so both tables must keep the same order and this one
// needs an entry for each block.
constexpr std::array<BlockLook, 8> kBlockLooks{{
    {Rgb(0x3fcf58), Rgb(0x0a2410)},  // x2 green
    {Rgb(0x1fbfb0), Rgb(0x06241f)},  // x3 teal
    {Rgb(0x2f7fe6), Rgb(0x081a33)},  // x5 blue
    {Rgb(0x6a4ee8), Rgb(0x140f33)},  // x10 indigo
    {Rgb(0xa94fdc), Rgb(0x220f2e)},  // x20 purple
    {Rgb(0xf0509e), Rgb(0x330c1f)},  // x50 pink
    {Rgb(0xff8a26), Rgb(0x331a05)},  // x100 orange
    {Rgb(0xffc61f), Rgb(0x4a3505)},  // x1000 gold
}};
constexpr Color kBlockTrim = Color(0.72f, 0.72f, 0.76f, 1.0f);
constexpr float kPieceMass = 0.015f;

std::shared_ptr<Mesh> BlockMesh() {
  static auto mesh = [] {
    MeshBuilder mb;
    const platform::Mesh slab = platform::primitives::Box({1, 1, 1});
    // The slab rests on y = 0, which puts the block's origin at the centre of its bottom face. It
    // is given no colour of its own: the colour comes from each block's material, so one mesh
    // serves the whole row.
    mb.Add(slab, Vec3(0, kBlockHeight / 2, 0), kNoTurn, Vec3(kBlockWidth, kBlockHeight, kBlockDepth));
    // Darker seams at the front and back edges so neighbouring blocks read apart.
    for (float z : {-kBlockDepth / 2 + 0.05f, kBlockDepth / 2 - 0.05f})
      mb.Add(slab, Vec3(0, kBlockHeight + 0.005f, z), kNoTurn, Vec3(kBlockWidth, 0.012f, 0.1f), kBlockTrim);
    return mb.Build("block");
  }();
  return mesh;
}

/// One label on a face: position and turn (its +Z looks into the face), font size.
struct LabelFace {
  Vec3 position;
  Vec3 euler;
  float size;
};
// The turns bring +Z into each face: 90 degrees about X takes it to -Y, into the top; 90 about Y
// takes it to +X, into the left side, and -90 to -X. The 0.02 offset keeps the text clear of the
// surface.
const std::array<LabelFace, 4> kLabelFaces{{
    {{0, kBlockHeight + 0.02f, 0}, {90, 0, 0}, 1.5f},                     // top, read from behind
    {{-kBlockWidth / 2 - 0.02f, kBlockHeight / 2, 0}, {0, 90, 0}, 0.6f},  // left side
    {{kBlockWidth / 2 + 0.02f, kBlockHeight / 2, 0}, {0, -90, 0}, 0.6f},  // right side
    {{0, kBlockHeight / 2, -kBlockDepth / 2 - 0.02f}, {0, 0, 0}, 0.6f},   // front
}};

// The index picks the entry in both kMultiplierBlocks and kBlockLooks and must be valid for both.
// The tag is also the caption, so renaming a tag changes the text on the faces.
void BuildBlock(GameObject& block, size_t index) {
  const MultiplierBlock& info = kMultiplierBlocks[index];
  block.SetTag(std::string(info.tag));
  auto material = platform::Material::Make("block " + std::string(info.tag), kBlockLooks[index].color);
  material->emissive = kBlockLooks[index].emissive;
  material->smoothness = index + 1 == kMultiplierBlocks.size() ? 0.7f : 0.35f;
  block.AddComponent<platform::MeshRenderer>(BlockMesh(), material);
  block.AddComponent<platform::BoxCollider>(Vec3(0, kBlockHeight / 2, 0), Vec3(kBlockWidth, kBlockHeight, kBlockDepth));
  for (const LabelFace& face : kLabelFaces) {
    GameObject& label = block.world().CreateObject("Label", &block);
    label.transform().SetLocalPose(face.position, platform::Euler(face.euler));
    auto& text = label.AddComponent<platform::TextLabel>(std::string(info.tag), face.size);
    text.outlineWidth = 0.1f;
  }
}

/// A fragment group: pieces of `cells` per axis with jittered cuts, laid over the block.
struct FragmentPattern {
  const char* name;
  // Cells along x, y and z: the bricks make 16 pieces, the slabs 9 and the chunks 12.
  int nx, ny, nz;
  // A fraction of one cell. It must stay below 0.5, because two neighbouring cuts can move towards
  // each other: a cell keeps at least 1 - 2 x jitter of its width, which is half for the chunks.
  float jitter;
};
constexpr std::array<FragmentPattern, 3> kFragmentPatterns{{
    {"BlockFragmentsBricks", 4, 2, 2, 0.0f},
    {"BlockFragmentsSlabs", 3, 1, 3, 0.15f},
    {"BlockFragmentsChunks", 6, 1, 2, 0.25f},
}};

float Cut(int i, int n, float size, float jitter, int salt) {
  // Cut 1 of 4 over a width of 6 without jitter gives f = 0.25 and -3 + 1.5 = -1.5. The outer
  // cuts, 0 and n, are never jittered, so the group keeps the block's outline.
  float f = float(i) / float(n);
  if (i > 0 && i < n) f += jitter / float(n) * Jitter(i, salt);
  return -size / 2 + f * size;
}

void BuildFragments(GameObject& root, const FragmentPattern& p, int salt) {
  // Every piece is the unit box scaled to its size (one shared mesh).
  static const auto unit = std::make_shared<Mesh>(platform::primitives::Box({1, 1, 1}));
  int n = 0;
  for (int i = 0; i < p.nx; ++i)
    for (int j = 0; j < p.ny; ++j)
      for (int k = 0; k < p.nz; ++k) {
        // A piece's upper cut and its neighbour's lower cut use the same arguments and so meet
        // exactly. The z cuts take salt + 5 to differ from the x cuts; y runs evenly up from the
        // bottom face.
        const Vec3 lo(Cut(i, p.nx, kBlockWidth, p.jitter, salt), float(j) / float(p.ny) * kBlockHeight,
                      Cut(k, p.nz, kBlockDepth, p.jitter, salt + 5));
        const Vec3 hi(Cut(i + 1, p.nx, kBlockWidth, p.jitter, salt), float(j + 1) / float(p.ny) * kBlockHeight,
                      Cut(k + 1, p.nz, kBlockDepth, p.jitter, salt + 5));
        const Vec3 centre = (lo + hi) * 0.5f;
        GameObject& piece = root.world().CreateObject("Piece" + std::to_string(n++), &root);
        piece.SetTag(std::string(tags::kFragmentedBox));
        piece.transform().SetLocalPosition(centre);
        // Shrinking a piece by 3 percent about its centre leaves a gap to its neighbours, 0.045
        // between bricks 1.5 wide, so the colliders do not start in contact.
        piece.transform().SetLocalScale((hi - lo) * 0.97f);
        piece.AddComponent<platform::MeshRenderer>(unit);
        piece.AddComponent<platform::BoxCollider>();
        auto& body = piece.AddComponent<platform::Rigidbody>();
        body.SetMass(kPieceMass);
        body.SetAngularDrag(0.3f);
        // The pieces burst outwards and up as they come apart.
        const Vec3 out(centre.x, 0, centre.z);
        // Sideways speed grows with the distance from the middle: a piece at x = 2.5 gets 1.5,
        // give or take 0.3. The upward part lies between 1.5 and 3.5, so no piece starts
        // downwards.
        body.SetVelocity(out * 0.6f + Vec3(0.3f * Jitter(n, salt), 2.5f + Jitter(n, salt + 1), 0));
        body.SetAngularVelocity(Vec3(Jitter(n, salt + 2), Jitter(n, salt + 3), Jitter(n, salt + 4)) * 4.0f);
      }
}

}  // namespace

// ---- templates --------------------------------------------------------------------------------
const Prefab& BarrelPrefab() {
  static const Prefab p{"Barrel", [](GameObject& root) {
                          root.SetTag(std::string(tags::kBarrel));
                          root.AddComponent<platform::MeshRenderer>(BarrelMesh(), BarrelMaterial());
                          // The radius of 0.42 reaches just past the rims at 0.418.
                          root.AddComponent<platform::CapsuleCollider>(Vec3(0), kBarrelRadius + 0.02f, kBarrelHeight);
                        }};
  return p;
}

const Prefab& FracturedBarrelPrefab() {
  static const Prefab p{"FracturedBarrel", [](GameObject& root) {
                          auto piece = [&](const std::string& name, Vec3 at, Quat turn, std::shared_ptr<Mesh> mesh,
                                           Vec3 box, float mass) {
                            GameObject& o = root.world().CreateObject(name, &root);
                            o.SetTag(std::string(tags::kFracturedBarrel));
                            o.transform().SetLocalPose(at, turn);
                            o.AddComponent<platform::MeshRenderer>(std::move(mesh), BarrelMaterial());
                            o.AddComponent<platform::BoxCollider>(Vec3(0), box);
                            auto& body = o.AddComponent<platform::Rigidbody>();
                            body.SetMass(mass);
                            // Forces and gravity do not move a kinematic body, so the pieces hold
                            // the barrel's shape until they are made dynamic.
                            body.SetKinematic(true);
                          };
                          const float width = 2 * platform::kPi * kBarrelRadius / kStaves;
                          for (int i = 0; i < kStaves; ++i) {
                            // Stave i is turned by i x 36 degrees and pushed out along its own +Z
                            // to 0.375, so its outer face lands on the barrel's radius of 0.4. At
                            // the inner faces, radius 0.35, there is room for a width of about
                            // 0.227, which the collider's 0.214 fits.
                            const Quat turn = platform::Euler(0, 360.0f * float(i) / kStaves, 0);
                            // Colliders a little narrower than the staves so neighbours start apart.
                            piece("Stave" + std::to_string(i), turn * Vec3(0, 0, kBarrelRadius - 0.025f), turn,
                                  StaveMesh(), Vec3(width * 0.85f, kBarrelHeight - 0.1f, 0.05f), 0.8f);
                          }
                          // The lids' centres lie at y = -0.68 and 0.68. Being 0.04 thick, they
                          // end flush with the barrel at 0.7, and their inner sides at 0.66 clear
                          // the stave colliders, which end at 0.65.
                          for (float y : {-1.0f, 1.0f})
                            piece(y < 0 ? "LidBottom" : "LidTop", Vec3(0, y * (kBarrelHeight / 2 - 0.02f), 0), kNoTurn,
                                  LidMesh(), Vec3(0.44f, 0.04f, 0.44f), 1.0f);
                        }};
  return p;
}

const Prefab& ShatteredPanePrefab() {
  static const Prefab p{"ShatteredPane", BuildShatteredPane};
  return p;
}

const Prefab& GlassPanePrefab() {
  static const Prefab p{
      "GlassPane", [](GameObject& root) {
        root.SetTag(std::string(tags::kGlass));
        root.AddComponent<platform::MeshRenderer>(PaneMesh(), GlassMaterial()).castShadows = false;
        root.AddComponent<platform::BoxCollider>(Vec3(0), Vec3(1, 1, kPaneThickness)).SetTrigger(true);
        // The controller keeps this address; it stays valid because the template is a
        // function-local static.
        root.AddComponent<GlassController>().FragmentedGlass = &ShatteredPanePrefab();
      }};
  return p;
}

std::vector<const Prefab*> BlockFragmentPrefabs() {
  static const std::array<Prefab, 3> groups = [] {
    std::array<Prefab, 3> a;
    // The builders run after this loop has ended, so they capture g by value. The salts are 3, 14
    // and 25, and a group uses salt to salt + 5, so no two groups share a jitter series.
    for (size_t g = 0; g < a.size(); ++g)
      a[g] = Prefab{kFragmentPatterns[g].name,
                    [g](GameObject& root) { BuildFragments(root, kFragmentPatterns[g], int(g) * 11 + 3); }};
    return a;
  }();
  // The vector is new on each call, but its pointers lead into the static array, so callers may
  // keep them.
  return {&groups[0], &groups[1], &groups[2]};
}

const Prefab& MultiplierRowPrefab() {
  static const Prefab p{"MultiplierRow", [](GameObject& root) {
                          for (size_t i = 0; i < kMultiplierBlocks.size(); ++i) {
                            GameObject& block =
                                root.world().CreateObject("Block " + std::string(kMultiplierBlocks[i].tag), &root);
                            // Block centres lie at z = 1.5, 4.5 and so on up to 22.5 for the
                            // eighth, so the blocks touch and the row runs from 0 to 24.
                            block.transform().SetLocalPosition(Vec3(0, 0, (float(i) + 0.5f) * kBlockDepth));
                            BuildBlock(block, i);
                          }
                        }};
  return p;
}

}  // namespace trubelix::content
