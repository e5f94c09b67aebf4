// Contact and trigger events: the pair matrix of ENGINE.md section 9, enter once, what a Collision
// carries, who receives it, and handlers that change the world while events are delivered.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics/PhysicsScenarios.h"
#include "platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_tests;
using namespace physics_scenarios;

namespace {

enum class Kind { Static, Dynamic, Kinematic };
const char* KindName(Kind k) { return k == Kind::Static ? "Static" : k == Kind::Dynamic ? "Dynamic" : "Kinematic"; }

// Half of a test pair: what body the object has and whether its collider is a trigger.
struct Side {
  Kind kind;
  bool trigger;
};

GameObject& MakeSide(World& w, const Side& s, Vec3 pos, const std::string& name) {
  GameObject& o = Box(w, pos, {1, 1, 1}, name, s.trigger);
  // A Static side gets no Rigidbody at all. The other two get mass 1 without gravity, so nothing
  // falls out of the overlap during the test.
  if (s.kind != Kind::Static) AddBody(o, 1, false, s.kind == Kind::Kinematic);
  return o;
}

// ---- the contact/trigger matrix: every pair of {static, dynamic, kinematic} x {solid, trigger} ---

struct MatrixCase {
  Side a, b;
};

// Builds names such as StaticSolid_DynamicTrigger. They must be unique within the suite and use
// only letters, digits and underscores, or gtest rejects them.
std::string MatrixName(const ::testing::TestParamInfo<MatrixCase>& info) {
  const auto& c = info.param;
  return std::string(KindName(c.a.kind)) + (c.a.trigger ? "Trigger" : "Solid") + "_" + KindName(c.b.kind) +
         (c.b.trigger ? "Trigger" : "Solid");
}

std::vector<MatrixCase> AllPairs() {
  std::vector<Side> sides;
  for (Kind k : {Kind::Static, Kind::Dynamic, Kind::Kinematic})
    for (bool t : {false, true}) sides.push_back({k, t});
  std::vector<MatrixCase> out;
  // Starting j at i gives each unordered pair once, including a side with its own twin: six sides
  // make 6+5+4+3+2+1 = 21 cases. The mirrored order is not needed because the test records both
  // objects.
  for (size_t i = 0; i < sides.size(); ++i)
    for (size_t j = i; j < sides.size(); ++j) out.push_back({sides[i], sides[j]});
  return out;
}

class PairMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(PairMatrix, EventsExactlyWhenTheRulesSaySoOnBothSidesOnce) {
  const MatrixCase c = GetParam();
  PhysicsFixture f(0.01f);
  GameObject& a = MakeSide(f.w, c.a, {0, 0, 0}, "A");
  GameObject& b = MakeSide(f.w, c.b, {0.6f, 0, 0}, "B");  // overlapping by 0.4
  auto& ra = a.AddComponent<Recorder>();
  auto& rb = b.AddComponent<Recorder>();
  rb.SetEnabled(false);  // disabled behaviours receive events too
  // The boxes already overlap in the first step; the further steps would raise the counts above 1
  // if enter were sent again while a pair stays together.
  f.Step(5);
  // A contact needs two solid colliders and at least one dynamic body, so kinematic against static
  // or kinematic expects nothing.
  const bool contact = !c.a.trigger && !c.b.trigger && (c.a.kind == Kind::Dynamic || c.b.kind == Kind::Dynamic);
  // For triggers any body will do, kinematic included. StaticTrigger with KinematicSolid expects
  // one trigger event and no contact; two static sides expect neither.
  const bool trigger = (c.a.trigger || c.b.trigger) && (c.a.kind != Kind::Static || c.b.kind != Kind::Static);
  EXPECT_EQ(ra.contacts.size(), contact ? 1u : 0u);
  EXPECT_EQ(rb.contacts.size(), contact ? 1u : 0u);
  EXPECT_EQ(ra.triggers.size(), trigger ? 1u : 0u);
  EXPECT_EQ(rb.triggers.size(), trigger ? 1u : 0u);
  if (contact) {
    EXPECT_EQ(ra.contacts[0].other, "B");
    EXPECT_EQ(rb.contacts[0].other, "A");
  }
  if (trigger) {
    EXPECT_EQ(ra.triggers[0], "B");
    EXPECT_EQ(rb.triggers[0], "A");
  }
}

INSTANTIATE_TEST_SUITE_P(EngineTable, PairMatrix, ::testing::ValuesIn(AllPairs()), MatrixName);

// ---- contacts -----------------------------------------------------------------------------------

TEST(Contact, BallDroppedOnStaticFloorEntersOnceWithUpwardNormal) {
  // The floor's top lies at y = 0. The ball's lowest point starts at 2.5 - 0.5 = 2, which gives
  // the fall height used in the speed check below.
  PhysicsFixture f(0.01f);
  auto& floor = Box(f.w, {0, -0.5f, 0}, {10, 1, 10}, "floor");
  auto& floorRec = floor.AddComponent<Recorder>();
  auto& ball = Ball(f.w, {0, 2.5f, 0}, 0.5f);
  AddBody(ball, 1);
  auto& rec = ball.AddComponent<Recorder>();
  // The fall takes about 0.64 s of the 3 s simulated, so a single recorded contact also shows that
  // resting on the floor does not enter again.
  f.Step(300);  // falls 2 units, then rests 2 s
  ASSERT_EQ(rec.contacts.size(), 1u);
  ASSERT_EQ(floorRec.contacts.size(), 1u);
  const auto& c = rec.contacts[0];
  EXPECT_EQ(c.other, "floor");
  // The floor has a collider but no Rigidbody, so there is no other body to report.
  EXPECT_EQ(c.otherBody, nullptr);
  ASSERT_FALSE(c.contacts.empty());
  // Normals point from the other object towards the receiver, hence up for the ball and down for
  // the floor.
  for (const auto& p : c.contacts) {
    EXPECT_GT(p.normal.y, 0.9f);
    EXPECT_NEAR(p.point.y, 0.0f, 0.01f);
    EXPECT_LE(p.separation, 0.005f);
  }
  EXPECT_LT(floorRec.contacts[0].contacts[0].normal.y, -0.9f);  // from the ball towards the floor
  // Falling 2 units: |v| = sqrt(2 g h) within one step of gravity.
  EXPECT_NEAR(glm::length(c.relativeVelocity), std::sqrt(2 * 9.81f * 2.0f), 9.81f * 0.01f * 1.5f);
  EXPECT_GT(c.relativeVelocity.y, 0);  // the floor (other) minus the falling ball: upwards
  // Each receiver gets the other's velocity minus its own, so one impact reads about +6.26 in y
  // for the ball and -6.26 for the floor.
  ExpectNear(floorRec.contacts[0].relativeVelocity, -c.relativeVelocity, 1e-5f);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.01f);
}

