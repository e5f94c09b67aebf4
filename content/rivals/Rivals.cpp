// Rival templates: one bone table (sizes, masses, joints and limits) shared by every kind, one look
// table per kind, and the idle animations.
#include "content/rivals/Rivals.h"

#include <array>
#include <map>
#include <memory>
#include <string>

#include "game/Tags.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "rivals/RivalController.h"

namespace trubelix::content {

using platform::AnimProperty;
using platform::Color;
using platform::GameObject;
using platform::Mesh;
using platform::MeshBuilder;
using platform::Prefab;
using platform::Quat;
using platform::Rgb;
using platform::Vec3;

namespace {

const Quat kNoTurn = platform::IdentityQuat();

// ---- the skeleton ---------------------------------------------------------------------------
enum class Shape { Capsule, Sphere };
// Character joints take a twist range and two swing limits. A hinge takes only lowTwist and
// highTwist as its minimum and maximum, so the swing columns of a hinge row have no effect.
enum class JointKind { None, Character, Hinge };

/// One body part. Offsets, centres and anchors are in the figure's space at rest (standing, arms
/// hanging, facing +Z); each bone's origin is its joint with its parent.
struct Bone {
  // Also the name of the scene object and the string the clips below use to key the bone, so a
  // rename here has to be repeated in every clip.
  const char* name;
  // A parent must stand in an earlier row than its children: BuildRival creates the objects in
  // table order and looks the parent up among those already made.
  int parent;   // index of the parent bone, -1 for the pelvis (under the skeleton object)
  // Offsets add up along the chain. The pelvis is at 0.95 and the chest 0.10 above it, at 1.05, so
  // the head's origin is at 1.05 + 0.52 = 1.57.
  Vec3 offset;  // from the parent bone's origin
  Shape shape;
  Vec3 centre;  // collider centre from the bone's origin
  float radius;
  // Spheres ignore this and the direction; the head's row has 0 here.
  float height;   // capsules: full length along `direction`
  int direction;  // capsule axis: 0 X, 1 Y
  // The eleven parts add up to 52 kg, a figure independent of kRootMass.
  float mass;     // kg
  JointKind joint;
  Vec3 axis;                  // hinge axis / twist axis
  Vec3 swingAxis;             // character joints
  // The clips should stay inside these ranges, or a ragdoll would start from a pose its joints
  // forbid. The elbows allow -120 to 0 and the clips bend them to -95 at the furthest; the knees
  // allow 0 to 140 and reach 14.
  float lowTwist, highTwist;  // degrees (hinge: min, max)
  float swing1, swing2;       // degrees
};

// The values are row indices into kBones, so both must keep the same order. kBoneCount sizes the
// table and every per-bone array, and kHead also decides which part gets the head's tag.
enum BoneId {
  kPelvis,
  kChest,
  kHead,
  kUpperArmL,
  kLowerArmL,
  kUpperArmR,
  kLowerArmR,
  kUpperLegL,
  kLowerLegL,
  kUpperLegR,
  kLowerLegR,
  kBoneCount
};

// clang-format off
const std::array<Bone, kBoneCount> kBones{{
  //  name         parent     offset                shape          centre               r      h     dir mass  joint                axis         swing axis   twist        swing
  {"Pelvis",     -1,        {0, 0.95f, 0},        Shape::Capsule, {0, 0.02f, 0},      0.14f, 0.42f, 0, 9,   JointKind::None,      {0, 1, 0},   {1, 0, 0},   0, 0,        0, 0},
  {"Chest",      kPelvis,   {0, 0.10f, 0},        Shape::Capsule, {0, 0.26f, 0},      0.16f, 0.52f, 1, 12,  JointKind::Character, {0, 1, 0},   {1, 0, 0},   -15, 15,     45, 25},
  {"Head",       kChest,    {0, 0.52f, 0},        Shape::Sphere,  {0, 0.14f, 0},      0.13f, 0,     1, 4,   JointKind::Character, {0, 1, 0},   {1, 0, 0},   -40, 40,     35, 25},
  {"UpperArmL",  kChest,    {-0.24f, 0.42f, 0},   Shape::Capsule, {0, -0.15f, 0},     0.055f, 0.32f, 1, 2,  JointKind::Character, {0, -1, 0},  {0, 0, 1},   -30, 30,     70, 60},
  {"LowerArmL",  kUpperArmL, {0, -0.30f, 0},      Shape::Capsule, {0, -0.15f, 0},     0.05f, 0.32f, 1, 1.5f, JointKind::Hinge,    {1, 0, 0},   {0, 0, 1},   -120, 0,     0, 0},
  {"UpperArmR",  kChest,    {0.24f, 0.42f, 0},    Shape::Capsule, {0, -0.15f, 0},     0.055f, 0.32f, 1, 2,  JointKind::Character, {0, -1, 0},  {0, 0, 1},   -30, 30,     70, 60},
  {"LowerArmR",  kUpperArmR, {0, -0.30f, 0},      Shape::Capsule, {0, -0.15f, 0},     0.05f, 0.32f, 1, 1.5f, JointKind::Hinge,    {1, 0, 0},   {0, 0, 1},   -120, 0,     0, 0},
  {"UpperLegL",  kPelvis,   {-0.10f, -0.05f, 0},  Shape::Capsule, {0, -0.21f, 0},     0.075f, 0.46f, 1, 6,  JointKind::Character, {0, -1, 0},  {1, 0, 0},   -20, 20,     95, 35},
  {"LowerLegL",  kUpperLegL, {0, -0.43f, 0},      Shape::Capsule, {0, -0.22f, 0},     0.065f, 0.44f, 1, 4,  JointKind::Hinge,     {1, 0, 0},   {0, 0, 1},   0, 140,      0, 0},
  {"UpperLegR",  kPelvis,   {0.10f, -0.05f, 0},   Shape::Capsule, {0, -0.21f, 0},     0.075f, 0.46f, 1, 6,  JointKind::Character, {0, -1, 0},  {1, 0, 0},   -20, 20,     95, 35},
  {"LowerLegR",  kUpperLegR, {0, -0.43f, 0},      Shape::Capsule, {0, -0.22f, 0},     0.065f, 0.44f, 1, 4,  JointKind::Hinge,     {1, 0, 0},   {0, 0, 1},   0, 140,      0, 0},
}};
// clang-format on

// The root: an upright capsule the figure stands on while alive (rotation frozen), inside the body.
constexpr Vec3 kRootCapsuleCentre{0, 0.79f, 0};
// With the centre at 0.79 and a full height of 1.58, the capsule reaches from 0.79 - 0.79 = 0 to
// 1.58, so its lower end is exactly at the root's origin, where the figure's feet are.
constexpr float kRootCapsuleRadius = 0.18f;
constexpr float kRootCapsuleHeight = 1.58f;
constexpr float kRootMass = 50;
// Both drags go to the eleven parts only; the root's body keeps its defaults.
constexpr float kPartDrag = 0.05f;
constexpr float kPartAngularDrag = 0.85f;

// ---- the looks ------------------------------------------------------------------------------
/// Material slots of the agents: 0 jacket, 1 trousers and shoes, 2 skin. One-colour kinds use slot 0.
enum Slot { kTop = 0, kBottom = 1, kSkin = 2 };

enum class Headgear { Hair, Cap, Helmet };

struct Kind {
  const char* name;
  // Selects more than colours: the slots the pieces use, the number of materials, the shading of
  // legs and hands, and which animator controller the rival gets.
  bool agent;
  Color top, bottom, skin;  // one-colour kinds: `top` only
  // Scales the drawn meshes only. Colliders and joints come from kBones, the same for every kind:
  // the brute's chest is drawn with radius 0.17 × 1.25 = 0.2125 before its flattening, while its
  // collider stays at 0.16. The head is not scaled either.
  float bulk;               // limb and torso thickness of the drawn figure
  Headgear headgear;
  bool sunglasses;
};

// The order here is the order of the prefabs that RivalPrefabs returns, and an index into this
// table is also the key of its mesh and material caches.
const std::array<Kind, 6> kKinds{{
    {"agent1", true, Rgb(0xe3342c), Rgb(0x2a2e3a), Rgb(0xf1c27d), 1.0f, Headgear::Hair, true},
    {"agent2", true, Rgb(0xff8a1c), Rgb(0x1f2d57), Rgb(0xd9a066), 1.0f, Headgear::Hair, true},
    {"agent3", true, Rgb(0x9147e3), Rgb(0x34313b), Rgb(0xc68642), 1.0f, Headgear::Cap, false},
    {"brute", false, Rgb(0xe8382f), {}, {}, 1.25f, Headgear::Helmet, false},
    {"runner", false, Rgb(0xff9326), {}, {}, 0.85f, Headgear::Cap, false},
    {"guard", false, Rgb(0x9c4ee6), {}, {}, 1.05f, Headgear::Helmet, true},
}};

constexpr Color kWhite = platform::colors::kWhite;
constexpr Color kShoe = Color(0.18f, 0.16f, 0.15f, 1);
constexpr Color kEye = Color(0.05f, 0.05f, 0.07f, 1);
constexpr Color kHair = Color(0.25f, 0.18f, 0.14f, 1);

/// A drawn piece of a bone: mesh data in the bone's space, and its slot.
struct Piece {
  // Shared, because every rival of a kind is built from the same cached pieces.
  std::shared_ptr<Mesh> mesh;
  int slot;
};

Mesh CapsuleAlong(float r, float h) { return platform::primitives::Capsule(r, h, 14, 6); }
Mesh Ball(float r) { return platform::primitives::Sphere(r, 16, 12); }
Mesh Block(Vec3 s) { return platform::primitives::Box(s); }

/// The pieces of every bone for one kind. One-colour kinds draw everything with slot 0 and shade
/// the details with vertex colours.
std::array<std::vector<Piece>, kBoneCount> BuildLook(const Kind& k) {
  // Indexed by BoneId. Each bone ends up with one piece, except the lower arms, which have two
  // because sleeve and hand use different slots.
  std::array<std::vector<Piece>, kBoneCount> look;
  const float b = k.bulk;
  // One-colour kinds have a single material, so any slot other than 0 would point past the end of
  // their list.
  auto slot = [&](Slot s) { return k.agent ? int(s) : 0; };
  // One-colour kinds: trousers a shade darker than the shirt.
  const Color legShade = k.agent ? kWhite : Color(0.72f, 0.72f, 0.72f, 1);
  // Merges the parts into one mesh and files it under the bone as one piece. Colour is chosen per
  // part but the slot per call, so parts that need different materials must go in separate calls.
  auto add = [&](int bone, Slot s, std::initializer_list<std::tuple<Mesh, Vec3, Quat, Vec3, Color>> parts) {
    MeshBuilder mb;
    for (const auto& [mesh, at, turn, scale, color] : parts) mb.Add(mesh, at, turn, scale, color);
    look[size_t(bone)].push_back(Piece{mb.Build(std::string(k.name) + kBones[size_t(bone)].name), slot(s)});
  };
  // The capsule meshes stand along Y. A quarter turn about Z lays the pelvis along X, matching the
  // direction 0 of its collider.
  const Quat alongX = platform::Euler(0, 0, 90);

  // The pelvis lengthens slightly with bulk as well as thickening: at 1.25 it is 0.44 + 0.1 × 0.25
  // = 0.465 long, at 0.85 it is 0.425. The dark block is the belt.
  add(kPelvis, kBottom,
      {{CapsuleAlong(0.15f * b, 0.44f + 0.1f * (b - 1)), {0, 0.02f, 0}, alongX, Vec3(1), legShade},
       {Block({0.40f * b, 0.05f, 0.30f * b}), {0, 0.12f, 0}, kNoTurn, Vec3(1), kShoe}});
  add(kChest, kTop,
      {{CapsuleAlong(0.17f * b, 0.56f), {0, 0.27f, 0}, kNoTurn, Vec3(1.15f, 1, 0.85f), kWhite},
       {Ball(0.1f * b), {-0.2f * b, 0.43f, 0}, kNoTurn, Vec3(1), kWhite},
       {Ball(0.1f * b), {0.2f * b, 0.43f, 0}, kNoTurn, Vec3(1), kWhite},
       // Lapels or a chest stripe: a darker band down the front.
       {Block({0.07f, 0.34f, 0.02f}), {0, 0.3f, 0.145f * b}, kNoTurn, Vec3(1), Color(0.35f, 0.35f, 0.38f, 1)}});
  {
    // Head: skin for the agents, the team colour for the others; eyes, hair or headgear.
    std::vector<std::tuple<Mesh, Vec3, Quat, Vec3, Color>> parts{
        {Ball(0.14f), {0, 0.15f, 0}, kNoTurn, Vec3(1), kWhite},
        {CapsuleAlong(0.055f, 0.14f), {0, 0.02f, 0}, kNoTurn, Vec3(1), kWhite}};
    // The glasses are one bar across the face that takes the place of both eyes, so a kind never
    // has the two together.
    if (k.sunglasses) {
      parts.push_back({Block({0.22f, 0.05f, 0.04f}), {0, 0.17f, 0.125f}, kNoTurn, Vec3(1), kEye});
    } else {
      parts.push_back({Ball(0.024f), {-0.05f, 0.17f, 0.128f}, kNoTurn, Vec3(1), kEye});
      parts.push_back({Ball(0.024f), {0.05f, 0.17f, 0.128f}, kNoTurn, Vec3(1), kEye});
    }
    // Each headgear is a flattened ball that must clear the skull, whose top is at 0.15 + 0.14 =
    // 0.29. The hair reaches 0.2 + 0.148 × 0.62 = 0.292, the cap 0.2925 and the helmet 0.322.
    // Lowering or flattening one further lets the skull show through.
    switch (k.headgear) {
      case Headgear::Hair:
        parts.push_back({Ball(0.148f), {0, 0.2f, -0.015f}, kNoTurn, Vec3(1, 0.62f, 1), kHair});
        break;
      case Headgear::Cap:
        parts.push_back({Ball(0.15f), {0, 0.21f, 0}, kNoTurn, Vec3(1, 0.55f, 1), Color(0.3f, 0.3f, 0.33f, 1)});
        parts.push_back(
            {Block({0.2f, 0.02f, 0.12f}), {0, 0.22f, 0.15f}, kNoTurn, Vec3(1), Color(0.3f, 0.3f, 0.33f, 1)});
        break;
      case Headgear::Helmet:
        parts.push_back({Ball(0.165f), {0, 0.19f, -0.01f}, kNoTurn, Vec3(1, 0.8f, 1), Color(0.55f, 0.55f, 0.58f, 1)});
        break;
    }
    // Repeats the work of `add`, which takes an initializer list and so can't accept a part list
    // that grew through the branches above.
    MeshBuilder mb;
    for (const auto& [mesh, at, turn, scale, color] : parts) mb.Add(mesh, at, turn, scale, color);
    look[kHead].push_back(Piece{mb.Build(std::string(k.name) + "Head"), slot(kSkin)});
  }
  for (int arm : {kUpperArmL, kUpperArmR})
    add(arm, kTop, {{CapsuleAlong(0.062f * b, 0.36f), {0, -0.15f, 0}, kNoTurn, Vec3(1), kWhite}});
  for (int arm : {kLowerArmL, kLowerArmR}) {
    add(arm, kTop, {{CapsuleAlong(0.054f * b, 0.3f), {0, -0.13f, 0}, kNoTurn, Vec3(1), kWhite}});
    // The hand is a second piece in the skin slot. For one-colour kinds that slot is 0 again, so
    // the slightly darker vertex colour is what sets the hand apart from the sleeve.
    add(arm, kSkin,
        {{Ball(0.062f * b), {0, -0.3f, 0.01f}, kNoTurn, Vec3(1), k.agent ? kWhite : Color(0.85f, 0.85f, 0.85f, 1)}});
  }
  for (int leg : {kUpperLegL, kUpperLegR})
    add(leg, kBottom, {{CapsuleAlong(0.082f * b, 0.5f), {0, -0.21f, 0}, kNoTurn, Vec3(1), legShade}});
  for (int leg : {kLowerLegL, kLowerLegR})
    add(leg, kBottom,
        {{CapsuleAlong(0.07f * b, 0.46f), {0, -0.2f, 0}, kNoTurn, Vec3(1), legShade},
         {Block({0.13f * b, 0.08f, 0.26f}), {0, -0.41f, 0.05f}, kNoTurn, Vec3(1), kShoe}});
  return look;
}

// The order must follow Slot: jacket 0, trousers 1, skin 2. One-colour kinds get a single entry,
// which is why BuildLook maps all their pieces to slot 0.
std::vector<platform::MaterialPtr> KindMaterials(const Kind& k) {
  auto make = [&](const char* part, Color c, float smooth) {
    auto m = platform::Material::Make(std::string(k.name) + " " + part, c);
    m->smoothness = smooth;
    return m;
  };
  if (k.agent) return {make("jacket", k.top, 0.3f), make("trousers", k.bottom, 0.2f), make("skin", k.skin, 0.25f)};
  return {make("body", k.top, 0.3f)};
}

// ---- animation ------------------------------------------------------------------------------
using platform::ClipPtr;

/// Rest turns of the arms (a relaxed A-pose); every clip starts from them.
constexpr float kArmOut = 8;

// Writes three keys, at rest, fully leaned and at rest again, so the end of the clip meets its
// beginning. The head turns back by 0.6 of the lean: with a lean of 3 degrees the chest tips 3,
// the head -1.8, and the face is left only 1.2 degrees off level.
platform::AnimationClip& Breathe(platform::AnimationClip& c, float period, float lean, float armSwing) {
  for (float t : {0.0f, period / 2, period}) {
    // The exact float comparison works because t was produced by the same expression; a midpoint
    // computed in another way could miss it and flatten the motion.
    const float s = t == period / 2 ? 1.0f : 0.0f;
    c.Key("Chest", AnimProperty::LocalRotation, t, Vec3(lean * s, 0, 0), platform::Ease::InOutQuad);
    c.Key("Head", AnimProperty::LocalRotation, t, Vec3(-lean * 0.6f * s, 0, 0), platform::Ease::InOutQuad);
    // The arms hang on opposite sides, so the signs are mirrored. With a swing of 3 the left arm
    // goes from -8 to -11 degrees and the right from 8 to 11.
    c.Key("UpperArmL", AnimProperty::LocalRotation, t, Vec3(0, 0, -kArmOut - armSwing * s), platform::Ease::InOutQuad);
    c.Key("UpperArmR", AnimProperty::LocalRotation, t, Vec3(0, 0, kArmOut + armSwing * s), platform::Ease::InOutQuad);
  }
  return c;
}

// Built on the first call and then shared by both controllers, so an edit to the returned clip
// would reach every rival.
ClipPtr IdleClip() {
  static ClipPtr clip = [] {
    auto c = std::make_shared<platform::AnimationClip>("Idle", true);
    Breathe(*c, 2.4f, 3, 3);
    return ClipPtr(c);
  }();
  return clip;
}

/// "anim1": fists up, bouncing on the spot.
ClipPtr GuardClip() {
  static ClipPtr clip = [] {
    auto c = std::make_shared<platform::AnimationClip>("anim1", true);
    const float p = 0.8f;
    for (float t : {0.0f, p / 2, p}) {
      const float s = t == p / 2 ? 1.0f : 0.0f;
      const auto e = platform::Ease::InOutQuad;
      // Position keys are absolute, so 0.95 repeats the pelvis offset in kBones and must change
      // with it. At mid-bounce the pelvis is at 0.915 while hips and knees bend, which makes the
      // drop read as a crouch.
      c->Key("Pelvis", AnimProperty::LocalPosition, t, Vec3(0, 0.95f - 0.035f * s, 0), e);
      c->Key("Chest", AnimProperty::LocalRotation, t, Vec3(8 + 2 * s, 0, 0), e);
      c->Key("UpperArmL", AnimProperty::LocalRotation, t, Vec3(-55 - 4 * s, 0, -18), e);
      c->Key("UpperArmR", AnimProperty::LocalRotation, t, Vec3(-55 - 4 * s, 0, 18), e);
      // The elbows open from -95 to -89 degrees as the shoulders lift from -55 to -59, so the
      // fists move with the bounce.
      c->Key("LowerArmL", AnimProperty::LocalRotation, t, Vec3(-95 + 6 * s, 0, 0), e);
      c->Key("LowerArmR", AnimProperty::LocalRotation, t, Vec3(-95 + 6 * s, 0, 0), e);
      c->Key("UpperLegL", AnimProperty::LocalRotation, t, Vec3(-8 * s, 0, -4), e);
      c->Key("UpperLegR", AnimProperty::LocalRotation, t, Vec3(-8 * s, 0, 4), e);
      c->Key("LowerLegL", AnimProperty::LocalRotation, t, Vec3(14 * s, 0, 0), e);
      c->Key("LowerLegR", AnimProperty::LocalRotation, t, Vec3(14 * s, 0, 0), e);
    }
    return ClipPtr(c);
  }();
  return clip;
}

/// "anim2": looks around and waves the gun over with one arm.
ClipPtr TauntClip() {
  static ClipPtr clip = [] {
    auto c = std::make_shared<platform::AnimationClip>("anim2", true);
    const auto e = platform::Ease::InOutQuad;
    const float p = 2.0f;
    const std::array<float, 5> times{0, p / 4, p / 2, 3 * p / 4, p};
    // The look goes once to each side while the wave below beats twice, both over the same five
    // key times: 0, 0.5, 1, 1.5 and 2 seconds. All three arrays must keep the same length.
    const std::array<float, 5> look{0, 35, 0, -35, 0};
    const std::array<float, 5> wave{0, 1, 0, 1, 0};
    for (size_t i = 0; i < times.size(); ++i) {
      const float t = times[i];
      c->Key("Head", AnimProperty::LocalRotation, t, Vec3(0, look[i], 0), e);
      // The head is a child of the chest, so their turns add up: at 0.5 s the chest has turned
      // 10.5 degrees and the head 35 more, about 45.5 in all.
      c->Key("Chest", AnimProperty::LocalRotation, t, Vec3(2, look[i] * 0.3f, 0), e);
      // The right arm stays raised throughout, between 150 and 162 degrees, while its elbow bends
      // from -20 to -60 for the beckoning.
      c->Key("UpperArmR", AnimProperty::LocalRotation, t, Vec3(0, 0, 150 + 12 * wave[i]), e);
      c->Key("LowerArmR", AnimProperty::LocalRotation, t, Vec3(-20 - 40 * wave[i], 0, 0), e);
      c->Key("UpperArmL", AnimProperty::LocalRotation, t, Vec3(0, 0, -kArmOut - 4 * wave[i]), e);
    }
    return ClipPtr(c);
  }();
  return clip;
}

// One controller for all three agent kinds. The names given to the entries are the ones by which
// the two variants are known, so they should stay equal to the clips' own names.
platform::ControllerPtr AgentController() {
  static platform::ControllerPtr c =
      platform::AnimatorController::Triggered({{"anim1", GuardClip(), ""}, {"anim2", TauntClip(), ""}}, IdleClip());
  return c;
}

// One-colour kinds know nothing but the idle clip: "anim1" and "anim2" don't exist in this
// controller.
platform::ControllerPtr PlainController() {
  static platform::ControllerPtr c = platform::AnimatorController::Single(IdleClip());
  return c;
}

// ---- building -------------------------------------------------------------------------------
void BuildRival(GameObject& root, const Kind& kind, const std::array<std::vector<Piece>, kBoneCount>& look,
                const std::vector<platform::MaterialPtr>& materials) {
  platform::World& world = root.world();
  root.SetTag(std::string(tags::kRival));
  root.SetLayer(layers::kRivalBody);

  // Created before the figure because the order of creation makes it child 0 and the figure child
  // 1, which the header promises to callers.
  GameObject& skeleton = world.CreateObject("Skeleton", &root);
  skeleton.SetLayer(layers::kRivalBody);
  // Both arrays are indexed like kBones and live only for this call: they let later rows and the
  // joint loop find their parents.
  std::array<GameObject*, kBoneCount> bones{};
  std::array<platform::Rigidbody*, kBoneCount> bodies{};
  std::vector<platform::Collider*> colliders;
  for (size_t i = 0; i < kBones.size(); ++i) {
    const Bone& b = kBones[i];
    GameObject& o = world.CreateObject(b.name, b.parent < 0 ? &skeleton : bones[size_t(b.parent)]);
    bones[i] = &o;
    o.SetLayer(layers::kRivalBody);
    o.SetTag(std::string(i == kHead ? tags::kHead : tags::kRivalParts));
    o.transform().SetLocalPosition(b.offset);
    if (b.shape == Shape::Sphere)
      colliders.push_back(&o.AddComponent<platform::SphereCollider>(b.centre, b.radius));
    else
      colliders.push_back(&o.AddComponent<platform::CapsuleCollider>(b.centre, b.radius, b.height, b.direction));
    auto& body = o.AddComponent<platform::Rigidbody>();
    body.SetMass(b.mass);
    body.SetDrag(kPartDrag);
    body.SetAngularDrag(kPartAngularDrag);
    // While kinematic, a part follows its animated transform and ignores gravity, forces and its
    // joints. The ragdoll takes over only once the parts are made dynamic.
    body.SetKinematic(true);
    bodies[i] = &body;
  }
  // A second pass, so that all bodies are in place, with their masses set, before any joint
  // connects two of them.
  for (size_t i = 0; i < kBones.size(); ++i) {
    const Bone& b = kBones[i];
    // Only the pelvis has no joint. Skipping it also keeps its parent index of -1 from being used
    // to index `bodies`.
    if (b.joint == JointKind::None) continue;
    GameObject& o = *bones[i];
    if (b.joint == JointKind::Hinge) {
      auto& j = o.AddComponent<platform::HingeJoint>();
      j.SetConnectedBody(bodies[size_t(b.parent)]);
      j.SetAxis(b.axis);
      j.SetUseLimits(true);
      // For a hinge the twist columns are the bend limits, so a knee with 0 to 140 folds one way
      // only.
      j.SetLimits({b.lowTwist, b.highTwist});
    } else {
      auto& j = o.AddComponent<platform::CharacterJoint>();
      j.SetConnectedBody(bodies[size_t(b.parent)]);
      j.SetAxis(b.axis);
      j.SetSwingAxis(b.swingAxis);
      j.SetTwistLimits(b.lowTwist, b.highTwist);
      j.SetSwingLimits(b.swing1, b.swing2);
    }
  }

  GameObject& figure = world.CreateObject("Figure", &root);
  // Each piece follows a single bone rigidly. The meshes are already modelled in bone space, so
  // the bind matrix is the identity, and each slot must be a valid index into the materials set
  // below.
  auto& renderer = figure.AddComponent<platform::SkinnedMeshRenderer>();
  for (size_t i = 0; i < kBones.size(); ++i)
    for (const Piece& piece : look[i])
      renderer.AddPart(bones[i]->transform(), piece.mesh, platform::Mat4(1.0f), piece.slot);
  renderer.SetMaterials(materials);

  auto& capsule =
      root.AddComponent<platform::CapsuleCollider>(kRootCapsuleCentre, kRootCapsuleRadius, kRootCapsuleHeight);
  // The standing capsule overlaps the chest, pelvis and legs, so it has to join the list before
  // the pairs are formed.
  colliders.push_back(&capsule);
  auto& rootBody = root.AddComponent<platform::Rigidbody>();
  rootBody.SetMass(kRootMass);
  rootBody.SetConstraints(platform::RigidbodyConstraints::FreezeRotation);
  root.AddComponent<platform::Animator>(kind.agent ? AgentController() : PlainController());
  // The figure's own pieces never collide with one another (nor with the standing capsule inside).
  auto& physics = world.Get<platform::PhysicsWorld>();
  // Each unordered pair is visited once: eleven parts and the root capsule make 12 colliders and
  // 66 pairs. Only pairs within this one rival are exempted; a collider added later has to be
  // exempted too.
  for (size_t a = 0; a < colliders.size(); ++a)
    for (size_t b = a + 1; b < colliders.size(); ++b) physics.IgnoreCollision(*colliders[a], *colliders[b]);
  // Added last, when the skeleton, renderer, body and animator it works with are all on the
  // object.
  root.AddComponent<RivalController>().Gray = RivalGrayMaterial();
}

}  // namespace

// Every rival's controller receives this same material. It is created on first use, and the
// returned reference stays valid for the rest of the program.
const platform::MaterialPtr& RivalGrayMaterial() {
  static platform::MaterialPtr m = [] {
    auto mat = platform::Material::Make("rival gray", Rgb(0x8e9096));
    mat->smoothness = 0.1f;
    return mat;
  }();
  return m;
}

// The pointers refer to string literals in kBones, so they outlive the returned vector.
std::vector<const char*> RivalBoneNames() {
  std::vector<const char*> names;
  for (const Bone& b : kBones) names.push_back(b.name);
  return names;
}

// The prefabs live in a static array, so their addresses are the same on every call and callers
// may keep them; only the vector is new. Nothing is modelled here: meshes and materials wait until
// a prefab of that kind is first built.
std::vector<const Prefab*> RivalPrefabs() {
  static const std::array<Prefab, kKinds.size()> prefabs = [] {
    std::array<Prefab, kKinds.size()> a;
    for (size_t k = 0; k < kKinds.size(); ++k)
      a[k] = Prefab{kKinds[k].name,
                    [k](GameObject& root) {
                      // All six closures come from one lambda expression and therefore share these
                      // two maps, which is why the entries are keyed by kind. `k` is captured by
                      // value since the loop is long over when a closure runs.
                      static std::map<size_t, std::array<std::vector<Piece>, kBoneCount>> looks;
                      static std::map<size_t, std::vector<platform::MaterialPtr>> materials;
                      // Both maps are filled together, so testing one is enough. Later rivals of
                      // the kind reuse the meshes and materials and only get new objects and
                      // components.
                      if (!looks.count(k)) {
                        looks[k] = BuildLook(kKinds[k]);
                        materials[k] = KindMaterials(kKinds[k]);
                      }
                      BuildRival(root, kKinds[k], looks[k], materials[k]);
                    },
                    Vec3(0), platform::Euler(0, 180, 0)};
    return a;
  }();
  std::vector<const Prefab*> out;
  for (const auto& p : prefabs) out.push_back(&p);
  return out;
}

}  // namespace trubelix::content
