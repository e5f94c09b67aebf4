// Colliders: registration with the physics module, and the closest point, containment and bounds
// computed from the object's current transform.
#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace platform {
namespace {

/// The object's world matrix split into a rotation, a per-axis scale and a translation.
struct Frame {
  Mat3 r{1.0f};
  Vec3 s{1, 1, 1};
  // Kept whole to carry centres and hull points to world space; r and s serve directions and
  // sizes.
  Mat4 m{1.0f};
};

// Each matrix column is a local axis in world space: its length is that axis's scale, its
// direction the column of r. A column (0, 2, 0) gives scale 2 and axis (0, 1, 0). A near-zero
// column falls back to the unit axis, which avoids a division by zero.
Frame WorldFrame(const Transform& t) {
  Frame f;
  f.m = t.localToWorld();
  const Vec3 unit[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  for (int i = 0; i < 3; ++i) {
    const Vec3 c(f.m[i]);
    f.s[i] = glm::length(c);
    f.r[i] = f.s[i] > 1e-12f ? c / f.s[i] : unit[i];
  }
  return f;
}

struct CapsuleSegment {
  Vec3 a, b;
  float r;
};

// The core segment runs between the cap centres, so the radius comes off half the height: radius
// 0.5 and height 2 at scale 1 put the ends 0.5 from the centre. Clamping at 0 collapses a
// too-short capsule to a sphere.
CapsuleSegment Segment(const CapsuleCollider& c, const Frame& f) {
  const int ax = std::clamp(c.direction(), 0, 2);
  const float r = std::fabs(c.radius()) * std::max(f.s[(ax + 1) % 3], f.s[(ax + 2) % 3]);
  const float half = std::max(0.0f, std::fabs(c.height()) * f.s[ax] * 0.5f - r);
  const Vec3 centre = Vec3(f.m * Vec4(c.center(), 1.0f));
  const Vec3 dir = f.r[ax];
  return {centre - dir * half, centre + dir * half, r};
}

Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
  const Vec3 ab = b - a;
  const float l2 = glm::dot(ab, ab);
  // A capsule collapsed to a sphere has both ends equal; dividing by l2 would then fail.
  if (l2 < 1e-12f) return a;
  return a + ab * std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f);
}

std::vector<Vec3> WorldPoints(const MeshCollider& c, const Frame& f) {
  std::vector<Vec3> out;
  out.reserve(c.points().size());
  for (Vec3 p : c.points()) out.push_back(Vec3(f.m * Vec4(p, 1.0f)));
  return out;
}

}  // namespace

Collider::Collider(Shape s) : shape_(s) {}

// OnDetached clears physics_, so this unregisters only a collider that was never detached.
Collider::~Collider() {
  if (physics_) physics_->Unregister(*this);
}

void Collider::OnAttached() {
  physics_ = &world().Get<PhysicsWorld>();
  physics_->Register(*this);
}
void Collider::OnEnabledChanged() {
  if (physics_) physics_->MarkDirty(*this);
}
void Collider::OnActiveChanged() {
  if (physics_) physics_->MarkDirty(*this);
}
void Collider::OnHierarchyChanged() {
  if (physics_) physics_->MarkDirty(*this);
}
void Collider::OnDetached() {
  if (physics_) physics_->Unregister(*this);
  physics_ = nullptr;
}

// Shape setters also flag the record's geometry; trigger, friction and bounciness changes only
// mark the collider dirty.
void Collider::GeometryChanged() {
  if (rec_) rec_->geometryDirty = true;
  if (physics_) physics_->MarkDirty(*this);
}

void Collider::SetTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  if (physics_) physics_->MarkDirty(*this);
}

void Collider::SetFriction(float f) {
  friction_ = std::max(0.0f, f);
  if (physics_) physics_->MarkDirty(*this);
}

void Collider::SetBounciness(float b) {
  bounciness_ = std::clamp(b, 0.0f, 1.0f);
  if (physics_) physics_->MarkDirty(*this);
}

// Searches upwards from the collider's own object, passing over a Rigidbody whose rec() is null.
Rigidbody* Collider::attachedRigidbody() const {
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->rec()) return rb;
  return nullptr;
}

