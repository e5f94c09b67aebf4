// Ray casts and sphere overlaps (triggers included, layer masks, colliders around the origin
// ignored), and the Physics facade for game code.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <BulletCollision/CollisionShapes/btConvexPointCloudShape.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/GameObject.h"

namespace platform {
namespace {

// Null for an object without an actor, such as the overlap probes below, so callers test the
// result.
Actor* ActorOf(const btCollisionObject* o) { return static_cast<Actor*>(o->getUserPointer()); }

// The & 31 keeps the shift within a 32-bit mask: layer 3 matches mask 8, and layer 33 would count
// as layer 1.
bool LayerIn(const ColliderRec* c, LayerMask mask) { return (mask >> (c->collider->gameObject().layer() & 31)) & 1u; }

// A coarse test for a whole Bullet object: one matching collider lets it through, so the hit
// callbacks check the layer again for the collider actually hit.
bool AnyLayerIn(const btBroadphaseProxy* proxy, LayerMask mask) {
  const Actor* a = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!a) return false;
  for (const ColliderRec* c : a->colliders)
    if (LayerIn(c, mask)) return true;
  return false;
}

/// Point-to-convex distance (GJK); negative or zero when p is inside.
float ConvexDistance(const btConvexShape* shape, const btTransform& pose, Vec3 p, Vec3* closest) {
  btSphereShape point(0);
  btVoronoiSimplexSolver simplex;
  // GJK alone gives no depth once the shapes overlap; this solver supplies it, which is where
  // negative distances come from.
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&point, shape, &simplex, &epa);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = btTransform(btQuaternion::getIdentity(), ToBt(p));
  in.m_transformB = pose;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  // Without a result the point counts as touching: distance 0 and p itself, which callers read as
  // inside.
  if (!out.m_hasResult) {
    if (closest) *closest = p;
    return 0;
  }
  if (closest) *closest = ToVec(out.m_pointInWorld);
  return out.m_distance;
}

/// Bullet's closest-hit ray with the engine's rules (layers, triggers, origin inside).
struct RayCallback : btCollisionWorld::RayResultCallback {
  const PhysicsWorld::Impl* impl;
  LayerMask mask;
  Vec3 origin;
  bool all;
  struct Hit {
    ColliderRec* c;
    btScalar fraction;
    btVector3 normal;
  };
  // Fraction 1 is the far end of the ray; a null collider after the test means nothing was hit.
  Hit best{nullptr, 1, btVector3(0, 0, 0)};
  std::unordered_map<ColliderRec*, Hit> hits;  // RaycastAll: the nearest hit per collider
  RayCallback(const PhysicsWorld::Impl* i, LayerMask m, Vec3 o, bool a) : impl(i), mask(m), origin(o), all(a) {}
  // Replaces Bullet's own group and mask test, so only the layer mask decides which objects the
  // ray is tested against.
  bool needsCollision(btBroadphaseProxy* proxy) const override { return AnyLayerIn(proxy, mask); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const Actor* a = ActorOf(r.m_collisionObject);
    // Returning the current fraction rejects the hit without shortening the ray, so objects behind
    // it can still be found.
    if (!a) return m_closestHitFraction;
    // For a compound shape Bullet puts the child index in the triangle index; a plain convex shape
    // has no shape info and gives -1.
    const int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = impl->ColliderAt(*a, idx);
    // The layer is tested per collider here, since one body may carry several layers. A collider
    // around the origin is passed over and the ray goes on through it.
    if (!c || !LayerIn(c, mask) || impl->ContainsPoint(*c, origin)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // When collecting everything, the closest fraction stays at 1, so Bullet never clips the ray
    // and farther colliders are reported too. A collider hit more than once keeps its smallest
    // fraction.
    if (all) {
      auto it = hits.find(c);
      if (it == hits.end() || r.m_hitFraction < it->second.fraction) hits[c] = {c, r.m_hitFraction, n};
      return m_closestHitFraction;
    }
    // Lowering the fraction makes Bullet drop anything farther, so whatever the order of tests,
    // the last hit accepted is the nearest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = {c, r.m_hitFraction, n};
    return r.m_hitFraction;
  }
};

// Gathers a collider once per contact point, so the list can hold duplicates; the callers sort it
// and remove them.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl* impl;
  const btCollisionObject* probe;
  LayerMask mask;
  std::vector<ColliderRec*> hits;
  OverlapCallback(const PhysicsWorld::Impl* i, const btCollisionObject* p, LayerMask m) : impl(i), probe(p), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return AnyLayerIn(proxy, mask); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;  // contactTest reports near misses too
    // Bullet may pass the probe as either object, and the child index must be taken from the other
    // side.
    const bool probeIs0 = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    const Actor* a = ActorOf(other);
    if (!a) return 0;
    ColliderRec* c = impl->ColliderAt(*a, probeIs0 ? i1 : i0);
    if (c && LayerIn(c, mask)) hits.push_back(c);
    return 0;
  }
};

