// The fixed step: poses moved by code go to Bullet, the pre-tick damps, applies the queued forces
// and limits the spin, Bullet steps once, dynamic poses come back to the transforms, then the events.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace platform {
namespace {

/// Scales the body's angular velocity down to its Rigidbody's maxAngularVelocity.
void LimitSpin(BodyRec& b) {
  btRigidBody* body = b.main->body.get();
  const float maxW = b.rb->maxAngularVelocity();
  const btVector3 w = body->getAngularVelocity();
  // A spin of 20 with a limit of 7 is scaled by 0.35, keeping its axis. Zero spin never passes the
  // test, so the division has a nonzero length.
  if (w.length2() > maxW * maxW) body->setAngularVelocity(w * (maxW / w.length()));
}

}  // namespace

void PhysicsWorld::Impl::SyncPoses() {
  for (size_t i = 0; i < actors.size(); ++i) {
    Actor* a = actors[i].get();
    if (!a->inWorld) continue;
    // Satellites get their pose from the owner's body in Step, so only a layer change matters
    // here.
    if (a->satellite) {
      if (const int l = a->colliders[0]->collider->gameObject().layer(); l != a->layer) {
        a->layer = l;
        ReAdd(*a);
      }
      continue;
    }
    GameObject* o = a->poseObject;
    const Transform& t = o->transform();
    const uint64_t s = t.WorldStamp();
    if (o->layer() != a->layer) {
      a->layer = o->layer();
      ReAdd(*a);
    }
    if (a->owner) {
      BodyRec& b = *a->owner;
      const bool moved = s != a->stamp;
      // The scale is baked into the shapes, so a new scale needs a rebuild, not just a move.
      if (moved && glm::length(t.lossyScale() - b.objScaleSeen) > 1e-6f) MarkRebuild(b);
      if (b.hasChildColliders && !b.rebuild) {
        // Colliders on child objects moved relative to the body?
        const Pose objPose = TransformPose(t);
        for (ColliderRec* c : b.colliders) {
          GameObject& co = c->collider->gameObject();
          if (&co == o) continue;
          const uint64_t cs = co.transform().WorldStamp();
          // A changed stamp alone proves little, as moving the parent can change it too. The frame
          // relative to the body is therefore worked out again, and only a real difference leads
          // to a rebuild.
          if (cs == c->stamp) continue;
          c->stamp = cs;
          Pose frame;
          Vec3 scale;
          RelativeFrame(objPose, co, ShapeCentre(*c->collider), &frame, &scale);
          if (!SamePose(frame, c->frameInBody) || glm::length(scale - c->bakedScale) > 1e-5f) {
            MarkRebuild(b);
            break;
          }
        }
      }
      if (moved) {
        a->stamp = s;
        // The offset leads from the object's pose to the frame Bullet uses for the actor.
        const btTransform target = ToBt(TransformPose(t) * a->offset);
        if (a->kind == ActorKind::Dynamic) {
          a->body->setCenterOfMassTransform(target);  // teleport, velocity kept
          a->body->activate(true);
        } else {
          a->body->setWorldTransform(target);  // Bullet derives the kinematic velocity
        }
      }
    } else if (s != a->stamp) {
      a->stamp = s;
      ColliderRec& c = *a->colliders[0];
      // A static collider with a new scale needs a new shape, so it is marked dirty and the plain
      // move below is skipped.
      if (glm::length(t.lossyScale() - c.objScaleSeen) > 1e-6f) {
        c.geometryDirty = true;
        MarkColliderDirty(c);
        continue;
      }
      const Pose target = TransformPose(t) * a->offset;
      if (!SamePose(target, ActorPose(*a))) {
        // Called before and after the move, so that both the old and the new surroundings are
        // covered. The bounding box is refreshed in between, so that the second call finds it at
        // the new place.
        WakeAround(*a);
        a->body->setCenterOfMassTransform(ToBt(target));
        dyn->updateSingleAabb(a->body.get());
        WakeAround(*a);
      }
    }
  }
}

void PhysicsWorld::Impl::ApplyPending(BodyRec& b, float dt) {
  Rigidbody::Pending& p = b.rb->pending_;
  if (!p.any) return;
  if (b.main && b.main->inWorld && b.main->kind == ActorKind::Dynamic) {
    btRigidBody* body = b.main->body.get();
    const float invMass = body->getInvMass();
    // Force and impulse are divided by the mass, acceleration and velocity change are not. A force
    // of 10 on mass 2 over 0.02 s adds 0.1. The linear factor then scales each world axis, and a
    // factor of 0 blocks it.
    const btVector3 dv =
        ToBt((p.force * dt + p.impulse) * invMass + p.accel * dt + p.velChange) * body->getLinearFactor();
    const btVector3 dw = (body->getInvInertiaTensorWorld() * ToBt(p.torque * dt + p.angImpulse) +
                          ToBt(p.angAccel * dt + p.angVelChange)) *
                         body->getAngularFactor();
    body->setLinearVelocity(body->getLinearVelocity() + dv);
    body->setAngularVelocity(body->getAngularVelocity() + dw);
    body->activate(true);
  }
  // Cleared even if the body could not take the forces, so they don't pile up and hit it all at
  // once later.
  p = Rigidbody::Pending{};
}

