// The physics module on Bullet: the Bullet world and its teardown, the PhysicsWorld API, and the
// registration of the components. Structure, joints, the step, events and queries have files of
// their own (see README.md).
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace platform {
namespace {

// Replaces Bullet's default product of the two frictions with their mean: 0.4 against 0.8 gives
// 0.6, where the product would give 0.32.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
// The mean again: a restitution of 1 against 0 gives 0.5, so a bouncy body still bounces off a
// surface that has none.
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// The cast relies on the world user info being the Impl pointer that the constructor hands to
// setInternalTickCallback.
void PreTickThunk(btDynamicsWorld* w, btScalar dt) {
  static_cast<PhysicsWorld::Impl*>(w->getWorldUserInfo())->PreTick(float(dt));
}
}  // namespace

/// Bullet's discrete world without predictive (speculative) contacts: a CCD body is stopped at the
/// time of impact and the contact is solved in the next step, so the contact event still sees the
/// velocity of the impact.
class EngineDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void createPredictiveContacts(btScalar) override {}
};

/// The one pair filter: body kinds, the layer matrix, joints and ignored pairs (notes §0).
struct PairFilter : btOverlapFilterCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  // The pair cache asks this when two bounding boxes start to overlap, not again while the pair
  // lasts. A rule that changes later therefore needs ReAdd on the actors it touches.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<Actor*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* b = static_cast<Actor*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    // An object without an Actor behind it is not subject to the rules and pairs with everything.
    if (!a || !b) return true;
    return impl->ShouldPair(*a, *b);
  }
};

// ---- Impl: construction and teardown ----------------------------------------------------------