/// Length of the ray inside the world's bounds (infinite rays are clipped to what exists).
bool ClipToWorld(btDbvtBroadphase& bp, Vec3 o, Vec3 d, float maxDistance, float* length) {
  btVector3 lo, hi;
  bp.getBroadphaseAabb(lo, hi);
  // The extra unit on each side gives a flat or empty world some thickness and keeps surfaces on
  // the boundary within the ray's reach.
  const Vec3 mn = ToVec(lo) - Vec3(1), mx = ToVec(hi) + Vec3(1);
  float t0 = 0, t1 = maxDistance;
  for (int k = 0; k < 3; ++k) {
    // A ray parallel to this pair of planes cannot be divided by d[k]; it either lies between them
    // all the way or misses.
    if (std::fabs(d[k]) < 1e-12f) {
      if (o[k] < mn[k] || o[k] > mx[k]) return false;
      continue;
    }
    // Entry and exit distances for this axis, swapped for a ray that runs backwards. From x = -10
    // along +X with bounds -5 to 5, a = 5 and b = 15, so an infinite ray gets length 15.
    float a = (mn[k] - o[k]) / d[k], b = (mx[k] - o[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  *length = t1;
  // The length runs from the origin to the exit, not from the entry; t0 serves only to reject a
  // miss. A box wholly behind the origin has already failed.
  return t1 > 0;
}

/// Bullet's ray test against round shapes is iterative (about 1e-3 off); spheres are solved exactly
/// and capsule normals taken from the axis.
void Refine(const ColliderRec& c, Vec3 o, Vec3 d, float* distance, Vec3* normal) {
  // Without an actor or shape, Bullet's own values stay as they are.
  if (!c.actor || !c.shape) return;
  const btTransform pose = c.actor->body->getWorldTransform() * ToBt(c.frameInActor);
  const Vec3 centre = ToVec(pose.getOrigin());
  if (c.collider->shape() == Collider::Shape::Sphere) {
    const float r = static_cast<const btSphereShape*>(c.shape.get())->getRadius();
    const Vec3 oc = o - centre;
    // The quadratic for a unit d, so d must be normalised. Origin 0, centre 5 ahead and radius 1
    // give b = -5, cc = 24, disc = 1 and t = 4.
    const float b = glm::dot(oc, d), cc = glm::dot(oc, oc) - r * r, disc = b * b - cc;
    // Bullet's iterative test may report a grazing hit that the exact solution misses; its
    // distance and normal are then kept.
    if (disc < 0) return;
    const float t = -b - std::sqrt(disc);
    if (t < 0) return;
    *distance = t;
    *normal = glm::normalize(o + d * t - centre);
  } else if (c.collider->shape() == Collider::Shape::Capsule) {
    const auto* cap = static_cast<const btCapsuleShape*>(c.shape.get());
    btVector3 axis(0, 0, 0);
    // Half the length of the capsule's inner segment, along whichever local axis it stands on; the
    // two ends become a and b in world space.
    axis[cap->getUpAxis()] = cap->getHalfHeight();
    const Vec3 a = ToVec(pose * -axis), b = ToVec(pose * axis);
    const Vec3 p = o + d * *distance, ab = b - a;
    const float l2 = glm::dot(ab, ab);
    // The nearest point of the segment to the hit. A segment of no length is reduced to one end,
    // which avoids dividing by zero.
    const Vec3 q = l2 > 1e-12f ? a + ab * std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : a;
    // A hit point on the axis itself has no outward direction, so Bullet's normal stays. The
    // capsule's distance is never changed.
    if (glm::length(p - q) > 1e-6f) *normal = glm::normalize(p - q);
  }
}

}  // namespace

// Tests in the shape's own space, so each case needs only local extents. A collider without an
// actor or shape contains nothing.
bool PhysicsWorld::Impl::ContainsPoint(const ColliderRec& c, Vec3 p) const {
  if (!c.actor || !c.shape) return false;
  const btTransform pose = c.actor->body->getWorldTransform() * ToBt(c.frameInActor);
  const Vec3 q = ToVec(pose.invXform(ToBt(p)));
  // A point on the surface counts as inside, so a ray that starts on a collider does not hit that
  // collider.
  constexpr float eps = 1e-5f;
  switch (c.collider->shape()) {
    case Collider::Shape::Box: {
      const Vec3 h = ToVec(static_cast<const btBoxShape*>(c.shape.get())->getHalfExtentsWithMargin());
      return std::fabs(q.x) <= h.x + eps && std::fabs(q.y) <= h.y + eps && std::fabs(q.z) <= h.z + eps;
    }
    case Collider::Shape::Sphere:
      return glm::length(q) <= static_cast<const btSphereShape*>(c.shape.get())->getRadius() + eps;
    case Collider::Shape::Capsule: {
      const auto* cap = static_cast<const btCapsuleShape*>(c.shape.get());
      Vec3 s = q;
      const int a = cap->getUpAxis();
      // The nearest point on the capsule's inner segment. With half height 1 and radius 0.5, a
      // point 1.4 up the axis is clamped to 1, leaving 0.4, so it is inside.
      s[a] = std::clamp(q[a], -cap->getHalfHeight(), cap->getHalfHeight());
      return glm::length(q - s) <= cap->getRadius() + eps;
    }
    case Collider::Shape::Mesh:
      return ConvexDistance(static_cast<const btConvexShape*>(c.shape.get()), pose, p, nullptr) <= eps;
  }
  return false;
}

/// The closest point of the convex hull of `points` (world space) to p; p itself when inside.
Vec3 HullClosestPoint(const std::vector<Vec3>& points, Vec3 p) {
  if (points.empty()) return p;
  std::vector<btVector3> pts;
  pts.reserve(points.size());
  for (Vec3 v : points) pts.push_back(ToBt(v));
  // The shape refers to the caller's array instead of copying it, so pts must outlive hull. The
  // last argument skips the cached bounds, which this distance test does not use.
  btConvexPointCloudShape hull(pts.data(), int(pts.size()), btVector3(1, 1, 1), false);
  // A collision margin would swell the hull and move the closest point off the real surface.
  hull.setMargin(0);
  Vec3 closest;
  const float d = ConvexDistance(&hull, btTransform::getIdentity(), p, &closest);
  return d <= 0 ? p : closest;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask) {
  Impl& m = *impl_;
  // Pending structure changes are applied first, so the query sees colliders added, moved to
  // another body or removed since the last flush.
  m.Flush();
  const float len = glm::length(direction);
  // Written as a negated comparison so that a NaN distance is refused along with zero and negative
  // ones.
  if (len < 1e-12f || !(maxDistance > 0)) return false;
  // With a unit direction, distances come out in world units however long the caller's vector is.
  const Vec3 d = direction / len;
  float dist = 0;
  if (!ClipToWorld(*m.broadphase, origin, d, maxDistance, &dist)) return false;
  const btVector3 from = ToBt(origin), to = ToBt(origin + d * dist);
  RayCallback cb(&m, mask, origin, false);
  m.dyn->rayTest(from, to, cb);
  if (!cb.best.c) return false;
  if (hit) {
    hit->collider = cb.best.c->collider;
    // The fraction is of the clipped ray, not of maxDistance: 0.25 on a ray clipped to 40 is 10.
    hit->distance = cb.best.fraction * dist;
    hit->point = origin + d * hit->distance;
    const Vec3 n = ToVec(cb.best.normal);
    hit->normal = glm::length(n) > 1e-12f ? glm::normalize(n) : -d;
    Refine(*cb.best.c, origin, d, &hit->distance, &hit->normal);
    // Computed again because Refine may have changed the distance.
    hit->point = origin + d * hit->distance;
    hit->rigidbody = cb.best.c->body ? cb.best.c->body->rb : nullptr;
  }
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
  std::vector<RaycastHit> out;
  Impl& m = *impl_;
  m.Flush();
  const float len = glm::length(direction);
  if (len < 1e-12f || !(maxDistance > 0)) return out;
  const Vec3 d = direction / len;
  float dist = 0;
  if (!ClipToWorld(*m.broadphase, origin, d, maxDistance, &dist)) return out;
  RayCallback cb(&m, mask, origin, true);
  m.dyn->rayTest(ToBt(origin), ToBt(origin + d * dist), cb);
  // One entry per collider, in no particular order because the map is unordered. Refine runs
  // before the sort, so the order rests on the final distances.
  for (auto& [c, h] : cb.hits) {
    RaycastHit r;
    r.collider = c->collider;
    r.distance = h.fraction * dist;
    r.point = origin + d * r.distance;
    const Vec3 n = ToVec(h.normal);
    r.normal = glm::length(n) > 1e-12f ? glm::normalize(n) : -d;
    Refine(*c, origin, d, &r.distance, &r.normal);
    r.point = origin + d * r.distance;
    r.rigidbody = c->body ? c->body->rb : nullptr;
    out.push_back(r);
  }
  // Equal distances fall back to the collider's serial, which makes the order repeatable.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->serial() < b.collider->serial();
  });
  return out;
}

