// Private to src/platform/physics/*.cpp: the records that tie the physics components to Bullet
// objects, and the module's implementation state. Bullet types are only forward-declared here; the
// .cpp files include Bullet themselves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

class btBroadphaseProxy;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btConvexShape;
class btDbvtBroadphase;
class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btDynamicsWorld;
class btEmptyShape;
class btPersistentManifold;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTypedConstraint;

namespace platform {

// ---- tuning (decided once, see PHYSICS_NOTES.md) --------------------------------------------
inline constexpr float kSplitImpulseThreshold = -0.005f;  // notes §5: small rebound, stable stacks
inline constexpr float kSleepLinear = 0.1f;               // units/s below which a body may fall asleep
inline constexpr float kSleepAngular = 0.1f;              // rad/s
inline constexpr float kHullMargin = 0.005f;              // notes §3: hull margins grow the hull outwards
inline constexpr float kBoxMargin = 0.04f;                // Bullet's default, reduced for small boxes
inline constexpr int kJointIterations = 20;               // notes §9: halves ragdoll joint drift

struct Actor;
struct BodyRec;
class EngineDynamicsWorld;
struct PairFilter;

/// A rigid pose (position, rotation) without scale.
struct Pose {
  Vec3 p{0, 0, 0};
  Quat q{1, 0, 0, 0};
  Pose operator*(const Pose& o) const { return {p + q * o.p, glm::normalize(q * o.q)}; }
  Pose Inverse() const {
    const Quat qi = glm::conjugate(q);
    return {qi * -p, qi};
  }
  Vec3 Apply(Vec3 v) const { return p + q * v; }
};

inline Pose TransformPose(const Transform& t) { return {t.position(), t.rotation()}; }

inline bool SamePose(const Pose& a, const Pose& b) {
  return glm::length(a.p - b.p) < 1e-5f && std::fabs(glm::dot(a.q, b.q)) > 1.0f - 1e-7f;
}

enum class ActorKind : uint8_t { Static, Kinematic, Dynamic };

/// One collider as physics holds it.
struct ColliderRec {
  Collider* collider = nullptr;
  uint64_t serial = 0;
  Actor* actor = nullptr;                   // the Bullet object it is part of (nullptr: not in physics)
  BodyRec* body = nullptr;                  // the body it belongs to (nullptr: static or not in physics)
  std::unique_ptr<btCollisionShape> shape;  // unshared; user pointer = this record
  Pose frameInBody;                         // shape frame relative to the body's (or own static) object
  Pose frameInActor;                        // shape frame relative to the actor (centre-of-mass frame)
  Vec3 bakedScale{1, 1, 1};                 // scale baked into the shape's dimensions
  float volume = 0;
  float radiusMin = 0;                       // smallest half extent: CCD radius
  uint64_t stamp = 0;                        // WorldStamp of its object when last seen
  Vec3 objScaleSeen{1, 1, 1};                // static: the object's lossy scale when built
  std::vector<ColliderRec*> ignorePartners;  // IgnoreCollision partners
  bool dirty = false;                        // membership must be re-evaluated
  bool geometryDirty = true;                 // the shape must be rebuilt
  bool wasInPhysics = false;                 // for pair purging after a flush
};

/// A Bullet rigid body the engine created: a body's main object, a trigger satellite that follows a
/// body, or a static collider.
struct Actor {
  // The compound is declared first so that it outlives the body that uses it.
  std::unique_ptr<btCompoundShape> compound;  // when the actor has several shapes
  std::unique_ptr<btRigidBody> body;
  ActorKind kind = ActorKind::Static;
  bool trigger = false;
  bool satellite = false;
  bool inWorld = false;
  BodyRec* owner = nullptr;             // body of main and satellite actors
  std::vector<ColliderRec*> colliders;  // main: its shapes in child order; others: one
  int layer = 0;
  GameObject* poseObject = nullptr;  // static: the collider's object; main: body object
  Pose offset;                       // actor pose = poseObject pose * offset (satellite: main * offset)
  uint64_t stamp = 0;
  size_t index = 0;  // in Impl::actors
};

/// A Rigidbody as physics holds it.
struct BodyRec {
  Rigidbody* rb = nullptr;
  uint64_t serial = 0;
  Actor* main = nullptr;                 // nullptr while the body is out of physics
  std::vector<ColliderRec*> colliders;   // every collider that belongs to it
  std::vector<Actor*> satellites;        // trigger colliders of a body that has solid ones
  std::vector<struct JointRec*> joints;  // joints naming this body as A or B
  Pose principal;                        // centre-of-mass frame relative to the body object
  Vec3 inertia{1, 1, 1};                 // principal moments per kg of mass
  Vec3 objScaleSeen{1, 1, 1};            // the object's lossy scale when built
  Pose prePose;                          // centre-of-mass pose before the step (sweeps)
  Vec3 preV{0}, preW{0}, preCom{0};      // velocities and centre of mass before the step (events)
  int depth = 0;
  BodyRec* dynamicParent = nullptr;  // nearest ancestor dynamic body (write-back order)
  bool dirty = false;                // membership must be re-evaluated
  bool rebuild = false;              // shapes / mass properties must be rebuilt
  bool hasChildColliders = false;    // colliders on other objects than its own
  bool written = false;              // pose written back in this step
  bool ccd = false;
  float ccdRadius = 0;
};

struct JointRec {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;  // while physics holds one
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  Pose frameAObj;            // joint frame in A's object space
  Pose frameBObj;            // joint frame in B's object space (world when B is the world)
  bool dirty = true;         // the constraint must be rebuilt
  bool refit = true;         // the frames must be taken again from the current transforms
  bool ignoresPair = false;  // the two bodies must not collide
};

/// Key of a touching or overlapping collider pair (a has the lower serial).
struct PairKey {
  ColliderRec* a;
  ColliderRec* b;
  bool trigger;
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const {
    return std::hash<uint64_t>()(k.a->serial * 0x9E3779B97F4A7C15ull ^ (k.b->serial << 1) ^ (k.trigger ? 1 : 0));
  }
};
struct PairState {
  uint64_t lastSeen = 0;
  uint32_t missing = 0;
};

/// A body's mass, centre-of-mass frame (relative to the body object) and principal moments.
struct MassProperties {
  float mass = 1;
  Pose principal;
  Vec3 inertia{1, 1, 1};  // kg·units², each at least mass·1e-6
};

struct PhysicsWorld::Impl {
  explicit Impl(World& w);
  ~Impl();

