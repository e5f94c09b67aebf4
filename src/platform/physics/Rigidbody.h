// Rigidbody: the component that puts an object (and the colliders below it) under physics.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {

class PhysicsWorld;
struct BodyRec;

/// A body moved by physics (dynamic) or by its transform (kinematic).
///
/// - Its colliders are the colliders on its object and on descendants that have no Rigidbody of
///   their own; together they form one compound. Colliders of one body never collide with each
///   other. Solid colliders give it mass distribution (uniform density): the centre of mass and the
///   inertia tensor follow from them.
/// - Dynamic: gravity (0, -9.81, 0) unless useGravity is off; forces; contacts. Each fixed step the
///   engine writes the body's pose back to its transform; a transform moved by code teleports the
///   body at the next fixed step (its velocity is kept).
/// - Kinematic: ignores forces and gravity; follows its transform (moves by code reach physics at
///   the next fixed step, and the body gets the velocity of that move). Switching kinematic off lets
///   it fall, keeping the velocity of its last kinematic move.
/// - Damping per step: v *= max(0, 1 - drag·dt), ω *= max(0, 1 - angularDrag·dt).
/// - Destroying the component (World::Destroy(Component&)) removes the body at the end of the frame;
///   its colliders then belong to the nearest ancestor body or become static.
/// The enabled flag of a Rigidbody has no effect; an inactive object's body leaves physics.
class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  /// Mass in kg (> 0; default 1).
  float mass() const { return mass_; }
  void SetMass(float m);
  /// Linear damping per second (default 0).
  float drag() const { return drag_; }
  void SetDrag(float d);
  /// Angular damping per second (default 0.05).
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  /// World gravity on or off for this body (default on).
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  /// Kinematic bodies follow their transform and ignore forces. Switchable at any time.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool on);
  /// Freeze flags (world axes). SetConstraints replaces all of them; RigidbodyConstraints::None clears.
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  /// Swept collision for small fast bodies (bullets, arrows). Default Discrete.
  CollisionDetectionMode collisionDetectionMode() const { return ccdMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);
  /// Angular speed limit in rad/s (default 7).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float w);

  /// Linear velocity of the centre of mass (world, units/s).
  Vec3 velocity() const;
  /// Replaces the linear velocity at once (masked by frozen axes); angular velocity and pending
  /// forces stay. Wakes the body. Ignored by kinematic bodies.
  void SetVelocity(Vec3 v);
  /// Angular velocity (world, rad/s).
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  /// Velocity of the body's material at world point p: v + ω × (p − centre of mass).
  Vec3 GetPointVelocity(Vec3 p) const;

  /// Adds a force (or acceleration, impulse, velocity change) at the centre of mass. It acts in the
  /// next fixed step, then clears. Wakes the body. Ignored while kinematic.
  void AddForce(Vec3 f, ForceMode mode = ForceMode::Force);
  /// Adds a torque (world axes); acts in the next fixed step, then clears.
  void AddTorque(Vec3 t, ForceMode mode = ForceMode::Force);
  /// Force f at world point p: the force plus the torque (p − centre of mass) × f.
  void AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode = ForceMode::Force);
  /// Explosion (ENGINE.md section 5): P = the point of this body's colliders closest to `centre`
  /// (the centre of mass when `centre` is inside one); d = |P − centre|; nothing when radius > 0
  /// and d > radius; magnitude force·(1 − d/radius) (full force when radius is 0); direction
  /// normalize(P − (centre − upwardsModifier·ŷ)); applied at P, so off-centre pushes spin it.
  void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  /// Puts the body to sleep now (velocities cleared) until something wakes it.
  void Sleep();
  void WakeUp();
  /// True while a dynamic body rests (asleep). Kinematic bodies never sleep.
  bool IsSleeping() const;

  /// The object's pose as physics holds it (the body's transform after the last fixed step).
  Vec3 position() const;
  Quat rotation() const;
  /// Moves the object (kinematic: reaches physics at the next fixed step and gives the body the
  /// velocity of that move; dynamic: a teleport at the next fixed step).
  void MovePosition(Vec3 p);
  void MoveRotation(Quat q);

  /// Centre of mass in the object's local space / in world space.
  Vec3 centerOfMass() const;
  Vec3 worldCenterOfMass() const;
  /// Principal moments of inertia (kg·m²) and the rotation of the principal axes relative to the
  /// object. World inverse inertia: R·diag(1/I)·Rᵀ with R = rotation() · inertiaTensorRotation().
  Vec3 inertiaTensor() const;
  Quat inertiaTensorRotation() const;

  // ---- used by the physics implementation ------------------------------------------------
  BodyRec* rec() const { return rec_; }
  struct Pending {
    Vec3 force{0}, accel{0}, impulse{0}, velChange{0};
    Vec3 torque{0}, angAccel{0}, angImpulse{0}, angVelChange{0};
    bool any = false;
  };
  Pending& pending() { return pending_; }

 protected:
  void OnAttached() override;
  void OnActiveChanged() override;
  void OnHierarchyChanged() override;
  void OnDetached() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  BodyRec* rec_ = nullptr;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode ccdMode_ = CollisionDetectionMode::Discrete;
  float maxAngularVelocity_ = 7;
  // Velocity set before the body entered physics.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
  Pending pending_;
  bool queued_ = false;
};

}  // namespace platform
