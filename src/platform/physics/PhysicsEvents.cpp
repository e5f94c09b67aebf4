// Contact and trigger events: diffed from Bullet's manifolds (plus swept tests for continuous
// bodies) after each step, then delivered to behaviours — triggers first, then contacts.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
/// Solid points up to this separation count as touching (plain shapes keep near points).
constexpr float kSolidSlop = 0.005f;
/// A solid pair ends only after missing this many steps in a row (rolling contacts flicker).
constexpr uint32_t kSolidExitGrace = 2;
/// A trigger pair ends at its first missing step.
constexpr uint32_t kTriggerExitGrace = 1;

Actor* ActorOf(const btCollisionObject* o) { return static_cast<Actor*>(o->getUserPointer()); }

/// Every trigger (or, for a trigger mover, every collider) that a continuous body's shape sweeps
/// through between its pose before and after the step.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld::Impl* impl;
  const Actor* self;
  std::vector<ColliderRec*> hits;
  SweepCallback(const PhysicsWorld::Impl* i, const Actor* s) : impl(i), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Actor* a = ActorOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!a || a == self) return false;
    if (!self->trigger && !a->trigger) return false;  // solid against solid: Bullet's own CCD
    return impl->ShouldPair(*self, *a);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    if (const Actor* a = ActorOf(r.m_hitCollisionObject)) {
      const int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      if (ColliderRec* c = impl->ColliderAt(*a, idx)) hits.push_back(c);
    }
    return m_closestHitFraction;  // keep going: every hit along the path counts
  }
};

