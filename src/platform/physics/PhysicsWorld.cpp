// The physics module on Bullet: structure (which collider lives in which Bullet object), pose
// synchronisation with transforms, the fixed step with forces and damping, and joints.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

// ---- tuning (decided once, see PHYSICS_NOTES.md) --------------------------------------------
namespace {
constexpr float kSplitImpulseThreshold = -0.005f;  // notes §5: small rebound, stable stacks
constexpr float kSleepLinear = 0.1f;               // units/s below which a body may fall asleep
constexpr float kSleepAngular = 0.1f;              // rad/s
constexpr float kHullMargin = 0.005f;              // notes §3: hull margins grow the hull outwards
constexpr float kBoxMargin = 0.04f;                // Bullet's default, reduced for small boxes
constexpr int kJointIterations = 20;               // notes §9: halves ragdoll joint drift

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

Pose TransformPose(const Transform& t) { return {t.position(), t.rotation()}; }

/// Frame and scale of `obj`'s local space (shifted to `centre`) relative to the rigid pose `base`.
void RelativeFrame(const Pose& base, const GameObject& obj, Vec3 centre, Pose* frame, Vec3* scale) {
  const Mat4 rel = glm::mat4_cast(glm::conjugate(base.q)) * glm::translate(Mat4(1.0f), -base.p) *
                   obj.transform().localToWorld();
  Vec3 c[3] = {Vec3(rel[0]), Vec3(rel[1]), Vec3(rel[2])};
  Vec3 s(glm::length(c[0]), glm::length(c[1]), glm::length(c[2]));
  const Vec3 unit[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  for (int i = 0; i < 3; ++i) c[i] = s[i] > 1e-12f ? c[i] / s[i] : unit[i];
  if (glm::dot(glm::cross(c[0], c[1]), c[2]) < 0) {  // mirrored: keep a proper rotation
    s.x = -s.x;
    c[0] = -c[0];
  }
  Mat3 r;
  r[0] = c[0];
  r[1] = c[1];
  r[2] = c[2];
  frame->q = glm::normalize(glm::quat_cast(r));
  frame->p = Vec3(rel * Vec4(centre, 1.0f));
  *scale = s;
}

bool SamePose(const Pose& a, const Pose& b) {
  return glm::length(a.p - b.p) < 1e-5f && std::fabs(glm::dot(a.q, b.q)) > 1.0f - 1e-7f;
}

Vec3 ShapeCentre(const Collider& c) {
  switch (c.shape()) {
    case Collider::Shape::Box: return static_cast<const BoxCollider&>(c).center();
    case Collider::Shape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case Collider::Shape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    case Collider::Shape::Mesh: return Vec3(0);
  }
  return Vec3(0);
}

/// Principal moments of a capsule (cylinder of length h plus two hemispheres) along axis `a`.
btVector3 CapsuleInertia(float mass, float r, float h, int a) {
  const float vc = kPi * r * r * h, vs = 4.0f / 3.0f * kPi * r * r * r;
  const float mc = mass * vc / (vc + vs), ms = mass * vs / (vc + vs);
  const float iAxis = mc * r * r / 2 + ms * 2 * r * r / 5;
  const float iPerp = mc * (h * h / 12 + r * r / 4) + ms * (2 * r * r / 5 + h * h / 4 + 3 * h * r / 8);
  btVector3 out(iPerp, iPerp, iPerp);
  out[a] = iAxis;
  return out;
}

btVector3 LocalInertia(const ColliderRec& c, float mass) {
  const btCollisionShape* s = c.shape;
  if (c.collider->shape() == Collider::Shape::Capsule) {
    const auto* cap = static_cast<const btCapsuleShape*>(s);
    return CapsuleInertia(mass, cap->getRadius(), 2 * cap->getHalfHeight(), cap->getUpAxis());
  }
  btVector3 inertia(0, 0, 0);
  s->calculateLocalInertia(mass, inertia);
  return inertia;
}

struct WakeCallback : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (auto* a = static_cast<Actor*>(o->getUserPointer()); a && a->kind == ActorKind::Dynamic)
      o->activate(true);
    return true;
  }
};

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
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<Actor*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* b = static_cast<Actor*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    if (!a || !b) return true;
    return impl->ShouldPair(*a, *b);
  }
};

// ---- Impl: construction ---------------------------------------------------------------------

PhysicsWorld::Impl::Impl(World& w) : world(w) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dyn = std::make_unique<EngineDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  filter = std::make_unique<PairFilter>();
  filter->impl = this;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  dyn->setInternalTickCallback(&PreTickThunk, this, true);
  dyn->getSolverInfo().m_splitImpulsePenetrationThreshold = kSplitImpulseThreshold;
  dyn->setForceUpdateAllAabbs(false);  // static and sleeping objects get updateSingleAabb when moved
  dyn->setGravity(ToBt(gravity));
  emptyShape = std::make_unique<btEmptyShape>();
  for (auto& row : layerMatrix) row = 0xffffffffu;
  gCalculateCombinedFrictionCallback = &AverageFriction;
  gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

PhysicsWorld::Impl::~Impl() {
  for (JointRec* j : joints) {
    DestroyConstraint(*j);
    j->joint->rec_ = nullptr;
    j->joint->physics_ = nullptr;
    delete j;
  }
  for (Actor* a : std::vector<Actor*>(actors)) DestroyActor(a);
  for (ColliderRec* c : colliders) {
    c->collider->rec_ = nullptr;
    c->collider->physics_ = nullptr;
    delete c->shape;
    delete c;
  }
  for (BodyRec* b : bodies) {
    b->rb->rec_ = nullptr;
    b->rb->physics_ = nullptr;
    delete b;
  }
  dyn.reset();
}

