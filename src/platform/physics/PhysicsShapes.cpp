// Shapes and mass properties: a collider's Bullet shape with the object's scale baked in, the frame
// of a collider relative to its body, and a body's centre of mass and principal inertia.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace platform {
namespace {

/// Principal moments of a capsule (cylinder of length h plus two hemispheres) along axis `a`.
btVector3 CapsuleInertia(float mass, float r, float h, int a) {
  // The mass is split between the cylinder and the caps by volume. With r = 0.5 and h = 1 the
  // cylinder gets 0.6 of the mass and the caps 0.4, which gives 0.115 times the mass about the
  // axis and 0.3025 times the mass across it.
  const float vc = kPi * r * r * h, vs = 4.0f / 3.0f * kPi * r * r * r;
  const float mc = mass * vc / (vc + vs), ms = mass * vs / (vc + vs);
  const float iAxis = mc * r * r / 2 + ms * 2 * r * r / 5;
  const float iPerp = mc * (h * h / 12 + r * r / 4) + ms * (2 * r * r / 5 + h * h / 4 + 3 * h * r / 8);
  btVector3 out(iPerp, iPerp, iPerp);
  out[a] = iAxis;
  return out;
}

/// Principal moments of one collider's shape about its own centre.
btVector3 LocalInertia(const ColliderRec& c, float mass) {
  const btCollisionShape* s = c.shape.get();
  // The cast relies on MakeShape having built a btCapsuleShape, or its X or Z variant, for this
  // shape tag. Twice the half height is the cylinder's length without the caps, as CapsuleInertia
  // expects.
  if (c.collider->shape() == Collider::Shape::Capsule) {
    const auto* cap = static_cast<const btCapsuleShape*>(s);
    return CapsuleInertia(mass, cap->getRadius(), 2 * cap->getHalfHeight(), cap->getUpAxis());
  }
  btVector3 inertia(0, 0, 0);
  s->calculateLocalInertia(mass, inertia);
  return inertia;
}

/// Several shapes: the mass by volume, the inertia tensor about the common centre (parallel axis
/// theorem) and its principal axes.
MassProperties CompoundMassProperties(const std::vector<ColliderRec*>& set, float mass) {
  float totalVolume = 0;
  for (ColliderRec* c : set) totalVolume += c->volume;
  Vec3 com(0);
  // A mean of the collider centres weighted by volume: volumes 1 and 3 at x = 0 and x = 4 put the
  // common centre at x = 3.
  for (ColliderRec* c : set) com += c->frameInBody.p * (c->volume / totalVolume);
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (ColliderRec* c : set) {
    const float mi = mass * c->volume / totalVolume;
    const btVector3 li = LocalInertia(*c, mi);
    const btMatrix3x3 r(ToBt(c->frameInBody.q));
    // Turns the moments from the collider's own axes into the body's axes: rotation times diagonal
    // times transposed rotation.
    btMatrix3x3 j = r.scaled(li) * r.transpose();
    const btVector3 d = ToBt(c->frameInBody.p - com);
    for (int k = 0; k < 3; ++k) {
      // Adds the parallel axis term row by row. With mi = 3 and d = (2, 0, 0) the y and z moments
      // grow by 12, while the x moment gains 12 here and loses it again on the next line.
      j[k] += btVector3(k == 0, k == 1, k == 2) * (mi * d.length2());
      j[k] -= d * (mi * d[k]);
    }
    tensor = btMatrix3x3(tensor[0][0] + j[0][0], tensor[0][1] + j[0][1], tensor[0][2] + j[0][2], tensor[1][0] + j[1][0],
                         tensor[1][1] + j[1][1], tensor[1][2] + j[1][2], tensor[2][0] + j[2][0], tensor[2][1] + j[2][1],
                         tensor[2][2] + j[2][2]);
  }
  btMatrix3x3 rot;
  rot.setIdentity();
  // Works in place: afterwards the tensor's diagonal holds the principal moments and rot the axes
  // they belong to.
  tensor.diagonalize(rot, btScalar(1e-5), 20);
  btQuaternion q;
  rot.getRotation(q);
  return {mass, Pose{com, glm::normalize(ToQuat(q))}, Vec3(tensor[0][0], tensor[1][1], tensor[2][2])};
}

}  // namespace

