// Position, rotation and scale of an object, local to its parent, and the hierarchy itself.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;

enum class Space { Self, World };

/// Every object has exactly one transform. World = parent world * translate * rotate * scale.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalPose(Vec3 p, Quat q);

  Vec3 position() const;
  Quat rotation() const;
  /// World scale, ignoring any skew from rotated non-uniform parents.
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  /// Turns the object so that its forward axis points along f (look rotation with up = +Y).
  void SetForward(Vec3 f);

  /// Rotates by Euler angles in degrees; Space::Self multiplies on the right (R' = R * q).
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  /// Moves by v, expressed in the object's own axes (Self) or world axes.
  void Translate(Vec3 v, Space space = Space::Self);

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }

  Transform* parent() const;
  /// Reparents; keepWorld = true recomputes the local pose so the world pose stays.
  void SetParent(Transform* parent, bool keepWorld = true);
  size_t childCount() const;
  Transform* GetChild(size_t i) const;
  Transform& root() const;

  /// A stamp that grows whenever this transform or any ancestor changes pose or parent.
  /// Subsystems compare it with the stamp they saw last to notice moves made by code.
  uint64_t WorldStamp() const;
  uint64_t LocalStamp() const { return stamp_; }

 private:
  friend class World;
  void Touch();
  GameObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint64_t stamp_ = 0;
  // The world matrix and rotation as last computed, valid while WorldStamp() is unchanged (any
  // change of this transform or an ancestor, reparenting included, raises it).
  mutable Mat4 worldCache_{1.0f};
  mutable Quat rotationCache_{1, 0, 0, 0};
  mutable uint64_t worldCacheStamp_ = 0;
  mutable uint64_t rotationCacheStamp_ = 0;
};

}  // namespace platform