  // ---- shapes and mass properties (PhysicsShapes.cpp) ----
  bool MakeShape(ColliderRec& c, Vec3 scale);
  btCollisionShape* BuildMainShape(Actor& m, const std::vector<ColliderRec*>& set, const Pose& principal);

  // ---- actors and pair rules (PhysicsActors.cpp) ----
  Actor* NewActor();
  void DestroyActor(Actor* a);
  void AddToWorld(Actor& a);
  void RemoveFromWorld(Actor& a);
  void ReAdd(Actor& a);
  void WakeAround(Actor& a);
  Pose ActorPose(const Actor& a) const;
  Pose ObjectPose(const BodyRec& b) const;
  ColliderRec* ColliderAt(const Actor& a, int childIndex) const;
  bool JointConnected(const BodyRec* a, const BodyRec* b) const;
  bool ShouldPair(const Actor& a, const Actor& b) const;
  bool Ignored(const ColliderRec* a, const ColliderRec* b) const;
  void RefilterBody(BodyRec* b);

  // ---- structure (PhysicsRebuild.cpp) ----
  void Flush();
  void MarkRebuild(BodyRec& b);
  void MarkColliderDirty(ColliderRec& c);
  void EvaluateBody(BodyRec& b);
  void EvaluateCollider(ColliderRec& c);
  void RebuildBody(BodyRec& b);
  void StripBody(BodyRec& b);
  void RefreshBodyColliders(BodyRec& b, const Pose& objPose, std::vector<ColliderRec*>* solids,
                            std::vector<ColliderRec*>* triggers);
  void FitMain(BodyRec& b, const std::vector<ColliderRec*>& set, bool trigger, const MassProperties& props,
               btCollisionShape* root, const Pose& objPose);
  void AddSatellites(BodyRec& b, const std::vector<ColliderRec*>& triggers);
  void RebuildStatic(ColliderRec& c);
  void DetachCollider(ColliderRec& c);
  void DestroyBodyActors(BodyRec& b);
  void ApplyBodySettings(BodyRec& b);
  void SetKind(Actor& a, ActorKind kind);
  BodyRec* ResolveBody(const Collider& c) const;

  // ---- joints (PhysicsJoints.cpp) ----
  void MarkJointsDirty(BodyRec& b);
  void EvaluateJoints();
  void RelinkJoint(JointRec& j, BodyRec* a, BodyRec* b, bool ignores);
  void FitJointFrames(JointRec& j);
  static Pose JointLocalFrame(const Joint& jt);
  void DestroyConstraint(JointRec& j);
  void CreateConstraint(JointRec& j);

  // ---- stepping (PhysicsStep.cpp) ----
  void Step(float dt);
  void SyncPoses();
  void OrderDynamicBodies();
  void PreTick(float dt);
  void ApplyPending(BodyRec& b, float dt);
  void WriteBack();

  // ---- events (PhysicsEvents.cpp) ----
  void CollectEvents();
  void Sweep(BodyRec& b);
  void SeePair(ColliderRec* x, ColliderRec* y, bool trigger, btPersistentManifold* m);
  void PurgePairs(ColliderRec* c);
  void Deliver();

