// Cost of one fixed physics step of a busy level through the engine, against raw Bullet stepping the
// same bodies with the same per-step work, in the same run (blocks of steps interleaved).
//
// The level: 60 static boxes (ground, 4 walls, 50 blocks, 5 thin trigger panes), 4 animated ragdolls
// of 11 kinematic parts, 100 small fast projectiles (r 0.05, 10-25 units/s, continuous collision,
// relaunched when slow or out of the arena), and per step 100 ray casts (30 units) and 10 sphere
// overlaps (r 1.5). Fixed step 0.01 s.
//
// The raw side is what a careful hand-written Bullet loop needs for the same contract
// (PHYSICS_NOTES.md): the pair filter, kinematic poses set each step, stepSimulation(dt, 0, dt),
// manifold diffing, a trigger sweep per projectile (the broadphase's swept box, then an exact sweep
// of each candidate, as the engine does), ray and overlap callbacks; same Bullet settings
// as the engine (split-impulse threshold, no forced AABB updates, no predictive contacts).
//
// The raw side also does what the engine does per step beyond Bullet: the same friction and
// restitution (0.6 and 0, averaged per pair: the combine callbacks are process-wide, so both sides
// use the engine's), damping (v *= 1 - drag·dt, angular drag 0.05) and the 7 rad/s spin cap, and
// contact bookkeeping per pair with the engine's exit grace (2 steps for solids, 1 for triggers).
// What it still does not do: one record per collider pair (it keeps body pairs), event delivery to
// behaviours, and the write-back of poses to transforms — the remaining ratio is that work.
//
// Counters: engine_us and raw_us (median per step), ratio_engine_over_raw (target <= 1.25).
// BM_Scaling* sweep the projectile count (0/100/400/1,600, 4 ragdolls) and the ragdoll count
// (4/16/64, 100 projectiles) and report the cost per added body against the smallest size.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <map>
#include <unordered_set>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsScenarios.h"

namespace {

using namespace platform;
using namespace physics_scenarios;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 0.01f;
constexpr int kDefaultProjectiles = 100;
constexpr int kRays = 100;
constexpr int kOverlaps = 10;
constexpr int kDefaultRagdolls = 4;
constexpr float kArena = 18;

// ---- the level as data, shared by both sides ---------------------------------------------------

struct StaticBox {
  Vec3 pos, size;
  float yaw;
  bool trigger;
};

std::vector<StaticBox> LevelBoxes() {
  std::vector<StaticBox> boxes;
  boxes.push_back({{0, -0.5f, 0}, {40, 1, 40}, 0, false});
  boxes.push_back({{0, 2, 20}, {40, 4, 0.5f}, 0, false});
  boxes.push_back({{0, 2, -20}, {40, 4, 0.5f}, 0, false});
  boxes.push_back({{20, 2, 0}, {0.5f, 4, 40}, 0, false});
  boxes.push_back({{-20, 2, 0}, {0.5f, 4, 40}, 0, false});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-kArena, kArena), s(0.5f, 2.0f), yaw(0, 3.14f);
  for (int i = 0; i < 50; ++i) {
    const Vec3 size(s(rng), s(rng), s(rng));
    boxes.push_back({{u(rng), size.y * 0.5f, u(rng)}, size, yaw(rng), false});
  }
  for (int i = 0; i < 5; ++i) boxes.push_back({{u(rng), 1.5f, u(rng)}, {2, 2, 0.05f}, yaw(rng), true});
  return boxes;
}

/// The first four walk side by side; more (the rival sweep) in rows of eight behind them.
Vec3 RagdollStart(int i) {
  if (i < 4) return {-12.0f + 8.0f * float(i), 0, -15};
  return {-14.0f + 4.0f * float((i - 4) % 8), 0, -13.0f + 2.0f * float((i - 4) / 8)};
}