// Finds overlaps with Bullet's contact test alone, without the shortcuts OverlapSphere takes. The
// probe is never added to the world; contactTest needs only its shape and pose.
std::vector<Collider*> PhysicsWorld::OverlapSphereByContactTest(Vec3 centre, float radius, LayerMask mask) {
  Impl& m = *impl_;
  m.Flush();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  OverlapCallback cb(&m, &probe, mask);
  m.dyn->contactTest(&probe, cb);
  // Sorting brings duplicates together, as std::unique needs, and gives the result a stable order.
  std::sort(cb.hits.begin(), cb.hits.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
  cb.hits.erase(std::unique(cb.hits.begin(), cb.hits.end()), cb.hits.end());
  std::vector<Collider*> out;
  out.reserve(cb.hits.size());
  for (ColliderRec* c : cb.hits) out.push_back(c->collider);
  return out;
}

namespace {

/// Broadphase candidates of a sphere overlap: the proxies contactTest would test.
struct CandidateCallback : btBroadphaseAabbCallback {
  LayerMask mask;
  std::vector<const btCollisionObject*> found;
  explicit CandidateCallback(LayerMask m) : mask(m) {}
  // Only collects, leaving the shape tests until the broadphase walk is over. The layer filter
  // matches OverlapCallback's, so both overlap routes start from the same objects. Returning true
  // keeps the walk going.
  bool process(const btBroadphaseProxy* proxy) override {
    if (AnyLayerIn(proxy, mask)) found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Unsure is not an answer but a request to let Bullet decide.
enum class Touch { No, Yes, Unsure };

/// Whether a sphere touches one shape, where the answer is clear: boxes and spheres more than a
/// millimetre from the boundary. Bullet's box lies between the box less its margin and the full box.
Touch SphereTouches(const btCollisionShape* shape, const btTransform& pose, const btVector3& centre, float radius) {
  constexpr float kClear = 1e-3f;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto* box = static_cast<const btBoxShape*>(shape);
      const btVector3 p = pose.invXform(centre);
      // Distance from the sphere's centre to a box of half extents h, in the box's space; zero
      // when the centre is inside.
      auto outside = [&](const btVector3& h) {
        const btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                          std::clamp(p.z(), -h.z(), h.z()));
        return (p - q).length();
      };
      // A No needs the full box out of reach and a Yes needs the smaller box within it. For half
      // extent 1, margin 0.04 and radius 0.5, a centre at x = 1.6 is No, 1.4 is Yes, and 1.48
      // falls between the two and is Unsure.
      if (outside(box->getHalfExtentsWithMargin()) > radius + kClear) return Touch::No;
      if (outside(box->getHalfExtentsWithoutMargin()) < radius - kClear) return Touch::Yes;
      return Touch::Unsure;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      // Negative when the probe's centre lies inside the sphere, which then counts as a clear Yes.
      const float d = (pose.getOrigin() - centre).length() - static_cast<const btSphereShape*>(shape)->getRadius();
      if (d > radius + kClear) return Touch::No;
      if (d < radius - kClear) return Touch::Yes;
      return Touch::Unsure;
    }
    default: {
      // For other shapes only the bounding box is known cheaply. It can rule a touch out but never
      // prove one, so this case has no Yes.
      btVector3 lo, hi;
      shape->getAabb(pose, lo, hi);
      const btVector3 q(std::clamp(centre.x(), lo.x(), hi.x()), std::clamp(centre.y(), lo.y(), hi.y()),
                        std::clamp(centre.z(), lo.z(), hi.z()));
      return (q - centre).length() > radius + kClear ? Touch::No : Touch::Unsure;
    }
  }
}

}  // namespace

