// Transforms: Euler order, look rotation, hierarchy and reparenting.
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace platform;

namespace {

// Checks rotation maths against known axes, then world poses and change stamps as objects move and
// change parents. Vectors are compared by component within 1e-5. Rotations are mostly compared by
// the absolute value of their dot product, because q and -q are the same rotation.
void ExpectVec(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

struct AxisCase {
  Vec3 euler;
  Vec3 axis;
  Vec3 expected;
};

TEST(Transform, EulerTable) {
  // The {90, 90, 0} row fixes the order: the turn about X leaves the X axis alone, then the turn
  // about Y takes it to -Z. The other order would give +Y.
  const AxisCase cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}}, {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{90, 90, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}}, {{0, 180, 0}, {0, 0, 1}, {0, 0, -1}},
  };
  for (const auto& c : cases) ExpectVec(Euler(c.euler) * c.axis, c.expected);
}

TEST(Transform, LookRotationMatchesEuler) {
  const Quat a = LookRotation({1, 0, 0});
  const Quat b = Euler(0, 90, 0);
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5);
  EXPECT_EQ(LookRotation({0, 0, 0}), IdentityQuat());
  ExpectVec(LookRotation({0, 1, 0}) * Vec3(0, 0, 1), {0, 1, 0});
}

TEST(Transform, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{10, 20, 30}, {0, 90, 0}, {45, 200, 10}, {300, 15, 350}};
  for (Vec3 e : cases) {
    const Quat q = Euler(e);
    // Different angle triples can describe one rotation, so the rotations are compared and not the
    // angles.
    const Quat back = Euler(EulerAngles(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4);
  }
}

TEST(Transform, CloudTurnedAboutOwnVerticalHasRightAlongMinusZ) {
  World w;
  auto& cloud = w.CreateObject("cloud");
  cloud.transform().Rotate({0, 90, 0});
  ExpectVec(cloud.transform().right(), {0, 0, -1});
}

TEST(Transform, HierarchyComposesAndReparentKeepsWorldPose) {
  World w;
  auto& parent = w.CreateObject("p");
  parent.transform().SetLocalPosition({1, 2, 3});
  parent.transform().SetLocalRotation(Euler(0, 90, 0));
  parent.transform().SetLocalScale({2, 2, 2});
  auto& child = w.CreateObject("c", &parent);
  child.transform().SetLocalPosition({0, 0, 1});
  // Local (0, 0, 1) scaled by 2 is (0, 0, 2), turned 90 degrees about Y is (2, 0, 0), and added to
  // the parent's (1, 2, 3) gives (3, 2, 3).
  ExpectVec(child.transform().position(), {3, 2, 3});
  const Vec3 before = child.transform().position();
  const uint64_t stamp = child.transform().WorldStamp();
  child.transform().SetParent(nullptr, true);
  ExpectVec(child.transform().position(), before);
  ExpectVec(child.transform().localScale(), {2, 2, 2});
  EXPECT_GT(child.transform().WorldStamp(), stamp);
  child.transform().SetParent(&parent.transform(), false);
  // With false the local position is kept as it was while detached, so the old world position is
  // now read relative to the parent.
  ExpectVec(child.transform().localPosition(), before);
  EXPECT_EQ(parent.childCount(), 1u);
}

TEST(Transform, ParentMoveChangesChildWorldStamp) {
  World w;
  auto& parent = w.CreateObject("p");
  auto& child = w.CreateObject("c", &parent);
  const uint64_t s = child.transform().WorldStamp();
  parent.transform().SetPosition({0, 1, 0});
  EXPECT_GT(child.transform().WorldStamp(), s);
}

TEST(Transform, CannotParentToOwnDescendant) {
  World w;
  auto& a = w.CreateObject("a");
  auto& b = w.CreateObject("b", &a);
  // The request is refused without an error, and both parent links stay as they were.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(b.parent(), &a);
  EXPECT_EQ(a.parent(), nullptr);
}

}  // namespace
