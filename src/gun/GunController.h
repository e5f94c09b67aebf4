// GunController: the player's gun — spin, firing control and rate gates, recoil, slow motion, wall
// hops, the fall that loses the level, and the shot pattern of every model.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"
#include "platform/physics/Physics.h"

namespace platform {
class ParticleSystem;
}

namespace trubelix {

class GunController : public platform::Behaviour {
 public:
  /// The projectile template this gun fires (bullet for models 0-5, arrow for 6-9).
  const platform::Prefab* Bullet = nullptr;
  /// The muzzle: a child of the gun.
  platform::Handle<platform::GameObject> ShootPoint;
  /// Muzzle smoke (models 0 to 5).
  platform::Handle<platform::ParticleSystem> GunSmoke;

  void Start() override;       // the gun start
  void LateUpdate() override;  // the frame step, after every frame
  void OnCollisionEnter(const platform::Collision& collision) override;

  /// The opening shot, fired by StartGameSetter whatever the pointer and GameIsEnd are doing.
  void ShootInStart();
  /// The recoil of the opening shot.
  void ShootEffectInStart();

  // Read by tests and the autoplay bot.
  int gunModel() const { return GunModel; }
  platform::GameObject* lastProjectile() const { return bullet.get(); }
  static float bulletSpeed() { return BulletSpeed; }

  static void ResetStatics();

 private:
  void shoot();
  void ShootEffect();
  void SpeedBack();
  bool IsPointerOverUIObject();
  void shotgunReload();
  void grenadeLuncherReload();
  /// Runs the model's shot pattern; opening = the opening shot's variant.
  void Fire(bool opening);
  void ShootRay(platform::GameObject& projectile);

  platform::Handle<platform::GameObject> bullet;
  platform::Handle<platform::Rigidbody> rb;
  static inline float BulletSpeed = 0;
  int rotaion = 0;
  bool canShootEffect = false;
  bool canShoot = false;
  static inline float DoRateJumpInCollideWall = 0.5f;
  static inline float CanJumpInCollideWall = 0;
  static inline float DoRateShoot = 0;
  static inline float CanShoot = 0;
  int GunModel = 0;
  std::string shotsfx;
  float inTimeScaleChangePower = 1;
  platform::RaycastHit myHit;
  float SMGDoRateShoot = 0;
  float M4DoRateShoot = 0;
  float Bow3DoRateShoot = 0;
};

}  // namespace trubelix
