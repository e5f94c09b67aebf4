// VirtualCamera: a camera rig (follow target, offset, damping, look-at, priority) that the
// CameraBrain turns into the real camera's pose.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

/// A rig. Each frame (after LateUpdate, see CameraBrain) an active, enabled rig moves its own object:
/// towards follow.position + followOffset (world axes) with `damping` (seconds to cover 99% of a gap,
/// per world axis; 0 = rigid), and turns to look at lookAt.position + lookAtOffset (else it keeps the
/// rotation its object has). Without a follow target it stays where it is (clearing the target leaves
/// the camera in place). Targets are weak: a destroyed target reads as none.
/// The live rig is the active one of highest priority; among equals, the most recently activated.
class VirtualCamera : public Component {
 public:
  int priority = 10;
  Vec3 followOffset{0, 2, -6};
  Vec3 damping{1, 1, 1};
  Vec3 lookAtOffset{0, 0, 0};
  /// Seconds for the rotation to cover 99% of a turn towards the look-at point (0 = rigid).
  float lookAtDamping = 0.0f;
  /// Vertical field of view the real camera gets while this rig is live (degrees).
  float fieldOfView = 60.0f;

  void SetFollow(Transform* target);
  Transform* follow() const;
  void SetLookAt(Transform* target);
  Transform* lookAt() const;

  /// Moves the rig onto its targets at once (no damping) on its next update.
  void SnapToTargets() { snap_ = true; }
  /// Counter of the last activation (creation, enable, or object becoming active). Larger = more recent.
  uint64_t activationStamp() const { return activationStamp_; }
  /// True while the brain shows this rig (or blends towards it).
  bool isLive() const;

  /// Advances the rig by dt seconds (the brain calls this).
  void UpdateRig(float dt);

 protected:
  void OnAttached() override;
  void OnEnabledChanged() override;
  void OnActiveChanged() override;

 private:
  Handle<GameObject> follow_;
  Handle<GameObject> lookAt_;
  bool snap_ = true;
  uint64_t activationStamp_ = 0;
};

/// Damping used by the rigs: the part of a gap covered in dt with a 99%-in-`seconds` time constant.
float DampFraction(float seconds, float dt);

}  // namespace platform
