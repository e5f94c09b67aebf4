// ArrowController: a crossbow arrow — flies along its velocity, sticks into what it first hits,
// kills rivals and rides their body parts, bursts barrels, shatters glass, ends the level on a block.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"
#include "platform/physics/Physics.h"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

namespace trubelix {

class ArrowController : public platform::Behaviour {
 public:
  std::vector<const platform::Prefab*> FragmentedCapsul;  // at least 3
  const platform::Prefab* FrgmentedGlass = nullptr;
  bool CanX = false;
  const platform::Prefab* Blood = nullptr;
  const platform::Prefab* FracturedBarrel = nullptr;
  const platform::Prefab* BarrelExplosion = nullptr;
  /// At least 2: 0 an ordinary hit, 1 a hit on a fence.
  std::vector<std::shared_ptr<platform::AudioClip>> Hits;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;

  void DelaySFXHeadShot();
  void delayFindRivalParts();
  void findRivalParts(platform::Vec3 explosionPoint);
  void delayGetEnemy();
  platform::GameObject* GetClosestOBJ(const std::vector<platform::Handle<platform::GameObject>>& obj);

  void ExplosionWork(platform::Vec3 explosionPoint);
  void GlassExplosionWork(platform::Vec3 explosionPoint);
  void galassCollide(platform::Collider& col);

  bool collidedForTests() const { return collided; }
  const std::vector<platform::Handle<platform::GameObject>>& rivalPartsForTests() const { return rivalParts; }
  bool hasBody() const { return bool(rb); }

 private:
  void xBlockCollide(platform::GameObject& block, int multiplier);
  void BarrelBurst(platform::GameObject& barrel);
  /// Makes the arrow's body kinematic and removes it (at the end of the frame).
  void RemoveBody();

  platform::Handle<platform::GameObject> fragmented;
  bool collided = false;
  platform::RaycastHit myHit;
  platform::Handle<platform::Rigidbody> rb;
  platform::Handle<platform::AudioSource> audioSource;
  std::vector<platform::Handle<platform::GameObject>> rivalParts;
};

}  // namespace trubelix