/// World pose of every ragdoll part at time t (walking along +Z, limbs swinging).
void RagdollPoses(int index, double t, std::vector<std::pair<Vec3, Quat>>& out) {
  const auto& bones = RagdollBones();
  out.resize(bones.size());
  Vec3 root = RagdollStart(index);
  root.z += float(std::fmod(t * 1.5, 30.0));
  for (size_t i = 0; i < bones.size(); ++i) {
    const Quat local = RagdollSwing(i, t + index);
    if (bones[i].parent < 0) {
      out[i] = {root + bones[i].localPosition, local};
    } else {
      const auto& p = out[size_t(bones[i].parent)];
      out[i] = {p.first + p.second * bones[i].localPosition, glm::normalize(p.second * local)};
    }
  }
}

struct Launch {
  Vec3 pos, vel;
};

Launch NextLaunch(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-kArena, kArena), h(0.5f, 3.0f), a(0, 6.2831853f), sp(10, 25),
      up(-0.1f, 0.3f);
  const float ang = a(rng);
  const Vec3 dir = glm::normalize(Vec3(std::cos(ang), up(rng), std::sin(ang)));
  return {{u(rng), h(rng), u(rng)}, dir * sp(rng)};
}

bool NeedsRelaunch(Vec3 p, Vec3 v) {
  return glm::length(v) < 2 || std::fabs(p.x) > kArena + 1 || std::fabs(p.z) > kArena + 1 || p.y < -1 || p.y > 15;
}

struct Query {
  Vec3 origin, dir;
};

Query NextRay(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-kArena, kArena), h(0.2f, 3.0f), d(-1, 1);
  Vec3 dir(d(rng), d(rng) * 0.3f, d(rng));
  if (glm::length(dir) < 1e-3f) dir = Vec3(1, 0, 0);
  return {{u(rng), h(rng), u(rng)}, glm::normalize(dir)};
}

// ---- engine side ----------------------------------------------------------------------------

struct EngineLevel {
  World w;
  std::vector<Ragdoll> ragdolls;
  std::vector<Rigidbody*> projectiles;
  std::mt19937 rng{11};
  double t = 0;
  size_t hits = 0;

  struct Driver : Behaviour {
    EngineLevel* level = nullptr;
    void FixedUpdate() override { level->Work(); }
  };

  int kProjectiles, kRagdolls;

  explicit EngineLevel(int projectileCount = kDefaultProjectiles, int ragdollCount = kDefaultRagdolls)
      : kProjectiles(projectileCount), kRagdolls(ragdollCount) {
    w.MakeCurrent();
    w.time().fixedDeltaTime = kDt;
    int n = 0;
    for (const StaticBox& b : LevelBoxes())
      Box(w, b.pos, b.size, "static" + std::to_string(n++), b.trigger, glm::angleAxis(b.yaw, Vec3(0, 1, 0)));
    for (int i = 0; i < kRagdolls; ++i) ragdolls.push_back(BuildRagdoll(w, RagdollStart(i), true));
    for (int i = 0; i < kProjectiles; ++i) {
      const Launch l = NextLaunch(rng);
      GameObject& o = Ball(w, l.pos, 0.05f, "projectile");
      Rigidbody& rb = AddBody(o, 0.02f, true);
      rb.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
      rb.SetVelocity(l.vel);
      projectiles.push_back(&rb);
    }
    w.CreateObject("driver").AddComponent<Driver>().level = this;
  }

  void Work() {
    t += kDt;
    std::vector<std::pair<Vec3, Quat>> poses;
    for (int i = 0; i < kRagdolls; ++i) {
      RagdollPoses(i, t, poses);
      const Ragdoll& r = ragdolls[size_t(i)];
      r.parts[0]->transform().SetLocalPose(poses[0].first - r.root->transform().position(), poses[0].second);
      for (size_t k = 1; k < r.parts.size(); ++k) r.parts[k]->transform().SetLocalRotation(RagdollSwing(k, t + i));
    }
    for (Rigidbody* rb : projectiles)
      if (NeedsRelaunch(rb->transform().position(), rb->velocity())) {
        const Launch l = NextLaunch(rng);
        rb->transform().SetPosition(l.pos);
        rb->SetVelocity(l.vel);
      }
    RaycastHit hit;
    for (int i = 0; i < kRays; ++i) {
      const Query q = NextRay(rng);
      hits += Physics::Raycast(q.origin, q.dir, hit, 30) ? 1 : 0;
    }
    for (int i = 0; i < kOverlaps; ++i) hits += Physics::OverlapSphere(NextRay(rng).origin, 1.5f).size();
  }