/// The proxies in a swept box that the sweep's own filter accepts.
struct SweepCandidates : btBroadphaseAabbCallback {
  const SweepCallback& filter;
  std::vector<btCollisionObject*>& out;
  SweepCandidates(const SweepCallback& f, std::vector<btCollisionObject*>& o) : filter(f), out(o) {}
  bool process(const btBroadphaseProxy* proxy) override {
    if (filter.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
      out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

Vec3 PointVelocity(const BodyRec* b, Vec3 p) {
  if (!b) return Vec3(0);
  return b->preV + glm::cross(b->preW, p - b->preCom);
}

void DeliverTo(GameObject* receiver, const std::function<void(Behaviour&)>& fn) {
  if (!receiver->activeInHierarchy()) return;  // inactive objects get no callbacks at all
  std::vector<Behaviour*> targets;             // a snapshot: handlers may add components
  for (auto& c : receiver->components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.push_back(b);
  for (Behaviour* b : targets) {
    try {
      fn(*b);
    } catch (const std::exception& e) {
      Log::Error("physics event handler on '" + receiver->name() + "' failed: " + e.what());
    }
  }
}
}  // namespace

void PhysicsWorld::Impl::SeePair(ColliderRec* x, ColliderRec* y, bool trigger, btPersistentManifold* m) {
  if (x == y) return;
  if (x->serial > y->serial) std::swap(x, y);
  if (Ignored(x, y)) return;
  const PairKey key{x, y, trigger};
  auto [it, inserted] = pairs.try_emplace(key);
  it->second.lastSeen = stepSerial;
  it->second.missing = 0;
  if (inserted) enters.push_back({key, m});
}

void PhysicsWorld::Impl::PurgePairs(ColliderRec* c) {
  std::erase_if(pairs, [c](const auto& kv) { return kv.first.a == c || kv.first.b == c; });
  std::erase_if(enters, [c](const Enter& e) { return e.key.a == c || e.key.b == c; });
}

void PhysicsWorld::Impl::Sweep(BodyRec& b) {
  Actor& m = *b.main;
  if (!m.inWorld) return;
  const Pose post = ToPose(m.body->getWorldTransform());
  if (glm::length(post.p - b.prePose.p) <= b.ccdRadius) return;  // discrete tests cannot miss
  for (ColliderRec* c : m.colliders) {
    if (!c->shape || !c->shape->isConvex()) continue;
    const auto* shape = static_cast<const btConvexShape*>(c->shape.get());
    const btTransform from = ToBt(b.prePose * c->frameInActor), to = ToBt(post * c->frameInActor);
    // What convexSweepTest does, with the broadphase asked for the swept box instead of walking a
    // fattened ray: most sweeps pass no trigger at all and end here, and the others test the same
    // candidates (a superset of the ray's) with the same exact query.
    btVector3 linVel, angVel;
    btTransformUtil::calculateVelocity(from, to, 1.0f, linVel, angVel);
    btTransform rotation = btTransform::getIdentity();
    rotation.setRotation(from.getRotation());
    btVector3 castMin, castMax;
    shape->calculateTemporalAabb(rotation, btVector3(0, 0, 0), angVel, 1.0f, castMin, castMax);
    SweepCallback cb(this, &m);
    sweepCandidates.clear();
    SweepCandidates candidates(cb, sweepCandidates);
    btVector3 lo = from.getOrigin(), hi = from.getOrigin();
    lo.setMin(to.getOrigin());
    hi.setMax(to.getOrigin());
    broadphase->aabbTest(lo + castMin, hi + castMax, candidates);
    for (btCollisionObject* o : sweepCandidates)
      btCollisionWorld::objectQuerySingle(shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0);
    for (ColliderRec* hit : cb.hits) SeePair(c, hit, true, nullptr);
  }
}

void PhysicsWorld::Impl::CollectEvents() {
  ++stepSerial;
  enters.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int nc = m->getNumContacts();
    if (nc == 0) continue;  // a manifold exists as soon as fattened AABBs overlap
    Actor* a0 = ActorOf(m->getBody0());
    Actor* a1 = ActorOf(m->getBody1());
    if (!a0 || !a1) continue;
    const bool trig = a0->trigger || a1->trigger;
    if (!trig && a0->kind != ActorKind::Dynamic && a1->kind != ActorKind::Dynamic) continue;
    const float limit = trig ? 0.0f : kSolidSlop;
    for (int j = 0; j < nc; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > limit) continue;
      ColliderRec* c0 = ColliderAt(*a0, p.m_index0);
      ColliderRec* c1 = ColliderAt(*a1, p.m_index1);
      if (c0 && c1) SeePair(c0, c1, trig, m);
    }
    // Trigger points gain nothing from persistence and would go stale (notes §4).
    if (trig) m->clearManifold();
  }
  for (BodyRec* b : dynamicOrder)
    if (b->ccd) Sweep(*b);

  for (auto it = pairs.begin(); it != pairs.end();) {
    PairState& st = it->second;
    if (st.lastSeen == stepSerial) {
      ++it;
      continue;
    }
    const PairKey& k = it->first;
    const Actor* x = k.a->actor;
    const Actor* y = k.b->actor;
    if (x && y && x->inWorld && y->inWorld && !x->body->isActive() && !y->body->isActive()) {
      st.lastSeen = stepSerial;  // both asleep: Bullet does not test them, the touch goes on
      ++it;
      continue;
    }
    if (++st.missing >= (k.trigger ? kTriggerExitGrace : kSolidExitGrace))
      it = pairs.erase(it);
    else
      ++it;
  }

  // Build every delivery now: handlers may change physics (and free manifolds) as they run.
  std::sort(enters.begin(), enters.end(), [](const Enter& p, const Enter& q) {
    if (p.key.trigger != q.key.trigger) return p.key.trigger;
    if (p.key.a->serial != q.key.a->serial) return p.key.a->serial < q.key.a->serial;
    return p.key.b->serial < q.key.b->serial;
  });
  for (const Enter& e : enters) {
    ColliderRec* ra = e.key.a;
    ColliderRec* rb = e.key.b;
    Collider* ca = ra->collider;
    Collider* cb = rb->collider;
    BodyRec* ba = ra->body;
    BodyRec* bb = rb->body;
    if (e.key.trigger) {
      auto side = [&](Collider* self, BodyRec* body, Collider* other) {
        GameObject* own = &self->gameObject();
        triggerOut.push_back({own, other});
        if (body && &body->rb->gameObject() != own) triggerOut.push_back({&body->rb->gameObject(), other});
      };
      side(ca, ba, cb);
      side(cb, bb, ca);
      ++stats.triggerEvents;
      continue;
    }
    btPersistentManifold* m = e.manifold;
    if (!m || !ra->actor || !rb->actor) continue;
    const bool aIs0 = m->getBody0() == ra->actor->body.get();
    Actor* a0 = ActorOf(m->getBody0());
    Actor* a1 = ActorOf(m->getBody1());
    Collision forA, forB;
    float deepest = 1e30f;
    Vec3 mid(0);
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > kSolidSlop) continue;
      ColliderRec* c0 = ColliderAt(*a0, p.m_index0);
      ColliderRec* c1 = ColliderAt(*a1, p.m_index1);
      if (!((c0 == ra && c1 == rb) || (c0 == rb && c1 == ra))) continue;
      const Vec3 onA = ToVec(p.getPositionWorldOnA()), onB = ToVec(p.getPositionWorldOnB());
      const Vec3 nB = ToVec(p.m_normalWorldOnB);  // points from body1 towards body0
      // Seen from each receiver: the point lies on the other collider, the normal points from the
      // other collider towards the receiver.
      forA.contacts.push_back({aIs0 ? onB : onA, aIs0 ? nB : -nB, p.getDistance(), ca, cb});
      forB.contacts.push_back({aIs0 ? onA : onB, aIs0 ? -nB : nB, p.getDistance(), cb, ca});
      if (p.getDistance() < deepest) {
        deepest = p.getDistance();
        mid = 0.5f * (onA + onB);
      }
    }
    if (forA.contacts.empty()) continue;
    const Vec3 va = PointVelocity(ba, mid), vb = PointVelocity(bb, mid);
    auto fill = [](Collision& c, Collider* other, BodyRec* ob, Vec3 rel) {
      c.collider = other;
      c.rigidbody = ob ? ob->rb : nullptr;
      c.gameObject = ob ? &ob->rb->gameObject() : &other->gameObject();
      c.transform = &c.gameObject->transform();
      c.relativeVelocity = rel;
    };
    fill(forA, cb, bb, vb - va);
    fill(forB, ca, ba, va - vb);
    GameObject* recvA = ba ? &ba->rb->gameObject() : &ca->gameObject();
    GameObject* recvB = bb ? &bb->rb->gameObject() : &cb->gameObject();
    contactOut.push_back({recvA, std::move(forA)});
    contactOut.push_back({recvB, std::move(forB)});
    ++stats.contactEvents;
  }
  enters.clear();
}

void PhysicsWorld::Impl::Deliver() {
  // Swapped with reused lists (no allocation per step); a handler's own step cannot nest here.
  std::vector<TriggerDelivery>& triggers = triggerScratch;
  triggers.swap(triggerOut);
  std::vector<ContactDelivery>& contacts = contactScratch;
  contacts.swap(contactOut);
  for (const TriggerDelivery& d : triggers) {
    Collider* other = d.other;
    DeliverTo(d.receiver, [other](Behaviour& b) { b.OnTriggerEnter(*other); });
  }
  for (const ContactDelivery& d : contacts) {
    const Collision& c = d.collision;
    DeliverTo(d.receiver, [&c](Behaviour& b) { b.OnCollisionEnter(c); });
  }
  triggers.clear();
  contacts.clear();
}

}  // namespace platform
