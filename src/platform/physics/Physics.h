// Physics for game code: bodies, colliders, joints, contact and trigger events, and the queries.
//
// Events (see PhysicsWorld.h for the step): Behaviour::OnTriggerEnter(Collider& other) and
// Behaviour::OnCollisionEnter(const Collision&) reach every behaviour (disabled ones too) of the
// receiving objects of an active hierarchy, once when a pair begins to touch or overlap:
//   - contact: the object holding each side's body (the collider's own object when it has none);
//   - trigger: each side's collider object and, when different, its body's object.
// Events are collected during the step and delivered after it, triggers first; an object destroyed
// by an earlier handler of the same delivery still gets its events (it lives until the frame ends).
#pragma once

#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

/// Queries of the current world (World::Current()). They see physics as of the last fixed step:
/// a transform moved by code in this Update is seen at its old pose until the next step (decided);
/// colliders added, removed, enabled or disabled since are taken into account at once.
struct Physics {
  /// The closest hit along the ray within maxDistance (infinite by default) on the layers of
  /// `mask`. Hits trigger colliders. Colliders that contain the origin are ignored (so a projectile's
  /// ray never hits the projectile itself). `direction` need not be unit length.
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask mask = kDefaultRaycastLayers);
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                      LayerMask mask = kDefaultRaycastLayers);
  /// Every hit along the ray (one per collider), nearest first; same rules as Raycast.
  static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                            LayerMask mask = kDefaultRaycastLayers);
  /// Every collider touching or inside the sphere, triggers included, all layers by default (layer 2
  /// too). Each collider once, in creation order; the list is taken at the call, so later
  /// destruction does not change it.
  static std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask mask = kAllLayers);

  static Vec3 gravity();
  static void SetGravity(Vec3 g);
  /// Layer pairs that never contact or trigger (queries are not affected).
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  /// Two colliders that never contact or trigger each other.
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
};

}  // namespace platform
