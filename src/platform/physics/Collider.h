// Colliders: the shapes physics sees (box, sphere, capsule, convex hull), solid or trigger.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Mesh.h"  // Bounds

namespace platform {

class PhysicsWorld;
class Rigidbody;
struct ColliderRec;

/// Base of every collider. Sizes are in the object's local space; the object's world scale is
/// honoured (boxes scale per axis; a sphere's radius takes the largest scale; a capsule's radius the
/// larger of its two cross axes and its height its own axis).
///
/// - A collider belongs to attachedRigidbody(): the nearest Rigidbody on its object or an ancestor.
///   With none it is static; a static collider moves when code moves its object (at the next fixed
///   step).
/// - Disabled (Component::SetEnabled(false)) or on an inactive object, it leaves physics: no
///   contacts, no triggers, no query results. Adding, removing, enabling, disabling or reparenting a
///   collider takes effect at the next fixed step or physics query, whichever comes first.
/// - A trigger produces trigger-enter events instead of contacts and never pushes anything; ray
///   casts and overlap queries report triggers too.
/// - Friction and bounciness: combined as the average of the two sides (defaults 0.6 and 0). A
///   body's colliders share the friction and bounciness of its first solid collider.
class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule, Mesh };
  ~Collider() override;

  Shape shape() const { return shape_; }
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool on);
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);

  /// The body this collider belongs to (nearest Rigidbody on its object or an ancestor, one being
  /// destroyed included), or nullptr when static.
  Rigidbody* attachedRigidbody() const;
  /// The point on (or in) the collider nearest to p, from the object's current transform; p itself
  /// when p is inside.
  Vec3 ClosestPoint(Vec3 p) const;
  /// True when p lies inside or on the collider (current transform).
  bool Contains(Vec3 p) const;
  /// World-space axis-aligned box around the collider (current transform).
  Bounds bounds() const;

  /// Creation serial: the stable order of query results.
  uint64_t serial() const { return serial_; }
  ColliderRec* rec() const { return rec_; }

 protected:
  explicit Collider(Shape s);
  /// A size, centre or point list changed.
  void GeometryChanged();
  void OnAttached() override;
  void OnEnabledChanged() override;
  void OnActiveChanged() override;
  void OnHierarchyChanged() override;
  void OnDetached() override;

 private:
  friend class PhysicsWorld;
  Shape shape_;
  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0;
  uint64_t serial_ = 0;
  PhysicsWorld* physics_ = nullptr;
  ColliderRec* rec_ = nullptr;
};

/// An oriented box: `center` and `size` (full edge lengths) in the object's local space.
class BoxCollider : public Collider {
 public:
  explicit BoxCollider(Vec3 center = Vec3(0), Vec3 size = Vec3(1))
      : Collider(Shape::Box), center_(center), size_(size) {}
  Vec3 center() const { return center_; }
  Vec3 size() const { return size_; }
  void SetCenter(Vec3 c) {
    center_ = c;
    GeometryChanged();
  }
  void SetSize(Vec3 s) {
    size_ = s;
    GeometryChanged();
  }

 private:
  Vec3 center_, size_;
};

class SphereCollider : public Collider {
 public:
  explicit SphereCollider(Vec3 center = Vec3(0), float radius = 0.5f)
      : Collider(Shape::Sphere), center_(center), radius_(radius) {}
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(Vec3 c) {
    center_ = c;
    GeometryChanged();
  }
  void SetRadius(float r) {
    radius_ = r;
    GeometryChanged();
  }

 private:
  Vec3 center_;
  float radius_;
};

/// A capsule along local axis `direction` (0 = X, 1 = Y, 2 = Z); `height` is the full length, caps
/// included (a height below 2·radius gives a sphere).
class CapsuleCollider : public Collider {
 public:
  explicit CapsuleCollider(Vec3 center = Vec3(0), float radius = 0.5f, float height = 2.0f, int direction = 1)
      : Collider(Shape::Capsule), center_(center), radius_(radius), height_(height), direction_(direction) {}
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetCenter(Vec3 c) {
    center_ = c;
    GeometryChanged();
  }
  void SetRadius(float r) {
    radius_ = r;
    GeometryChanged();
  }
  void SetHeight(float h) {
    height_ = h;
    GeometryChanged();
  }
  void SetDirection(int axis) {
    direction_ = axis;
    GeometryChanged();
  }

 private:
  Vec3 center_;
  float radius_, height_;
  int direction_;
};

/// The convex hull of the given points (object local space). Always convex.
class MeshCollider : public Collider {
 public:
  explicit MeshCollider(std::vector<Vec3> points = {}) : Collider(Shape::Mesh), points_(std::move(points)) {}
  const std::vector<Vec3>& points() const { return points_; }
  void SetPoints(std::vector<Vec3> p) {
    points_ = std::move(p);
    GeometryChanged();
  }
  /// A mesh collider is always convex here.
  bool convex() const { return true; }

 private:
  std::vector<Vec3> points_;
};

}  // namespace platform
