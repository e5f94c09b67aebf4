// Effect templates of the projectiles, each one a small table of emitters.
#include "content/projectiles/Effects.h"

#include <optional>
#include <string>
#include <vector>

#include "content/camera/GunView.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"

namespace trubelix::content {

using platform::Color;
using platform::ColorKey;
using platform::EmitShape;
using platform::GameObject;
using platform::ParticleBurst;
using platform::ParticleSystem;
using platform::Prefab;
using platform::Rgb;
using platform::Vec2;

namespace {

/// One emitter of an effect: a burst at time 0 (and optionally a second one), no steady rate.
struct Emitter {
  const char* name;
  float duration;  // main duration: on the effect's first system it is the copy's lifetime
  int count;
  EmitShape shape;
  float radius;
  float coneAngle;
  // Lifetime, speed and size are each written as a smaller and a larger value, in that order.
  Vec2 lifetime;
  Vec2 speed;
  Vec2 size;
  Color color;
  // Left empty where an emitter has a single start colour, as dust, embers and the grenade's
  // sparks do.
  std::optional<Color> colorMax;
  float gravity;
  float drag;
  bool additive;
  Vec2 sizeOverLife;
  std::vector<ColorKey> colorOverLife;
  // Last in the struct and with a default, so that rows filled by position can leave it out. A
  // field inserted further up would shift the values of every row.
  int secondBurst = 0;  // particles emitted once more 0.06 s in (double-crack flashes)
};

// Turns one row into a particle system on o. In the tables below, no particle's longest life
// exceeds its emitter's duration (1.8 against 2.5 for the barrel's smoke), so a copy that lives
// for that duration does not cut its particles short. Keep this when changing either number.
ParticleSystem& AddEmitter(GameObject& o, const Emitter& e) {
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.duration = e.duration;
  ps.looping = false;
  // With no steady rate and no looping, the bursts are the sole source of particles.
  ps.rateOverTime = 0;
  ps.bursts = {ParticleBurst{0, e.count}};
  if (e.secondBurst > 0) ps.bursts.push_back(ParticleBurst{0.06f, e.secondBurst});
  ps.shape = e.shape;
  ps.radius = e.radius;
  ps.coneAngle = e.coneAngle;
  ps.startLifetime = e.lifetime;
  ps.startSpeed = e.speed;
  ps.startSize = e.size;
  ps.startColor = e.color;
  ps.startColorMax = e.colorMax;
  ps.gravity = e.gravity;
  ps.drag = e.drag;
  ps.additive = e.additive;
  ps.sizeOverLife = e.sizeOverLife;
  ps.colorOverLife = e.colorOverLife;
  // Room for both bursts at once, 10 + 8 = 18 for the MP50 flame, so the second is not cut while
  // the first is still alive.
  ps.maxParticles = e.count + e.secondBurst;
  return ps;
}

// Keys run over a particle's life from 0 to 1. Here the colour parts stay at 1 and the alpha alone
// falls.
const std::vector<ColorKey> kFadeOut{{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
// Turns from white through orange to red while fading; the alpha is still 0.8 at 40 percent of the
// life.
const std::vector<ColorKey> kFlashFade{{0, {1, 1, 1, 1}}, {0.4f, {1, 0.8f, 0.5f, 0.8f}}, {1, {1, 0.4f, 0.1f, 0}}};
// Starts at alpha 0 and peaks at 0.55 after 15 percent of the life, so smoke swells in instead of
// popping up.
const std::vector<ColorKey> kSmokeFade{{0, {1, 1, 1, 0}}, {0.15f, {1, 1, 1, 0.55f}}, {1, {1, 1, 1, 0}}};

// Muzzle flashes: a hot cone along +Z and a puff of smoke. Bigger guns, bigger flames.
struct MuzzleLook {
  float scale;  // flame size and speed
  int flames;
  float cone;       // spread in degrees
  int secondBurst;  // MP50's double crack
};

// clang-format off
Emitter MuzzleFlame(const MuzzleLook& m) {
  // Scale enlarges the emitting radius, speed and particle size, but not the lifetime or the
  // count, which the look sets by itself. The shotgun's 1.8 gives speeds from 5.4 to 10.8 and
  // sizes from 0.216 to 0.504.
  return {"Flame", 0.35f, m.flames, EmitShape::Cone, 0.03f * m.scale, m.cone, {0.05f, 0.1f},
          {3.0f * m.scale, 6.0f * m.scale}, {0.12f * m.scale, 0.28f * m.scale}, Rgb(0xfff2a8),
          Rgb(0xff9a2e), 0, 6, true, {1, 0.3f}, kFlashFade, m.secondBurst};
}

Emitter MuzzleSmoke(const MuzzleLook& m) {
  // The count is cut to a whole number: scale 1.8 gives 4 + int(5.4) = 9 puffs, scale 0.8 gives 6.
  // The lower speed is fixed while the upper one scales, so the scale must stay above about 0.43
  // to keep the pair in order.
  return {"Smoke", 0.35f, 4 + int(3 * m.scale), EmitShape::Cone, 0.04f * m.scale, m.cone + 10, {0.25f, 0.35f},
          {0.6f, 1.4f * m.scale}, {0.12f * m.scale, 0.22f * m.scale}, Rgb(0xbdbdbd, 0.6f),
          Rgb(0x8a8a8a, 0.5f), -0.05f, 3, false, {1, 2.2f}, kSmokeFade};
}

Prefab MuzzlePrefab(std::string name, MuzzleLook look) {
  // The look is captured by value because the builder runs after MuzzlePrefab has returned and its
  // parameter is gone.
  return Prefab{std::move(name), [look](GameObject& root) {
                  // The flame goes on the root, which makes it the effect's first system and its
                  // 0.35 s the copy's lifetime.
                  AddEmitter(root, MuzzleFlame(look));
                  // Bigger flames shake more: 0.16 for the pistol, 0.352 for the grenade launcher.
                  root.AddComponent<ShakeOnSpawn>().strength = 0.16f * look.scale;
                  // The smoke sits on a child to have a system of its own. It is not turned, since
                  // flame and smoke both blow along the root's +Z.
                  auto& smoke = root.world().CreateObject("Smoke", &root);
                  AddEmitter(smoke, MuzzleSmoke(look));
                }};
}

// Impacts face +Y (the surface normal); emitters on children turned so their +Z is the parent's +Y.
const platform::Quat kAlongUp = platform::Euler(-90, 0, 0);

}  // namespace

const Prefab& MuzzlePistolPrefab() {
  // The values are scale, flames, cone and second burst. The pistol has scale 1 and serves as the
  // measure for the others.
  static const Prefab p = MuzzlePrefab("MuzzlePistol", {1.0f, 10, 14, 0});
  return p;
}
const Prefab& MuzzleShotgunPrefab() {
  // Most flames and widest cone of the six, for a broad, dense flash.
  static const Prefab p = MuzzlePrefab("MuzzleShotgun", {1.8f, 26, 28, 0});
  return p;
}
const Prefab& MuzzleSMGPrefab() {
  static const Prefab p = MuzzlePrefab("MuzzleSMG", {0.8f, 8, 12, 0});
  return p;
}
const Prefab& MuzzleM4Prefab() {
  // The narrowest cone, 8 degrees, so the flame is a thin jet.
  static const Prefab p = MuzzlePrefab("MuzzleM4", {1.2f, 14, 8, 0});
  return p;
}
const Prefab& MuzzleGrenadeLauncherPrefab() {
  static const Prefab p = MuzzlePrefab("MuzzleGrenadeLauncher", {2.2f, 18, 22, 0});
  return p;
}
const Prefab& MuzzleMP50Prefab() {
  // The one look with a second burst: 8 more flames follow the first 10 after 0.06 s.
  static const Prefab p = MuzzlePrefab("MuzzleMP50", {1.0f, 10, 16, 8});
  return p;
}

const Prefab& HitSparksPrefab() {
  static const Prefab p{"HitSparks", [](GameObject& root) {
                          // The root has no system here, so the first child sets the copy's
                          // lifetime. Sparks must therefore be created before the dust; both last
                          // 0.5 s.
                          auto& sparks = root.world().CreateObject("Sparks", &root);
                          sparks.transform().SetLocalRotation(kAlongUp);
                          AddEmitter(sparks, {"Sparks", 0.5f, 14, EmitShape::Cone, 0.02f, 55, {0.12f, 0.3f},
                                              {3, 7}, {0.04f, 0.08f}, Rgb(0xfffbe0), Rgb(0xffb347), 1.2f, 2,
                                              true, {1, 0.4f}, kFlashFade});
                          auto& dust = root.world().CreateObject("Dust", &root);
                          dust.transform().SetLocalRotation(kAlongUp);
                          AddEmitter(dust, {"Dust", 0.5f, 5, EmitShape::Cone, 0.03f, 35, {0.3f, 0.45f},
                                            {0.4f, 1.2f}, {0.1f, 0.18f}, Rgb(0xcfc6b8, 0.7f), std::nullopt, 0.1f,
                                            3, false, {1, 2.0f}, kSmokeFade});
                        }};
  return p;
}

const Prefab& HitGrenadePrefab() {
  static const Prefab p{"HitGrenade", [](GameObject& root) {
                          // Shake strength lies between the muzzle flashes, at most 0.352, and the
                          // barrel explosion at 1.
                          root.AddComponent<ShakeOnSpawn>().strength = 0.6f;
                          // A sphere throws particles to all sides, so the flash can sit on the
                          // unturned root, while the cones below need children turned by kAlongUp.
                          AddEmitter(root, {"Flash", 1.2f, 30, EmitShape::Sphere, 0.2f, 0, {0.12f, 0.3f}, {2, 6},
                                            {0.35f, 0.7f}, Rgb(0xfff6c0), Rgb(0xff7a1a), 0, 5, true, {1, 0.2f},
                                            kFlashFade});
                          auto& smoke = root.world().CreateObject("Smoke", &root);
                          smoke.transform().SetLocalRotation(kAlongUp);
                          AddEmitter(smoke, {"Smoke", 1.2f, 14, EmitShape::Cone, 0.3f, 60, {0.6f, 1.1f},
                                             {0.8f, 2.0f}, {0.4f, 0.7f}, Rgb(0x6b6b6b, 0.7f), Rgb(0x3d3d3d, 0.7f),
                                             -0.05f, 2, false, {1, 2.5f}, kSmokeFade});
                          auto& sparks = root.world().CreateObject("Sparks", &root);
                          sparks.transform().SetLocalRotation(kAlongUp);
                          AddEmitter(sparks, {"Sparks", 1.2f, 20, EmitShape::Cone, 0.1f, 70, {0.3f, 0.6f},
                                              {5, 10}, {0.05f, 0.09f}, Rgb(0xffe9a0), std::nullopt, 1.5f, 1, true,
                                              {1, 0.3f}, kFadeOut});
                        }};
  return p;
}

const Prefab& BloodPrefab() {
  static const Prefab p{"Blood", [](GameObject& root) {
                          // The droplets leave in all directions, so the effect needs no
                          // particular rotation. Their gravity of 1.6 is the highest in these
                          // tables.
                          AddEmitter(root, {"Droplets", 0.8f, 18, EmitShape::Sphere, 0.06f, 0, {0.35f, 0.6f},
                                            {1.2f, 3.2f}, {0.05f, 0.11f}, Rgb(0x8e0f12), Rgb(0x5a0508), 1.6f, 1,
                                            false, {1, 0.6f}, kFadeOut});
                        }};
  return p;
}

const Prefab& BarrelExplosionPrefab() {
  static const Prefab p{"BarrelExplosion", [](GameObject& root) {
                          root.AddComponent<ShakeOnSpawn>().strength = 1.0f;
                          AddEmitter(root, {"Flash", 2.5f, 40, EmitShape::Sphere, 0.35f, 0, {0.15f, 0.35f},
                                            {4, 9}, {0.7f, 1.4f}, Rgb(0xffffe0), Rgb(0xffc040), 0, 6, true,
                                            {1, 0.3f}, kFlashFade});
                          auto& fire = root.world().CreateObject("Fire", &root);
                          // The explosion is spawned without rotation, so this turn points the
                          // cone straight up in the world.
                          fire.transform().SetLocalRotation(kAlongUp);
                          // Fire has negative gravity and grows to 1.6 times its size, whereas the
                          // flash shrinks to 0.3, so the fireball takes over as the flash dies.
                          AddEmitter(fire, {"Fire", 2.5f, 36, EmitShape::Cone, 0.4f, 50, {0.35f, 0.7f}, {2, 5},
                                            {0.5f, 1.0f}, Rgb(0xffb030), Rgb(0xe0401a), -0.3f, 3, true, {1, 1.6f},
                                            kFlashFade});
                          auto& smoke = root.world().CreateObject("Smoke", &root);
                          smoke.transform().SetLocalRotation(kAlongUp);
                          AddEmitter(smoke, {"Smoke", 2.5f, 20, EmitShape::Cone, 0.4f, 40, {1.0f, 1.8f},
                                             {1, 2.2f}, {0.5f, 0.9f}, Rgb(0x8c8c8c, 0.5f), Rgb(0x5e5e5e, 0.5f),
                                             -0.08f, 1.2f, false, {1, 2.4f}, kSmokeFade});
                          auto& sparks = root.world().CreateObject("Embers", &root);
                          sparks.transform().SetLocalRotation(kAlongUp);
                          AddEmitter(sparks, {"Embers", 2.5f, 30, EmitShape::Cone, 0.3f, 75, {0.5f, 1.2f},
                                              {5, 12}, {0.05f, 0.1f}, Rgb(0xffe08a), std::nullopt, 1.2f, 0.5f, true,
                                              {1, 0.4f}, kFadeOut});
                        }};
  return p;
  // clang-format on
}

}  // namespace trubelix::content
