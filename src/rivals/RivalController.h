// RivalController: an enemy figure — animated while alive, a gray ragdoll once killed.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace platform {
class Material;
class Rigidbody;
class Collider;
}  // namespace platform

namespace trubelix {

class RivalController : public platform::Behaviour {
 public:
  /// The material of a dead rival.
  std::shared_ptr<platform::Material> Gray;
  bool killed = false;

  void Awake() override;  // gather the ragdoll, switch it off
  void Start() override;  // the agents' opening animation
  /// Kills the rival once (later calls do nothing): gray slots, kill scoring, coins, vibration,
  /// the ragdoll on. Called by projectiles and explosions, which skip rivals already killed. A rival
  /// template missing a part throws ContentFault, which the caller's event guard logs.
  void killingRival();
  void RagdollOff();
  void RagdollOn();

  /// Gathered at creation: every collider and rigid body of the root and its descendants.
  const std::vector<platform::Handle<platform::Collider>>& ragdollColliders() const { return RagdollColiders; }
  const std::vector<platform::Handle<platform::Rigidbody>>& ragdollBodies() const { return RagdollRigidbodies; }

 private:
  void GetRagdollBits();
  void DeathSound();

  platform::Handle<platform::Rigidbody> rb;
  std::vector<platform::Handle<platform::Collider>> RagdollColiders;
  std::vector<platform::Handle<platform::Rigidbody>> RagdollRigidbodies;
};

}  // namespace trubelix