Vec3 Collider::ClosestPoint(Vec3 p) const {
  const Frame f = WorldFrame(transform());
  switch (shape_) {
    case Shape::Box: {
      const auto& b = static_cast<const BoxCollider&>(*this);
      const Vec3 centre = Vec3(f.m * Vec4(b.center(), 1.0f));
      const Vec3 half = glm::abs(b.size()) * f.s * 0.5f;
      // The transpose undoes the rotation, as r's columns are perpendicular unit axes. Clamping
      // then works per box axis: with half (1, 1, 1), q (3, 0.5, 0) becomes (1, 0.5, 0).
      const Vec3 q = glm::transpose(f.r) * (p - centre);
      return centre + f.r * glm::clamp(q, -half, half);
    }
    case Shape::Sphere: {
      const auto& s = static_cast<const SphereCollider&>(*this);
      const Vec3 centre = Vec3(f.m * Vec4(s.center(), 1.0f));
      const float r = std::fabs(s.radius()) * std::max({f.s.x, f.s.y, f.s.z});
      const Vec3 d = p - centre;
      const float l = glm::length(d);
      // Past the test l exceeds r, which is not negative, so the division is never by zero.
      return l <= r ? p : centre + d * (r / l);
    }
    case Shape::Capsule: {
      const CapsuleSegment seg = Segment(static_cast<const CapsuleCollider&>(*this), f);
      const Vec3 q = ClosestOnSegment(seg.a, seg.b, p);
      const Vec3 d = p - q;
      const float l = glm::length(d);
      return l <= seg.r ? p : q + d * (seg.r / l);
    }
    case Shape::Mesh: return HullClosestPoint(WorldPoints(static_cast<const MeshCollider&>(*this), f), p);
  }
  return p;
}

// The tolerance absorbs rounding, since a box rebuilds even an inside point through its rotation.
bool Collider::Contains(Vec3 p) const { return glm::length(ClosestPoint(p) - p) <= 1e-6f; }

Bounds Collider::bounds() const {
  const Frame f = WorldFrame(transform());
  Bounds out;
  switch (shape_) {
    case Shape::Box: {
      const auto& b = static_cast<const BoxCollider&>(*this);
      const Vec3 centre = Vec3(f.m * Vec4(b.center(), 1.0f));
      const Vec3 half = glm::abs(b.size()) * f.s * 0.5f;
      // Sums each axis's reach along the world axes: a box with half sizes 1 turned 45° about Z
      // reaches about 1.414 in x and y.
      const Vec3 ext = glm::abs(f.r[0]) * half.x + glm::abs(f.r[1]) * half.y + glm::abs(f.r[2]) * half.z;
      out.min = centre - ext;
      out.max = centre + ext;
      break;
    }
    case Shape::Sphere: {
      const auto& s = static_cast<const SphereCollider&>(*this);
      const Vec3 centre = Vec3(f.m * Vec4(s.center(), 1.0f));
      const float r = std::fabs(s.radius()) * std::max({f.s.x, f.s.y, f.s.z});
      out.min = centre - Vec3(r);
      out.max = centre + Vec3(r);
      break;
    }
    case Shape::Capsule: {
      const CapsuleSegment seg = Segment(static_cast<const CapsuleCollider&>(*this), f);
      // A box around both cap centres, grown by the radius, encloses the caps too.
      out.min = glm::min(seg.a, seg.b) - Vec3(seg.r);
      out.max = glm::max(seg.a, seg.b) + Vec3(seg.r);
      break;
    }
    case Shape::Mesh: {
      const auto pts = WorldPoints(static_cast<const MeshCollider&>(*this), f);
      // Without points there is no pts[0] to start from, so the bounds shrink to the object's
      // position.
      if (pts.empty()) {
        out.min = out.max = transform().position();
        break;
      }
      out.min = out.max = pts[0];
      for (Vec3 q : pts) {
        out.min = glm::min(out.min, q);
        out.max = glm::max(out.max, q);
      }
      break;
    }
  }
  return out;
}

}  // namespace platform
