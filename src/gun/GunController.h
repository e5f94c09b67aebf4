// GunController: the player's gun — spin, firing control and rate gates, recoil, slow motion, wall
// hops, the fall that loses the level, and the shot pattern of every model.
#pragma once

#include <string>

#include "gun/GunTables.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"
#include "platform/physics/Physics.h"

namespace platform {
class ParticleSystem;
}

namespace trubelix {

/// GunController's class-wide state (outlives the gun and the scene), each field with its value at
/// process start.
struct GunControllerStatics {
  float BulletSpeed = 0;
  float DoRateJumpInCollideWall = kWallHopInterval;
  float CanJumpInCollideWall = 0;
  float DoRateShoot = 0;
  float CanShoot = 0;
};

/// The behaviour on the player's gun (one gun in the scene). It moves the gun only through its rigid
/// body: the spin at the start, one recoil kick per press, the opening recoil, wall hops. Per-model
/// numbers live in GunTables.h. All times are game seconds; every force and torque is in force mode,
/// acting over the next fixed step (0.01 s, or 0.005 s in slow motion).
class GunController : public platform::Behaviour {
 public:
  /// The projectile template this gun fires (bullet for models 0-5, arrow for 6-9).
  const platform::Prefab* Bullet = nullptr;
  /// The muzzle: a child of the gun.
  platform::Handle<platform::GameObject> ShootPoint;
  /// Muzzle smoke (models 0 to 5).
  platform::Handle<platform::ParticleSystem> GunSmoke;

  /// The gun start: model from GameManager::SelectedGunID, the spin, time scale 1 with the 0.01 s
  /// step, the automatic models' intervals from the rate upgrade and BulletSpeed from the speed one.
  void Start() override;
  /// The frame step: firing control (shoot), the press's kick (ShootEffect), the fall check below
  /// height -10 (DoLoseGame in every such frame) and the release check.
  void LateUpdate() override;
  /// Contact cue above relative speed 1 ("fence" or "gunCollision") and the wall hop, at most one
  /// per 0.5 s; both also before play starts and after it ends.
  void OnCollisionEnter(const platform::Collision& collision) override;

  /// The opening shot, called by GameManager::StartGameSetter: the rate gate and the model's
  /// pattern with launch forces instead of velocities, whatever the pointer and GameIsEnd are doing.
  void ShootInStart();
  /// The recoil of the opening shot (no guard); called right after ShootInStart.
  void ShootEffectInStart();

  // Read by tests and the autoplay bot.
  int gunModel() const { return GunModel; }
  platform::GameObject* lastProjectile() const { return bullet.get(); }
  static float bulletSpeed() { return BulletSpeed; }
  float smgInterval() const { return SMGDoRateShoot; }
  float m4Interval() const { return M4DoRateShoot; }
  float bow3Interval() const { return Bow3DoRateShoot; }
  static float nextShotTime() { return CanShoot; }

  /// Back to the values at process start (tests only).
  static void ResetStatics() { statics = Statics{}; }

 private:
  void shoot();
  void ShootEffect();
  void SpeedBack();
  bool IsPointerOverUIObject();
  void shotgunReload();
  void grenadeLuncherReload();
  /// The shared part of the rate gate (samples the recoil power, sets DoRateShoot); true when a
  /// shot may fire now.
  bool RateGate();
  /// The interval that follows a shot of this model.
  float IntervalAfterShot() const;
  /// rotaion from the gun's facing along the course.
  void FaceSign();
  /// Runs the model's shot pattern; opening = the opening shot's variant.
  void Fire(bool opening);
  void ShootRay(platform::GameObject& projectile);
  /// Time scale 0.2 and fixed step 0.005 s, with one SpeedBack call 0.2 game s later.
  void SlowMotion();

  platform::Handle<platform::GameObject> bullet;
  platform::Handle<platform::Rigidbody> rb;
  using Statics = GunControllerStatics;
  static inline Statics statics;
  static inline float& BulletSpeed = statics.BulletSpeed;
  int rotaion = 0;
  bool canShootEffect = false;
  bool canShoot = false;  // declared by the design; nothing reads or writes it
  static inline float& DoRateJumpInCollideWall = statics.DoRateJumpInCollideWall;
  static inline float& CanJumpInCollideWall = statics.CanJumpInCollideWall;
  static inline float& DoRateShoot = statics.DoRateShoot;
  static inline float& CanShoot = statics.CanShoot;
  int GunModel = 0;
  std::string shotsfx;
  float inTimeScaleChangePower = 1;
  platform::RaycastHit myHit;
  float SMGDoRateShoot = 0;
  float M4DoRateShoot = 0;
  float Bow3DoRateShoot = 0;
};

}  // namespace trubelix
