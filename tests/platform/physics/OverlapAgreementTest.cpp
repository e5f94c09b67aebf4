// The sphere overlap settles clear cases of boxes and spheres itself: over a scene of static,
// dynamic, kinematic, trigger and compound colliders of every shape, turned and scaled, on several
// layers, thousands of spheres (many centred on faces, edges and corners, where the answer is
// closest) give exactly the colliders Bullet's own contact test gives, in the same order.
#include <gtest/gtest.h>

#include <random>

#include "PhysicsScenarios.h"
#include "platform/physics/PhysicsWorld.h"

using namespace physics_scenarios;

namespace {

TEST(OverlapAgreement, SameCollidersAsBulletsContactTest) {
  World w;
  w.MakeCurrent();
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> pos(-6, 6), size(0.05f, 2.0f), ang(0, 6.2831853f), unit(-1, 1);
  auto randomRot = [&] {
    return glm::angleAxis(ang(rng), glm::normalize(Vec3(unit(rng), unit(rng), unit(rng)) + Vec3(0, 1e-3f, 0)));
  };
  std::vector<GameObject*> objects;
  for (int i = 0; i < 60; ++i) {
    GameObject& o = w.CreateObject("o" + std::to_string(i));
    o.transform().SetLocalPose(Vec3(pos(rng), pos(rng) * 0.5f, pos(rng)), randomRot());
    if (i % 7 == 0) o.transform().SetLocalScale(Vec3(1.5f, 0.5f, 2));
    o.SetLayer(i % 5);
    switch (i % 4) {
      case 0: o.AddComponent<BoxCollider>(Vec3(0), Vec3(size(rng), size(rng), size(rng))); break;
      case 1: o.AddComponent<SphereCollider>(Vec3(0.1f, 0, 0), size(rng) * 0.5f); break;
      case 2: o.AddComponent<CapsuleCollider>(Vec3(0), size(rng) * 0.3f, size(rng) * 2, i % 3); break;
      case 3: {
        // A compound: a box on the body's object and a box and a sphere on children.
        o.AddComponent<BoxCollider>(Vec3(0.2f, 0, 0), Vec3(size(rng), 0.1f, size(rng)));
        GameObject& a = w.CreateObject("a", &o);
        a.transform().SetLocalPose(Vec3(0.5f, 0.3f, 0), randomRot());
        a.SetLayer((i + 1) % 5);
        a.AddComponent<BoxCollider>(Vec3(0), Vec3(0.3f, size(rng), 0.2f));
        GameObject& b = w.CreateObject("b", &o);
        b.transform().SetLocalPosition(Vec3(-0.4f, 0, 0.2f));
        b.AddComponent<SphereCollider>(Vec3(0), 0.25f);
        break;
      }
    }
    if (i % 3 == 1) o.GetComponent<Collider>()->SetTrigger(true);
    if (i % 4 == 3 || i % 6 == 0) AddBody(o, 1, false, i % 12 == 0);
    objects.push_back(&o);
  }
  w.Frame(0.02);  // into physics
  PhysicsWorld& physics = w.Get<PhysicsWorld>();
  int compared = 0, nonEmpty = 0;
  for (int k = 0; k < 4000; ++k) {
    Vec3 centre;
    float radius;
    if (k % 2 == 0) {
      centre = Vec3(pos(rng), pos(rng) * 0.5f, pos(rng));
      radius = size(rng);
    } else {
      // Next to a collider: its centre plus an offset to about its surface.
      GameObject& o = *objects[size_t(k / 2) % objects.size()];
      const Vec3 dir = glm::normalize(Vec3(unit(rng), unit(rng), unit(rng)) + Vec3(1e-3f, 0, 0));
      radius = size(rng) * 0.5f;
      centre = o.transform().position() + dir * (radius + std::uniform_real_distribution<float>(0, 1.5f)(rng));
    }
    const LayerMask mask = k % 5 == 0 ? LayerMask(0b10110) : kAllLayers;
    const auto fast = physics.OverlapSphere(centre, radius, mask);
    const auto reference = physics.OverlapSphereByContactTest(centre, radius, mask);
    ASSERT_EQ(fast, reference) << "sphere " << k << " at (" << centre.x << ", " << centre.y << ", " << centre.z
                               << ") r " << radius;
    ++compared;
    if (!reference.empty()) ++nonEmpty;
  }
  EXPECT_EQ(compared, 4000);
  EXPECT_GT(nonEmpty, 1000) << "the spheres must reach colliders often";
}

}  // namespace
