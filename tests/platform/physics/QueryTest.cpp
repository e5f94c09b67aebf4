// Ray casts and sphere overlaps: triggers, layers, colliders around the origin, compounds,
// destroyed objects, and the pose a query sees within a frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physics/PhysicsScenarios.h"
#include "platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_tests;
using namespace physics_scenarios;

namespace {

// Builds a small scene per test in a PhysicsFixture, whose constructor makes its world current,
// then asks the static Physics calls about it. Expected distances follow from box sizes as full
// extents, so a face lies half a size from the centre. Only three tests step the world; the others
// query the scene as soon as it is built. Names reduces an overlap result to object names, so one
// comparison checks members, order and duplicates.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (Collider* c : cs) out.push_back(c->gameObject().name());
  return out;
}

// ---- ENGINE.md section 9: queries --------------------------------------------------------------

TEST(Raycast, FromInsideABoxHitsTheWallBeyond) {
  PhysicsFixture f;
  Box(f.w, {0, 0, 0}, {2, 2, 2}, "room");
  Box(f.w, {0, 0, 5}, {4, 4, 1}, "wall");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.gameObject()->name(), "wall");
  // The wall is 1 deep around z = 5, so its near face is at 5 - 0.5 = 4.5. A hit on the room from
  // inside would report 1 instead.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
  ExpectNear(hit.point, {0, 0, 4.5f}, 1e-4f);
  ExpectNear(hit.normal, {0, 0, -1}, 1e-4f);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST(Raycast, StopsAtATriggerPaneInFrontOfABox) {
  PhysicsFixture f;
  Box(f.w, {0, 0, 5}, {1, 1, 1}, "block");
  Box(f.w, {0, 0, 2}, {2, 2, 0.02f}, "pane", true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.collider->gameObject().name(), "pane");
  // The pane is 0.02 thick, so its face is at 2 - 0.01 = 1.99; passing through the trigger would
  // give the block's 4.5.
  EXPECT_NEAR(hit.distance, 1.99f, 1e-4);
  EXPECT_TRUE(hit.collider->isTrigger());
}

TEST(Raycast, DefaultMaskSkipsLayerTwoOverlapFindsIt) {
  PhysicsFixture f;
  auto& target = Box(f.w, {0, 0, 3}, {1, 1, 1}, "ignored");
  target.SetLayer(kIgnoreRaycastLayer);
  Box(f.w, {0, 0, 6}, {1, 1, 1}, "behind");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "behind");
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, kInfinity, kAllLayers));
  EXPECT_EQ(hit.gameObject()->name(), "ignored");
  // Called without a mask, OverlapSphere includes the layer that Raycast leaves out by default;
  // only clearing that bit hides the box.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 3}, 0.2f)), std::vector<std::string>{"ignored"});
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 0.2f, ~(1u << kIgnoreRaycastLayer)).empty());
}

TEST(Raycast, MaxDistanceAndLayerMaskTable) {
  PhysicsFixture f;
  auto& near = Box(f.w, {0, 0, 2}, {1, 1, 1}, "near");
  near.SetLayer(5);
  Box(f.w, {0, 0, 8}, {1, 1, 1}, "far");
  struct Case {
    float maxDistance;
    LayerMask mask;
    const char* expected;  // nullptr: no hit
  };
  // The near faces lie at 1.5 and 7.5, so the limits 1.4 and 7.4 fall just short and 1.6 just
  // reaches. Clearing bit 5 lets the ray pass "near"; a mask of 0 matches nothing.
  const Case cases[] = {{1.4f, kDefaultRaycastLayers, nullptr},
                        {1.6f, kDefaultRaycastLayers, "near"},
                        {100, ~(1u << 5), "far"},
                        {7.4f, ~(1u << 5), nullptr},
                        {kInfinity, 1u << 5, "near"},
                        {kInfinity, 0, nullptr}};
  for (const Case& c : cases) {
    RaycastHit hit;
    // The direction has length 2 on purpose: maxDistance counts world units. Were it scaled by the
    // direction, 1.4 would reach 2.8 and the first case would hit.
    const bool got = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask);
    EXPECT_EQ(got, c.expected != nullptr) << c.maxDistance;
    if (got && c.expected) { EXPECT_EQ(hit.gameObject()->name(), c.expected); }
  }
}

