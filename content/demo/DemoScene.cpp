// The demo scene, built in code from primitives.
#include "content/demo/DemoScene.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Pointer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/TextLabel.h"

namespace trubelix::content {

using namespace platform;

namespace {

// ---- little behaviours of the demo ------------------------------------------------------------

/// Turns its object at a constant rate about an axis of its own.
class DemoSpinner : public Behaviour {
 public:
  // Needs a direction but no particular length, since Update normalizes it; a zero vector has no
  // direction to normalize.
  Vec3 axis{1, 0, 0};
  float degreesPerSecond = 180;
  void Update() override {
    // Multiplying on the right turns about the object's own axis, not its parent's. At 180 degrees
    // per second a frame of 1/60 s adds 3 degrees.
    transform().SetLocalRotation(transform().localRotation() *
                                 glm::angleAxis(degreesPerSecond * kDeg2Rad * Time::deltaTime(), glm::normalize(axis)));
  }
};

/// The gun: every press kicks it forward along +z (the recoil), flashes at the muzzle and slows time
/// for a moment; it drifts back to the start when it leaves the course.
class DemoGun : public Behaviour {
 public:
  Handle<GameObject> flash;
  float speed = 0;
  // Real time at which normal speed returns; a negative value means no slow motion is running.
  double slowUntil = -1;
  void Update() override {
    // Handled before the move, so a press already shifts the gun in the same frame.
    if (Pointer().pressed) Fire();
    Vec3 p = transform().position();
    p.z += speed * Time::deltaTime();
    // Drag takes a share of the speed each frame. The clamp matters for frames longer than 0.4 s,
    // where the factor would turn negative and throw the gun backwards. One kick of 9 carries the
    // gun about 9 / 2.5 = 3.6 units in all.
    speed *= std::max(0.0f, 1.0f - 2.5f * Time::deltaTime());
    // Only z goes back to the start; the remaining speed is kept, so the gun glides on from there.
    if (p.z > 22) p.z = 0;
    transform().SetPosition(p);
    // Compared with real time, because a scaled clock would stretch the wait along with the slow
    // motion it is meant to end.
    if (slowUntil >= 0 && Time::realtimeSinceStartup() > slowUntil) {
      Time::SetTimeScale(1);
      slowUntil = -1;
    }
  }
  // Presses add up in speed but not in slow motion: a second press adds another 9 to what is left,
  // while the deadline is simply set again to 0.7 s from now.
  void Fire() {
    speed += 9;
    if (GameObject* f = flash.get())
      if (auto* ps = f->GetComponent<ParticleSystem>()) ps->Play();
    Time::SetTimeScale(0.3f);
    slowUntil = Time::realtimeSinceStartup() + 0.7;
  }
};

/// Swings a bone back and forth (the rival's waving arm).
class DemoWave : public Behaviour {
 public:
  // Read from the object in Start, so the pose set while building the scene becomes the middle of
  // the swing.
  Quat rest{1, 0, 0, 0};
  float amplitude = 35;
  float speed = 5;
  void Start() override { rest = transform().localRotation(); }
  void Update() override {
    // Computed from the rest pose each frame rather than added to the last one, so no error builds
    // up. The defaults swing 35 degrees to either side, once in about 2 * pi / 5 = 1.26 s.
    transform().SetLocalRotation(rest * Euler(0, 0, amplitude * std::sin(Time::time() * speed)));
  }
};

/// Every `period` seconds hands the camera to the overview rig and back (shows the brain's blends).
class DemoCameraDirector : public Behaviour {
 public:
  Handle<VirtualCamera> overview;
  float period = 6;
  void Update() override {
    if (VirtualCamera* v = overview.get()) {
      // With a period of 6 the cycle lasts 12 s: the first half gives priority 5, the second 20.
      // The follow rig's priority of 10 lies between the two, so the camera changes hands at each
      // half.
      const bool on = std::fmod(Time::time(), 2 * period) > period;
      v->priority = on ? 20 : 5;
    }
  }
};

// ---- building helpers ------------------------------------------------------------------------

MaterialPtr Mat(const char* name, Color c, float smooth = 0.15f) {
  auto m = Material::Make(name, c);
  m->smoothness = smooth;
  return m;
}

// Position, rotation and scale are relative to the parent, or to the world when there is none.
GameObject& Solid(World& w, const char* name, std::shared_ptr<Mesh> mesh, MaterialPtr mat, Vec3 pos,
                  Quat rot = IdentityQuat(), Vec3 scale = {1, 1, 1}, GameObject* parent = nullptr) {
  GameObject& o = w.CreateObject(name, parent);
  o.transform().SetLocalPosition(pos);
  o.transform().SetLocalRotation(rot);
  o.transform().SetLocalScale(scale);
  o.AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  return o;
}

// Moves the mesh into shared ownership, so many objects can draw the same one.
std::shared_ptr<Mesh> Shared(Mesh m) { return std::make_shared<Mesh>(std::move(m)); }

// The gun: dark metal body with an orange accent, +z along the barrel.
std::shared_ptr<Mesh> GunMesh() {
  MeshBuilder b;
  const Color metal = Rgb(0x2c3038), dark = Rgb(0x1c1e22), accent = Rgb(0xff7a1a), steel = Rgb(0x7a828c);
  // Colours are given per part in the mesh, so the whole gun needs only one material, which the
  // scene makes white.
  b.Add(primitives::Box({0.22f, 0.28f, 0.9f}), Vec3(0, 0.05f, 0.05f), IdentityQuat(), {1, 1, 1}, metal);
  // Turned by 90 degrees to lie along z. Centred at 0.75 with a length of 0.7, it runs from 0.4 to
  // 1.1, where the accent ring marks the muzzle.
  b.Add(primitives::Cylinder(0.06f, 0.7f, 16), Vec3(0, 0.1f, 0.75f), Euler(90, 0, 0), {1, 1, 1}, steel);
  b.Add(primitives::Box({0.18f, 0.42f, 0.2f}), Vec3(0, -0.25f, -0.22f), Euler(-15, 0, 0), {1, 1, 1}, dark);
  b.Add(primitives::Box({0.24f, 0.06f, 0.6f}), Vec3(0, 0.21f, 0.1f), IdentityQuat(), {1, 1, 1}, accent);
  b.Add(primitives::Box({0.06f, 0.18f, 0.12f}), Vec3(0, -0.12f, 0.15f), IdentityQuat(), {1, 1, 1}, dark);
  b.Add(primitives::Cylinder(0.085f, 0.08f, 16), Vec3(0, 0.1f, 1.1f), Euler(90, 0, 0), {1, 1, 1}, accent);
  return b.Build("DemoGun");
}

// A barrel: red with a yellow hazard band, dark rims.
std::shared_ptr<Mesh> BarrelMesh() {
  MeshBuilder b;
  b.Add(primitives::Cylinder(0.45f, 1.2f, 24), Vec3(0), IdentityQuat(), {1, 1, 1}, Rgb(0xd0342c));
  // Slightly wider than the body (0.465 against 0.45), so the band covers the red surface instead
  // of sharing it. The rims are wider again for the same reason.
  b.Add(primitives::Cylinder(0.465f, 0.22f, 24), Vec3(0, 0.1f, 0), IdentityQuat(), {1, 1, 1}, Rgb(0xf4c430));
  b.Add(primitives::Cylinder(0.47f, 0.05f, 24), Vec3(0, 0.58f, 0), IdentityQuat(), {1, 1, 1}, Rgb(0x5a1612));
  b.Add(primitives::Cylinder(0.47f, 0.05f, 24), Vec3(0, -0.58f, 0), IdentityQuat(), {1, 1, 1}, Rgb(0x5a1612));
  return b.Build("DemoBarrel");
}

// A rival: capsule limbs and a sphere head, drawn by one SkinnedMeshRenderer following its bones.
// Slots: 0 shirt, 1 skin, 2 trousers.
void BuildRival(World& w, Vec3 pos, float yaw, Color shirt) {
  GameObject& root = w.CreateObject("Rival");
  root.transform().SetLocalPosition(pos);
  root.transform().SetLocalRotation(Euler(0, yaw, 0));
  auto bone = [&](const char* name, GameObject& parent, Vec3 local) -> GameObject& {
    GameObject& b = w.CreateObject(name, &parent);
    b.transform().SetLocalPosition(local);
    return b;
  };
  // Offsets add up along the hierarchy: hips at 1.0, spine at 1.1, head at 1.82 above the root.
  // Moving the hips carries the whole figure.
  GameObject& hips = bone("Hips", root, {0, 1.0f, 0});
  GameObject& spine = bone("Spine", hips, {0, 0.1f, 0});
  GameObject& head = bone("Head", spine, {0, 0.72f, 0});
  GameObject& armL = bone("ArmL", spine, {-0.3f, 0.52f, 0});
  GameObject& armR = bone("ArmR", spine, {0.3f, 0.52f, 0});
  GameObject& legL = bone("LegL", hips, {-0.13f, -0.05f, 0});
  GameObject& legR = bone("LegR", hips, {0.13f, -0.05f, 0});
  // Raises the arm before DemoWave starts, because that behaviour takes this rotation as its rest
  // pose.
  armR.transform().SetLocalRotation(Euler(0, 0, 140));
  armR.AddComponent<DemoWave>();

  auto torso = Shared(primitives::Capsule(0.24f, 0.8f, 16, 6));
  auto limb = Shared(primitives::Capsule(0.09f, 0.62f, 12, 4));
  auto leg = Shared(primitives::Capsule(0.11f, 0.92f, 12, 4));
  auto skull = Shared(primitives::Sphere(0.19f, 20, 14));
  auto& smr = root.AddComponent<SkinnedMeshRenderer>();
  smr.SetMaterials(
      {Mat("RivalShirt", shirt, 0.2f), Mat("RivalSkin", Rgb(0xf1c6a0)), Mat("RivalTrousers", Rgb(0x2e3450))});
  smr.AddPart(spine.transform(), torso, TRS(Vec3(0, 0.32f, 0)), 0);
  smr.AddPart(head.transform(), skull, Mat4(1.0f), 1);
  // The offset moves the limb down from its bone, so the bone sits near the upper end and a
  // rotation swings the arm from the shoulder, not about its middle. The legs hang from the hips
  // the same way.
  for (GameObject* a : {&armL, &armR}) smr.AddPart(a->transform(), limb, TRS(Vec3(0, -0.27f, 0)), 0);
  for (GameObject* l : {&legL, &legR}) smr.AddPart(l->transform(), leg, TRS(Vec3(0, -0.44f, 0)), 2);
}

ParticleSystem& Smoke(GameObject& o) {
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.looping = true;
  ps.duration = 4;
  // With lifetimes of 2.5 to 3.5 s, about 14 * 3 = 42 puffs are in the air at once.
  ps.rateOverTime = 14;
  ps.shape = EmitShape::Cone;
  ps.coneAngle = 12;
  ps.radius = 0.25f;
  ps.startSpeed = {1.2f, 2.0f};
  ps.startLifetime = {2.5f, 3.5f};
  ps.startSize = {0.9f, 1.3f};
  ps.sizeOverLife = {0.6f, 2.6f};
  ps.startColor = Rgb(0x6f757e, 0.8f);
  ps.startColorMax = Rgb(0xa9aeb6, 0.8f);
  // Opacity rises over the first 15 percent of a puff's life and falls to zero by its end, so
  // puffs neither pop in nor vanish suddenly.
  ps.colorOverLife = {{0, Color(1, 1, 1, 0)}, {0.15f, Color(1, 1, 1, 1)}, {1, Color(1, 1, 1, 0)}};
  ps.drag = 0.3f;
  return ps;
}

ParticleSystem& Sparks(GameObject& o) {
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.looping = true;
  ps.duration = 1.5f;
  ps.rateOverTime = 40;
  // Comes on top of the steady rate: a loop of 1.5 s gives 60 sparks plus these 25.
  ps.bursts = {{0, 25}};
  ps.shape = EmitShape::Cone;
  ps.coneAngle = 30;
  ps.startSpeed = {4, 7};
  ps.startLifetime = {0.5f, 1.0f};
  ps.startSize = {0.16f, 0.28f};
  ps.sizeOverLife = {1, 0.3f};
  ps.startColor = Rgb(0xffd36b);
  ps.startColorMax = Rgb(0xff8a2a);
  ps.gravity = 1.2f;
  ps.additive = true;
  return ps;
}

}  // namespace

// Order matters in two places: everything parented to the course must exist before it is merged,
// and the gun must exist before the camera rigs refer to it. Objects that move, and the props and
// blocks, stay outside the course.
void BuildDemoScene(World& w) {
  RenderSettings& rs = RenderSettings::Of(w);
  rs.skyTop = Rgb(0x2a78de);
  rs.skyHorizon = Rgb(0xd8ebf8);
  // Same colour as the horizon, so distant buildings fade into the sky without a visible edge.
  rs.fogColor = rs.skyHorizon;
  rs.fog = true;
  rs.fogStart = 35;
  rs.fogEnd = 150;
  rs.ambientSky = Rgb(0xa9cdf2);
  rs.ambientGround = Rgb(0x9b8f82);
  rs.ambientIntensity = 0.6f;

  GameObject& sun = w.CreateObject("Sun");
  sun.transform().SetLocalRotation(Euler(48, -35, 0));
  auto& light = sun.AddComponent<Light>();
  light.color = Rgb(0xfff0d8);
  light.intensity = 1.05f;
  light.shadowDistance = 40;

  // Ground, the course slab with its dark trims, and lane marks.
  const auto ground = Mat("Ground", Rgb(0xb7c6a0), 0.05f);
  const auto concrete = Mat("Concrete", Rgb(0xeae7e0), 0.1f);
  const auto trim = Mat("Trim", Rgb(0x59636e), 0.2f);
  const auto wall = Mat("Wall", Rgb(0x7d8691), 0.15f);
  // The static course is merged into one mesh per material at the end (few draw calls).
  GameObject& course = w.CreateObject("Course");
  // Lies 0.01 below zero, while the slab's top is at exactly 0 (centre -0.2, half height 0.2), so
  // the two surfaces do not flicker where they overlap.
  Solid(w, "Ground", Shared(primitives::Plane({400, 400}, 4)), ground, Vec3(0, -0.01f, 60), IdentityQuat(), {1, 1, 1},
        &course);
  Solid(w, "Slab", Shared(primitives::Box({7, 0.4f, 80})), concrete, Vec3(0, -0.2f, 30), IdentityQuat(), {1, 1, 1},
        &course);
  // Each trim spans 3.45 to 3.75 from the middle and so overlaps the slab's edge at 3.5 by 0.05,
  // leaving no gap. Its top stands 0.155 above the slab.
  for (float x : {-3.6f, 3.6f})
    Solid(w, "Trim", Shared(primitives::Box({0.3f, 0.55f, 80})), trim, Vec3(x, -0.12f, 30), IdentityQuat(), {1, 1, 1},
          &course);
  auto mark = Shared(primitives::Box({0.18f, 0.02f, 1.4f}));
  const auto markMat = Mat("Mark", Rgb(0xffffff), 0.1f);
  // The marks run from z = 2 to z = 54. Their tops lie 0.015 above the slab, enough to be seen on
  // it.
  for (int i = 0; i < 14; ++i)
    Solid(w, "LaneMark", mark, markMat, Vec3(0, 0.005f, 2.0f + float(i) * 4.0f), IdentityQuat(), {1, 1, 1}, &course);

  // Crates, a barrel, a wall with a glass pane, a prop.
  const auto wood = Mat("Wood", Rgb(0xa8713d), 0.1f);
  auto crate = Shared(primitives::Box({1, 1, 1}));
  // Crates have a side of 1, so a centre at 0.5 rests on the slab and the one at 1.5 rests on the
  // first crate.
  const std::array<Vec3, 5> crates = {Vec3(-2.2f, 0.5f, 7), Vec3(-2.2f, 1.5f, 7.2f), Vec3(2.3f, 0.5f, 11),
                                      Vec3(-1.6f, 0.5f, 15), Vec3(1.2f, 0.5f, 18)};
  for (size_t i = 0; i < crates.size(); ++i) Solid(w, "Crate", crate, wood, crates[i], Euler(0, float(i) * 17.0f, 0));
  Solid(w, "Barrel", BarrelMesh(), Mat("Barrel", colors::kWhite, 0.35f), Vec3(2.0f, 0.6f, 8));
  Solid(w, "Wall", Shared(primitives::Box({2.6f, 2.2f, 0.3f})), wall, Vec3(-1.9f, 1.1f, 21));
  auto glass = Mat("Glass", Rgb(0xbfeaf5, 0.35f), 0.8f);
  glass->transparent = true;
  Solid(w, "Glass", Shared(primitives::Box({2.4f, 2.0f, 0.06f})), glass, Vec3(1.4f, 1.0f, 13.5f));
  Solid(w, "LVLStuff", Shared(primitives::Cone(0.5f, 1.2f, 20)), Mat("Prop", Rgb(0x4aa3a0), 0.2f), Vec3(2.6f, 0, 17));

  BuildRival(w, Vec3(-0.8f, 0, 10), 180, Rgb(0xe0362c));
  BuildRival(w, Vec3(1.0f, 0, 19.5f), 200, Rgb(0x8e44ad));

  // Effects: smoke from the wall's end, sparks off a crate.
  GameObject& smoke = w.CreateObject("Smoke");
  smoke.transform().SetLocalPosition(Vec3(-2.6f, 2.0f, 21.5f));
  // Tips the cone from its forward axis to point straight up.
  smoke.transform().SetLocalRotation(Euler(-90, 0, 0));
  Smoke(smoke);
  GameObject& sparks = w.CreateObject("Sparks");
  sparks.transform().SetLocalPosition(Vec3(2.3f, 1.0f, 11));
  sparks.transform().SetLocalRotation(Euler(-70, 0, 0));
  Sparks(sparks);

  // The multiplier blocks: a rainbow from x2 (green) to x1000 (gold), labels facing the camera.
  const std::array<std::pair<const char*, uint32_t>, 7> blocks = {{{"x2", 0x3cc45a},
                                                                   {"x3", 0x2f9be0},
                                                                   {"x5", 0x4a5ee8},
                                                                   {"x10", 0x9b4de0},
                                                                   {"x20", 0xe04fa8},
                                                                   {"x50", 0xff8a2a},
                                                                   {"x1000", 0xf2c12e}}};
  auto blockMesh = Shared(primitives::Box({6.6f, 1.4f, 1.4f}));
  for (size_t i = 0; i < blocks.size(); ++i) {
    // A staircase, so every block's front face (and its label) shows above the one before it.
    const float z = 26.0f + float(i) * 1.5f;
    // Each step rises 1.15 while a block is 1.4 high, so neighbours overlap in height by 0.25 and
    // no gap shows between them. The last block sits at y = 7.6, z = 35.
    const float y = 0.7f + float(i) * 1.15f;
    GameObject& b = Solid(w, "Block", blockMesh, Mat(blocks[i].first, Rgb(blocks[i].second), 0.3f), Vec3(0, y, z));
    GameObject& label = w.CreateObject("Label", &b);
    // The block's front face is at -0.7; the extra 0.02 keeps the text from sinking into it.
    label.transform().SetLocalPosition(Vec3(0, 0, -0.72f));
    auto& text = label.AddComponent<TextLabel>(blocks[i].first, 1.1f);
    text.outlineWidth = 0.09f;
  }

  // Buildings in the fog and a few clouds.
  const auto building = Mat("Building", Rgb(0x9aa7b8), 0.1f);
  auto tower = Shared(primitives::Box({1, 1, 1}));
  for (int i = 0; i < 16; ++i) {
    const float side = (i % 2) ? 1.0f : -1.0f;
    // Remainders give varied but repeatable places and heights. For i = 3 the side is 1, x is 16 +
    // 1 * 5 = 21, z is 47 and the height is 10 + 4 * 4 = 26.
    const float x = side * (16.0f + float((i * 7) % 5) * 5.0f);
    const float z = 20.0f + float(i) * 9.0f;
    const float h = 10.0f + float((i * 13) % 7) * 4.0f;
    // The unit cube is scaled about its centre, so half the height as y puts the foot at zero.
    Solid(w, "Building", tower, building, Vec3(x, h * 0.5f, z), IdentityQuat(), Vec3(8, h, 8), &course);
  }
  // Merges what hangs under the course by now; an object added to it later would not be part of
  // the merged meshes.
  CombineStaticMeshes(course);
  auto cloudMat = Mat("Cloud", Rgb(0xffffff), 0.0f);
  cloudMat->emissive = Rgb(0x404040);
  auto puff = Shared(primitives::Sphere(0.5f, 16, 10));
  for (int i = 0; i < 5; ++i) {
    GameObject& c = Solid(w, "Cloud", puff, cloudMat,
                          Vec3(-30.0f + float(i) * 16.0f, 28.0f + float(i % 2) * 5.0f, 90.0f + float(i) * 10.0f),
                          IdentityQuat(), Vec3(14, 4, 7));
    // The clouds hang above the scene and would otherwise cast shadows.
    c.GetComponent<MeshRenderer>()->castShadows = false;
  }

  // The gun, spinning about its side axis, with a muzzle flash.
  GameObject& gun = w.CreateObject("Gun");
  gun.transform().SetLocalPosition(Vec3(0, 1.6f, 0));
  auto& gunBehaviour = gun.AddComponent<DemoGun>();
  GameObject& body =
      Solid(w, "GunBody", GunMesh(), Mat("GunMetal", colors::kWhite, 0.55f), Vec3(0), IdentityQuat(), Vec3(1.3f), &gun);
  // The spin belongs to the body, not to the gun object above it. The parent only travels, so the
  // camera that follows it and the aim point below it do not whirl round with the barrel.
  auto& spin = body.AddComponent<DemoSpinner>();
  spin.axis = Vec3(1, 0, 0);
  spin.degreesPerSecond = -200;
  // A child of the body, so the flash stays at the muzzle through the spin. The body's scale of
  // 1.3 places it 1.56 from the centre.
  GameObject& flash = w.CreateObject("MuzzleFlash", &body);
  flash.transform().SetLocalPosition(Vec3(0, 0.1f, 1.2f));
  auto& fl = flash.AddComponent<ParticleSystem>();
  // Silent until DemoGun::Fire plays it. With no steady rate, each play gives just the burst of 18
  // particles.
  fl.playOnAwake = false;
  fl.duration = 0.15f;
  fl.rateOverTime = 0;
  fl.bursts = {{0, 18}};
  fl.coneAngle = 20;
  fl.startSpeed = {2, 5};
  fl.startLifetime = {0.08f, 0.18f};
  fl.startSize = {0.25f, 0.45f};
  fl.startColor = Rgb(0xfff2a8);
  fl.startColorMax = Rgb(0xff9a3c);
  fl.additive = true;
  gunBehaviour.flash = &flash;

  // Camera: a follow rig beside and behind the gun, and an overview rig the director blends to.
  GameObject& camObj = w.CreateObject("Main Camera");
  camObj.SetTag("MainCamera");
  auto& cam = camObj.AddComponent<Camera>();
  cam.fieldOfView = 60;
  cam.farClip = 400;
  camObj.transform().SetLocalPosition(Vec3(2.6f, 3.4f, -5.5f));

  GameObject& followRig = w.CreateObject("FollowRig");
  auto& follow = followRig.AddComponent<VirtualCamera>();
  follow.priority = 10;
  follow.SetFollow(&gun.transform());
  follow.followOffset = Vec3(2.2f, 2.6f, -6.4f);
  follow.damping = Vec3(0.4f, 0.4f, 0.6f);
  // A child of the gun, so it stays 10 units ahead as the gun moves, and the camera looks down the
  // course rather than at the gun itself.
  GameObject& aim = w.CreateObject("AimPoint", &gun);
  aim.transform().SetLocalPosition(Vec3(0.4f, -0.6f, 10));
  follow.SetLookAt(&aim.transform());
  follow.fieldOfView = 60;

  GameObject& overviewRig = w.CreateObject("OverviewRig");
  overviewRig.transform().SetLocalPosition(Vec3(-7, 9, -4));
  auto& overview = overviewRig.AddComponent<VirtualCamera>();
  // Below the follow rig's 10, so the follow view is shown first, until the director raises this
  // value.
  overview.priority = 5;
  GameObject& overviewTarget = w.CreateObject("OverviewTarget");
  overviewTarget.transform().SetLocalPosition(Vec3(0, 1, 18));
  overview.SetLookAt(&overviewTarget.transform());
  overview.fieldOfView = 55;
  auto& director = overviewRig.AddComponent<DemoCameraDirector>();
  // Without this handle the director's Update does nothing and the view stays on the follow rig.
  director.overview = &overview;
}

}  // namespace trubelix::content

// Global entry point for callers outside the namespace. The full qualification is needed: a plain
// BuildDemoScene here would call this function itself without end.
void BuildDemoScene(platform::World& world) { trubelix::content::BuildDemoScene(world); }
