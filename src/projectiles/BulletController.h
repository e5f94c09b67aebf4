// BulletController: a bullet of guns 0-5 — muzzle and impact effects, the three contact stages,
// glass, the level-ending hit on a multiplier block, explosions and barrel bursts.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"
#include "platform/physics/Physics.h"

namespace platform {
// Declares the component that holds a bullet's templates, clips and contact state. The public
// templates have to be set before Start runs, because Start chooses the muzzle flash and the
// impact from them. The physics callbacks then drive everything else, and the explosion and glass
// methods double as the steps that the breakage functions call back into.
class AudioClip;
class AudioSource;
}  // namespace platform

namespace trubelix {

class BulletController : public platform::Behaviour {
 public:
  std::vector<const platform::Prefab*> FragmentedCapsul;  // at least 3
  const platform::Prefab* FrgmentedGlass = nullptr;
  // A multiplier block ends the level only while this is true. A kill sets it when the ray ahead
  // meets a block or a rival, and this class never clears it.
  bool CanX = false;
  const platform::Prefab* Blood = nullptr;
  const platform::Prefab* muzzle = nullptr;
  const platform::Prefab* FracturedBarrel = nullptr;
  const platform::Prefab* BarrelExplosion = nullptr;
  const platform::Prefab* hit = nullptr;
  const platform::Prefab* muzzleGrenadeLauncher = nullptr;
  const platform::Prefab* hitGrenadeLauncher = nullptr;
  const platform::Prefab* muzzleM4 = nullptr;
  const platform::Prefab* muzzleMP50 = nullptr;
  const platform::Prefab* muzzleShotgun = nullptr;
  const platform::Prefab* muzzleSMG = nullptr;
  /// At least 9: 0-5 ordinary impacts, 6 grenade impact, 7 fence, 8 barrel burst.
  std::vector<std::shared_ptr<platform::AudioClip>> Hits;

  void Start() override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  void OnTriggerEnter(platform::Collider& other) override;

  void DelaySFXHeadShot();
  platform::Routine DestroyParticle(float waitTime);
  void DestroyBullet();
  void DelayDestroyBullet();

  void ExplosionWork(platform::Vec3 explosionPoint);
  void GrenadeLuncherExplosionWork(platform::Vec3 explosionPoint);
  void GlassExplosionWork(platform::Vec3 explosionPoint);
  void galassCollide(platform::Collider& col);

  bool collidedForTests() const { return collided; }

 private:
  void xBlockCollide(platform::GameObject& block, int multiplier);
  void BarrelBurst(platform::GameObject& barrel);

  platform::Handle<platform::GameObject> fragmented;
  // Null until Start picks it by gun; never owned here.
  const platform::Prefab* hitChoosen = nullptr;
  // Set by the first impact or block hit and never cleared; it suppresses later wall impacts only.
  bool collided = false;
  platform::RaycastHit myHit;
  platform::Handle<platform::GameObject> muzzleVFX;
  platform::Handle<platform::AudioSource> audioSource;
};

}  // namespace trubelix