TEST(Raycast, ProjectileRayIgnoresTheProjectileItself) {
  PhysicsFixture f;
  auto& bullet = Ball(f.w, {0, 0, 0}, 0.05f, "bullet");
  AddBody(bullet, 0.1f, false);
  Box(f.w, {0, 0, 3}, {1, 1, 1}, "target");
  RaycastHit hit;
  // The ray starts at the bullet's centre, inside its own sphere, so the bullet needs no layer or
  // mask to be passed over.
  ASSERT_TRUE(Physics::Raycast(bullet.transform().position(), {0, 0, 1}, hit, 8));
  EXPECT_EQ(hit.gameObject()->name(), "target");
}

TEST(Raycast, HitsBodiesAndReportsThem) {
  PhysicsFixture f;
  auto& ball = Ball(f.w, {0.3f, 0, 3}, 0.5f, "ball");
  auto& rb = AddBody(ball, 1, false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_EQ(hit.transform(), &ball.transform());
  // The ray passes 0.3 beside the centre of a ball of radius 0.5, so it enters sqrt(0.25 - 0.09) =
  // 0.4 before the centre, at 2.6, with normal (-0.6, 0, -0.8).
  const float dz = std::sqrt(0.25f - 0.09f);
  EXPECT_NEAR(hit.distance, 3 - dz, 1e-3);
  ExpectNear(hit.normal, glm::normalize(Vec3(-0.3f, 0, -dz)), 1e-3f);
}

TEST(Raycast, AllHitsNearestFirst) {
  PhysicsFixture f;
  // Created out of distance order, so results in creation order would fail. The trigger "a" must
  // be listed too.
  Box(f.w, {0, 0, 6}, {1, 1, 1}, "c");
  Box(f.w, {0, 0, 2}, {1, 1, 0.1f}, "a", true);
  Box(f.w, {0, 0, 4}, {1, 1, 1}, "b");
  const auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject()->name(), "a");
  EXPECT_EQ(hits[1].gameObject()->name(), "b");
  EXPECT_EQ(hits[2].gameObject()->name(), "c");
}

TEST(Overlap, FindsTriggersCompoundChildrenEachOnceInCreationOrder) {
  PhysicsFixture f;
  auto& body = f.w.CreateObject("body");
  AddBody(body, 1, false);
  auto& left = f.w.CreateObject("left", &body);
  left.transform().SetLocalPosition({-1, 0, 0});
  left.AddComponent<BoxCollider>(Vec3(0), Vec3(0.5f));
  auto& right = f.w.CreateObject("right", &body);
  right.transform().SetLocalPosition({1, 0, 0});
  right.AddComponent<SphereCollider>(Vec3(0), 0.25f);
  Box(f.w, {0, 0, 0}, {0.2f, 2, 2}, "pane", true);
  Box(f.w, {5, 0, 0}, {1, 1, 1}, "far");
  // The pane reaches only x = 0.1 and the sphere starts at 0.9, so "right" is alone here.
  EXPECT_EQ(Names(Physics::OverlapSphere({1, 0, 0}, 0.1f)), std::vector<std::string>{"right"});
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"left", "right", "pane"}));
  f.Step();
  const auto found = Physics::OverlapSphere({0, 0, 0}, 1.0f);
  ASSERT_EQ(found.size(), 3u);
  // Child colliders report the body on their parent, while the pane has no body above it and
  // reports null.
  EXPECT_EQ(found[1]->attachedRigidbody(), body.GetComponent<Rigidbody>());
  EXPECT_EQ(found[2]->attachedRigidbody(), nullptr);
}

TEST(Overlap, TouchingCountsNearMissDoesNot) {
  PhysicsFixture f;
  Box(f.w, {0, 0, 0}, {1, 1, 1}, "box");
  // The gap from the sphere's centre to the box face is 1.0 - 0.5 = 0.5; the two radii lie just
  // either side of it.
  EXPECT_EQ(Physics::OverlapSphere({1.0f, 0, 0}, 0.499f).size(), 0u);
  EXPECT_EQ(Physics::OverlapSphere({1.0f, 0, 0}, 0.501f).size(), 1u);
  Ball(f.w, {0, 3, 0}, 0.5f, "ball");
  EXPECT_EQ(Physics::OverlapSphere({0, 4.0f, 0}, 0.49f).size(), 0u);
  EXPECT_EQ(Physics::OverlapSphere({0, 4.0f, 0}, 0.51f).size(), 1u);
}

TEST(Overlap, DestroyedObjectsStayUntilTheEndOfTheFrame) {
  PhysicsFixture f;
  struct DestroyAndQuery : Behaviour {
    Handle<GameObject> target;
    // Starts at a count the scene cannot give, so an Update that never ran fails the test.
    size_t during = 99;
    void Update() override {
      if (GameObject* t = target.get()) {
        Destroy(*t);
        during = Physics::OverlapSphere({0, 0, 0}, 1).size();
      }
    }
  };
  auto& victim = Box(f.w, {0, 0, 0}, {1, 1, 1}, "victim");
  auto& q = f.w.CreateObject("q").AddComponent<DestroyAndQuery>();
  q.target = &victim;
  f.Step();
  EXPECT_EQ(q.during, 1u);
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1).empty());
}

