// Joints: which bodies a joint ties, its frames (taken from the objects' poses when first evaluated),
// and the Bullet constraint, built only while one of the two bodies is dynamic.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace platform {

// Only flags are set here; EvaluateJoints does the work later. The world-wide flag stays down for
// a body without joints, so such a body never causes a walk over the joint list.
void PhysicsWorld::Impl::MarkJointsDirty(BodyRec& b) {
  for (JointRec* j : b.joints) j->dirty = true;
  if (!b.joints.empty()) jointsDirty = true;
}

// The dynamics world holds a plain pointer to the constraint, so it is removed there before being
// freed. With no constraint the call does nothing, so it can be repeated.
void PhysicsWorld::Impl::DestroyConstraint(JointRec& j) {
  if (!j.constraint) return;
  dyn->removeConstraint(j.constraint.get());
  j.constraint.reset();
}

/// The joint's frame in its own object's rigid space: origin at the anchor; X = axis (twist) and
/// Z = swing axis for character joints; Z = axis for hinges (Bullet's hinge axis).
Pose PhysicsWorld::Impl::JointLocalFrame(const Joint& jt) {
  const Transform& t = jt.transform();
  // Only position and rotation are undone, so the object's scale stays in p: at scale 2 an anchor
  // of (1,0,0) gives (2,0,0).
  const Vec3 p = glm::conjugate(t.rotation()) * (t.TransformPoint(jt.anchor_) - t.position());
  const Vec3 axis = glm::length(jt.axis_) > 1e-6f ? glm::normalize(jt.axis_) : Vec3(1, 0, 0);
  auto perpendicular = [](Vec3 x) {
    // The helper must not be parallel to x, or the cross product vanishes. For x = (1,0,0) it is
    // Y, and the result is (0,0,1).
    const Vec3 h = std::fabs(x.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(glm::cross(x, h));
  };
  Mat3 basis(1.0f);
  switch (jt.kind_) {
    case Joint::Kind::Hinge: {
      const Vec3 z = axis, x = perpendicular(z), y = glm::cross(z, x);
      basis = Mat3(x, y, z);
      break;
    }
    case Joint::Kind::Character: {
      const Vec3 swingAxis = static_cast<const CharacterJoint&>(jt).swingAxis();
      // Removes the part of the swing axis that runs along the twist axis: axis (1,0,0) with swing
      // (1,1,0) leaves (0,1,0). If nothing is left, any perpendicular serves.
      Vec3 z = swingAxis - axis * glm::dot(swingAxis, axis);
      z = glm::length(z) > 1e-6f ? glm::normalize(z) : perpendicular(axis);
      const Vec3 x = axis, y = glm::cross(z, x);
      basis = Mat3(x, y, z);
      break;
    }
    case Joint::Kind::Fixed: break;
  }
  return {p, glm::normalize(glm::quat_cast(basis))};
}

void PhysicsWorld::Impl::EvaluateJoints() {
  if (!jointsDirty) return;
  // Cleared before the walk, so a mark made while it runs is kept for the next call.
  jointsDirty = false;
  for (const auto& owned : joints) {
    JointRec& j = *owned;
    if (!j.dirty) continue;
    j.dirty = false;
    Joint& jt = *j.joint;
    BodyRec* a = nullptr;
    for (auto& comp : jt.gameObject().components())
      if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->rec_) {
        a = r->rec_;
        break;
      }
    Rigidbody* connected = jt.connected_.get();
    BodyRec* b = connected ? connected->rec_ : nullptr;
    const bool live = jt.enabled() && jt.gameObject().activeInHierarchy();
    const bool ignores = live && a && b && !jt.enableCollision_;
    if (j.a != a || j.b != b || j.ignoresPair != ignores) RelinkJoint(j, a, b, ignores);
    // Frames wait until both bodies can be found; refit stays set until then. A joint that never
    // had a connected body needs only its own.
    if (j.refit && a && (b || !jt.hadConnected_)) FitJointFrames(j);
    // Torn down before the checks below, so each early exit leaves the joint without a constraint.
    DestroyConstraint(j);
    const bool aIn = a && a->main && a->main->inWorld;
    const bool bIn = b && b->main && b->main->inWorld;
    if (!live || !aIn) continue;
    // A joint whose connected body is gone or out of the world must not turn into one tied to the
    // world.
    if (jt.hadConnected_ && !bIn) continue;
    const bool anyDynamic = a->main->kind == ActorKind::Dynamic || (bIn && b->main->kind == ActorKind::Dynamic);
    if (!anyDynamic) continue;
    CreateConstraint(j);
  }
}