TEST(Contact, HeadOnRelativeVelocityIsTheClosingSpeed) {
  PhysicsFixture f(0.01f);
  auto& a = Ball(f.w, {-2, 0, 0}, 0.5f, "A");
  auto& b = Ball(f.w, {2, 0, 0}, 0.5f, "B");
  AddBody(a, 1, false).SetVelocity({3, 0, 0});
  AddBody(b, 2, false).SetVelocity({-3, 0, 0});
  auto& ra = a.AddComponent<Recorder>();
  auto& rb = b.AddComponent<Recorder>();
  // The surfaces start 3 units apart and close at 6 units/s, so they meet after about 0.5 s of the
  // 1 s simulated.
  f.Step(100);
  ASSERT_EQ(ra.contacts.size(), 1u);
  ASSERT_EQ(rb.contacts.size(), 1u);
  // B minus A is -3 - 3 = -6. The value is the approach speed from before the impact changes
  // either velocity, and the unequal masses do not enter into it.
  ExpectNear(ra.contacts[0].relativeVelocity, {-6, 0, 0}, 1e-4f);
  ExpectNear(rb.contacts[0].relativeVelocity, {6, 0, 0}, 1e-4f);
  EXPECT_LT(ra.contacts[0].contacts[0].normal.x, -0.99f);  // from B towards A
  EXPECT_EQ(ra.contacts[0].otherBody, b.GetComponent<Rigidbody>());
}

