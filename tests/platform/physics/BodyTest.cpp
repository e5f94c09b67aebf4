// Bodies and their colliders over time: kinematic and dynamic switches (a ragdoll's death),
// compounds, reparenting and removed bodies, transforms moved by code, layers, joints, and small
// fast projectiles that must never pass a thin wall or pane unseen.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/PhysicsScenarios.h"
#include "platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_tests;
using namespace physics_scenarios;

namespace {

// Builds small physics scenes from shared helpers, steps them a set number of times and checks
// poses, velocities, contacts and overlap queries. The fixture takes the step length, so 50 steps
// at 0.01 are half a second. The floor's top face lies at y = 0, so a shape resting on it has its
// centre at half its height. Much of the checking is about keeping transforms and physics in
// agreement when code moves objects, changes parents or removes bodies. The last test repeats a
// shot from many start offsets to catch hits lost between two steps.
GameObject& Floor(World& w) { return Box(w, {0, -0.5f, 0}, {40, 1, 40}, "floor"); }

// ---- kinematic and dynamic ------------------------------------------------------------------

TEST(Kinematic, FollowsItsTransformAndSwitchingOffLetsItFall) {
  PhysicsFixture f(0.01f);
  auto& o = Ball(f.w, {0, 3, 0}, 0.5f);
  auto& rb = AddBody(o, 1, true, true);
  f.Step(50);
  EXPECT_NEAR(o.transform().position().y, 3.0f, 1e-6);
  // A move of 1 within a step of 0.01 gives 1 / 0.01 = 100, the velocity checked below.
  o.transform().SetPosition({1, 3, 0});
  f.Step();
  EXPECT_NEAR(rb.position().x, 1.0f, 1e-6);
  ExpectNear(rb.velocity(), {100, 0, 0}, 1e-2f);  // the move of one step, as a velocity
  // A step without a move comes between the jump and the switch to dynamic, so the 100 is no
  // longer the latest step's velocity.
  f.Step();
  rb.SetKinematic(false);
  f.Step(200);
  EXPECT_LT(o.transform().position().y, 3.0f - 1.0f);
}

TEST(Kinematic, RagdollSwitchedToDynamicFallsAndHoldsTogether) {
  PhysicsFixture f(0.01f);
  Floor(f.w);
  Ragdoll r = BuildRagdoll(f.w, {0, 0.5f, 0}, true);
  f.Step(20);
  const Vec3 pelvis0 = r.parts[0]->transform().position();
  EXPECT_NEAR(pelvis0.y, 1.5f, 1e-5);
  for (Joint* j : r.joints) EXPECT_FALSE(j->active()) << "no constraint between two kinematic parts";
  std::vector<float> rest;  // joint pivot distances in the T-pose
  // Part 0 is the root and is skipped, so rest[i - 1] belongs to part i. The loop after the fall
  // relies on the same shift.
  for (size_t i = 1; i < r.parts.size(); ++i)
    rest.push_back(glm::length(r.parts[i]->transform().position() -
                               r.parts[size_t(RagdollBones()[i].parent)]->transform().position()));
  // All parts switch between two steps, so no step runs with a joint between a kinematic and a
  // dynamic part.
  for (Rigidbody* b : r.bodies) b->SetKinematic(false);
  f.Step(300);
  for (Joint* j : r.joints) EXPECT_TRUE(j->active());
  const Vec3 pelvis = r.parts[0]->transform().position();
  EXPECT_LT(pelvis.y, 0.5f) << "the ragdoll fell";
  for (size_t i = 0; i < r.parts.size(); ++i) {
    const Bounds b = r.colliders[i]->bounds();
    // The bounds are compared with the floor's top at y = 0, allowing 0.06 of sinking at a
    // contact.
    EXPECT_GT(b.min.y, -0.06f) << r.parts[i]->name() << " sank into the floor";
    EXPECT_LT(glm::length(r.bodies[i]->velocity()), 0.5f) << r.parts[i]->name() << " still moving";
  }
  for (size_t i = 1; i < r.parts.size(); ++i) {
    const float d = glm::length(r.parts[i]->transform().position() -
                                r.parts[size_t(RagdollBones()[i].parent)]->transform().position());
    EXPECT_NEAR(d, rest[i - 1], 0.06f) << r.parts[i]->name() << " came apart";
  }
}

TEST(Kinematic, JointedPartsDoNotCollide) {
  PhysicsFixture f(0.01f);
  auto& a = Box(f.w, {0, 5, 0}, {1, 1, 1}, "a");
  auto& ra = AddBody(a, 1, false);
  // Unit cubes with centres 0.5 apart overlap by half their width, so a collision between them
  // would show both as a contact and as a push along X.
  auto& b = Box(f.w, {0.5f, 5, 0}, {1, 1, 1}, "b");  // overlapping a
  AddBody(b, 1, false);
  auto& j = b.AddComponent<FixedJoint>();
  j.SetConnectedBody(&ra);
  auto& rec = a.AddComponent<Recorder>();
  f.Step(50);
  EXPECT_TRUE(rec.contacts.empty());
  EXPECT_NEAR(a.transform().position().x, 0.0f, 1e-3);  // not pushed apart
  EXPECT_NEAR(b.transform().position().x, 0.5f, 1e-3);
  // The overlap has been there all along; once the pair may collide, it has to be reported as one
  // new contact.
  j.SetEnableCollision(true);
  f.Step(5);
  EXPECT_EQ(rec.contacts.size(), 1u);
}

// ---- compounds and colliders that change owner ------------------------------------------------

TEST(Compound, CentreOfMassAndInertiaFromTheChildren) {
  PhysicsFixture f(0.01f);
  auto& body = f.w.CreateObject("body");
  // The body is added before its colliders and has none of its own, so its mass properties have to
  // be worked out again from the children's boxes.
  auto& rb = AddBody(body, 4, false);
  auto& c1 = f.w.CreateObject("c1", &body);
  c1.AddComponent<BoxCollider>(Vec3(0), Vec3(1));
  auto& c2 = f.w.CreateObject("c2", &body);
  c2.transform().SetLocalPosition({2, 0, 0});
  c2.AddComponent<BoxCollider>(Vec3(0), Vec3(1));
  f.Step();
  // Two equal boxes centred at x = 0 and x = 2 put the centre of mass at x = 1.
  ExpectNear(rb.centerOfMass(), {1, 0, 0}, 1e-5f);
  // Two unit cubes of 2 kg at ±1 from the centre: I = 2·(2/6)+... per axis.
  const Vec3 I = rb.inertiaTensor();
  // A unit cube of mass 2 has an inertia of 2/6 about its own axes, so the pair has 0.667 about X.
  // About Y and Z each cube adds mass times squared offset, 2 · 1, which makes 2 · (0.333 + 2) =
  // 4.667.
  const float ix = 2 * (2.0f / 6.0f), iyz = 2 * (2.0f / 6.0f + 2 * 1.0f);
  std::vector<float> got{I.x, I.y, I.z};
  // The test does not depend on which axis each principal moment is reported for; sorting puts the
  // small one first.
  std::sort(got.begin(), got.end());
  EXPECT_NEAR(got[0], ix, 1e-4);
  EXPECT_NEAR(got[1], iyz, 1e-3);
  EXPECT_NEAR(got[2], iyz, 1e-3);
  rb.AddForce({0, 0, 4});  // at the centre of mass: no spin
  f.Step();
  ExpectNear(rb.angularVelocity(), Vec3(0), 1e-5f);
}

TEST(Compound, ArrowStuckIntoAWallBecomesStaticAndMovesWithIt) {
  PhysicsFixture f(0.01f);
  auto& wall = Box(f.w, {0, 0, 5}, {4, 4, 0.5f}, "wall");
  auto& arrow = f.w.CreateObject("arrow");
  arrow.AddComponent<CapsuleCollider>(Vec3(0), 0.05f, 0.6f, 2).SetTrigger(true);
  auto& rb = AddBody(arrow, 0.1f, false);
  rb.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  rb.SetVelocity({0, 0, 20});
  struct Stick : Behaviour {
    int hits = 0;
    void OnTriggerEnter(Collider& other) override {
      ++hits;
      if (auto* body = GetComponent<Rigidbody>()) {
        // Destroying the body does not take effect at once, so it is made kinematic first to stop
        // its flight in the meantime.
        body->SetKinematic(true);
        world().Destroy(*body);
      }
      transform().SetParent(&other.transform());
    }
  };
  auto& stick = arrow.AddComponent<Stick>();
  // In 0.4 s at speed 20 a free arrow would cover 8 units, far past the wall around z = 5, so the
  // upper bound of 5.6 below shows that it stopped.
  f.Step(40);
  EXPECT_EQ(stick.hits, 1);
  EXPECT_EQ(arrow.GetComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(arrow.transform().parent(), &wall.transform());
  Collider* ac = arrow.GetComponent<Collider>();
  EXPECT_EQ(ac->attachedRigidbody(), nullptr);
  const float z = arrow.transform().position().z;
  EXPECT_GT(z, 4.0f);
  EXPECT_LT(z, 5.6f);
  wall.transform().SetPosition({10, 0, 5});
  f.Step();
  // The wall moved only along X, so the arrow is looked for at the new X and its old Z.
  const auto found = Physics::OverlapSphere({10, 0, z}, 0.06f);
  EXPECT_NE(std::find(found.begin(), found.end(), ac), found.end()) << "the stuck arrow moved with the wall";
}

TEST(Compound, ColliderParentedUnderABodyPartJoinsItsBody) {
  PhysicsFixture f(0.01f);
  Floor(f.w);
  auto& part = Box(f.w, {0, 2, 0}, {0.4f, 0.4f, 0.4f}, "part");
  auto& partBody = AddBody(part, 2, true, true);
  auto& arrow = f.w.CreateObject("arrow");
  arrow.transform().SetLocalPosition({0.1f, 2, 0});
  arrow.AddComponent<CapsuleCollider>(Vec3(0), 0.05f, 0.6f, 2).SetTrigger(true);
  f.Step();
  // Until now the collider stood on its own; the new parent carries a body, which has to take the
  // collider over at the next step.
  arrow.transform().SetParent(&part.transform());
  f.Step();
  EXPECT_EQ(arrow.GetComponent<Collider>()->attachedRigidbody(), &partBody);
  partBody.SetKinematic(false);
  f.Step(200);
  // Half the height of the 0.4 cube.
  EXPECT_NEAR(part.transform().position().y, 0.2f, 0.02f) << "the part fell and rests on the floor";
  // Asks at the arrow's current position, so the collider's shape must have fallen with the part,
  // and not just its transform.
  const auto found = Physics::OverlapSphere(arrow.transform().position(), 0.02f);
  EXPECT_NE(std::find(found.begin(), found.end(), arrow.GetComponent<Collider>()), found.end());
}

TEST(Compound, DestroyingTheBodyLeavesItsCollidersStatic) {
  PhysicsFixture f(0.01f);
  auto& o = Box(f.w, {0, 5, 0}, {1, 1, 1});
  auto& rb = AddBody(o, 1, false);
  f.Step();
  f.w.Destroy(rb);
  f.Step();
  EXPECT_EQ(o.GetComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(o.GetComponent<Collider>()->attachedRigidbody(), nullptr);
  EXPECT_EQ(Physics::OverlapSphere({0, 5, 0}, 0.1f).size(), 1u);
  // One static actor and no dynamic body: the box has changed sides, neither lost nor counted
  // twice.
  EXPECT_EQ(f.physics().stats().staticActors, 1);
  EXPECT_EQ(f.physics().stats().dynamicBodies, 0);
}

// ---- transforms moved by code -----------------------------------------------------------------

TEST(Transforms, DynamicBodyMovedByCodeIsTeleportedKeepingItsVelocity) {
  PhysicsFixture f(0.01f);
  auto& o = Ball(f.w, {0, 0, 0}, 0.5f);
  auto& rb = AddBody(o, 1, false);
  rb.SetVelocity({1, 0, 0});
  f.Step();
  o.transform().SetPosition({5, 5, 5});
  f.Step();
  // One step at speed 1 adds 0.01 to the new X. Unlike the kinematic ball's move, this jump must
  // not turn into a velocity.
  ExpectNear(o.transform().position(), {5.01f, 5, 5}, 1e-4f);
  ExpectNear(rb.velocity(), {1, 0, 0}, 1e-5f);
}

TEST(Transforms, StaticColliderUnderAMovingParentMovesAndWakesSleepers) {
  PhysicsFixture f(0.01f);
  auto& platformObj = f.w.CreateObject("platform");
  auto& top = f.w.CreateObject("top", &platformObj);
  top.AddComponent<BoxCollider>(Vec3(0), Vec3(4, 1, 4));
  auto& ball = Ball(f.w, {0, 1, 0}, 0.5f);
  auto& rb = AddBody(ball, 1);
  f.Step(400);
  // The ball has to be asleep first, or its later fall would not show that moving the platform
  // woke it.
  EXPECT_TRUE(rb.IsSleeping());
  platformObj.transform().SetPosition({0, -3, 0});
  f.Step(100);
  EXPECT_LT(ball.transform().position().y, -1.5f);
  // The platform's top is now at -3 + 0.5 = -2.5, and the ball's radius of 0.5 puts its centre at
  // -2.
  EXPECT_NEAR(ball.transform().position().y, -2.0f, 0.02f);
}

TEST(Transforms, ScaleIsHonouredAndChangesAreSeen) {
  PhysicsFixture f(0.01f);
  auto& o = Box(f.w, {0, 0, 0}, {1, 1, 1});
  o.transform().SetLocalScale({2, 1, 1});
  RaycastHit hit;
  // No step has run since the scale was set, yet the ray must see it: a unit box scaled by 2 has
  // its face at x = 1.
  ASSERT_TRUE(Physics::Raycast({5, 0, 0}, {-1, 0, 0}, hit));
  EXPECT_NEAR(hit.point.x, 1.0f, 1e-4);
  o.transform().SetLocalScale({4, 1, 1});
  f.Step();
  ASSERT_TRUE(Physics::Raycast({5, 0, 0}, {-1, 0, 0}, hit));
  EXPECT_NEAR(hit.point.x, 2.0f, 1e-4);
}

TEST(Transforms, NestedBodiesKeepTheirOwnPosesEvenAsleep) {
  PhysicsFixture f(0.01f);
  auto& parent = Ball(f.w, {0, 0, 0}, 0.5f, "parent");
  auto& pb = AddBody(parent, 1, false);
  auto& child = Ball(f.w, {0, 0, 0}, 0.5f, "child");
  child.transform().SetParent(&parent.transform());
  child.transform().SetLocalPosition({0, 3, 0});
  auto& cb = AddBody(child, 1, false);
  f.Step();
  cb.Sleep();
  pb.SetVelocity({2, 0, 0});
  // The parent travels 2 · 0.5 = 1 along X. An ordinary child would be carried along to x = 1; one
  // with its own body has to keep its world pose, even though no step moves it while it sleeps.
  f.Step(50);
  EXPECT_NEAR(parent.transform().position().x, 1.0f, 1e-3);
  ExpectNear(child.transform().position(), {0, 3, 0}, 1e-4f);  // not dragged by its parent
  EXPECT_TRUE(cb.IsSleeping());
}

TEST(Determinism, SameSceneSameSteps) {
  auto run = [] {
    PhysicsFixture f(0.01f);
    Floor(f.w);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 12; ++i) {
      // A spacing of 1.1 in height is more than the diameter of 1, so no balls overlap at the
      // start. The small shifts in X and Z make them tumble into a pile, where a difference
      // between runs would soon grow.
      auto& b = Ball(f.w, {0.3f * float(i % 3), 1.0f + 1.1f * float(i), 0.2f * float(i % 2)}, 0.5f);
      AddBody(b, 1);
      balls.push_back(&b);
    }
    Ragdoll r = BuildRagdoll(f.w, {3, 1, 0}, false);
    f.Step(300);
    std::vector<float> out;
    for (auto* b : balls) out.push_back(b->transform().position().x + b->transform().position().y);
    for (auto* p : r.parts) out.push_back(p->transform().position().y);
    return out;
  };
  // Compared exactly, without a tolerance: each run builds its own world and must end in the same
  // floats.
  EXPECT_EQ(run(), run());
}

// ---- layers -----------------------------------------------------------------------------------

TEST(Layers, IgnoredLayerPairsNeitherTouchNorTriggerAndLayerChangesApply) {
  PhysicsFixture f(0.01f);
  Physics::IgnoreLayerCollision(8, 9);
  // Asked with the layers swapped, since the setting belongs to the pair and not to an order.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  auto& floor = Floor(f.w);
  floor.SetLayer(9);
  auto& ball = Ball(f.w, {0, 0.5f, 0}, 0.5f);
  ball.SetLayer(8);
  AddBody(ball, 1);
  f.Step(50);
  EXPECT_LT(ball.transform().position().y, 0.0f) << "fell through the ignored layer";
  ball.transform().SetPosition({0, 2, 0});
  // Moving a body by code keeps its velocity, so the speed gained in the fall has to be cleared by
  // hand.
  ball.GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
  // Changed while the ball is already simulated. The pair 0 and 9 is not ignored, so the ball now
  // lands on the floor.
  ball.SetLayer(0);
  f.Step(150);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
  // Puts the pair back to colliding, so the setting is not left behind for a later test.
  Physics::IgnoreLayerCollision(8, 9, false);
}

TEST(Layers, IgnoreCollisionBetweenTwoColliders) {
  PhysicsFixture f(0.01f);
  auto& floor = Floor(f.w);
  auto& ball = Ball(f.w, {0, 0.5f, 0}, 0.5f);
  AddBody(ball, 1);
  // This step lets the ball touch the floor before the pair is ignored, so an existing contact has
  // to be dropped as well.
  f.Step();
  Physics::IgnoreCollision(*ball.GetComponent<Collider>(), *floor.GetComponent<Collider>());
  f.Step(50);
  EXPECT_LT(ball.transform().position().y, 0.0f);
}

// ---- sleeping keeps the touch --------------------------------------------------------------------

TEST(Sleeping, RestingBodiesDoNotReEnter) {
  PhysicsFixture f(0.01f);
  Floor(f.w);
  auto& pane = Box(f.w, {0, 0.5f, 0}, {4, 2, 4}, "volume", true);
  (void)pane;
  // The ball starts inside the trigger volume, which spans y from -0.5 to 1.5, and 0.1 above the
  // floor. It should enter each of them once and leave neither.
  auto& ball = Ball(f.w, {0, 0.6f, 0}, 0.5f);
  auto& rb = AddBody(ball, 1);
  auto& rec = ball.AddComponent<Recorder>();
  f.Step(600);
  EXPECT_TRUE(rb.IsSleeping());
  rb.WakeUp();
  f.Step(10);
  // Still one entry each after sleeping and waking: neither change may count as the end of a touch
  // and the start of a new one.
  EXPECT_EQ(rec.contacts.size(), 1u);
  EXPECT_EQ(rec.triggers.size(), 1u);
}

// ---- small fast projectiles never pass a thin wall or pane unseen --------------------------------

struct TunnelCase {
  const char* name;
  // A trigger on either side makes the pair report a trigger and fly through; only two solid
  // colliders stop each other.
  bool projectileTrigger;
  bool wallTrigger;
  float speed;
  float thickness;
  // Speed times dt is the travel in one step. At 25 and 0.01 it is 0.25, more than a 0.02 wall and
  // the 0.1 wide ball together, so looking only at the poses between steps could miss the hit.
  float dt;
};

class NoTunnelling : public ::testing::TestWithParam<TunnelCase> {};

TEST_P(NoTunnelling, EveryStartOffsetIsSeen) {
  const TunnelCase c = GetParam();
  const int offsets = 25;
  for (int k = 0; k < offsets; ++k) {
    PhysicsFixture f(c.dt);
    Box(f.w, {0, 0, 2}, {4, 4, c.thickness}, "wall", c.wallTrigger);
    // Each start lies a further 1/25 of a step's travel along, so the wall is met at a different
    // point within the step. For a travel of 0.25 the shift is 0.01.
    auto& p = Ball(f.w, {0, 0, float(k) / offsets * c.speed * c.dt}, 0.05f, "projectile", c.projectileTrigger);
    auto& rb = AddBody(p, 0.02f, false);
    rb.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    rb.SetVelocity({0, 0, c.speed});
    auto& rec = p.AddComponent<Recorder>();
    // Enough steps for about 3 units of flight, for example 3 / 0.25 = 12, which takes a free
    // projectile past the wall at z = 2 and the 2.5 checked below.
    f.Step(int(3.0f / (c.speed * c.dt)));
    const bool solid = !c.projectileTrigger && !c.wallTrigger;
    if (solid) {
      EXPECT_EQ(rec.contacts.size(), 1u) << "offset " << k;
      EXPECT_LT(p.transform().position().z, 2.0f) << "offset " << k << " passed the wall";
      // A failed EXPECT_EQ does not end the test, so an empty list has to be ruled out before it
      // is indexed.
      if (!rec.contacts.empty()) {
        // The contact has to carry the speed of approach, within 1 percent, and not what is left
        // after the wall has stopped the ball.
        EXPECT_NEAR(glm::length(rec.contacts[0].relativeVelocity), c.speed, 0.01f * c.speed);
      }
    } else {
      EXPECT_EQ(rec.triggers.size(), 1u) << "offset " << k;
      EXPECT_GT(p.transform().position().z, 2.5f) << "offset " << k << " should fly on";
    }
  }
}

// In the names the p stands for a decimal point, as in 0p02 for 0.02, because gtest allows only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Table, NoTunnelling,
                         ::testing::Values(TunnelCase{"SolidIntoWall_25_0p1", false, false, 25, 0.1f, 0.01f},
                                           TunnelCase{"SolidIntoWall_25_0p02", false, false, 25, 0.02f, 0.01f},
                                           TunnelCase{"SolidThroughPane_25_0p1", false, true, 25, 0.1f, 0.01f},
                                           TunnelCase{"SolidThroughPane_25_0p02", false, true, 25, 0.02f, 0.01f},
                                           TunnelCase{"TriggerIntoWall_25_0p1", true, false, 25, 0.1f, 0.01f},
                                           TunnelCase{"TriggerThroughPane_25_0p1", true, true, 25, 0.1f, 0.01f},
                                           TunnelCase{"SolidIntoWall_10_0p02", false, false, 10, 0.02f, 0.01f},
                                           TunnelCase{"SolidThroughPane_25_0p1_slow", false, true, 25, 0.1f, 0.005f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