  void Step() { w.Frame(double(kDt)); }
};

// ---- raw Bullet side ------------------------------------------------------------------------------

/// The same Bullet configuration as the engine's: no predictive contacts (CCD clamps at the time of
/// impact and the contact is solved in the next step), so the ratio measures the engine's overhead.
struct NoPredictiveWorld : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void createPredictiveContacts(btScalar) override {}
};

struct RawLevel {
  enum Kind { kStatic = 0, kKinematic = 1, kDynamic = 2 };
  struct Info {
    int kind;
    bool trigger;
  };
  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* a = static_cast<const Info*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
      auto* b = static_cast<const Info*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
      if (!a || !b) return true;
      if (a->kind == kDynamic || b->kind == kDynamic) return true;
      return (a->trigger || b->trigger) && !(a->kind == kStatic && b->kind == kStatic);
    }
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  NoPredictiveWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<Info>> infos;
  std::vector<std::vector<btRigidBody*>> ragdolls;
  std::vector<btRigidBody*> projectiles;
  std::mt19937 rng{11};
  double t = 0;
  size_t hits = 0;

  btRigidBody* Add(btCollisionShape* shape, int kind, bool trigger, float mass, const btTransform& xf) {
    shapes.emplace_back(shape);
    infos.push_back(std::make_unique<Info>(Info{kind, trigger}));
    btVector3 inertia(0, 0, 0);
    if (kind == kDynamic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(kind == kDynamic ? mass : 0, nullptr, shape, inertia);
    ci.m_startWorldTransform = xf;
    auto* b = new btRigidBody(ci);
    b->setUserPointer(infos.back().get());
    int flags = b->getCollisionFlags();
    if (kind == kKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->setCollisionFlags(flags);
    b->setFriction(0.6f);  // the engine's collider defaults
    b->setRestitution(0);
    b->setDamping(0, 0);
    if (kind == kKinematic) b->setActivationState(DISABLE_DEACTIVATION);
    if (kind == kDynamic) dynamics.push_back(b);
    world.addRigidBody(b);
    bodies.emplace_back(b);
    return b;
  }

  // Damping (angular drag 0.05, no linear drag, as the engine's default body) and the spin cap,
  // before each internal step, as the engine's pre-tick.
  static void PreTick(btDynamicsWorld* w, btScalar dt) {
    auto* self = static_cast<RawLevel*>(w->getWorldUserInfo());
    for (btRigidBody* b : self->dynamics) {
      if (!b->isActive()) continue;
      b->setAngularVelocity(b->getAngularVelocity() * std::max(btScalar(0), 1 - btScalar(0.05) * dt));
      const btVector3 av = b->getAngularVelocity();
      if (av.length2() > 49) b->setAngularVelocity(av * (7 / av.length()));
    }
  }
  void CapSpin() {
    for (btRigidBody* b : dynamics) {
      const btVector3 av = b->getAngularVelocity();
      if (av.length2() > 49) b->setAngularVelocity(av * (7 / av.length()));
    }
  }

  static btTransform Xf(Vec3 p, Quat q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
  }

  int kProjectiles, kRagdolls;
  std::vector<btRigidBody*> dynamics;
  struct PairState {
    uint64_t lastSeen = 0;
    uint32_t missing = 0;
    bool trigger = false;
  };
  std::map<std::pair<const void*, const void*>, PairState> pairs;
  uint64_t stepSerial = 0;

  explicit RawLevel(int projectileCount = kDefaultProjectiles, int ragdollCount = kDefaultRagdolls)
      : kProjectiles(projectileCount), kRagdolls(ragdollCount) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = -0.005f;
    world.setForceUpdateAllAabbs(false);
    world.setInternalTickCallback(&PreTick, this, true);
    for (const StaticBox& b : LevelBoxes())
      Add(new btBoxShape(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f), kStatic, b.trigger, 0,
          Xf(b.pos, glm::angleAxis(b.yaw, Vec3(0, 1, 0))));
    std::vector<std::pair<Vec3, Quat>> poses;
    for (int i = 0; i < kRagdolls; ++i) {
      RagdollPoses(i, 0, poses);
      std::vector<btRigidBody*> parts;
      const auto& bones = RagdollBones();
      for (size_t k = 0; k < bones.size(); ++k) {
        const Bone& bone = bones[k];
        btCollisionShape* s = nullptr;
        if (bone.shape == BoneShape::Sphere)
          s = new btSphereShape(bone.radius);
        else if (bone.direction == 0)
          s = new btCapsuleShapeX(bone.radius, bone.height - 2 * bone.radius);
        else
          s = new btCapsuleShape(bone.radius, bone.height - 2 * bone.radius);
        parts.push_back(
            Add(s, kKinematic, false, 0, Xf(poses[k].first + poses[k].second * bone.centre, poses[k].second)));
      }
      ragdolls.push_back(parts);
    }
    for (int i = 0; i < kProjectiles; ++i) {
      const Launch l = NextLaunch(rng);
      btRigidBody* b = Add(new btSphereShape(0.05f), kDynamic, false, 0.02f, Xf(l.pos, Quat(1, 0, 0, 0)));
      b->setCcdMotionThreshold(0.05f);
      b->setCcdSweptSphereRadius(0.045f);
      b->setLinearVelocity(btVector3(l.vel.x, l.vel.y, l.vel.z));
      projectiles.push_back(b);
    }
  }

  struct LayerRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool needsCollision(btBroadphaseProxy* p) const override { return p->m_clientObject != nullptr; }
  };
  struct Overlap : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    std::vector<const btCollisionObject*> found;
    bool needsCollision(btBroadphaseProxy* p) const override { return p->m_clientObject != nullptr; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > 0) return 0;
      found.push_back(w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject());
      return 0;
    }
  };
  struct TriggerSweep : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    size_t hits = 0;
    bool needsCollision(btBroadphaseProxy* p) const override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      return o != self && !o->hasContactResponse();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
      ++hits;
      return m_closestHitFraction;
    }
  };

  struct SweepCandidates : btBroadphaseAabbCallback {
    const TriggerSweep* filter = nullptr;
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* p) override {
      if (filter->needsCollision(const_cast<btBroadphaseProxy*>(p)))
        found.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
      return true;
    }
  };

  void Step() {
    t += kDt;
    std::vector<std::pair<Vec3, Quat>> poses;
    const auto& bones = RagdollBones();
    for (int i = 0; i < kRagdolls; ++i) {
      RagdollPoses(i, t, poses);
      for (size_t k = 0; k < bones.size(); ++k)
        ragdolls[size_t(i)][k]->setWorldTransform(
            Xf(poses[k].first + poses[k].second * bones[k].centre, poses[k].second));
    }
    for (btRigidBody* b : projectiles) {
      const btVector3 p = b->getWorldTransform().getOrigin(), v = b->getLinearVelocity();
      if (NeedsRelaunch({p.x(), p.y(), p.z()}, {v.x(), v.y(), v.z()})) {
        const Launch l = NextLaunch(rng);
        b->setCenterOfMassTransform(Xf(l.pos, Quat(1, 0, 0, 0)));
        b->setLinearVelocity(btVector3(l.vel.x, l.vel.y, l.vel.z));
        b->activate(true);
      }
    }
    for (int i = 0; i < kRays; ++i) {
      const Query q = NextRay(rng);
      const btVector3 from(q.origin.x, q.origin.y, q.origin.z);
      const btVector3 to = from + btVector3(q.dir.x, q.dir.y, q.dir.z) * 30;
      LayerRay cb(from, to);
      world.rayTest(from, to, cb);
      hits += cb.hasHit() ? 1 : 0;
    }
    for (int i = 0; i < kOverlaps; ++i) {
      const Vec3 c = NextRay(rng).origin;
      btSphereShape sphere(1.5f);
      btCollisionObject probe;
      probe.setCollisionShape(&sphere);
      probe.setWorldTransform(Xf(c, Quat(1, 0, 0, 0)));
      Overlap cb;
      cb.probe = &probe;
      world.contactTest(&probe, cb);
      std::sort(cb.found.begin(), cb.found.end());
      hits += size_t(std::unique(cb.found.begin(), cb.found.end()) - cb.found.begin());
    }
    std::vector<btTransform> before;
    before.reserve(projectiles.size());
    for (btRigidBody* b : projectiles) before.push_back(b->getWorldTransform());
    world.stepSimulation(kDt, 0, kDt);
    CapSpin();
    ++stepSerial;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const bool trig = !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse();
      for (int j = 0; j < m->getNumContacts(); ++j)
        if (m->getContactPoint(j).getDistance() <= (trig ? 0.0f : 0.005f)) {
          auto [it, inserted] = pairs.try_emplace({m->getBody0(), m->getBody1()});
          it->second.lastSeen = stepSerial;
          it->second.missing = 0;
          it->second.trigger = trig;
          if (inserted) ++hits;  // an enter event
          break;
        }
      if (trig) m->clearManifold();
    }
    // Pairs end after the engine's exit grace; both bodies asleep keeps the touch going.
    for (auto it = pairs.begin(); it != pairs.end();) {
      PairState& st = it->second;
      if (st.lastSeen == stepSerial) {
        ++it;
        continue;
      }
      auto* x = static_cast<const btCollisionObject*>(it->first.first);
      auto* y = static_cast<const btCollisionObject*>(it->first.second);
      if (!x->isActive() && !y->isActive()) {
        st.lastSeen = stepSerial;
        ++it;
        continue;
      }
      if (++st.missing >= (st.trigger ? 1u : 2u))
        it = pairs.erase(it);
      else
        ++it;
    }
    btSphereShape sweepShape(0.05f);
    for (size_t i = 0; i < projectiles.size(); ++i) {
      if ((projectiles[i]->getWorldTransform().getOrigin() - before[i].getOrigin()).length() <= 0.05f) continue;
      TriggerSweep cb;
      cb.self = projectiles[i];
      // As the engine sweeps: the broadphase's candidates in the swept box, each swept exactly (a
      // sphere needs no rotation allowance).
      const btTransform& to = projectiles[i]->getWorldTransform();
      btVector3 lo = before[i].getOrigin(), hi = lo;
      lo.setMin(to.getOrigin());
      hi.setMax(to.getOrigin());
      SweepCandidates candidates;
      candidates.filter = &cb;
      broadphase.aabbTest(lo - btVector3(0.05f, 0.05f, 0.05f), hi + btVector3(0.05f, 0.05f, 0.05f), candidates);
      for (btCollisionObject* o : candidates.found)
        btCollisionWorld::objectQuerySingle(&sweepShape, before[i], to, o, o->getCollisionShape(),
                                            o->getWorldTransform(), cb, 0);
      hits += cb.hits;
    }
  }
};

