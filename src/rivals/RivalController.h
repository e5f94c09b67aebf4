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
  void killingRival();
  void RagdollOff();
  void RagdollOn();

  const std::vector<platform::Collider*>& ragdollColliders() const { return RagdollColiders; }
  const std::vector<platform::Rigidbody*>& ragdollBodies() const { return RagdollRigidbodies; }

 private:
  void GetRagdollBits();
  void DeathSound();

  platform::Rigidbody* rb = nullptr;
  std::vector<platform::Collider*> RagdollColiders;
  std::vector<platform::Rigidbody*> RagdollRigidbodies;
};

}  // namespace trubelix
