// GunView: keeps the gun in the play camera's sight. When a rival, a wall or a prop comes between
// the rig's place and the gun, the rig closes in along its line to the gun, in front of the
// obstacle, and eases back out once the line is clear.
#pragma once

#include <optional>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace platform {
class GameObject;
class VirtualCamera;
}  // namespace platform

namespace trubelix::content {

/// The distance from `from` towards `to` at which the first solid collider blocks the line (not a
/// trigger, not a projectile, not part of `ignore`'s hierarchy), or nullopt when the line is clear.
std::optional<float> FirstOccluder(platform::Vec3 from, platform::Vec3 to, platform::GameObject* ignore);

class GunView : public platform::Behaviour {
 public:
  /// The rig on this object; its followOffset at Start is the unobstructed offset.
  platform::VirtualCamera* rig = nullptr;
  /// Closest the rig comes to the gun (a share of the offset) and the room left before an obstacle.
  float minShare = 0.2f;
  float clearance = 0.4f;
  /// Seconds to ease back out to the full offset once the line is clear.
  float easeOutSeconds = 0.8f;

  void Start() override;
  void LateUpdate() override;

 private:
  platform::Vec3 baseOffset_{0};
  platform::Vec3 baseDamping_{0};
  float share_ = 1;
};

}  // namespace trubelix::content