/// The joint now ties `a` and `b`: the bodies' joint lists follow, and the pair filter is asked
/// again for bodies that stop or start ignoring each other.
void PhysicsWorld::Impl::RelinkJoint(JointRec& j, BodyRec* a, BodyRec* b, bool ignores) {
  BodyRec* oldA = j.a;
  BodyRec* oldB = j.b;
  const bool oldIgnores = j.ignoresPair;
  if (j.a) std::erase(j.a->joints, &j);
  if (j.b) std::erase(j.b->joints, &j);
  j.a = a;
  j.b = b;
  if (a) a->joints.push_back(&j);
  // A joint from a body to itself is listed once.
  if (b && b != a) b->joints.push_back(&j);
  j.ignoresPair = ignores;
  // With lists and flag already updated, a joint going from A-B to A-C refilters B here and A
  // below.
  if (oldIgnores) RefilterBody(oldA != a ? oldA : oldB);
  if (ignores) RefilterBody(a);
}

/// Frames from the pose the objects have now (the template's pose for a fresh ragdoll).
void PhysicsWorld::Impl::FitJointFrames(JointRec& j) {
  const Joint& jt = *j.joint;
  j.refit = false;
  j.frameAObj = JointLocalFrame(jt);
  const Pose world = TransformPose(jt.transform()) * j.frameAObj;
  // In the connected object's space, or in world space without one. Unrotated, with the joint at x
  // = 1 and the other body at x = 3, it is x = -2.
  j.frameBObj = j.b ? TransformPose(j.b->rb->transform()).Inverse() * world : world;
}

// Needs j.a with its main object in the world, which EvaluateJoints has checked.
void PhysicsWorld::Impl::CreateConstraint(JointRec& j) {
  Joint& jt = *j.joint;
  BodyRec& a = *j.a;
  BodyRec* b = (j.b && j.b->main && j.b->main->inWorld) ? j.b : nullptr;
  // Bullet measures constraint frames from the centre of mass, so the object-space frame is taken
  // into the principal frame.
  Pose frameA = a.principal.Inverse() * j.frameAObj;
  if (jt.kind_ == Joint::Kind::Character) {
    const auto& cj = static_cast<const CharacterJoint&>(jt);
    // Bullet's twist limit is symmetric, so the frame is turned to the middle of the range: limits
    // -20 and 70 give a turn of 25 here and a span of 45 below.
    const float twistMid = 0.5f * (cj.lowTwistLimit() + cj.highTwistLimit()) * kDeg2Rad;
    frameA = frameA * Pose{Vec3(0), glm::angleAxis(twistMid, Vec3(1, 0, 0))};
  }
  const Pose frameB = b ? b->principal.Inverse() * j.frameBObj : j.frameBObj;
  btRigidBody& ra = *a.main->body;
  btRigidBody& rbB = b ? *b->main->body : btTypedConstraint::getFixedBody();
  std::unique_ptr<btTypedConstraint> c;
  switch (jt.kind_) {
    case Joint::Kind::Hinge: {
      auto h = std::make_unique<btHingeConstraint>(ra, rbB, ToBt(frameA), ToBt(frameB));
      const auto& hj = static_cast<const HingeJoint&>(jt);
      if (hj.useLimits()) h->setLimit(hj.limits().min * kDeg2Rad, hj.limits().max * kDeg2Rad);
      c = std::move(h);
      break;
    }
    case Joint::Kind::Character: {
      const auto& cj = static_cast<const CharacterJoint&>(jt);
      auto ct = std::make_unique<btConeTwistConstraint>(ra, rbB, ToBt(frameA), ToBt(frameB));
      const float twistSpan = std::max(0.0f, 0.5f * (cj.highTwistLimit() - cj.lowTwistLimit())) * kDeg2Rad;
      ct->setLimit(std::max(0.0f, cj.swing1Limit()) * kDeg2Rad, std::max(0.0f, cj.swing2Limit()) * kDeg2Rad, twistSpan);
      c = std::move(ct);
      break;
    }
    case Joint::Kind::Fixed: c = std::make_unique<btFixedConstraint>(ra, rbB, ToBt(frameA), ToBt(frameB)); break;
  }
  c->setOverrideNumSolverIterations(kJointIterations);
  dyn->addConstraint(c.get(), b != nullptr && !jt.enableCollision_);
  j.constraint = std::move(c);
  // A sleeping body would not respond to the new constraint until something else woke it.
  ra.activate(true);
  if (b) rbB.activate(true);
}

}  // namespace platform