// ---- benchmarks -------------------------------------------------------------------------------------

void Warm(EngineLevel& e, RawLevel& r) {
  for (int i = 0; i < 100; ++i) {
    e.Step();
    r.Step();
  }
}

void BM_BusyLevelEngineVsRaw(benchmark::State& state) {
  EngineLevel engine;
  RawLevel raw;
  Warm(engine, raw);
  constexpr int kBlock = 20;
  std::vector<double> e, r;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) engine.Step();
    auto t1 = Clock::now();
    for (int i = 0; i < kBlock; ++i) raw.Step();
    auto t2 = Clock::now();
    e.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kBlock);
    r.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kBlock);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double em = median(e), rm = median(r);
  state.counters["engine_us"] = em;
  state.counters["raw_us"] = rm;
  state.counters["ratio_engine_over_raw"] = rm > 0 ? em / rm : 0;
  const auto s = engine.w.Get<PhysicsWorld>().stats();
  state.counters["dynamic"] = double(s.dynamicBodies);
  state.counters["kinematic"] = double(s.kinematicBodies);
  state.counters["static"] = double(s.staticActors);
  benchmark::DoNotOptimize(engine.hits + raw.hits);
}
BENCHMARK(BM_BusyLevelEngineVsRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BusyLevelEngineStep(benchmark::State& state) {
  EngineLevel engine;
  for (int i = 0; i < 100; ++i) engine.Step();
  for (auto _ : state) engine.Step();
  benchmark::DoNotOptimize(engine.hits);
}
BENCHMARK(BM_BusyLevelEngineStep)->Unit(benchmark::kMicrosecond);

void BM_BusyLevelRawStep(benchmark::State& state) {
  RawLevel raw;
  for (int i = 0; i < 100; ++i) raw.Step();
  for (auto _ : state) raw.Step();
  benchmark::DoNotOptimize(raw.hits);
}
BENCHMARK(BM_BusyLevelRawStep)->Unit(benchmark::kMicrosecond);

/// Median step of both sides for one size, interleaved in blocks as above.
std::pair<double, double> MedianSteps(int projectiles, int ragdolls, int blocks) {
  EngineLevel engine(projectiles, ragdolls);
  RawLevel raw(projectiles, ragdolls);
  Warm(engine, raw);
  constexpr int kBlock = 10;
  std::vector<double> e, r;
  for (int b = 0; b < blocks; ++b) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) engine.Step();
    auto t1 = Clock::now();
    for (int i = 0; i < kBlock; ++i) raw.Step();
    auto t2 = Clock::now();
    e.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kBlock);
    r.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kBlock);
  }
  benchmark::DoNotOptimize(engine.hits + raw.hits);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return {median(e), median(r)};
}