void PhysicsWorld::Impl::PreTick(float dt) {
  // Damping first, then the forces of this step, then the spin limit.
  for (BodyRec* b : dynamicOrder) {
    btRigidBody* body = b->main->body.get();
    if (!body->isActive()) continue;
    const Rigidbody& rb = *b->rb;
    // The clamp stops strong drag from reversing the motion: drag 60 at dt 0.02 would give a
    // factor of -0.2, and becomes 0.
    if (rb.drag() > 0) body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1 - rb.drag() * dt));
    if (rb.angularDrag() > 0)
      body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1 - rb.angularDrag() * dt));
  }
  std::vector<BodyRec*>& queue = forceScratch;
  // The swap leaves forceQueue empty while this batch is worked through. It depends on the scratch
  // list being empty, which the clear after the loop ensures for the next tick.
  queue.swap(forceQueue);
  for (BodyRec* b : queue) {
    b->rb->queued_ = false;
    ApplyPending(*b, dt);
  }
  queue.clear();
  for (const auto& owned : bodies) {
    BodyRec& b = *owned;
    if (!b.main || !b.main->inWorld) continue;
    const btRigidBody* body = b.main->body.get();
    if (b.main->kind == ActorKind::Dynamic && body->isActive()) LimitSpin(b);
    // Taken after damping, forces and spin limit, and for kinematic bodies too, so these are the
    // velocities the body carries into the rest of the tick.
    b.preV = ToVec(body->getLinearVelocity());
    b.preW = ToVec(body->getAngularVelocity());
    b.preCom = ToVec(body->getCenterOfMassPosition());
  }
}

void PhysicsWorld::Impl::WriteBack() {
  std::vector<BodyRec*>& written = writtenScratch;
  written.clear();
  // All flags are reset first, because the next loop reads the parent's flag to learn whether it
  // was written in this pass.
  for (BodyRec* b : dynamicOrder) b->written = false;
  for (BodyRec* b : dynamicOrder) {
    btRigidBody* body = b->main->body.get();
    // A resting body is rewritten only when a moving parent body carried its transform along.
    if (!body->isActive() && !(b->dynamicParent && b->dynamicParent->written)) continue;
    b->written = true;
    // Undoes the principal offset to get from the centre of mass back to the object. Without
    // rotation, a body at x = 10 with its principal frame at x = 3 puts the object at x = 7.
    const Pose objPose = ToPose(body->getWorldTransform()) * b->principal.Inverse();
    Transform& t = b->rb->transform();
    if (Transform* par = t.parent()) {
      // The parent's matrix must already be up to date, which is why dynamicOrder lists parents
      // before children.
      const Vec3 lp = Vec3(par->worldToLocal() * Vec4(objPose.p, 1.0f));
      t.SetLocalPose(lp, glm::conjugate(par->rotation()) * objPose.q);
    } else {
      t.SetLocalPose(objPose.p, objPose.q);
    }
    written.push_back(b);
  }
  for (BodyRec* b : written) {
    // Storing the new stamps keeps the next SyncPoses from taking these writes for moves by code.
    // Otherwise it would teleport and reactivate each written body every step, and none could fall
    // asleep.
    b->main->stamp = b->rb->transform().WorldStamp();
    for (ColliderRec* c : b->colliders) c->stamp = c->collider->transform().WorldStamp();
  }
}

/// The dynamic bodies in write-back order: parents before children, then by creation; each with
/// its nearest dynamic ancestor.
void PhysicsWorld::Impl::OrderDynamicBodies() {
  dynamicOrder.clear();
  for (const auto& owned : bodies) {
    BodyRec* b = owned.get();
    if (!b->main || !b->main->inWorld || b->main->kind != ActorKind::Dynamic) continue;
    int depth = 0;
    b->dynamicParent = nullptr;
    for (const GameObject* o = b->rb->gameObject().parent(); o; o = o->parent()) {
      ++depth;
      // The climb goes on to the root to count the full depth, but the nearest dynamic ancestor
      // already found is kept.
      if (b->dynamicParent) continue;
      for (auto& comp : o->components())
        if (auto* r = dynamic_cast<Rigidbody*>(comp.get());
            r && r->rec_ && r->rec_->main && r->rec_->main->kind == ActorKind::Dynamic)
          b->dynamicParent = r->rec_;
    }
    b->depth = depth;
    dynamicOrder.push_back(b);
  }
  // An ancestor always has a smaller depth than its descendants, so sorting by depth puts parents
  // first; serial settles the order among equals.
  std::stable_sort(dynamicOrder.begin(), dynamicOrder.end(),
                   [](auto* x, auto* y) { return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial; });
}

void PhysicsWorld::Impl::Step(float dt) {
  stepping = true;
  stepDt = dt;
  Flush();
  SyncPoses();
  // SyncPoses may have marked bodies or colliders for rebuilding, so the flush is repeated before
  // joints and the step use them.
  Flush();
  EvaluateJoints();
  if (orderDirty) {
    orderDirty = false;
    OrderDynamicBodies();
  }
  // Satellites are placed after the owners have their synced poses and before Bullet steps.
  for (const auto& a : actors)
    if (a->satellite && a->inWorld)
      a->body->setWorldTransform(a->owner->main->body->getWorldTransform() * ToBt(a->offset));
  for (BodyRec* b : dynamicOrder)
    if (b->ccd) b->prePose = ToPose(b->main->body->getWorldTransform());
  // With zero substeps Bullet advances by exactly dt in one tick, with no time accumulator or
  // interpolation.
  dyn->stepSimulation(dt, 0, dt);
  // Contacts and joints can add spin during the step, so the limit from PreTick is applied again
  // before the next step.
  for (BodyRec* b : dynamicOrder) LimitSpin(*b);
  WriteBack();
  ++stats.steps;
  CollectEvents();
  // Cleared before Deliver, so code called from there sees the step as finished.
  stepping = false;
  Deliver();
}

}  // namespace platform
