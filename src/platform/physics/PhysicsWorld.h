// PhysicsWorld: the engine module that runs Bullet behind the physics components.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {

class Collider;
class Joint;
class Rigidbody;

/// The physics module of a world (World::Get<PhysicsWorld>(); created by the first physics
/// component). Game code normally uses the components and the Physics queries instead.
///
/// Each fixed step (OnFixedStep, inside the frame's fixed loop after FixedUpdate):
///   1. applies pending structure changes (colliders and bodies added, removed, enabled, disabled,
///      reparented, switched kinematic) and transforms moved by code since the last step (detected
///      by Transform::WorldStamp): static colliders and kinematic bodies move there, dynamic bodies
///      are teleported (keeping their velocity);
///   2. steps Bullet once by exactly dt (Time.fixedDeltaTime; may change between steps), applying the
///      forces added since the last step, then clearing them;
///   3. writes the poses of dynamic bodies back to their transforms;
///   4. finds the trigger overlaps and solid contacts that began in this step and delivers them:
///      every OnTriggerEnter first, then every OnCollisionEnter, pairs in the creation order of their
///      colliders. Handlers may spawn, destroy, reparent and change bodies freely.
///
/// Pair rules (decided once here): a contact needs two solid colliders and at least one dynamic side;
/// a trigger overlap needs a trigger and at least one side with a body (kinematic counts). Static
/// against static never pairs. Layers pair unless IgnoreLayerCollision says otherwise (a body pairs by
/// its own object's layer; a static collider or a body's trigger collider by its object's layer;
/// queries test each collider's own layer).
class PhysicsWorld : public Module {
 public:
  struct Impl;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void OnFixedStep(float dt) override;

  /// World gravity, default (0, -9.81, 0).
  Vec3 gravity() const;
  void SetGravity(Vec3 g);
  /// Layer pairs that never contact or trigger (queries are not affected).
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  /// Two colliders that never contact or trigger each other.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);

  /// See Physics::Raycast / RaycastAll / OverlapSphere.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask);
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask);
  std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask mask);
  /// The same answer from Bullet's own contact test of every candidate (OverlapSphere settles clear
  /// cases of boxes and spheres itself); tests compare the two.
  std::vector<Collider*> OverlapSphereByContactTest(Vec3 centre, float radius, LayerMask mask);

  /// Applies pending structure changes now (every step and query does this first).
  void SyncStructure();

  /// Counters for tests and benchmarks.
  struct Stats {
    uint64_t steps = 0;
    int staticActors = 0;
    int dynamicBodies = 0;
    int kinematicBodies = 0;
    int triggerSatellites = 0;
    int constraints = 0;
    int manifolds = 0;
    size_t activePairs = 0;
    uint64_t triggerEvents = 0;
    uint64_t contactEvents = 0;
  };
  Stats stats() const;

  // ---- used by the physics components -----------------------------------------------------
  Impl& impl() { return *impl_; }
  void Register(Collider& c);
  void Unregister(Collider& c);
  void MarkDirty(Collider& c);
  void Register(Rigidbody& b);
  void Unregister(Rigidbody& b);
  void MarkDirty(Rigidbody& b);
  void Register(Joint& j);
  void Unregister(Joint& j);
  void MarkDirty(Joint& j);
  /// Settings of a live body changed (mass, gravity, constraints, kinematic, detection mode).
  void BodySettingsChanged(Rigidbody& b);
  /// The body has forces to apply in the next step.
  void QueueForces(Rigidbody& b);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
