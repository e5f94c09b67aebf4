// The gun templates (body, collider, controller, kick animation, muzzle and smoke) and the bullet and
// arrow templates they fire.
#include <algorithm>
#include "content/guns/Guns.h"

#include <array>
#include <string>

#include "content/audio/SoundCues.h"
#include "content/guns/GunHover.h"
#include "content/guns/GunMeshes.h"
#include "content/projectiles/ProjectileValues.h"
#include "gun/GunController.h"
#include "gun/GunTables.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "projectiles/ArrowController.h"
#include "projectiles/BulletController.h"

namespace trubelix::content {

using platform::GameObject;
using platform::Prefab;
using platform::Rgb;
using platform::Vec2;
using platform::Vec3;

namespace {

// ---- the gun's body -----------------------------------------------------------------------------
//
// Every recoil is a force over one 0.01 s step, so a kick K changes the velocity by K / 100 / mass.
// The twist of a press sets the spin to the 7 rad/s limit (the engine's default, kept), so the barrel
// points down and back once every 0.9 s: one well-timed press per turn is the rhythm of the game.
// To stay up, that press must give the gun the upward speed it loses to gravity in one turn,
// about 9.81 * 0.9 / 2 = 4.4 units/s; the kicks of 450-520 do so only below a mass of about 0.9.
// Mass 0.8 gives 5.6-6.5 units/s along the recoil. A player who presses when the barrel points
// down and back (tests/gun/GunFlight.h plays so) then holds the gun at height 1-3 and gains about
// 3.6 units a press: a 17-unit segment takes four or five presses, the catch after the opening
// shot included. Measured with that player over all ten guns and eight start moments:
//   mass 1.0: 2.0 units a press (eight or nine presses a segment), dips to height -3.5;
//   mass 0.9: 2.9 units a press; mass 0.8: 3.6, peaks at height 6;
//   mass 0.7: 4.2, but peaks near height 8, far over the walls and out of the camera's framing.
// Drag 0.1 takes about 9 % of a hop's speed over 0.9 s yet stops a gun knocked about from drifting for
// ever; drag 0.3 cost a tenth of the distance. Angular drag 0.05 keeps the start-screen spin going
// while the player reads the menu.
// The gun moves in the course's plane and turns only end over end: x position and the rotations
// about y and z are frozen, so a glancing contact with a prop cannot tip it off the course sideways.
// The collider is the box around the body, so the inertia (how hard the twist turns it) follows
// each gun's size. Gravity starts off and GunHover switches it on when play starts.
struct GunBody {
  float mass;
  float drag;
  float angularDrag;
};
constexpr GunBody kGunBody{0.8f, 0.1f, 0.05f};
constexpr platform::RigidbodyConstraints kGunConstraints = platform::RigidbodyConstraints::FreezePositionX |
                                                           platform::RigidbodyConstraints::FreezeRotationY |
                                                           platform::RigidbodyConstraints::FreezeRotationZ;

void SeparateProjectilesFromGun() {
  platform::Physics::IgnoreLayerCollision(kGunLayer, kProjectileLayer);
  platform::Physics::IgnoreLayerCollision(kProjectileLayer, kProjectileLayer);
}

platform::ParticleSystem& AddGunSmoke(GameObject& muzzle, platform::Color accent) {
  GameObject& o = muzzle.world().CreateObject("GunSmoke", &muzzle);
  auto& ps = o.AddComponent<platform::ParticleSystem>();
  ps.duration = 0.15f;
  ps.looping = false;
  ps.playOnAwake = false;
  ps.rateOverTime = 0;
  ps.bursts = {platform::ParticleBurst{0, 12}};
  ps.shape = platform::EmitShape::Cone;
  ps.radius = 0.03f;
  ps.coneAngle = 28;
  ps.startLifetime = Vec2(0.45f, 0.8f);
  ps.startSpeed = Vec2(0.5f, 1.9f);
  ps.startSize = Vec2(0.09f, 0.17f);
  // Mid grey so the puff reads against both the pale sky and the white course.
  ps.startColor = Rgb(0xa9aaa8, 0.8f);
  // A faint hint of the gun's accent in the puff.
  ps.startColorMax = platform::Color::Lerp(Rgb(0xa9aaa8, 0.8f), accent.WithAlpha(0.8f), 0.15f);
  ps.gravity = -0.04f;  // drifts up
  ps.drag = 2.5f;
  ps.sizeOverLife = Vec2(1, 3.2f);
  ps.colorOverLife = {{0, {1, 1, 1, 0.9f}}, {0.3f, {1, 1, 1, 0.6f}}, {1, {1, 1, 1, 0}}};
  ps.maxParticles = 64;
  return ps;
}

// The "run" kick: the visible body jumps back and its barrel climbs, then settles (0.22 s, game
// time, so slow motion stretches it). Only the child "Body" moves; the physics pose stays.
const platform::ControllerPtr& KickController() {
  static const platform::ControllerPtr controller = [] {
    auto clip = std::make_shared<platform::AnimationClip>("GunKick");
    using platform::AnimProperty;
    using platform::Ease;
    clip->Key("Body", AnimProperty::LocalPosition, 0, Vec3(0))
        .Key("Body", AnimProperty::LocalPosition, 0.035f, Vec3(0, 0.015f, -0.11f), Ease::OutQuad)
        .Key("Body", AnimProperty::LocalPosition, 0.22f, Vec3(0), Ease::OutCubic)
        .Key("Body", AnimProperty::LocalRotation, 0, Vec3(0))
        .Key("Body", AnimProperty::LocalRotation, 0.035f, Vec3(-16, 0, 0), Ease::OutQuad)
        .Key("Body", AnimProperty::LocalRotation, 0.22f, Vec3(0), Ease::OutBack)
        .Key("Body", AnimProperty::LocalScale, 0, Vec3(1))
        .Key("Body", AnimProperty::LocalScale, 0.035f, Vec3(1.06f, 1.06f, 0.94f), Ease::OutQuad)
        .Key("Body", AnimProperty::LocalScale, 0.22f, Vec3(1), Ease::OutCubic);
    return platform::AnimatorController::Triggered({{"run", clip, "Idle"}});
  }();
  return controller;
}

// The aim guide: a faint light beam from the muzzle along the barrel, so the barrel's direction
// reads at a glance while the gun turns (and where a shot would go). Drawn only; no collider.
constexpr float kAimGuideLength = 1.8f;
void AddAimGuide(GameObject& muzzle) {
  static const auto beam = [] {
    platform::MeshBuilder mb;
    mb.Add(platform::primitives::Box({1, 1, 1}), Vec3(0, 0, 0.5f), platform::IdentityQuat(), Vec3(0.045f, 0.045f, 1),
           platform::colors::kWhite);
    return mb.Build("aimGuide");
  }();
  static const platform::MaterialPtr glow = [] {
    auto m = platform::Material::Make("AimGuide", platform::Color(1.0f, 0.93f, 0.55f, 0.7f));
    m->emissive = Rgb(0xffd040);
    m->transparent = true;
    return m;
  }();
  GameObject& guide = muzzle.world().CreateObject("AimGuide", &muzzle);
  guide.SetLayer(kGunLayer);
  guide.transform().SetLocalScale(Vec3(1, 1, kAimGuideLength));
  auto& r = guide.AddComponent<platform::MeshRenderer>(beam, glow);
  r.castShadows = false;
}

void BuildGun(GameObject& root, int model) {
  const GunLook& look = GunLookOf(model);
  SeparateProjectilesFromGun();
  root.SetLayer(kGunLayer);

  auto& body = root.AddComponent<platform::Rigidbody>();
  body.SetMass(kGunBody.mass);
  body.SetDrag(kGunBody.drag);
  body.SetAngularDrag(kGunBody.angularDrag);
  body.SetConstraints(kGunConstraints);
  body.SetUseGravity(false);
  root.AddComponent<GunHover>();
  // A capsule along the barrel rather than the mesh's box: a gun that lands on its muzzle or its
  // grip tips over instead of standing there, where no press could lift it again, and a gun lying
  // on the floor slides on under the push of its next press.
  const platform::Bounds& b = look.mesh->bounds();
  const Vec3 size = b.max - b.min;
  auto& hull = root.AddComponent<platform::CapsuleCollider>(b.center(), 0.5f * std::max(size.x, size.y), size.z, 2);
  hull.SetFriction(0.25f);

  auto& gun = root.AddComponent<GunController>();
  gun.Bullet = model <= kLastBulletModel ? &BulletPrefab() : &ArrowPrefab();

  // The visible body is a child so that the kick animation moves it without touching the physics
  // pose of the root.
  GameObject& visual = root.world().CreateObject("Body", &root);
  visual.SetLayer(kGunLayer);
  visual.AddComponent<platform::MeshRenderer>(look.mesh).SetMaterials(GunMaterials());

  GameObject& muzzle = root.world().CreateObject("ShootPoint", &root);
  muzzle.SetLayer(kGunLayer);
  muzzle.transform().SetLocalPosition(look.muzzle);
  gun.ShootPoint = &muzzle;
  AddAimGuide(muzzle);
  root.AddComponent<platform::Animator>(KickController());
  if (model <= kLastBulletModel) gun.GunSmoke = &AddGunSmoke(muzzle, look.accent);
}

// ---- projectiles --------------------------------------------------------------------------------

const platform::MaterialPtr& TracerMaterial() {
  static platform::MaterialPtr m = [] {
    auto mat = platform::Material::Make("Tracer", Rgb(0xffd27a));
    mat->emissive = Rgb(0xffa030);
    mat->smoothness = 0.8f;
    return mat;
  }();
  return m;
}

// The bullet: a slug 0.1 long (doubled or more along z by the shot's scale), radius 0.035.
constexpr float kBulletRadius = 0.035f;
constexpr float kBulletLength = 0.1f;

void BuildBullet(GameObject& root) {
  SeparateProjectilesFromGun();
  root.SetLayer(kProjectileLayer);
  static const auto mesh = [] {
    platform::MeshBuilder mb;
    mb.Add(platform::primitives::Capsule(kBulletRadius, kBulletLength, 10, 4), Vec3(0), platform::Euler(90, 0, 0));
    return mb.Build("Bullet");
  }();
  auto& body = root.AddComponent<platform::Rigidbody>();
  // Mass 1 makes the opening shot's push of 1000 over one step a launch at 10 units/s, the same
  // as an ordinary shot without upgrades.
  body.SetMass(1.0f);
  body.SetUseGravity(false);
  body.SetAngularDrag(0);
  body.SetCollisionDetectionMode(platform::CollisionDetectionMode::Continuous);
  root.AddComponent<platform::CapsuleCollider>(Vec3(0), kBulletRadius, kBulletLength, 2);
  root.AddComponent<platform::MeshRenderer>(mesh, TracerMaterial()).castShadows = false;
  root.AddComponent<platform::AudioSource>().spatialBlend = 0.6f;
  auto& controller = root.AddComponent<BulletController>();
  FillBulletValues(controller);
}

const std::vector<platform::MaterialPtr>& ArrowMaterials() {
  static const std::vector<platform::MaterialPtr> m = [] {
    auto shaft = platform::Material::Make("ArrowShaft", platform::colors::kWhite);
    shaft->smoothness = 0.3f;
    return std::vector<platform::MaterialPtr>{shaft};
  }();
  return m;
}

// The arrow: a bolt 0.6 long along +z with a steel head in front and three vanes at the back.
constexpr float kArrowLength = 0.6f;
constexpr float kArrowRadius = 0.03f;

void BuildArrow(GameObject& root) {
  SeparateProjectilesFromGun();
  root.SetLayer(kProjectileLayer);
  static const auto mesh = [] {
    const float half = kArrowLength * 0.5f;
    platform::MeshBuilder mb;
    mb.Add(platform::primitives::Cylinder(0.011f, kArrowLength - 0.08f, 8), Vec3(0, 0, -0.04f),
           platform::Euler(90, 0, 0), Vec3(1), Rgb(0x8a5a2b));  // shaft
    mb.Add(platform::primitives::Cone(0.024f, 0.09f, 10), Vec3(0, 0, half - 0.09f), platform::Euler(90, 0, 0), Vec3(1),
           Rgb(0xc9d1d9));       // head
    for (int i = 0; i < 3; ++i)  // vanes
      mb.Add(platform::primitives::Box({0.003f, 0.045f, 0.12f}), Vec3(0, 0, -half + 0.08f),
             platform::Euler(0, 0, 120.0f * float(i)), Vec3(1), i == 0 ? Rgb(0xff5a3c) : Rgb(0xf4f1ea));
    return mb.Build("Arrow");
  }();
  auto& body = root.AddComponent<platform::Rigidbody>();
  // Mass 2: the opening push of 2000 launches it at 10 units/s like an ordinary shot.
  body.SetMass(2.0f);
  body.SetUseGravity(false);
  body.SetAngularDrag(0);
  body.SetCollisionDetectionMode(platform::CollisionDetectionMode::Continuous);
  auto& col = root.AddComponent<platform::CapsuleCollider>(Vec3(0), kArrowRadius, kArrowLength, 2);
  col.SetTrigger(true);
  root.AddComponent<platform::MeshRenderer>(mesh).SetMaterials(ArrowMaterials());
  // The arrow's own source plays its clip when the arrow bursts a barrel: the same burst a
  // bullet plays.
  static const platform::AudioClipPtr burst = LoadSoundClip("hitBarrel");
  auto& source = root.AddComponent<platform::AudioSource>();
  source.spatialBlend = 0.6f;
  source.clip = burst;
  auto& controller = root.AddComponent<ArrowController>();
  FillArrowValues(controller);
}

}  // namespace

const Prefab& BulletPrefab() {
  static const Prefab p{"Bullet", BuildBullet};
  return p;
}

const Prefab& ArrowPrefab() {
  static const Prefab p{"Arrow", BuildArrow};
  return p;
}

std::vector<const Prefab*> GunPrefabs() {
  static const std::array<Prefab, kGunModelCount> guns = [] {
    static const std::array<const char*, kGunModelCount> names{"Pistol",          "Shotgun",  "SMG",       "M4",
                                                               "GrenadeLauncher", "MP50",     "Crossbow1", "Crossbow2",
                                                               "Crossbow3",       "Crossbow4"};
    std::array<Prefab, kGunModelCount> out;
    for (int m = 0; m < kGunModelCount; ++m)
      out[size_t(m)] = Prefab{names[size_t(m)], [m](GameObject& root) { BuildGun(root, m); }};
    return out;
  }();
  std::vector<const Prefab*> list;
  for (const auto& g : guns) list.push_back(&g);
  return list;
}

}  // namespace trubelix::content