void RelativeFrame(const Pose& base, const GameObject& obj, Vec3 centre, Pose* frame, Vec3* scale) {
  // The conjugate stands in for the inverse rotation, so base.q must have unit length. A Pose has
  // no scale, so the object's whole world scale stays in rel and is split off below.
  const Mat4 rel =
      glm::mat4_cast(glm::conjugate(base.q)) * glm::translate(Mat4(1.0f), -base.p) * obj.transform().localToWorld();
  Vec3 c[3] = {Vec3(rel[0]), Vec3(rel[1]), Vec3(rel[2])};
  Vec3 s(glm::length(c[0]), glm::length(c[1]), glm::length(c[2]));
  const Vec3 unit[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  // An axis scaled to zero has no direction left, so the unit axis replaces it and the division by
  // zero is avoided.
  for (int i = 0; i < 3; ++i) c[i] = s[i] > 1e-12f ? c[i] / s[i] : unit[i];
  if (glm::dot(glm::cross(c[0], c[1]), c[2]) < 0) {  // mirrored: keep a proper rotation
    // Flipping x works whichever axis was mirrored, because the product of c[0] and s.x stays the
    // same. A scale of (1, -2, 1) comes out as (-1, 2, 1) with a half turn about z.
    s.x = -s.x;
    c[0] = -c[0];
  }
  Mat3 r;
  r[0] = c[0];
  r[1] = c[1];
  r[2] = c[2];
  frame->q = glm::normalize(glm::quat_cast(r));
  // The centre goes through the full matrix, scale included, so the frame's origin is the shape's
  // centre and not the object's origin.
  frame->p = Vec3(rel * Vec4(centre, 1.0f));
  *scale = s;
}

Vec3 ShapeCentre(const Collider& c) {
  switch (c.shape()) {
    case Collider::Shape::Box: return static_cast<const BoxCollider&>(c).center();
    case Collider::Shape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case Collider::Shape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    // Hull points keep their offset from the object's origin in MakeShape, so there is no separate
    // centre to add.
    case Collider::Shape::Mesh: return Vec3(0);
  }
  return Vec3(0);
}

MassProperties BodyMassProperties(const std::vector<ColliderRec*>& set, float mass) {
  MassProperties out;
  out.mass = mass;
  if (set.empty()) {
    out.inertia = Vec3(1, 1, 1) * (mass / 6.0f);  // a unit cube's
  } else if (set.size() == 1) {
    // The collider's own axes already serve as principal axes, so nothing is diagonalized.
    // BuildMainShape relies on this when it gives a lone collider an identity frame.
    out.principal = set[0]->frameInBody;
    out.inertia = ToVec(LocalInertia(*set[0], mass));
  } else {
    out = CompoundMassProperties(set, mass);
  }
  // A floor relative to the mass keeps a very thin or tiny shape from getting a zero moment, whose
  // inverse would be infinite. A mass of 10 gives at least 0.00001.
  for (int k = 0; k < 3; ++k) out.inertia[k] = std::max(out.inertia[k], mass * 1e-6f);
  return out;
}

bool PhysicsWorld::Impl::MakeShape(ColliderRec& c, Vec3 scale) {
  c.shape.reset();
  // The signed scale is stored, since SyncPoses compares it with the signed scale from
  // RelativeFrame to detect a change.
  c.bakedScale = scale;
  c.geometryDirty = false;
  const Vec3 s = glm::abs(scale);
  const Collider& col = *c.collider;
  std::unique_ptr<btCollisionShape> shape;
  switch (col.shape()) {
    case Collider::Shape::Box: {
      const Vec3 half = glm::max(glm::abs(static_cast<const BoxCollider&>(col).size()) * s * 0.5f, Vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The margin never exceeds half the smallest half extent: a plate with a half thickness of
      // 0.02 gets 0.01 at most.
      box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
      shape = std::move(box);
      c.volume = 8 * half.x * half.y * half.z;
      c.radiusMin = std::min({half.x, half.y, half.z});
      break;
    }
    case Collider::Shape::Sphere: {
      // A sphere can't be stretched, so the largest scale wins: radius 0.5 under scale (1, 2, 3)
      // becomes 1.5.
      const float r =
          std::max(1e-4f, std::fabs(static_cast<const SphereCollider&>(col).radius()) * std::max({s.x, s.y, s.z}));
      shape = std::make_unique<btSphereShape>(r);
      c.volume = 4.0f / 3.0f * kPi * r * r * r;
      c.radiusMin = r;
      break;
    }
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(col);
      const int a = std::clamp(cap.direction(), 0, 2);
      // The radius follows the larger scale of the two axes across the capsule; for a = 1 these
      // are z and x.
      const float cross = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      const float r = std::max(1e-4f, std::fabs(cap.radius()) * cross);
      // The collider's height includes both caps, Bullet's does not. Height 2 with r = 0.5 leaves
      // h = 1, and height 0.6 is clamped to h = 0, a plain sphere.
      const float h = std::max(0.0f, std::fabs(cap.height()) * s[a] - 2 * r);
      if (a == 0)
        shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (a == 1)
        shape = std::make_unique<btCapsuleShape>(r, h);
      else
        shape = std::make_unique<btCapsuleShapeZ>(r, h);
      c.volume = kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
      c.radiusMin = r;
      break;
    }
    case Collider::Shape::Mesh: {
      const auto& pts = static_cast<const MeshCollider&>(col).points();
      // Without points the shape stays null and the function returns false; volume and radiusMin
      // keep their former values.
      if (pts.empty()) break;
      auto hull = std::make_unique<btConvexHullShape>();
      Vec3 lo(1e30f), hi(-1e30f);
      for (Vec3 p : pts) {
        // Uses the signed scale, unlike the other shapes, so a mirrored object gets mirrored
        // points.
        const Vec3 q = p * scale;
        // Passing false puts off the bounding box update, so recalcLocalAabb has to follow once
        // the points are in.
        hull->addPoint(ToBt(q), false);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
      }
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      shape = std::move(hull);
      // Volume and smallest radius come from the bounding box, not the hull itself. The minimum
      // extent keeps a flat point set from having zero volume, which CompoundMassProperties
      // divides by.
      const Vec3 ext = glm::max(hi - lo, Vec3(1e-4f));
      c.volume = ext.x * ext.y * ext.z;
      c.radiusMin = 0.5f * std::min({ext.x, ext.y, ext.z});
      break;
    }
  }
  if (shape) shape->setUserPointer(&c);
  c.shape = std::move(shape);
  return c.shape != nullptr;
}

btCollisionShape* PhysicsWorld::Impl::BuildMainShape(Actor& m, const std::vector<ColliderRec*>& set,
                                                     const Pose& principal) {
  if (set.empty()) return emptyShape.get();
  if (set.size() == 1) {
    set[0]->frameInActor = Pose{};
    return set[0]->shape.get();
  }
  // The actor owns the compound, but the children are raw pointers, so each collider's shape must
  // outlive it.
  m.compound = std::make_unique<btCompoundShape>(true, int(set.size()));
  const Pose inv = principal.Inverse();
  for (ColliderRec* c : set) {
    // Bullet puts a body's origin at its centre of mass, so children are placed relative to the
    // principal frame. Without rotation, a principal origin at x = 3 and a collider at x = 4 give
    // a child at x = 1.
    c->frameInActor = inv * c->frameInBody;
    m.compound->addChildShape(ToBt(c->frameInActor), c->shape.get());
  }
  return m.compound.get();
}

}  // namespace platform