  // ---- queries (PhysicsQueries.cpp) ----
  bool ContainsPoint(const ColliderRec& c, Vec3 p) const;

  World& world;

  // Ownership follows the order Bullet tears down in: members are destroyed in reverse order of
  // declaration, so the constraints (joints) go first, then the rigid bodies (actors), then the
  // shapes they use (colliders, the empty shape), and the world with its parts last. ~Impl takes
  // the constraints and bodies out of the world before any of them is destroyed.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<PairFilter> filter;  // outlives the broadphase that calls it
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dyn;  // an EngineDynamicsWorld
  std::unique_ptr<btEmptyShape> emptyShape;

  std::vector<std::unique_ptr<ColliderRec>> colliders;  // every registered collider
  std::vector<std::unique_ptr<BodyRec>> bodies;         // every registered body
  std::vector<std::unique_ptr<Actor>> actors;           // every actor (in world or not)
  std::vector<std::unique_ptr<JointRec>> joints;

  std::vector<ColliderRec*> dirtyColliders;
  std::vector<BodyRec*> dirtyBodies;
  std::vector<BodyRec*> rebuildList;                // bodies whose shapes must be rebuilt
  std::vector<ColliderRec*> touched;                // colliders evaluated in the current flush
  std::vector<BodyRec*> forceQueue;                 // bodies with pending forces
  std::vector<BodyRec*> forceScratch;               // the queue being applied (reused)
  std::vector<BodyRec*> writtenScratch;             // bodies written back this step (reused)
  std::vector<btCollisionObject*> sweepCandidates;  // a trigger sweep's broadphase candidates (reused)
  std::vector<BodyRec*> dynamicOrder;               // dynamic bodies, parents before children
  bool orderDirty = true;
  bool jointsDirty = false;
  uint64_t nextSerial = 0;

  uint32_t layerMatrix[32];
  std::unordered_set<uint64_t> ignoredPairs;  // serial pairs from IgnoreCollision

  std::unordered_map<PairKey, PairState, PairKeyHash> pairs;
  struct Enter {
    PairKey key;
    btPersistentManifold* manifold;
  };
  std::vector<Enter> enters;
  uint64_t stepSerial = 0;
  bool stepping = false;
  float stepDt = 0.02f;
  Vec3 gravity{0, -9.81f, 0};
  PhysicsWorld::Stats stats;

  // Delivery lists built from `enters` before any handler runs.
  struct TriggerDelivery {
    GameObject* receiver;
    Collider* other;
  };
  struct ContactDelivery {
    GameObject* receiver;
    Collision collision;
  };
  std::vector<TriggerDelivery> triggerOut;
  std::vector<ContactDelivery> contactOut;
  std::vector<TriggerDelivery> triggerScratch;  // the lists being delivered (reused)
  std::vector<ContactDelivery> contactScratch;
};

/// Frame and scale of `obj`'s local space (shifted to `centre`) relative to the rigid pose `base`.
void RelativeFrame(const Pose& base, const GameObject& obj, Vec3 centre, Pose* frame, Vec3* scale);
/// The collider's centre in its object's local space.
Vec3 ShapeCentre(const Collider& c);
/// Mass spread over the shapes of `set` by volume: a unit cube's moments with no shape, the shape's
/// own with one, the compound's principal axes with several.
MassProperties BodyMassProperties(const std::vector<ColliderRec*>& set, float mass);

/// Takes `p` out of `owners` (the others keep their order) and hands it to the caller.
template <class T>
std::unique_ptr<T> TakeOut(std::vector<std::unique_ptr<T>>& owners, const T* p) {
  const auto it = std::find_if(owners.begin(), owners.end(), [p](const auto& o) { return o.get() == p; });
  if (it == owners.end()) return nullptr;
  std::unique_ptr<T> out = std::move(*it);
  owners.erase(it);
  return out;
}

/// The closest point of the convex hull of `points` (world space) to p; p itself when inside.
Vec3 HullClosestPoint(const std::vector<Vec3>& points, Vec3 p);

inline uint64_t SerialPair(uint64_t a, uint64_t b) {
  if (a > b) std::swap(a, b);
  return (a << 32) ^ b;
}

// Conversions, for the .cpp files that include Bullet.
#ifdef BT_VECTOR3_H
inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
#endif
#ifdef BT_SIMD__QUATERNION_H_
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
#endif
#ifdef BT_TRANSFORM_H
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.q), ToBt(p.p)); }
inline Pose ToPose(const btTransform& t) { return {ToVec(t.getOrigin()), glm::normalize(ToQuat(t.getRotation()))}; }
#endif

}  // namespace platform