/// One size against the smallest of its sweep: step costs, their ratio and the cost per added
/// body (a projectile is one body, a ragdoll 11).
void ReportScaling(benchmark::State& state, int projectiles, int ragdolls, int baseProjectiles, int baseRagdolls) {
  const int blocks = 20;
  std::pair<double, double> size{0, 0}, base{0, 0};
  for (auto _ : state) {
    size = MedianSteps(projectiles, ragdolls, blocks);
    base = (projectiles == baseProjectiles && ragdolls == baseRagdolls)
               ? size
               : MedianSteps(baseProjectiles, baseRagdolls, blocks);
  }
  const int added = (projectiles - baseProjectiles) + 11 * (ragdolls - baseRagdolls);
  state.counters["engine_us"] = size.first;
  state.counters["raw_us"] = size.second;
  state.counters["ratio_engine_over_raw"] = size.second > 0 ? size.first / size.second : 0;
  if (added > 0) {
    state.counters["engine_us_per_added_body"] = (size.first - base.first) / added;
    state.counters["raw_us_per_added_body"] = (size.second - base.second) / added;
  }
}

void BM_ScalingProjectiles(benchmark::State& state) {
  ReportScaling(state, int(state.range(0)), kDefaultRagdolls, 0, kDefaultRagdolls);
}
BENCHMARK(BM_ScalingProjectiles)
    ->Arg(0)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1600)
    ->ArgName("projectiles")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ScalingRivals(benchmark::State& state) {
  ReportScaling(state, kDefaultProjectiles, int(state.range(0)), kDefaultProjectiles, kDefaultRagdolls);
}
BENCHMARK(BM_ScalingRivals)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->ArgName("ragdolls")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
