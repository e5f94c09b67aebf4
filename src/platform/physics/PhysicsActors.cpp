// Actors (the Bullet rigid bodies the engine creates), their membership in the Bullet world, and the
// one pair rule that the broadphase, the CCD sweep and the trigger sweep share.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>

namespace platform {
namespace {

/// Wakes every dynamic object whose box the query box touches.
struct WakeCallback : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // Static and kinematic objects are skipped; returning true keeps the query going through the
    // remaining proxies.
    if (auto* a = static_cast<Actor*>(o->getUserPointer()); a && a->kind == ActorKind::Dynamic) o->activate(true);
    return true;
  }
};

}  // namespace

// ---- actors ---------------------------------------------------------------------------------

Actor* PhysicsWorld::Impl::NewActor() {
  // The actor starts massless, outside the world and on the shared empty shape, which stands in
  // until a real one is fitted.
  auto owned = std::make_unique<Actor>();
  Actor* a = owned.get();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, emptyShape.get(), btVector3(0, 0, 0));
  info.m_linearSleepingThreshold = kSleepLinear;
  info.m_angularSleepingThreshold = kSleepAngular;
  a->body = std::make_unique<btRigidBody>(info);
  a->body->setUserPointer(a);
  // Bullet turns this gyroscopic term on by default for every new body.
  a->body->setFlags(a->body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  a->index = actors.size();
  actors.push_back(std::move(owned));
  return a;
}

void PhysicsWorld::Impl::DestroyActor(Actor* a) {
  if (a->inWorld) {
    // Must come before the removal, because WakeAround does nothing for an actor outside the
    // world. Sleeping bodies that rested on this one would otherwise stay hanging.
    if (a->kind != ActorKind::Dynamic) WakeAround(*a);
    RemoveFromWorld(*a);
  }
  // The last actor takes the freed slot; the actor itself (body, then compound) goes at the end.
  const size_t i = a->index;
  const std::unique_ptr<Actor> owned = std::move(actors[i]);
  // With four actors, destroying index 1 moves actor 3 into slot 1 and rewrites its index. When
  // the last one is destroyed its slot is already empty, so writing an index through it would
  // dereference null.
  if (i + 1 != actors.size()) {
    actors[i] = std::move(actors.back());
    actors[i]->index = i;
  }
  actors.pop_back();
}

void PhysicsWorld::Impl::AddToWorld(Actor& a) {
  if (a.inWorld) return;
  if (a.kind == ActorKind::Kinematic) a.body->forceActivationState(DISABLE_DEACTIVATION);
  dyn->addRigidBody(a.body.get());
  a.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(Actor& a) {
  if (!a.inWorld) return;
  dyn->removeRigidBody(a.body.get());
  a.inWorld = false;
}

// Leaving the world drops the body's proxy and cached pairs, so coming back makes the broadphase
// find and filter them afresh.
void PhysicsWorld::Impl::ReAdd(Actor& a) {
  if (!a.inWorld) return;
  RemoveFromWorld(a);
  AddToWorld(a);
}

void PhysicsWorld::Impl::WakeAround(Actor& a) {
  if (!a.inWorld) return;
  btVector3 lo, hi;
  a.body->getCollisionShape()->getAabb(a.body->getWorldTransform(), lo, hi);
  // The margin also reaches neighbours that rest a hair apart: a box from 0 to 1 queries -0.05 to
  // 1.05.
  const btVector3 m(0.05f, 0.05f, 0.05f);
  WakeCallback cb;
  broadphase->aabbTest(lo - m, hi + m, cb);
}

Pose PhysicsWorld::Impl::ActorPose(const Actor& a) const { return ToPose(a.body->getWorldTransform()); }

Pose PhysicsWorld::Impl::ObjectPose(const BodyRec& b) const {
  // The actor sits at object pose * principal, so the inverse undoes the centre-of-mass offset: a
  // centre at height 2 with an unrotated offset of 0.5 puts the object at 1.5.
  if (b.main && b.main->inWorld) return ToPose(b.main->body->getWorldTransform()) * b.principal.Inverse();
  return TransformPose(b.rb->transform());
}

ColliderRec* PhysicsWorld::Impl::ColliderAt(const Actor& a, int childIndex) const {
  if (a.compound) {
    // Callers may pass -1 when Bullet gives no child index; for a compound that yields nullptr,
    // while a single-shape actor ignores the index.
    if (childIndex < 0 || childIndex >= a.compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderRec*>(a.compound->getChildShape(childIndex)->getUserPointer());
  }
  return a.colliders.empty() ? nullptr : a.colliders[0];
}

// ---- pair rules -------------------------------------------------------------------------------

bool PhysicsWorld::Impl::JointConnected(const BodyRec* a, const BodyRec* b) const {
  // Searching one side is enough, as a body's list holds the joints that name it as A or as B.
  for (const JointRec* j : a->joints)
    if (j->ignoresPair && ((j->a == a && j->b == b) || (j->a == b && j->b == a))) return true;
  return false;
}

bool PhysicsWorld::Impl::Ignored(const ColliderRec* a, const ColliderRec* b) const {
  if (a->ignorePartners.empty() || b->ignorePartners.empty()) return false;
  return ignoredPairs.count(SerialPair(a->serial, b->serial)) > 0;
}

bool PhysicsWorld::Impl::ShouldPair(const Actor& a, const Actor& b) const {
  if (a.owner && a.owner == b.owner) return false;  // colliders of one body never collide
  if (a.colliders.empty() || b.colliders.empty()) return false;
  // Only a's row is read, so the matrix must stay symmetric for the answer not to depend on
  // argument order. The mask keeps the shift within 0 to 31.
  if (!(layerMatrix[a.layer & 31] & (1u << (b.layer & 31)))) return false;
  const bool dynamicSide = a.kind == ActorKind::Dynamic || b.kind == ActorKind::Dynamic;
  // Without a dynamic side, only a trigger pair with at least one kinematic actor passes.
  if (!dynamicSide) {
    const bool trig = a.trigger || b.trigger;
    if (!trig || (a.kind == ActorKind::Static && b.kind == ActorKind::Static)) return false;
  }
  if (a.owner && b.owner && !a.owner->joints.empty() && !b.owner->joints.empty() && JointConnected(a.owner, b.owner))
    return false;
  bool anyIgnore = false;
  for (const ColliderRec* x : a.colliders) anyIgnore |= !x->ignorePartners.empty();
  if (anyIgnore) {
    // The actors are kept apart only if every collider pair is ignored. If one of a compound's two
    // colliders ignores the other actor's, the pair still passes, and SeePair drops the ignored
    // one's events.
    bool all = true;
    for (const ColliderRec* x : a.colliders)
      for (const ColliderRec* y : b.colliders) all = all && Ignored(x, y);
    if (all) return false;
  }
  return true;
}

// Needed after a change to what ShouldPair reads, since pairs already cached are not asked about
// again.
void PhysicsWorld::Impl::RefilterBody(BodyRec* b) {
  if (!b || !b->main) return;
  ReAdd(*b->main);
  for (Actor* s : b->satellites) ReAdd(*s);
}

}  // namespace platform