TEST(Contact, KinematicPusherGivesItsVelocity) {
  PhysicsFixture f(0.01f);
  auto& pusher = Box(f.w, {-2, 0, 0}, {1, 1, 1}, "pusher");
  AddBody(pusher, 1, false, true);
  auto& box = Box(f.w, {0, 0, 0}, {1, 1, 1}, "box");
  AddBody(box, 1, false);
  auto& rec = box.AddComponent<Recorder>();
  // The faces are 1 unit apart and the pusher covers 0.02 per step, so contact comes after about
  // 50 steps. The limit of 100 ends the loop if no event arrives.
  for (int i = 0; i < 100 && rec.contacts.empty(); ++i) {
    // The pusher is moved only through its transform; its reported velocity has to come from the
    // change of pose, 0.02 / 0.01 s.
    pusher.transform().Translate({0.02f, 0, 0}, Space::World);  // 2 units/s
    f.Step();
  }
  ASSERT_EQ(rec.contacts.size(), 1u);
  ExpectNear(rec.contacts[0].relativeVelocity, {2, 0, 0}, 1e-3f);
  EXPECT_GT(rec.contacts[0].contacts[0].normal.x, 0.99f);
}

TEST(Contact, DisabledColliderProducesNothing) {
  PhysicsFixture f(0.01f);
  auto& floor = Box(f.w, {0, -0.5f, 0}, {10, 1, 10}, "floor");
  floor.GetComponent<BoxCollider>()->SetEnabled(false);
  // The disabled trigger lies across the ball's path above the floor, so one drop covers both the
  // trigger and the contact case.
  auto& pane = Box(f.w, {0, 1, 0}, {10, 0.1f, 10}, "pane", true);
  pane.GetComponent<BoxCollider>()->SetEnabled(false);
  auto& floorRec = floor.AddComponent<Recorder>();
  auto& ball = Ball(f.w, {0, 2, 0}, 0.5f);
  AddBody(ball, 1);
  auto& rec = ball.AddComponent<Recorder>();
  f.Step(100);
  EXPECT_TRUE(rec.contacts.empty());
  EXPECT_TRUE(rec.triggers.empty());
  EXPECT_TRUE(floorRec.contacts.empty());
  EXPECT_LT(ball.transform().position().y, -1.0f);  // fell through
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 3.0f));
}

TEST(Contact, InactiveObjectLeavesPhysicsAndComesBack) {
  PhysicsFixture f(0.01f);
  auto& floor = Box(f.w, {0, -0.5f, 0}, {10, 1, 10}, "floor");
  auto& ball = Ball(f.w, {0, 0.5f, 0}, 0.5f);
  AddBody(ball, 1);
  f.Step(10);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.01f);
  floor.SetActive(false);
  // Free fall over 0.2 s covers about 0.2 units, just enough to bring the centre from 0.5 to below
  // 0.3.
  f.Step(20);
  EXPECT_LT(ball.transform().position().y, 0.3f);
  EXPECT_TRUE(Physics::OverlapSphere({0, -0.5f, 0}, 0.1f).empty());
  floor.SetActive(true);
  // No step runs between reactivation and this query, so the collider must be found again at once.
  // The query sphere reaches up to y = -0.4 and the ball's lowest point is near -0.2, so only the
  // floor can be counted.
  EXPECT_EQ(Physics::OverlapSphere({0, -0.5f, 0}, 0.1f).size(), 1u);
}

TEST(Contact, CompoundChildContactGoesToTheBodyObjectTriggerChildToBoth) {
  PhysicsFixture f(0.01f);
  auto& body = f.w.CreateObject("body");
  body.transform().SetLocalPosition({0, 3, 0});
  AddBody(body, 1);
  auto& solidChild = f.w.CreateObject("solidChild", &body);
  solidChild.AddComponent<BoxCollider>(Vec3(0), Vec3(1));
  auto& triggerChild = f.w.CreateObject("triggerChild", &body);
  // The trigger spans 0.7 to 1.3 below the body's origin, while the solid box ends at 0.5. It
  // therefore reaches the floor first and does not overlap its own sibling.
  triggerChild.transform().SetLocalPosition({0, -1.0f, 0});
  triggerChild.AddComponent<SphereCollider>(Vec3(0), 0.3f).SetTrigger(true);
  auto& bodyRec = body.AddComponent<Recorder>();
  auto& solidRec = solidChild.AddComponent<Recorder>();
  auto& trigRec = triggerChild.AddComponent<Recorder>();
  Box(f.w, {0, -0.5f, 0}, {10, 1, 10}, "floor");
  f.Step(150);
  // The object with the Rigidbody receives the contact, not the child that owns the solid
  // collider. A trigger event goes to both the trigger child and the body's object.
  ASSERT_EQ(bodyRec.contacts.size(), 1u);
  EXPECT_TRUE(solidRec.contacts.empty());
  EXPECT_EQ(trigRec.triggers, std::vector<std::string>{"floor"});
  EXPECT_EQ(bodyRec.triggers, std::vector<std::string>{"floor"});
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.02f);  // rests on its solid child
}

