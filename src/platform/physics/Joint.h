// Joints between two bodies (ragdolls): hinge, character (cone and twist) and fixed joints.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

class PhysicsWorld;
class Rigidbody;
struct JointRec;

/// Limits in degrees.
struct JointLimits {
  float min = 0;
  float max = 0;
};

/// Base of the joints. A joint sits on an object with a Rigidbody (body A) and ties it to
/// `connectedBody` (B; nullptr = the fixed world). `anchor` and `axis` are in A's object space.
///
/// - The joint holds from the pose the two bodies have when it takes effect: it is built when at
///   least one of the two bodies is dynamic and rebuilt when either body's colliders change, so a
///   ragdoll whose parts are kinematic while animated gets joints fitted to the pose at death.
/// - The two bodies never collide with each other (nor with each other's trigger colliders) unless
///   enableCollision is set.
/// - Disabled, on an inactive object, or with its connected body destroyed, the joint does nothing.
class Joint : public Component {
 public:
  ~Joint() override;

  Rigidbody* connectedBody() const { return connected_.get(); }
  void SetConnectedBody(Rigidbody* body);
  Vec3 anchor() const { return anchor_; }
  void SetAnchor(Vec3 a);
  /// Main axis: the hinge axis / the twist axis.
  Vec3 axis() const { return axis_; }
  void SetAxis(Vec3 a);
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);

  JointRec* rec() const { return rec_; }
  /// True while physics holds a constraint for this joint (tests).
  bool active() const;

 protected:
  enum class Kind { Hinge, Character, Fixed };
  explicit Joint(Kind k) : kind_(k) {}
  /// A setting changed: the constraint is rebuilt at the next step.
  void Changed();
  /// The joint's frame changed: it is taken again from the objects' poses at the next step.
  void Refit();
  void OnAttached() override;
  void OnEnabledChanged() override;
  void OnActiveChanged() override;
  void OnDetached() override;

 private:
  friend class PhysicsWorld;
  Kind kind_;
  Handle<Rigidbody> connected_;
  bool hadConnected_ = false;
  Vec3 anchor_{0, 0, 0};
  Vec3 axis_{1, 0, 0};
  bool enableCollision_ = false;
  PhysicsWorld* physics_ = nullptr;
  JointRec* rec_ = nullptr;
};

/// One rotational degree of freedom about `axis`, optionally limited to [min, max] degrees.
class HingeJoint : public Joint {
 public:
  HingeJoint() : Joint(Kind::Hinge) {}
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on) {
    useLimits_ = on;
    Changed();
  }
  JointLimits limits() const { return limits_; }
  void SetLimits(JointLimits l) {
    limits_ = l;
    Changed();
  }

 private:
  bool useLimits_ = false;
  JointLimits limits_{};
};

/// A ball joint with a twist range about `axis` ([lowTwistLimit, highTwistLimit] degrees) and a swing
/// cone: swing1Limit degrees about `swingAxis`, swing2Limit about axis × swingAxis.
class CharacterJoint : public Joint {
 public:
  CharacterJoint() : Joint(Kind::Character) {}
  Vec3 swingAxis() const { return swingAxis_; }
  void SetSwingAxis(Vec3 a) {
    swingAxis_ = a;
    Refit();
  }
  float lowTwistLimit() const { return lowTwist_; }
  float highTwistLimit() const { return highTwist_; }
  float swing1Limit() const { return swing1_; }
  float swing2Limit() const { return swing2_; }
  void SetTwistLimits(float low, float high) {
    lowTwist_ = low;
    highTwist_ = high;
    Changed();
  }
  void SetSwingLimits(float swing1, float swing2) {
    swing1_ = swing1;
    swing2_ = swing2;
    Changed();
  }

 private:
  Vec3 swingAxis_{0, 1, 0};
  float lowTwist_ = -20, highTwist_ = 70;
  float swing1_ = 40, swing2_ = 40;
};

/// Holds the two bodies together in their relative pose.
class FixedJoint : public Joint {
 public:
  FixedJoint() : Joint(Kind::Fixed) {}
};

}  // namespace platform
