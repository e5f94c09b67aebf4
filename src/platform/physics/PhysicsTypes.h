// The physics vocabulary shared by bodies, colliders, events and queries: force modes, freeze
// flags, layer masks, contact points, collisions and ray hits.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// How AddForce / AddTorque values are read. All of them act in the NEXT fixed step (then clear):
///   Force          Δv = F·dt/m        Δω = I⁻¹·τ·dt   (the only mode the game uses)
///   Acceleration   Δv = a·dt          Δω = α·dt
///   Impulse        Δv = J/m           Δω = I⁻¹·L
///   VelocityChange Δv = v             Δω = ω
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Freeze flags of a body, per WORLD axis. Combine with |; test with HasFlag.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
inline constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
inline constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
inline constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return RigidbodyConstraints(~uint32_t(a) & uint32_t(RigidbodyConstraints::FreezeAll));
}
/// True when every flag of `f` is set in `c`.
inline constexpr bool HasFlag(RigidbodyConstraints c, RigidbodyConstraints f) {
  return (uint32_t(c) & uint32_t(f)) == uint32_t(f);
}

/// Discrete: poses are tested once per step (a fast small body may pass a thin wall).
/// Continuous: swept tests so that a small fast projectile never passes a wall or a trigger pane
/// unseen (use on bullets and arrows).
enum class CollisionDetectionMode { Discrete, Continuous };

/// Layer masks: bit n stands for layer n (0..31).
using LayerMask = uint32_t;
inline constexpr int kDefaultLayer = 0;
/// The layer that default ray casts skip ("Ignore Raycast").
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
/// Every layer but kIgnoreRaycastLayer: the default mask of ray casts.
inline constexpr LayerMask kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// One point of a contact, seen from the receiver.
struct ContactPoint {
  /// On the other collider's surface, world space.
  Vec3 point{0, 0, 0};
  /// Unit vector pointing from the other collider towards the receiver ("thisCollider").
  Vec3 normal{0, 1, 0};
  /// Signed distance of the surfaces: negative = penetration depth.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// A solid contact that began, as delivered to OnCollisionEnter of the receiver's behaviours. The
/// pointers are valid for the call only (hold Handles to keep them).
struct Collision {
  /// The other side's collider.
  Collider* collider = nullptr;
  /// The other side's body object when it has a body, else the other collider's own object.
  GameObject* gameObject = nullptr;
  /// The other side's body, or nullptr when it is static.
  Rigidbody* rigidbody = nullptr;
  /// The points of this contact (at least one).
  std::vector<ContactPoint> contacts;
  /// Velocity of the other side minus velocity of the receiver, both at the contact point and both
  /// taken before the step in which the contact began. Game code uses its length.
  Vec3 relativeVelocity{0, 0, 0};
  /// Transform of `gameObject`.
  Transform* transform = nullptr;
};

/// The closest hit of a ray cast.
struct RaycastHit {
  Collider* collider = nullptr;
  /// World-space point where the ray meets the collider's surface.
  Vec3 point{0, 0, 0};
  /// Unit surface normal at `point`.
  Vec3 normal{0, 0, 0};
  /// From the ray origin to `point`.
  float distance = 0;
  /// The body the collider belongs to, or nullptr when static.
  Rigidbody* rigidbody = nullptr;
  /// The struck collider's own object (nullptr when nothing was hit).
  GameObject* gameObject() const;
  /// The body's transform when the collider has a body, else the collider's own transform.
  Transform* transform() const;
};

}  // namespace platform
