// GunView: keeps the gun in the play camera's sight. When a rival, a wall or a prop comes between
// the rig's place and the gun, the rig closes in along its line to the gun, in front of the
// obstacle, and eases back out once the line is clear. It also shakes the view a little on shots
// and blasts (ShakeOnSpawn), unless vibration is switched off in the settings.
#pragma once

#include <optional>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace platform {
class GameObject;
class VirtualCamera;
class World;
}  // namespace platform

namespace trubelix::content {

/// The distance from `from` towards `to` at which the first solid collider blocks the line (not a
/// trigger, not a projectile, not part of `ignore`'s hierarchy), or nullopt when the line is clear.
std::optional<float> FirstOccluder(platform::Vec3 from, platform::Vec3 to, platform::GameObject* ignore);

/// Part of effect templates: shakes the play view once when a copy is spawned.
class ShakeOnSpawn : public platform::Behaviour {
 public:
  float strength = 0.2f;
  void Start() override;
};

class GunView : public platform::Behaviour {
 public:
  /// The rig on this object; its followOffset at Start is the unobstructed offset.
  platform::VirtualCamera* rig = nullptr;
  /// Closest the rig comes to the gun (a share of the offset) and the room left before an obstacle.
  float minShare = 0.2f;
  float clearance = 0.4f;
  /// Seconds to ease back out to the full offset once the line is clear.
  float easeOutSeconds = 0.8f;

  /// Largest turn of the view in a full shake (degrees) and how fast a shake dies away (per second).
  float maxShakeDegrees = 2.2f;
  float shakeDecay = 2.5f;

  void Start() override;
  void LateUpdate() override;

  /// Adds a shake of `strength` (0..1, a big blast is 1) from something at `where`: the farther from
  /// the gun, the smaller. Reaches every GunView of `world`.
  static void Shake(platform::World& world, float strength, platform::Vec3 where);
  /// The shake in hand (0..1), for tests.
  float trauma() const { return trauma_; }

 private:
  float trauma_ = 0;
  float shakeTime_ = 0;
  platform::Quat baseRotation_{1, 0, 0, 0};
  platform::Vec3 baseOffset_{0};
  platform::Vec3 baseDamping_{0};
  float share_ = 1;
};

}  // namespace trubelix::content