// Bullet's contact test runs a collision algorithm per candidate (for compound bodies, per child),
// which dominates when a blast reaches many shards. Boxes and spheres clearly in or out are settled
// here; a candidate with any unclear shape gets Bullet's own pair test, so the answer is Bullet's.
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask) {
  Impl& m = *impl_;
  m.Flush();
  // The same floor as in the contact-test version, so a zero or negative radius still makes a tiny
  // sphere. The shape and the quick tests must share this value.
  const float r = std::max(radius, 1e-4f);
  btSphereShape sphere(r);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  const btVector3 c = ToBt(centre);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
  btVector3 lo, hi;
  sphere.getAabb(probe.getWorldTransform(), lo, hi);
  CandidateCallback candidates(mask);
  m.broadphase->aabbTest(lo, hi, candidates);

  OverlapCallback exact(&m, &probe, mask);
  std::vector<ColliderRec*> hits;
  // Holds the clear hits of one candidate until all its shapes are settled; they count only if
  // none was unsure.
  std::vector<ColliderRec*> mine;
  for (const btCollisionObject* o : candidates.found) {
    const Actor* a = ActorOf(o);
    if (!a) continue;
    mine.clear();
    bool unsure = false;
    const btCollisionShape* shape = o->getCollisionShape();
    // In a compound the child index names the collider; a single shape is looked up with -1
    // instead.
    if (a->compound && shape == a->compound.get()) {
      // One unsure child sends the whole object to Bullet, so the remaining children need no test.
      for (int i = 0; i < a->compound->getNumChildShapes() && !unsure; ++i) {
        const Touch t = SphereTouches(a->compound->getChildShape(i),
                                      o->getWorldTransform() * a->compound->getChildTransform(i), c, r);
        if (t == Touch::Unsure) unsure = true;
        if (t == Touch::Yes)
          if (ColliderRec* rec = m.ColliderAt(*a, i); rec && LayerIn(rec, mask)) mine.push_back(rec);
      }
    } else {
      const Touch t = SphereTouches(shape, o->getWorldTransform(), c, r);
      if (t == Touch::Unsure) unsure = true;
      if (t == Touch::Yes)
        if (ColliderRec* rec = m.ColliderAt(*a, -1); rec && LayerIn(rec, mask)) mine.push_back(rec);
    }
    if (unsure) {
      exact.hits.clear();
      // Bullet takes a non-const object here. Its answer replaces the quick one for the whole
      // candidate, so mine is dropped and not merged.
      m.dyn->contactPairTest(&probe, const_cast<btCollisionObject*>(o), exact);
      hits.insert(hits.end(), exact.hits.begin(), exact.hits.end());
    } else {
      hits.insert(hits.end(), mine.begin(), mine.end());
    }
  }
  std::sort(hits.begin(), hits.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  std::vector<Collider*> out;
  out.reserve(hits.size());
  for (ColliderRec* rec : hits) out.push_back(rec->collider);
  return out;
}

// ---- RaycastHit -----------------------------------------------------------------------------

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

// A hit on a child collider gives the body's transform, while gameObject() gives the collider's
// own object.
Transform* RaycastHit::transform() const {
  if (rigidbody) return &rigidbody->transform();
  return collider ? &collider->transform() : nullptr;
}

// ---- Physics facade -------------------------------------------------------------------------

namespace {
// Looked up on each call and not cached, so the facade follows whichever world is current.
PhysicsWorld& Current() { return World::Current().Get<PhysicsWorld>(); }
}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask) {
  return Current().Raycast(origin, direction, &hit, maxDistance, mask);
}
// A null hit skips the work of filling in the point, normal and body.
bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
  return Current().Raycast(origin, direction, nullptr, maxDistance, mask);
}
std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
  return Current().RaycastAll(origin, direction, maxDistance, mask);
}
std::vector<Collider*> Physics::OverlapSphere(Vec3 centre, float radius, LayerMask mask) {
  return Current().OverlapSphere(centre, radius, mask);
}
Vec3 Physics::gravity() { return Current().gravity(); }
void Physics::SetGravity(Vec3 g) { Current().SetGravity(g); }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { Current().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return Current().GetIgnoreLayerCollision(a, b); }
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) { Current().IgnoreCollision(a, b, ignore); }

}  // namespace platform