// ---- actors ---------------------------------------------------------------------------------

Actor* PhysicsWorld::Impl::NewActor() {
  auto* a = new Actor;
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, emptyShape.get(), btVector3(0, 0, 0));
  info.m_linearSleepingThreshold = kSleepLinear;
  info.m_angularSleepingThreshold = kSleepAngular;
  a->body = new btRigidBody(info);
  a->body->setUserPointer(a);
  a->body->setFlags(a->body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  a->index = actors.size();
  actors.push_back(a);
  return a;
}

void PhysicsWorld::Impl::DestroyActor(Actor* a) {
  if (a->inWorld) {
    if (a->kind != ActorKind::Dynamic) WakeAround(*a);
    RemoveFromWorld(*a);
  }
  delete a->body;
  a->compound.reset();
  Actor* last = actors.back();
  actors[a->index] = last;
  last->index = a->index;
  actors.pop_back();
  delete a;
}

void PhysicsWorld::Impl::AddToWorld(Actor& a) {
  if (a.inWorld) return;
  if (a.kind == ActorKind::Kinematic) a.body->forceActivationState(DISABLE_DEACTIVATION);
  dyn->addRigidBody(a.body);
  a.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(Actor& a) {
  if (!a.inWorld) return;
  dyn->removeRigidBody(a.body);
  a.inWorld = false;
}

void PhysicsWorld::Impl::ReAdd(Actor& a) {
  if (!a.inWorld) return;
  RemoveFromWorld(a);
  AddToWorld(a);
}

void PhysicsWorld::Impl::WakeAround(Actor& a) {
  if (!a.inWorld) return;
  btVector3 lo, hi;
  a.body->getCollisionShape()->getAabb(a.body->getWorldTransform(), lo, hi);
  const btVector3 m(0.05f, 0.05f, 0.05f);
  WakeCallback cb;
  broadphase->aabbTest(lo - m, hi + m, cb);
}

Pose PhysicsWorld::Impl::ActorPose(const Actor& a) const { return ToPose(a.body->getWorldTransform()); }

Pose PhysicsWorld::Impl::ObjectPose(const BodyRec& b) const {
  if (b.main && b.main->inWorld) return ToPose(b.main->body->getWorldTransform()) * b.principal.Inverse();
  return TransformPose(b.rb->transform());
}

ColliderRec* PhysicsWorld::Impl::ColliderAt(const Actor& a, int childIndex) const {
  if (a.compound) {
    if (childIndex < 0 || childIndex >= a.compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderRec*>(a.compound->getChildShape(childIndex)->getUserPointer());
  }
  return a.colliders.empty() ? nullptr : a.colliders[0];
}

// ---- pair rules -------------------------------------------------------------------------------

bool PhysicsWorld::Impl::JointConnected(const BodyRec* a, const BodyRec* b) const {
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
  if (!(layerMatrix[a.layer & 31] & (1u << (b.layer & 31)))) return false;
  const bool dynamicSide = a.kind == ActorKind::Dynamic || b.kind == ActorKind::Dynamic;
  if (!dynamicSide) {
    const bool trig = a.trigger || b.trigger;
    if (!trig || (a.kind == ActorKind::Static && b.kind == ActorKind::Static)) return false;
  }
  if (a.owner && b.owner && !a.owner->joints.empty() && !b.owner->joints.empty() && JointConnected(a.owner, b.owner))
    return false;
  bool anyIgnore = false;
  for (const ColliderRec* x : a.colliders) anyIgnore |= !x->ignorePartners.empty();
  if (anyIgnore) {
    bool all = true;
    for (const ColliderRec* x : a.colliders)
      for (const ColliderRec* y : b.colliders) all = all && Ignored(x, y);
    if (all) return false;
  }
  return true;
}

void PhysicsWorld::Impl::RefilterBody(BodyRec* b) {
  if (!b || !b->main) return;
  ReAdd(*b->main);
  for (Actor* s : b->satellites) ReAdd(*s);
}

void PhysicsWorld::Impl::PurgePairs(ColliderRec* c) {
  std::erase_if(pairs, [c](const auto& kv) { return kv.first.a == c || kv.first.b == c; });
  std::erase_if(enters, [c](const Enter& e) { return e.key.a == c || e.key.b == c; });
}

// ---- structure --------------------------------------------------------------------------------

BodyRec* PhysicsWorld::Impl::ResolveBody(const Collider& c) const {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_ && rb->rec_->main) return rb->rec_;
  return nullptr;
}

bool PhysicsWorld::Impl::MakeShape(ColliderRec& c, Vec3 scale) {
  delete c.shape;
  c.shape = nullptr;
  c.bakedScale = scale;
  c.geometryDirty = false;
  const Vec3 s = glm::abs(scale);
  const Collider& col = *c.collider;
  btCollisionShape* shape = nullptr;
  switch (col.shape()) {
    case Collider::Shape::Box: {
      const Vec3 half = glm::max(glm::abs(static_cast<const BoxCollider&>(col).size()) * s * 0.5f, Vec3(1e-4f));
      auto* box = new btBoxShape(ToBt(half));
      box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
      shape = box;
      c.volume = 8 * half.x * half.y * half.z;
      c.radiusMin = std::min({half.x, half.y, half.z});
      break;
    }
    case Collider::Shape::Sphere: {
      const float r = std::max(1e-4f, std::fabs(static_cast<const SphereCollider&>(col).radius()) *
                                          std::max({s.x, s.y, s.z}));
      shape = new btSphereShape(r);
      c.volume = 4.0f / 3.0f * kPi * r * r * r;
      c.radiusMin = r;
      break;
    }
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(col);
      const int a = std::clamp(cap.direction(), 0, 2);
      const float cross = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      const float r = std::max(1e-4f, std::fabs(cap.radius()) * cross);
      const float h = std::max(0.0f, std::fabs(cap.height()) * s[a] - 2 * r);
      if (a == 0)
        shape = new btCapsuleShapeX(r, h);
      else if (a == 1)
        shape = new btCapsuleShape(r, h);
      else
        shape = new btCapsuleShapeZ(r, h);
      c.volume = kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
      c.radiusMin = r;
      break;
    }
    case Collider::Shape::Mesh: {
      const auto& pts = static_cast<const MeshCollider&>(col).points();
      if (pts.empty()) break;
      auto* hull = new btConvexHullShape();
      Vec3 lo(1e30f), hi(-1e30f);
      for (Vec3 p : pts) {
        const Vec3 q = p * scale;
        hull->addPoint(ToBt(q), false);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
      }
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      shape = hull;
      const Vec3 ext = glm::max(hi - lo, Vec3(1e-4f));
      c.volume = ext.x * ext.y * ext.z;
      c.radiusMin = 0.5f * std::min({ext.x, ext.y, ext.z});
      break;
    }
  }
  if (shape) shape->setUserPointer(&c);
  c.shape = shape;
  return shape != nullptr;
}