// ---- delivery order and changes made by handlers ---------------------------------------------------

struct Vandal : Behaviour {
  Handle<GameObject> victim;
  int spawned = 0;
  void OnTriggerEnter(Collider&) override {
    if (GameObject* v = victim.get()) Destroy(*v);
    // Adds an object with collider and body while events are being delivered. It is placed at (5,
    // 5, 5), clear of the colliders in the test.
    GameObject& o = world().CreateObject("spawned");
    o.transform().SetLocalPosition({5, 5, 5});
    o.AddComponent<SphereCollider>(Vec3(0), 0.2f);
    o.AddComponent<Rigidbody>();
    ++spawned;
  }
  void OnCollisionEnter(const Collision& c) override {
    if (auto* rb = c.rigidbody) rb->SetKinematic(true);
    transform().SetParent(nullptr);
  }
};

TEST(Delivery, TriggersFirstThenContactsAndHandlersMayChangeEverything) {
  PhysicsFixture f(0.01f);
  auto& a = Box(f.w, {0, 0, 0}, {1, 1, 1}, "A");
  AddBody(a, 1, false);
  auto& b = Box(f.w, {0.8f, 0, 0}, {1, 1, 1}, "B");  // solid contact with A
  AddBody(b, 1, false);
  // The pane fills y from 0.45 to 0.55 and x from -1.5 to 1.5, so it cuts the top faces of A and B
  // at y = 0.5.
  auto& pane = Box(f.w, {0, 0.5f, 0}, {3, 0.1f, 3}, "pane", true);  // a trigger across both tops
  auto& vandal = a.AddComponent<Vandal>();
  vandal.victim = &b;  // destroyed by A's first trigger handler: still gets its events
  auto& ra = a.AddComponent<Recorder>();
  std::vector<std::string> bLog;  // B is freed at the end of the frame
  b.AddComponent<Recorder>().sink = &bLog;
  auto& paneRec = pane.AddComponent<Recorder>();
  f.Step();
  // A touches both the pane and B in the same step, and the trigger must be recorded before the
  // contact.
  EXPECT_EQ(ra.order, (std::vector<std::string>{"T:pane", "C:B"}));
  EXPECT_EQ(bLog, (std::vector<std::string>{"B:T:pane", "B:C:A"}));
  EXPECT_EQ(paneRec.triggers.size(), 2u);
  EXPECT_GE(vandal.spawned, 1);
  f.Step(3);
  // A and the pane are the 2; each handler call adds one more, so a single call gives 3. A
  // surviving B would make the count one too high.
  EXPECT_EQ(f.w.FindGameObjectsWithTag("Untagged").size(), 2u + size_t(vandal.spawned));  // B gone
}

TEST(Delivery, EventsOfTheSameStepReachAnObjectDestroyedByAnEarlierHandler) {
  PhysicsFixture f(0.01f);
  struct Killer : Behaviour {
    Handle<GameObject> target;
    void OnTriggerEnter(Collider&) override {
      if (target) Destroy(*target.get());
    }
  };
  // The two boxes stand 1.5 units apart on the pane, so they meet only the pane and not each
  // other.
  auto& pane = Box(f.w, {0, 0, 0}, {4, 0.1f, 4}, "pane", true);
  auto& first = Box(f.w, {-1, 0, 0}, {0.5f, 0.5f, 0.5f}, "first");
  AddBody(first, 1, false);
  auto& second = Box(f.w, {1, 0, 0}, {0.5f, 0.5f, 0.5f}, "second");
  AddBody(second, 1, false);
  first.AddComponent<Killer>().target = &second;
  std::vector<std::string> log;
  second.AddComponent<Recorder>().sink = &log;
  (void)pane;
  f.Step();
  EXPECT_EQ(log, std::vector<std::string>{"second:T:pane"});
  f.Step();
  // The point lies inside the pane and where second stood, so a leftover collider of second would
  // show up by its name.
  for (Collider* c : Physics::OverlapSphere({1, 0, 0}, 0.1f))  // gone after the frame ended
    EXPECT_EQ(c->gameObject().name(), "pane");
}

}  // namespace