TEST(Query, SeesTheOldPoseUntilTheNextFixedStep) {
  PhysicsFixture f;
  auto& box = Box(f.w, {0, 0, 0}, {1, 1, 1}, "box");
  struct Mover : Behaviour {
    Handle<GameObject> target;
    // Both flags start opposite to what is expected, so a Mover that never acts cannot pass.
    bool sawOld = false, sawNew = true;
    void Update() override {
      // Waiting for the second frame lets the box go through a fixed step at its old pose first.
      if (Time::frameCount() != 2) return;
      target->transform().SetPosition({10, 0, 0});
      sawOld = Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10);
      sawNew = Physics::Raycast({10, 5, 0}, {0, -1, 0}, 10);
    }
  };
  auto& m = f.w.CreateObject("m").AddComponent<Mover>();
  m.target = &box;
  f.Step(2);
  EXPECT_TRUE(m.sawOld);
  EXPECT_FALSE(m.sawNew);
  // The next frame's fixed step carries the moved transform into the queries.
  f.Step();
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10));
  EXPECT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, 10));
}

TEST(Query, NewAndDisabledCollidersCountAtOnce) {
  PhysicsFixture f;
  auto& box = Box(f.w, {0, 0, 0}, {1, 1, 1}, "box");
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
  // No step runs in this test: unlike a moved transform, switching a collider off or on shows in
  // the very next query.
  box.GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.1f).empty());
  box.GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
}

TEST(ColliderGeometry, ClosestPointBoundsAndScaleTable) {
  PhysicsFixture f;
  auto& box = Box(f.w, {0, 0, 0}, {2, 1, 1}, "box", false, Euler(0, 90, 0));
  // The 90 degree turn about Y lays the 2 long side along Z, giving half extents 0.5, 0.5 and 1.
  ExpectNear(box.GetComponent<Collider>()->ClosestPoint({0, 0, 5}), {0, 0, 1}, 1e-5f);
  // A point inside the collider comes back unchanged.
  ExpectNear(box.GetComponent<Collider>()->ClosestPoint({0, 0.1f, 0.2f}), {0, 0.1f, 0.2f}, 1e-6f);
  const Bounds b = box.GetComponent<Collider>()->bounds();
  ExpectNear(b.min, {-0.5f, -0.5f, -1}, 1e-5f);
  ExpectNear(b.max, {0.5f, 0.5f, 1}, 1e-5f);
  auto& scaled = Ball(f.w, {5, 0, 0}, 0.5f, "scaled");
  scaled.transform().SetLocalScale({1, 3, 2});
  // The Y scale of 3 puts the top at 0.5 * 3 = 1.5; the ray below must agree with ClosestPoint.
  ExpectNear(scaled.GetComponent<Collider>()->ClosestPoint({5, 10, 0}), {5, 1.5f, 0}, 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-4);
  auto& cap = f.w.CreateObject("cap");
  cap.transform().SetLocalPosition({0, 0, 10});
  // Direction 2 is the Z axis, and the length 3 includes the caps, so the tip is at 10 + 1.5 =
  // 11.5. At z = 10.5 the straight part is nearest, 0.5 out sideways.
  cap.AddComponent<CapsuleCollider>(Vec3(0), 0.5f, 3.0f, 2);
  ExpectNear(cap.GetComponent<Collider>()->ClosestPoint({0, 0, 20}), {0, 0, 11.5f}, 1e-5f);
  ExpectNear(cap.GetComponent<Collider>()->ClosestPoint({2, 0, 10.5f}), {0.5f, 0, 10.5f}, 1e-5f);
  auto& hull = f.w.CreateObject("hull");
  hull.transform().SetLocalPosition({0, 10, 0});
  // A pyramid raised by 10: its apex is at y = 11 and its base at y = 10. The downward ray meets
  // it before the box at the origin.
  hull.AddComponent<MeshCollider>(std::vector<Vec3>{{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {0, 1, 0}});
  ExpectNear(hull.GetComponent<Collider>()->ClosestPoint({0, 15, 0}), {0, 11, 0}, 1e-3f);
  ExpectNear(hull.GetComponent<Collider>()->ClosestPoint({0, 5, 0}), {0, 10, 0}, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({0.0f, 20, 0.0f}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), &hull);
  EXPECT_NEAR(hit.point.y, 11.0f, 0.02f);
}

}  // namespace