void PhysicsWorld::Impl::MarkRebuild(BodyRec& b) {
  if (b.rebuild) return;
  b.rebuild = true;
  rebuildList.push_back(&b);
}

void PhysicsWorld::Impl::MarkColliderDirty(ColliderRec& c) {
  if (c.dirty) return;
  c.dirty = true;
  dirtyColliders.push_back(&c);
}

void PhysicsWorld::Impl::Flush() {
  if (dirtyBodies.empty() && dirtyColliders.empty() && rebuildList.empty()) return;
  for (int pass = 0; pass < 8; ++pass) {
    if (dirtyBodies.empty() && dirtyColliders.empty()) break;
    std::vector<BodyRec*> bs;
    bs.swap(dirtyBodies);
    for (BodyRec* b : bs) {
      b->dirty = false;
      EvaluateBody(*b);
    }
    std::vector<ColliderRec*> cs;
    cs.swap(dirtyColliders);
    for (ColliderRec* c : cs) {
      c->dirty = false;
      touched.push_back(c);
      EvaluateCollider(*c);
    }
  }
  std::vector<BodyRec*> rebuild;
  rebuild.swap(rebuildList);
  for (BodyRec* b : rebuild)
    if (b->rebuild) RebuildBody(*b);
  // Colliders that left physics altogether forget their pairs (there are no exit events).
  for (ColliderRec* c : touched) {
    const bool now = c->actor != nullptr;
    if (c->wasInPhysics && !now) PurgePairs(c);
    c->wasInPhysics = now;
  }
  touched.clear();
}

void PhysicsWorld::Impl::EvaluateBody(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  const bool want = rb.gameObject().activeInHierarchy();
  orderDirty = true;
  if (want && !b.main) {
    Actor* a = NewActor();
    a->owner = &b;
    a->poseObject = &rb.gameObject();
    a->kind = rb.isKinematic() ? ActorKind::Kinematic : ActorKind::Dynamic;
    if (!rb.isKinematic()) {  // velocities set before the body entered physics
      a->body->setLinearVelocity(ToBt(rb.velocity_));
      a->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    }
    b.main = a;
    MarkRebuild(b);
    // Colliders below (down to the next body) may now belong to this body.
    std::vector<GameObject*> stack{&rb.gameObject()};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      for (auto& comp : o->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->rec_) MarkColliderDirty(*c->rec_);
      for (auto& ch : o->children()) {
        bool ownBody = false;
        for (auto& comp : ch->components())
          if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->rec_) ownBody = true;
        if (!ownBody) stack.push_back(ch.get());
      }
    }
    MarkJointsDirty(b);
  } else if (!want && b.main) {
    std::vector<ColliderRec*> mine = b.colliders;
    DestroyBodyActors(b);
    for (ColliderRec* c : mine) MarkColliderDirty(*c);
  }
}

void PhysicsWorld::Impl::EvaluateCollider(ColliderRec& c) {
  const Collider& col = *c.collider;
  const bool want = col.enabled() && col.gameObject().activeInHierarchy();
  BodyRec* target = want ? ResolveBody(col) : nullptr;
  DetachCollider(c);
  if (!want) return;
  if (target) {
    c.body = target;
    target->colliders.push_back(&c);
    MarkRebuild(*target);
  } else {
    RebuildStatic(c);
  }
}

void PhysicsWorld::Impl::DetachCollider(ColliderRec& c) {
  if (c.body) {
    BodyRec& b = *c.body;
    std::erase(b.colliders, &c);
    MarkRebuild(b);
    if (Actor* a = c.actor) {
      if (a->satellite) {
        std::erase(b.satellites, a);
        DestroyActor(a);
      } else {
        // The main object loses a shape: take it out until the body is rebuilt.
        RemoveFromWorld(*a);
        a->body->setCollisionShape(emptyShape.get());
        a->compound.reset();
        std::erase(a->colliders, &c);
      }
    }
  } else if (c.actor) {
    DestroyActor(c.actor);
  }
  c.actor = nullptr;
  c.body = nullptr;
}

void PhysicsWorld::Impl::DestroyBodyActors(BodyRec& b) {
  for (JointRec* j : b.joints) {
    DestroyConstraint(*j);
    j->dirty = true;
    jointsDirty = true;
  }
  for (Actor* s : b.satellites) DestroyActor(s);
  b.satellites.clear();
  if (b.main) DestroyActor(b.main);
  b.main = nullptr;
  for (ColliderRec* c : b.colliders) {
    c->actor = nullptr;
    c->body = nullptr;
  }
  b.colliders.clear();
  b.rebuild = false;
  std::erase(rebuildList, &b);
  orderDirty = true;
}