PhysicsWorld::Impl::Impl(World& w) : world(w) {
  // Built in order of dependence: the dispatcher takes the configuration, and the world takes raw
  // pointers to all four, so each of them must outlive dyn.
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dyn = std::make_unique<EngineDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  filter = std::make_unique<PairFilter>();
  filter->impl = this;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  // The last argument selects the pre-tick, so PreTick runs before Bullet simulates a substep. The
  // call also stores this as the world user info that PreTickThunk reads.
  dyn->setInternalTickCallback(&PreTickThunk, this, true);
  dyn->getSolverInfo().m_splitImpulsePenetrationThreshold = kSplitImpulseThreshold;
  dyn->setForceUpdateAllAabbs(false);  // static and sleeping objects get updateSingleAabb when moved
  dyn->setGravity(ToBt(gravity));
  emptyShape = std::make_unique<btEmptyShape>();
  // Bit b of row a means that layers a and b pair. All bits set lets every layer pair and makes
  // the matrix symmetric from the start, which IgnoreLayerCollision keeps up.
  for (auto& row : layerMatrix) row = 0xffffffffu;
  // Both callbacks are Bullet globals, shared by every world in the process. Each Impl installs
  // the same functions, so creating several worlds changes nothing.
  gCalculateCombinedFrictionCallback = &AverageFriction;
  gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

PhysicsWorld::Impl::~Impl() {
  // Constraints leave the world before the bodies they tie, and every body leaves before anything
  // is freed; the members then go in reverse declaration order (see PhysicsInternal.h).
  for (const auto& j : joints) {
    DestroyConstraint(*j);
    j->joint->rec_ = nullptr;
    j->joint->physics_ = nullptr;
  }
  for (const auto& a : actors) RemoveFromWorld(*a);
  for (const auto& c : colliders) {
    c->collider->rec_ = nullptr;
    c->collider->physics_ = nullptr;
  }
  for (const auto& b : bodies) {
    // A component can outlive the world. Rigidbody tests physics_ before it calls in, its
    // destructor included, so a null here keeps it from reaching a freed world.
    b->rb->rec_ = nullptr;
    b->rb->physics_ = nullptr;
  }
}

// ---- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float dt) {
  // A zero or negative dt skips the whole step, so structure changes and queued forces wait for
  // the next positive one.
  if (dt <= 0) return;
  impl_->Step(dt);
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->dyn->setGravity(ToBt(g));
  for (const auto& b : impl_->bodies)
    if (b->main) {
      // Bullet's setGravity passes the new value only to bodies that are awake, so each live body
      // gets its settings again. It is then woken, because a sleeping one would stay at rest under
      // the new gravity.
      impl_->ApplyBodySettings(*b);
      b->main->body->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Layers wrap into 0..31, which keeps the shifts and row indices in range: 33 acts as 1 and -1
  // as 31.
  a &= 31;
  b &= 31;
  const uint32_t before = impl_->layerMatrix[a];
  if (ignore) {
    // Both halves are written to keep the matrix symmetric: for layers 3 and 5, row 3 loses bit 5
    // and row 5 loses bit 3.
    impl_->layerMatrix[a] &= ~(1u << b);
    impl_->layerMatrix[b] &= ~(1u << a);
  } else {
    impl_->layerMatrix[a] |= 1u << b;
    impl_->layerMatrix[b] |= 1u << a;
  }
  // Comparing row a is enough, since by symmetry row b changes exactly when row a does. A call
  // that changes nothing avoids re-adding every actor.
  if (before != impl_->layerMatrix[a])
    for (const auto& act : impl_->actors) impl_->ReAdd(*act);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  return !(impl_->layerMatrix[a & 31] & (1u << (b & 31)));
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  ColliderRec* ra = a.rec_;
  ColliderRec* rb = b.rec_;
  // Colliders that are not registered, and a collider paired with itself, are left alone without
  // an error.
  if (!ra || !rb || ra == rb) return;
  const uint64_t key = SerialPair(ra->serial, rb->serial);
  const bool had = impl_->ignoredPairs.count(key) > 0;
  // Returning when nothing changes also keeps the partner lists free of duplicates.
  if (had == ignore) return;
  if (ignore) {
    impl_->ignoredPairs.insert(key);
    // The pair is recorded twice: as a key in the set, and in each record's list, so that
    // Unregister finds its keys without searching the whole set.
    ra->ignorePartners.push_back(rb);
    rb->ignorePartners.push_back(ra);
  } else {
    impl_->ignoredPairs.erase(key);
    std::erase(ra->ignorePartners, rb);
    std::erase(rb->ignorePartners, ra);
  }
  if (ra->actor) impl_->ReAdd(*ra->actor);
  if (rb->actor) impl_->ReAdd(*rb->actor);
}

void PhysicsWorld::SyncStructure() { impl_->Flush(); }

PhysicsWorld::Stats PhysicsWorld::stats() const {
  // Starts from a copy of the running counters. The counts below are added to that copy, so
  // calling this does not alter the stored values.
  Stats s = impl_->stats;
  for (const auto& a : impl_->actors) {
    if (!a->inWorld) continue;
    // Tested first so that a satellite is counted once, and not also as static, kinematic or
    // dynamic.
    if (a->satellite)
      ++s.triggerSatellites;
    else if (!a->owner)
      ++s.staticActors;
    else if (a->kind == ActorKind::Dynamic)
      ++s.dynamicBodies;
    else
      ++s.kinematicBodies;
  }
  s.constraints = impl_->dyn->getNumConstraints();
  s.manifolds = impl_->dispatcher->getNumManifolds();
  s.activePairs = impl_->pairs.size();
  return s;
}

// ---- registration (called by the components) ---------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
  // The list owns the record and the collider keeps a raw pointer. The record is a separate
  // allocation, so that pointer stays valid when the vector grows.
  auto r = std::make_unique<ColliderRec>();
  r->collider = &c;
  // Colliders and bodies draw from one counter, so their serials never coincide.
  r->serial = ++impl_->nextSerial;
  c.rec_ = r.get();
  c.serial_ = r->serial;
  impl_->colliders.push_back(std::move(r));
  // Must follow the assignment of rec_, because MarkDirty returns at once when there is no record.
  MarkDirty(c);
}

void PhysicsWorld::Unregister(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  Impl& m = *impl_;
  m.DetachCollider(*r);
  m.PurgePairs(r);
  std::erase(m.dirtyColliders, r);
  // Holds the record until the function returns, since the loop below still reads its serial and
  // partners.
  const std::unique_ptr<ColliderRec> owned = TakeOut(m.colliders, r);
  // Partners keep raw pointers to this record, so each must drop its entry before the record is
  // freed.
  for (ColliderRec* o : r->ignorePartners) {
    m.ignoredPairs.erase(SerialPair(o->serial, r->serial));
    std::erase(o->ignorePartners, r);
  }
  c.rec_ = nullptr;
}