void PhysicsWorld::Impl::RebuildStatic(ColliderRec& c) {
  GameObject& obj = c.collider->gameObject();
  const Pose objPose = TransformPose(obj.transform());
  Pose frame;
  Vec3 scale;
  RelativeFrame(objPose, obj, ShapeCentre(*c.collider), &frame, &scale);
  if (c.geometryDirty || !c.shape || glm::length(scale - c.bakedScale) > 1e-6f) MakeShape(c, scale);
  if (!c.shape) return;
  c.frameInBody = frame;
  c.frameInActor = Pose{};
  c.objScaleSeen = obj.transform().lossyScale();
  Actor* a = NewActor();
  a->kind = ActorKind::Static;
  a->trigger = c.collider->isTrigger();
  a->colliders = {&c};
  a->poseObject = &obj;
  a->offset = frame;
  a->layer = obj.layer();
  a->body->setCollisionShape(c.shape);
  int flags = a->body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (a->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  a->body->setCollisionFlags(flags);
  a->body->setFriction(c.collider->friction());
  a->body->setRestitution(c.collider->bounciness());
  const btTransform t = ToBt(objPose * frame);
  a->body->setCenterOfMassTransform(t);
  a->stamp = obj.transform().WorldStamp();
  c.stamp = a->stamp;
  c.actor = a;
  AddToWorld(*a);
}

void PhysicsWorld::Impl::RebuildBody(BodyRec& b) {
  b.rebuild = false;
  Actor* m = b.main;
  if (!m) return;
  Rigidbody& rb = *b.rb;
  GameObject& obj = rb.gameObject();
  const btVector3 v = m->body->getLinearVelocity(), w = m->body->getAngularVelocity();
  RemoveFromWorld(*m);
  for (Actor* s : b.satellites) {
    for (ColliderRec* c : s->colliders) c->actor = nullptr;
    DestroyActor(s);
  }
  b.satellites.clear();
  m->compound.reset();
  m->body->setCollisionShape(emptyShape.get());

  const Pose objPose = TransformPose(obj.transform());
  std::vector<ColliderRec*> solids, triggers;
  b.hasChildColliders = false;
  for (ColliderRec* c : b.colliders) {
    GameObject& co = c->collider->gameObject();
    Pose frame;
    Vec3 scale;
    RelativeFrame(objPose, co, ShapeCentre(*c->collider), &frame, &scale);
    if (c->geometryDirty || !c->shape || glm::length(scale - c->bakedScale) > 1e-6f) MakeShape(*c, scale);
    c->frameInBody = frame;
    c->stamp = co.transform().WorldStamp();
    c->actor = nullptr;
    if (&co != &obj) b.hasChildColliders = true;
    if (!c->shape) continue;
    (c->collider->isTrigger() ? triggers : solids).push_back(c);
  }
  std::sort(solids.begin(), solids.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  std::sort(triggers.begin(), triggers.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  const std::vector<ColliderRec*>& set = solids.empty() ? triggers : solids;
  const float mass = std::max(rb.mass(), 1e-7f);

  Pose principal;
  btVector3 inertia(1, 1, 1);
  btCollisionShape* root = emptyShape.get();
  if (set.empty()) {
    inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube's
  } else if (set.size() == 1) {
    principal = set[0]->frameInBody;
    inertia = LocalInertia(*set[0], mass);
    set[0]->frameInActor = Pose{};
    root = set[0]->shape;
  } else {
    float totalVolume = 0;
    for (ColliderRec* c : set) totalVolume += c->volume;
    Vec3 com(0);
    for (ColliderRec* c : set) com += c->frameInBody.p * (c->volume / totalVolume);
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (ColliderRec* c : set) {
      const float mi = mass * c->volume / totalVolume;
      const btVector3 li = LocalInertia(*c, mi);
      const btMatrix3x3 r(ToBt(c->frameInBody.q));
      btMatrix3x3 j = r.scaled(li) * r.transpose();
      const btVector3 d = ToBt(c->frameInBody.p - com);
      for (int k = 0; k < 3; ++k) {
        j[k] += btVector3(k == 0, k == 1, k == 2) * (mi * d.length2());
        j[k] -= d * (mi * d[k]);
      }
      tensor = btMatrix3x3(tensor[0][0] + j[0][0], tensor[0][1] + j[0][1], tensor[0][2] + j[0][2],
                           tensor[1][0] + j[1][0], tensor[1][1] + j[1][1], tensor[1][2] + j[1][2],
                           tensor[2][0] + j[2][0], tensor[2][1] + j[2][1], tensor[2][2] + j[2][2]);
    }
    btMatrix3x3 rot;
    rot.setIdentity();
    tensor.diagonalize(rot, btScalar(1e-5), 20);
    inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    btQuaternion q;
    rot.getRotation(q);
    principal = Pose{com, glm::normalize(ToQuat(q))};
    m->compound = std::make_unique<btCompoundShape>(true, int(set.size()));
    const Pose inv = principal.Inverse();
    for (ColliderRec* c : set) {
      c->frameInActor = inv * c->frameInBody;
      m->compound->addChildShape(ToBt(c->frameInActor), c->shape);
    }
    root = m->compound.get();
  }
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(mass * 1e-6f));

  m->colliders = set;
  m->trigger = solids.empty() && !triggers.empty();
  m->offset = principal;
  m->layer = obj.layer();
  m->stamp = obj.transform().WorldStamp();
  b.principal = principal;
  b.inertia = ToVec(inertia) / mass;
  b.objScaleSeen = obj.transform().lossyScale();
  m->body->setCollisionShape(root);
  for (ColliderRec* c : set) c->actor = m;
  const ColliderRec* first = set.empty() ? nullptr : set[0];
  m->body->setFriction(first ? first->collider->friction() : 0.6f);
  m->body->setRestitution(first ? first->collider->bounciness() : 0.0f);
  m->body->setCenterOfMassTransform(ToBt(objPose * principal));
  ApplyBodySettings(b);
  if (m->kind == ActorKind::Dynamic) {
    m->body->setLinearVelocity(v);
    m->body->setAngularVelocity(w);
  }
  AddToWorld(*m);

  if (!solids.empty()) {
    const btTransform mainT = m->body->getWorldTransform();
    for (ColliderRec* t : triggers) {
      Actor* s = NewActor();
      s->satellite = true;
      s->owner = &b;
      s->kind = ActorKind::Kinematic;
      s->trigger = true;
      s->colliders = {t};
      s->offset = principal.Inverse() * t->frameInBody;
      s->layer = t->collider->gameObject().layer();
      s->body->setCollisionShape(t->shape);
      s->body->setCollisionFlags(s->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
      s->body->setCenterOfMassTransform(mainT * ToBt(s->offset));
      t->frameInActor = Pose{};
      t->actor = s;
      b.satellites.push_back(s);
      AddToWorld(*s);
    }
  }
  MarkJointsDirty(b);
  orderDirty = true;
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  Actor& m = *b.main;
  btRigidBody* body = m.body;
  const ActorKind kind = rb.isKinematic() ? ActorKind::Kinematic : ActorKind::Dynamic;
  m.kind = kind;
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (kind == ActorKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (m.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body->setCollisionFlags(flags);
  if (kind == ActorKind::Kinematic) {
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setLinearFactor(btVector3(1, 1, 1));
    body->setAngularFactor(btVector3(1, 1, 1));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const float mass = std::max(rb.mass(), 1e-7f);
    body->setMassProps(mass, ToBt(b.inertia * mass));
    const uint32_t c = uint32_t(rb.constraints());
    auto on = [c](RigidbodyConstraints f) { return (c & uint32_t(f)) ? 0.0f : 1.0f; };
    body->setLinearFactor(btVector3(on(RigidbodyConstraints::FreezePositionX), on(RigidbodyConstraints::FreezePositionY),
                                    on(RigidbodyConstraints::FreezePositionZ)));
    body->setAngularFactor(btVector3(on(RigidbodyConstraints::FreezeRotationX), on(RigidbodyConstraints::FreezeRotationY),
                                     on(RigidbodyConstraints::FreezeRotationZ)));
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
  }
  body->updateInertiaTensor();
  if (kind == ActorKind::Dynamic && rb.useGravity()) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt(gravity));
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  body->setDamping(0, 0);  // the engine damps (v *= 1 - drag·dt) in the pre-tick
  // Continuous collision: Bullet's swept clamping needs one convex shape (notes §10); the engine's
  // own sweep (triggers) works with any.
  b.ccd = rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && kind == ActorKind::Dynamic &&
          !m.colliders.empty();
  b.ccdRadius = 0;
  if (b.ccd) {
    float r = 1e30f;
    for (ColliderRec* c : m.colliders) r = std::min(r, c->radiusMin);
    b.ccdRadius = r;
  }
  if (b.ccd && !m.compound && !m.trigger) {
    body->setCcdMotionThreshold(b.ccdRadius);
    body->setCcdSweptSphereRadius(0.9f * b.ccdRadius);
  } else {
    body->setCcdMotionThreshold(0);
    body->setCcdSweptSphereRadius(0);
  }
}

void PhysicsWorld::Impl::SetKind(Actor& a, ActorKind kind) {
  BodyRec& b = *a.owner;
  btRigidBody* body = a.body;
  const bool wasIn = a.inWorld;
  RemoveFromWorld(a);
  if (kind == ActorKind::Kinematic) {
    ApplyBodySettings(b);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setInterpolationWorldTransform(body->getWorldTransform());
  } else {
    const btVector3 v = body->getLinearVelocity(), w = body->getAngularVelocity();  // of the last kinematic move
    ApplyBodySettings(b);
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
    body->setLinearVelocity(v * body->getLinearFactor());
    body->setAngularVelocity(w * body->getAngularFactor());
  }
  if (wasIn) AddToWorld(a);
  body->clearForces();
  MarkJointsDirty(b);
  orderDirty = true;
}

// ---- joints -------------------------------------------------------------------------------------

void PhysicsWorld::Impl::MarkJointsDirty(BodyRec& b) {
  for (JointRec* j : b.joints) j->dirty = true;
  if (!b.joints.empty()) jointsDirty = true;
}

void PhysicsWorld::Impl::DestroyConstraint(JointRec& j) {
  if (!j.constraint) return;
  dyn->removeConstraint(j.constraint);
  delete j.constraint;
  j.constraint = nullptr;
}

namespace {
/// The joint's frame in its own object's rigid space: origin at the anchor; X = axis (twist) and
/// Z = swing axis for character joints; Z = axis for hinges (Bullet's hinge axis).
Pose JointLocalFrame(const Joint& jt, const Vec3& anchor, const Vec3& axisIn, int kind, Vec3 swingAxis) {
  const Transform& t = jt.transform();
  const Vec3 p = glm::conjugate(t.rotation()) * (t.TransformPoint(anchor) - t.position());
  const Vec3 axis = glm::length(axisIn) > 1e-6f ? glm::normalize(axisIn) : Vec3(1, 0, 0);
  auto perpendicular = [](Vec3 x) {
    const Vec3 h = std::fabs(x.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(glm::cross(x, h));
  };
  Mat3 basis(1.0f);
  if (kind == 0) {  // hinge
    const Vec3 z = axis, x = perpendicular(z), y = glm::cross(z, x);
    basis = Mat3(x, y, z);
  } else if (kind == 1) {  // character
    Vec3 z = swingAxis - axis * glm::dot(swingAxis, axis);
    z = glm::length(z) > 1e-6f ? glm::normalize(z) : perpendicular(axis);
    const Vec3 x = axis, y = glm::cross(z, x);
    basis = Mat3(x, y, z);
  }
  return {p, glm::normalize(glm::quat_cast(basis))};
}
}  // namespace

void PhysicsWorld::Impl::EvaluateJoints() {
  if (!jointsDirty) return;
  jointsDirty = false;
  for (JointRec* jr : joints) {
    JointRec& j = *jr;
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
    if (j.a != a || j.b != b || j.ignoresPair != ignores) {
      BodyRec* oldA = j.a;
      BodyRec* oldB = j.b;
      const bool oldIgnores = j.ignoresPair;
      if (j.a) std::erase(j.a->joints, jr);
      if (j.b) std::erase(j.b->joints, jr);
      j.a = a;
      j.b = b;
      if (a) a->joints.push_back(jr);
      if (b && b != a) b->joints.push_back(jr);
      j.ignoresPair = ignores;
      if (oldIgnores) RefilterBody(oldA != a ? oldA : oldB);
      if (ignores) RefilterBody(a);
    }
    if (j.refit && a && (b || !jt.hadConnected_)) {
      // Frames from the pose the objects have now (the template's pose for a fresh ragdoll).
      j.refit = false;
      int kind = 2;
      Vec3 swing(0, 1, 0);
      if (jt.kind_ == Joint::Kind::Hinge) kind = 0;
      if (jt.kind_ == Joint::Kind::Character) {
        kind = 1;
        swing = static_cast<const CharacterJoint&>(jt).swingAxis();
      }
      j.frameAObj = JointLocalFrame(jt, jt.anchor_, jt.axis_, kind, swing);
      const Pose world = TransformPose(jt.transform()) * j.frameAObj;
      j.frameBObj = b ? TransformPose(b->rb->transform()).Inverse() * world : world;
    }
    DestroyConstraint(j);
    const bool aIn = a && a->main && a->main->inWorld;
    const bool bIn = b && b->main && b->main->inWorld;
    if (!live || !aIn) continue;
    if (jt.hadConnected_ && !bIn) continue;
    const bool anyDynamic = a->main->kind == ActorKind::Dynamic || (bIn && b->main->kind == ActorKind::Dynamic);
    if (!anyDynamic) continue;
    CreateConstraint(j);
  }
}

void PhysicsWorld::Impl::CreateConstraint(JointRec& j) {
  Joint& jt = *j.joint;
  BodyRec& a = *j.a;
  BodyRec* b = (j.b && j.b->main && j.b->main->inWorld) ? j.b : nullptr;
  Pose frameA = a.principal.Inverse() * j.frameAObj;
  if (jt.kind_ == Joint::Kind::Character) {
    const auto& cj = static_cast<const CharacterJoint&>(jt);
    const float twistMid = 0.5f * (cj.lowTwistLimit() + cj.highTwistLimit()) * kDeg2Rad;
    frameA = frameA * Pose{Vec3(0), glm::angleAxis(twistMid, Vec3(1, 0, 0))};
  }
  const Pose frameB = b ? b->principal.Inverse() * j.frameBObj : j.frameBObj;
  btRigidBody& ra = *a.main->body;
  btRigidBody& rbB = b ? *b->main->body : btTypedConstraint::getFixedBody();
  btTypedConstraint* c = nullptr;
  switch (jt.kind_) {
    case Joint::Kind::Hinge: {
      auto* h = new btHingeConstraint(ra, rbB, ToBt(frameA), ToBt(frameB));
      const auto& hj = static_cast<const HingeJoint&>(jt);
      if (hj.useLimits()) h->setLimit(hj.limits().min * kDeg2Rad, hj.limits().max * kDeg2Rad);
      c = h;
      break;
    }
    case Joint::Kind::Character: {
      const auto& cj = static_cast<const CharacterJoint&>(jt);
      auto* ct = new btConeTwistConstraint(ra, rbB, ToBt(frameA), ToBt(frameB));
      const float twistSpan = std::max(0.0f, 0.5f * (cj.highTwistLimit() - cj.lowTwistLimit())) * kDeg2Rad;
      ct->setLimit(std::max(0.0f, cj.swing1Limit()) * kDeg2Rad, std::max(0.0f, cj.swing2Limit()) * kDeg2Rad, twistSpan);
      c = ct;
      break;
    }
    case Joint::Kind::Fixed:
      c = new btFixedConstraint(ra, rbB, ToBt(frameA), ToBt(frameB));
      break;
  }
  c->setOverrideNumSolverIterations(kJointIterations);
  dyn->addConstraint(c, b != nullptr && !jt.enableCollision_);
  j.constraint = c;
  ra.activate(true);
  if (b) rbB.activate(true);
}

// ---- the fixed step -----------------------------------------------------------------------------

void PhysicsWorld::Impl::SyncPoses() {
  for (size_t i = 0; i < actors.size(); ++i) {
    Actor* a = actors[i];
    if (!a->inWorld) continue;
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
      if (moved && glm::length(t.lossyScale() - b.objScaleSeen) > 1e-6f) MarkRebuild(b);
      if (b.hasChildColliders && !b.rebuild) {
        // Colliders on child objects moved relative to the body?
        const Pose objPose = TransformPose(t);
        for (ColliderRec* c : b.colliders) {
          GameObject& co = c->collider->gameObject();
          if (&co == o) continue;
          const uint64_t cs = co.transform().WorldStamp();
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
      if (glm::length(t.lossyScale() - c.objScaleSeen) > 1e-6f) {
        c.geometryDirty = true;
        MarkColliderDirty(c);
        continue;
      }
      const Pose target = TransformPose(t) * a->offset;
      if (!SamePose(target, ActorPose(*a))) {
        WakeAround(*a);
        a->body->setCenterOfMassTransform(ToBt(target));
        dyn->updateSingleAabb(a->body);
        WakeAround(*a);
      }
    }
  }
}

void PhysicsWorld::Impl::ApplyPending(BodyRec& b, float dt) {
  Rigidbody::Pending& p = b.rb->pending_;
  if (!p.any) return;
  if (b.main && b.main->inWorld && b.main->kind == ActorKind::Dynamic) {
    btRigidBody* body = b.main->body;
    const float invMass = body->getInvMass();
    const btVector3 dv = ToBt((p.force * dt + p.impulse) * invMass + p.accel * dt + p.velChange) * body->getLinearFactor();
    const btVector3 dw = (body->getInvInertiaTensorWorld() * ToBt(p.torque * dt + p.angImpulse) +
                          ToBt(p.angAccel * dt + p.angVelChange)) *
                         body->getAngularFactor();
    body->setLinearVelocity(body->getLinearVelocity() + dv);
    body->setAngularVelocity(body->getAngularVelocity() + dw);
    body->activate(true);
  }
  p = Rigidbody::Pending{};
}

void PhysicsWorld::Impl::PreTick(float dt) {
  // Damping first, then the forces of this step, then the spin limit.
  for (BodyRec* b : dynamicOrder) {
    btRigidBody* body = b->main->body;
    if (!body->isActive()) continue;
    const Rigidbody& rb = *b->rb;
    if (rb.drag() > 0) body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1 - rb.drag() * dt));
    if (rb.angularDrag() > 0)
      body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1 - rb.angularDrag() * dt));
  }
  std::vector<BodyRec*>& queue = forceScratch;
  queue.swap(forceQueue);
  for (BodyRec* b : queue) {
    b->rb->queued_ = false;
    ApplyPending(*b, dt);
  }
  queue.clear();
  for (BodyRec* b : bodies) {
    if (!b->main || !b->main->inWorld) continue;
    btRigidBody* body = b->main->body;
    if (b->main->kind == ActorKind::Dynamic && body->isActive()) {
      const float maxW = b->rb->maxAngularVelocity();
      const btVector3 w = body->getAngularVelocity();
      if (w.length2() > maxW * maxW) body->setAngularVelocity(w * (maxW / w.length()));
    }
    b->preV = ToVec(body->getLinearVelocity());
    b->preW = ToVec(body->getAngularVelocity());
    b->preCom = ToVec(body->getCenterOfMassPosition());
  }
}

void PhysicsWorld::Impl::WriteBack() {
  std::vector<BodyRec*>& written = writtenScratch;
  written.clear();
  for (BodyRec* b : dynamicOrder) b->written = false;
  for (BodyRec* b : dynamicOrder) {
    btRigidBody* body = b->main->body;
    // A resting body is rewritten only when a moving parent body carried its transform along.
    if (!body->isActive() && !(b->dynamicParent && b->dynamicParent->written)) continue;
    b->written = true;
    const Pose objPose = ToPose(body->getWorldTransform()) * b->principal.Inverse();
    Transform& t = b->rb->transform();
    if (Transform* par = t.parent()) {
      const Vec3 lp = Vec3(par->worldToLocal() * Vec4(objPose.p, 1.0f));
      t.SetLocalPose(lp, glm::conjugate(par->rotation()) * objPose.q);
    } else {
      t.SetLocalPose(objPose.p, objPose.q);
    }
    written.push_back(b);
  }
  for (BodyRec* b : written) {
    b->main->stamp = b->rb->transform().WorldStamp();
    for (ColliderRec* c : b->colliders) c->stamp = c->collider->transform().WorldStamp();
  }
}

void PhysicsWorld::Impl::Step(float dt) {
  stepping = true;
  stepDt = dt;
  Flush();
  SyncPoses();
  Flush();
  EvaluateJoints();
  if (orderDirty) {
    orderDirty = false;
    dynamicOrder.clear();
    for (BodyRec* b : bodies) {
      if (!b->main || !b->main->inWorld || b->main->kind != ActorKind::Dynamic) continue;
      int depth = 0;
      b->dynamicParent = nullptr;
      for (const GameObject* o = b->rb->gameObject().parent(); o; o = o->parent()) {
        ++depth;
        if (b->dynamicParent) continue;
        for (auto& comp : o->components())
          if (auto* r = dynamic_cast<Rigidbody*>(comp.get());
              r && r->rec_ && r->rec_->main && r->rec_->main->kind == ActorKind::Dynamic)
            b->dynamicParent = r->rec_;
      }
      b->depth = depth;
      dynamicOrder.push_back(b);
    }
    std::stable_sort(dynamicOrder.begin(), dynamicOrder.end(), [](auto* x, auto* y) {
      return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial;
    });
  }
  for (Actor* a : actors)
    if (a->satellite && a->inWorld)
      a->body->setWorldTransform(a->owner->main->body->getWorldTransform() * ToBt(a->offset));
  for (BodyRec* b : dynamicOrder)
    if (b->ccd) b->prePose = ToPose(b->main->body->getWorldTransform());
  dyn->stepSimulation(dt, 0, dt);
  for (BodyRec* b : dynamicOrder) {
    btRigidBody* body = b->main->body;
    const float maxW = b->rb->maxAngularVelocity();
    const btVector3 w = body->getAngularVelocity();
    if (w.length2() > maxW * maxW) body->setAngularVelocity(w * (maxW / w.length()));
  }
  WriteBack();
  ++stats.steps;
  CollectEvents();
  stepping = false;
  Deliver();
}

// ---- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float dt) {
  if (dt <= 0) return;
  impl_->Step(dt);
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->dyn->setGravity(ToBt(g));
  for (BodyRec* b : impl_->bodies)
    if (b->main) {
      impl_->ApplyBodySettings(*b);
      b->main->body->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  a &= 31;
  b &= 31;
  const uint32_t before = impl_->layerMatrix[a];
  if (ignore) {
    impl_->layerMatrix[a] &= ~(1u << b);
    impl_->layerMatrix[b] &= ~(1u << a);
  } else {
    impl_->layerMatrix[a] |= 1u << b;
    impl_->layerMatrix[b] |= 1u << a;
  }
  if (before != impl_->layerMatrix[a])
    for (Actor* act : impl_->actors) impl_->ReAdd(*act);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  return !(impl_->layerMatrix[a & 31] & (1u << (b & 31)));
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  ColliderRec* ra = a.rec_;
  ColliderRec* rb = b.rec_;
  if (!ra || !rb || ra == rb) return;
  const uint64_t key = SerialPair(ra->serial, rb->serial);
  const bool had = impl_->ignoredPairs.count(key) > 0;
  if (had == ignore) return;
  if (ignore) {
    impl_->ignoredPairs.insert(key);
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
  Stats s = impl_->stats;
  for (Actor* a : impl_->actors) {
    if (!a->inWorld) continue;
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
  auto* r = new ColliderRec;
  r->collider = &c;
  r->serial = ++impl_->nextSerial;
  c.rec_ = r;
  c.serial_ = r->serial;
  impl_->colliders.push_back(r);
  MarkDirty(c);
}

void PhysicsWorld::Unregister(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  Impl& m = *impl_;
  m.DetachCollider(*r);
  m.PurgePairs(r);
  std::erase(m.dirtyColliders, r);
  std::erase(m.colliders, r);
  for (ColliderRec* o : r->ignorePartners) {
    m.ignoredPairs.erase(SerialPair(o->serial, r->serial));
    std::erase(o->ignorePartners, r);
  }
  delete r->shape;
  delete r;
  c.rec_ = nullptr;
}

void PhysicsWorld::MarkDirty(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r || r->dirty) return;
  r->dirty = true;
  impl_->dirtyColliders.push_back(r);
}

void PhysicsWorld::Register(Rigidbody& b) {
  auto* r = new BodyRec;
  r->rb = &b;
  r->serial = ++impl_->nextSerial;
  b.rec_ = r;
  impl_->bodies.push_back(r);
  MarkDirty(b);
}

void PhysicsWorld::Unregister(Rigidbody& b) {
  BodyRec* r = b.rec_;
  if (!r) return;
  Impl& m = *impl_;
  std::vector<ColliderRec*> mine = r->colliders;
  m.DestroyBodyActors(*r);
  for (ColliderRec* c : mine) MarkDirty(*c->collider);
  for (JointRec* j : r->joints) {
    if (j->a == r) j->a = nullptr;
    if (j->b == r) j->b = nullptr;
    j->dirty = true;
    m.jointsDirty = true;
  }
  std::erase(m.dirtyBodies, r);
  std::erase(m.forceQueue, r);
  std::erase(m.dynamicOrder, r);
  std::erase(m.bodies, r);
  m.orderDirty = true;
  delete r;
  b.rec_ = nullptr;
}

void PhysicsWorld::MarkDirty(Rigidbody& b) {
  BodyRec* r = b.rec_;
  if (!r || r->dirty) return;
  r->dirty = true;
  impl_->dirtyBodies.push_back(r);
}

void PhysicsWorld::Register(Joint& j) {
  auto* r = new JointRec;
  r->joint = &j;
  j.rec_ = r;
  impl_->joints.push_back(r);
  impl_->jointsDirty = true;
}

void PhysicsWorld::Unregister(Joint& j) {
  JointRec* r = j.rec_;
  if (!r) return;
  Impl& m = *impl_;
  m.DestroyConstraint(*r);
  BodyRec* a = r->a;
  const bool ignored = r->ignoresPair;
  if (r->a) std::erase(r->a->joints, r);
  if (r->b) std::erase(r->b->joints, r);
  std::erase(m.joints, r);
  delete r;
  j.rec_ = nullptr;
  if (ignored) m.RefilterBody(a);
}

void PhysicsWorld::MarkDirty(Joint& j) {
  if (!j.rec_) return;
  j.rec_->dirty = true;
  impl_->jointsDirty = true;
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  BodyRec* b = rb.rec_;
  if (!b || !b->main) return;
  Impl& m = *impl_;
  const ActorKind want = rb.isKinematic() ? ActorKind::Kinematic : ActorKind::Dynamic;
  if (want != b->main->kind) {
    m.SetKind(*b->main, want);
  } else {
    m.ApplyBodySettings(*b);
    if (want == ActorKind::Dynamic) b->main->body->activate(true);
  }
}

void PhysicsWorld::QueueForces(Rigidbody& b) {
  if (!b.rec_ || b.queued_) return;
  b.queued_ = true;
  impl_->forceQueue.push_back(b.rec_);
}

}  // namespace platform