void PhysicsWorld::MarkDirty(Collider& c) {
  ColliderRec* r = c.rec_;
  // The flag means that the record is already queued, so several changes before a flush add only
  // one entry.
  if (!r || r->dirty) return;
  r->dirty = true;
  impl_->dirtyColliders.push_back(r);
}

void PhysicsWorld::Register(Rigidbody& b) {
  auto r = std::make_unique<BodyRec>();
  r->rb = &b;
  r->serial = ++impl_->nextSerial;
  b.rec_ = r.get();
  impl_->bodies.push_back(std::move(r));
  MarkDirty(b);
}

void PhysicsWorld::Unregister(Rigidbody& b) {
  BodyRec* r = b.rec_;
  if (!r) return;
  Impl& m = *impl_;
  // Copied first, so the loop below does not depend on what DestroyBodyActors does to the body's
  // own list.
  std::vector<ColliderRec*> mine = r->colliders;
  m.DestroyBodyActors(*r);
  // The colliders outlive their body. Marking them dirty lets the next flush find them a new owner
  // or make them static.
  for (ColliderRec* c : mine) MarkDirty(*c->collider);
  // Joints point at body records directly. The side that named this body is cleared before the
  // record goes, and the joint is marked to be worked out again.
  for (JointRec* j : r->joints) {
    if (j->a == r) j->a = nullptr;
    if (j->b == r) j->b = nullptr;
    j->dirty = true;
    m.jointsDirty = true;
  }
  // These three lists hold raw pointers too and must forget the record before TakeOut ends its
  // ownership.
  std::erase(m.dirtyBodies, r);
  std::erase(m.forceQueue, r);
  std::erase(m.dynamicOrder, r);
  const std::unique_ptr<BodyRec> owned = TakeOut(m.bodies, r);
  m.orderDirty = true;
  b.rec_ = nullptr;
}

void PhysicsWorld::MarkDirty(Rigidbody& b) {
  BodyRec* r = b.rec_;
  if (!r || r->dirty) return;
  r->dirty = true;
  impl_->dirtyBodies.push_back(r);
}

void PhysicsWorld::Register(Joint& j) {
  auto r = std::make_unique<JointRec>();
  r->joint = &j;
  j.rec_ = r.get();
  impl_->joints.push_back(std::move(r));
  impl_->jointsDirty = true;
}

void PhysicsWorld::Unregister(Joint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  Impl& m = *impl_;
  // The constraint goes first, while the joint record still names both of its bodies.
  m.DestroyConstraint(*r);
  BodyRec* a = r->a;
  const bool ignored = r->ignoresPair;
  if (r->a) std::erase(r->a->joints, r);
  if (r->b) std::erase(r->b->joints, r);
  const std::unique_ptr<JointRec> owned = TakeOut(m.joints, r);
  j.rec_ = nullptr;
  // Comes last, when the joint is gone from the bodies and the list, so it no longer counts when
  // the pairs are filtered again.
  if (ignored) m.RefilterBody(a);
}

void PhysicsWorld::MarkDirty(Joint& j) {
  if (!j.rec_) return;
  // Joints have no dirty queue: each record carries a flag, and jointsDirty tells the world that
  // at least one is set.
  j.rec_->dirty = true;
  impl_->jointsDirty = true;
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b || !b->main) return;
  Impl& m = *impl_;
  const ActorKind want = rb.isKinematic() ? ActorKind::Kinematic : ActorKind::Dynamic;
  // A change between kinematic and dynamic goes through SetKind. Other settings are applied in
  // place, and a dynamic body is woken so that, for example, gravity switched on takes effect
  // while it sleeps.
  if (want != b->main->kind) {
    m.SetKind(*b->main, want);
  } else {
    m.ApplyBodySettings(*b);
    if (want == ActorKind::Dynamic) b->main->body->activate(true);
  }
}

void PhysicsWorld::QueueForces(Rigidbody& b) {
  // queued_ is set together with the push, so many AddForce calls before a step give one queue
  // entry.
  if (!b.rec_ || b.queued_) return;
  b.queued_ = true;
  impl_->forceQueue.push_back(b.rec_);
}

}  // namespace platform
