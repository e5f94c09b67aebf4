// Forces, torques, damping, velocity setting, constraints and explosions against their formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/PhysicsScenarios.h"
#include "platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_tests;
using namespace physics_scenarios;

namespace {

// ---- one force over one step: Δv = F·dt/m at both step sizes of the game ----------------------

struct ForceCase {
  float dt;
  float mass;
  Vec3 force;
};

class ForceOverOneStep : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceOverOneStep, GivesForceTimesDtOverMass) {
  const ForceCase c = GetParam();
  PhysicsFixture f(c.dt);
  auto& o = Ball(f.w, {0, 5, 0}, 0.5f);
  auto& rb = AddBody(o, c.mass, false);
  f.Step();  // the body is in physics and at rest
  rb.AddForce(c.force);
  // AddForce only queues the force. The tolerance of 0 demands that the velocity is exactly
  // untouched until the step runs.
  ExpectNear(rb.velocity(), Vec3(0), 0);  // unchanged before the step
  f.Step();
  // For mass 2.5, dt 0.01 and force (3, -7, 1) this is (0.012, -0.028, 0.004).
  ExpectNear(rb.velocity(), c.force * c.dt / c.mass, 1e-6f);
  f.Step();  // cleared after its step
  ExpectNear(rb.velocity(), c.force * c.dt / c.mass, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Table, ForceOverOneStep,
                         ::testing::Values(ForceCase{0.01f, 1, {10, 0, 0}}, ForceCase{0.005f, 1, {10, 0, 0}},
                                           ForceCase{0.01f, 2.5f, {3, -7, 1}}, ForceCase{0.005f, 2.5f, {3, -7, 1}},
                                           ForceCase{0.01f, 0.2f, {0, 50, 0}}, ForceCase{0.005f, 0.2f, {0, 50, 0}},
                                           ForceCase{0.02f, 2, {10, 0, 0}}));

TEST(Force, WithGravityAddsGravityOverTheStep) {
  PhysicsFixture f(0.01f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 2, true);
  f.Step();
  // Gravity already acted in the first step, so only the difference from this speed belongs to the
  // step under test: (40 / 2 - 9.81) * 0.01 = 0.1019.
  const float vy0 = rb.velocity().y;
  rb.AddForce({0, 40, 0});
  f.Step();
  EXPECT_NEAR(rb.velocity().y - vy0, (20.0f - 9.81f) * 0.01f, 1e-5);
}

TEST(Force, StepSizeMayChangeBetweenSteps) {
  PhysicsFixture f(0.01f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 1, false);
  f.Step();
  rb.AddForce({10, 0, 0});
  // The step size changes while a force is pending. The size in use when the step runs must count:
  // 10 * 0.005 = 0.05, not the 0.1 of the size at the call.
  f.w.time().fixedDeltaTime = 0.005f;
  f.Step();
  EXPECT_NEAR(rb.velocity().x, 10 * 0.005f, 1e-6);
  rb.AddForce({10, 0, 0});
  f.w.time().fixedDeltaTime = 0.01f;
  f.Step();
  EXPECT_NEAR(rb.velocity().x, 10 * 0.005f + 10 * 0.01f, 1e-6);
}

// ---- ENGINE.md section 9: force modes (m = 2, dt = 0.02, input (10, 0, 0), no gravity) ----------

struct ModeCase {
  const char* name;
  ForceMode mode;
  // Calls are all made before the first of the steps, so they add up within one step.
  int calls;
  int steps;
  float expected;
};

class ForceModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ForceModes, MatchEngineTable) {
  const ModeCase c = GetParam();
  PhysicsFixture f(0.02f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 2, false);
  f.Step();
  for (int i = 0; i < c.calls; ++i) rb.AddForce({10, 0, 0}, c.mode);
  EXPECT_EQ(rb.velocity().x, 0.0f) << "velocity must not change before the step";
  // With two steps the second has no force left, so ForceTwoSteps expects the same 0.1 as a single
  // step.
  f.Step(c.steps);
  EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5) << c.name;
  EXPECT_NEAR(rb.velocity().y, 0, 1e-6);
}

// Force uses both dt and mass, 10 * 0.02 / 2 = 0.1. Acceleration leaves out the mass, 10 * 0.02 =
// 0.2. Impulse leaves out dt, 10 / 2 = 5. VelocityChange leaves out both and gives 10.
INSTANTIATE_TEST_SUITE_P(Table, ForceModes,
                         ::testing::Values(ModeCase{"Force", ForceMode::Force, 1, 1, 0.1f},
                                           ModeCase{"Acceleration", ForceMode::Acceleration, 1, 1, 0.2f},
                                           ModeCase{"Impulse", ForceMode::Impulse, 1, 1, 5.0f},
                                           ModeCase{"VelocityChange", ForceMode::VelocityChange, 1, 1, 10.0f},
                                           ModeCase{"TwoForceCalls", ForceMode::Force, 2, 1, 0.2f},
                                           ModeCase{"ForceTwoSteps", ForceMode::Force, 1, 2, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- torque: Δω = I⁻¹·τ·dt (world inertia of a rotated box is not diagonal) ---------------------

struct TorqueCase {
  float dt;
  Vec3 euler;
  Vec3 torque;
};

class TorqueOverOneStep : public ::testing::TestWithParam<TorqueCase> {};

TEST_P(TorqueOverOneStep, GivesInverseInertiaTimesTorqueTimesDt) {
  const TorqueCase c = GetParam();
  PhysicsFixture f(c.dt);
  // Three different sides give three different moments, about (0.067, 0.227, 0.173) for mass 2, so
  // mixed-up axes would show.
  const Vec3 size(1, 0.2f, 0.6f);
  const float m = 2;
  auto& o = Box(f.w, {0, 5, 0}, size, "box", false, Euler(c.euler));
  auto& rb = AddBody(o, m, false);
  f.Step();
  const Vec3 I =
      m / 12.0f *
      Vec3(size.y * size.y + size.z * size.z, size.x * size.x + size.z * size.z, size.x * size.x + size.y * size.y);
  // The tensor holds the moments about the box's own axes. It is checked first because the
  // expected spin below is built from the same values.
  ExpectNear(rb.inertiaTensor(), I, 1e-5f);
  rb.AddTorque(c.torque);
  f.Step();
  // Reading the rotation after the step is close enough: one step from rest turns the box by less
  // than 0.001 rad.
  const Mat3 R = glm::mat3_cast(rb.rotation());
  // Right to left: turn the world torque into the box's axes, divide by each moment, and turn the
  // result back to world axes.
  const Mat3 invI = R * Mat3(Vec3(1 / I.x, 0, 0), Vec3(0, 1 / I.y, 0), Vec3(0, 0, 1 / I.z)) * glm::transpose(R);
  const Vec3 expected = invI * c.torque * c.dt;
  ExpectNear(rb.angularVelocity(), expected, 2e-5f * std::max(1.0f, glm::length(expected)));
}

// The unrotated rows check the moments axis by axis; in the rotated rows a torque about one world
// axis also causes spin about the others.
INSTANTIATE_TEST_SUITE_P(Table, TorqueOverOneStep,
                         ::testing::Values(TorqueCase{0.01f, {0, 0, 0}, {0.5f, 0, 0}},
                                           TorqueCase{0.005f, {0, 0, 0}, {0, 0.5f, 0.2f}},
                                           TorqueCase{0.01f, {30, 45, 10}, {0.3f, -0.2f, 0.4f}},
                                           TorqueCase{0.005f, {30, 45, 10}, {0.3f, -0.2f, 0.4f}}));

TEST(Torque, AtPositionAddsLeverArmTorque) {
  PhysicsFixture f(0.01f);
  auto& rb = AddBody(Box(f.w, {0, 5, 0}, {1, 1, 1}), 1, false);
  f.Step();
  // The lever arm (0.5, 0, 0) crossed with the force (0, 0, 10) gives the torque (0, -5, 0). With
  // a moment of 1/6 that is -0.3 rad/s after one step, beside the full linear push of 0.1.
  rb.AddForceAtPosition({0, 0, 10}, rb.worldCenterOfMass() + Vec3(0.5f, 0, 0));
  f.Step();
  const float I = 1.0f / 6.0f;
  ExpectNear(rb.velocity(), {0, 0, 0.1f}, 1e-5f);
  ExpectNear(rb.angularVelocity(), Vec3(0, -0.5f * 10, 0) / I * 0.01f, 1e-4f);
}

TEST(Torque, SpinIsLimitedByMaxAngularVelocity) {
  PhysicsFixture f(0.01f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 1, false);
  f.Step();
  // Asks for far more than the limit, so the result is the limit itself: 7 until it is changed,
  // then 50.
  rb.AddTorque({0, 1000, 0}, ForceMode::VelocityChange);
  f.Step();
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 7.0f, 1e-4);
  rb.SetMaxAngularVelocity(50);
  // Raising the limit does not add speed by itself; a second push is needed to reach the new one.
  rb.AddTorque({0, 1000, 0}, ForceMode::VelocityChange);
  f.Step();
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 50.0f, 1e-3);
}

// ---- damping: v *= max(0, 1 - drag·dt) per step --------------------------------------------------

struct DragCase {
  float drag;
  float dt;
  int steps;
};
class Damping : public ::testing::TestWithParam<DragCase> {};

TEST_P(Damping, FollowsOneMinusDragDtPerStep) {
  const DragCase c = GetParam();
  PhysicsFixture f(c.dt);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 1, false);
  rb.SetDrag(c.drag);
  rb.SetAngularDrag(c.drag);
  f.Step();
  // The velocities are set after the entry step, so damping acts on them for exactly c.steps
  // steps.
  rb.SetVelocity({5, 0, 0});
  rb.SetAngularVelocity({0, 2, 0});
  f.Step(c.steps);
  // Drag 2 at dt 0.01 over 10 steps leaves 0.98^10 = 0.817 of the speed. Drag 150 would give 1 -
  // 1.5 = -0.5; the clamp to 0 means the body stops instead of reversing.
  const float k = std::pow(std::max(0.0f, 1 - c.drag * c.dt), float(c.steps));
  EXPECT_NEAR(rb.velocity().x, 5 * k, 1e-4);
  EXPECT_NEAR(rb.angularVelocity().y, 2 * k, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, Damping,
                         ::testing::Values(DragCase{0, 0.01f, 10}, DragCase{2, 0.02f, 1}, DragCase{2, 0.01f, 10},
                                           DragCase{0.5f, 0.005f, 40}, DragCase{150, 0.01f, 1}));

// ---- velocity ---------------------------------------------------------------------------------

TEST(Velocity, SetReplacesLinearAtOnceAndKeepsAngularAndPendingForces) {
  PhysicsFixture f(0.02f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 2, false);
  f.Step();
  rb.SetAngularVelocity({0, 3, 0});
  rb.AddForce({10, 0, 0});
  // Set after AddForce on purpose: the velocity is replaced at once, but the pending force must
  // still add 10 * 0.02 / 2 = 0.1 in x at the step.
  rb.SetVelocity({0, 0, 4});
  ExpectNear(rb.velocity(), {0, 0, 4}, 0);
  ExpectNear(rb.angularVelocity(), {0, 3, 0}, 0);
  f.Step();
  ExpectNear(rb.velocity(), {0.1f, 0, 4}, 1e-5f);
  // No angular drag was set, so the default of 0.05 applies: 3 * 0.999 = 2.997.
  EXPECT_NEAR(rb.angularVelocity().y, 3 * (1 - 0.05f * 0.02f), 1e-5);
}

TEST(Velocity, SetBeforeTheBodyEntersPhysicsIsKept) {
  PhysicsFixture f(0.01f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 1, false);
  // No step has run yet, so the value has to be kept and handed over when the body enters physics.
  rb.SetVelocity({3, 0, 0});
  ExpectNear(rb.velocity(), {3, 0, 0}, 0);
  f.Step();
  ExpectNear(rb.velocity(), {3, 0, 0}, 1e-6f);
  // The body already moves in its entry step, by 3 * 0.01.
  EXPECT_NEAR(rb.position().x, 0.03f, 1e-5);
}

TEST(Velocity, SleepingBodyWakesOnForce) {
  PhysicsFixture f(0.01f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 1, false);
  f.Step();
  rb.Sleep();
  // A step without any force shows that the body stays asleep, so the later waking is due to
  // AddForce.
  f.Step();
  EXPECT_TRUE(rb.IsSleeping());
  rb.AddForce({0, 100, 0});
  f.Step();
  EXPECT_FALSE(rb.IsSleeping());
  // The force that wakes the body must also act in full in that step: 100 * 0.01 / 1 = 1.
  EXPECT_NEAR(rb.velocity().y, 1.0f, 1e-5);
}

// ---- constraints ------------------------------------------------------------------------------

TEST(Constraints, FrozenAxesDoNotMoveAndClearingFreesThem) {
  PhysicsFixture f(0.01f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 0.5f), 1, true);
  rb.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  f.Step();
  rb.AddForce({100, 0, 0});
  rb.AddTorque({0, 0, 5});
  // Gravity and this upward speed both act along the frozen axis, and neither may move the body. X
  // stays free, so the force must still show there.
  rb.SetVelocity({0, 3, 0});
  f.Step(10);
  EXPECT_NEAR(rb.position().y, 5.0f, 1e-6);
  EXPECT_GT(rb.position().x, 0.0f);
  ExpectNear(rb.angularVelocity(), Vec3(0), 1e-7f);
  rb.SetConstraints(RigidbodyConstraints::None);
  f.Step(10);
  // Had the blocked upward speed of 3 been kept, the body would rise after the release; falling
  // shows that it was dropped.
  EXPECT_LT(rb.position().y, 5.0f);
}

// ---- ENGINE.md section 9: explosion (F = 100, R = 10, u = 0, unit sphere, d to its surface) ------

struct ExplosionCase {
  float d;
  float expectedForce;  // N; negative: no change at all
};
class Explosion : public ::testing::TestWithParam<ExplosionCase> {};

TEST_P(Explosion, FallsOffLinearlyToTheRadius) {
  const ExplosionCase c = GetParam();
  PhysicsFixture f(0.02f);
  auto& rb = AddBody(Ball(f.w, {0, 5, 0}, 1.0f), 1, false);
  f.Step();
  // The sphere has radius 1, so a centre at x = -(1 + d) lies d from the nearest surface point.
  // For d = 5 the force is 100 * (1 - 5 / 10) = 50, which gives 1 unit/s after the step.
  rb.AddExplosionForce(100, Vec3(-(1 + c.d), 5, 0), 10);
  f.Step();
  // The -1 row, beyond the radius, is clamped to 0 and so expects no change, like the row exactly
  // on the radius.
  const float expectedDv = std::max(0.0f, c.expectedForce) * 0.02f / 1.0f;
  ExpectNear(rb.velocity(), {expectedDv, 0, 0}, 1e-5f);
  ExpectNear(rb.angularVelocity(), Vec3(0), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Table, Explosion,
                         ::testing::Values(ExplosionCase{5, 50}, ExplosionCase{10, 0}, ExplosionCase{11, -1},
                                           ExplosionCase{1, 90}, ExplosionCase{2.5f, 75}));

TEST(Explosion, OffCentrePushSpinsAndUpwardsModifierLowersTheCentre) {
  PhysicsFixture f(0.02f);
  auto& rb = AddBody(Box(f.w, {0, 0, 0}, {1, 1, 1}), 2, false);
  f.Step();
  // Centre beyond the +x face, off the face's middle: P is on the face, not the centre of mass.
  const Vec3 centre(3, 0.3f, 0);
  rb.AddExplosionForce(100, centre, 5, 1);
  f.Step();
  // The point of the cube nearest to the explosion centre, 2.5 away, so half of the 100 remains.
  const Vec3 p(0.5f, 0.3f, 0);
  const float d = glm::length(p - centre);
  // The upwards modifier lowers the centre by 1 for the direction only; the falloff above still
  // uses the distance to the real centre. The push runs along (-2.5, 1, 0), so it also lifts the
  // box.
  const Vec3 dir = glm::normalize(p - (centre - Vec3(0, 1, 0)));
  const Vec3 F = dir * 100.0f * (1 - d / 5);
  ExpectNear(rb.velocity(), F * 0.02f / 2.0f, 1e-4f);
  // The cube's centre of mass is at the origin, so p itself is the lever arm.
  const Vec3 tau = glm::cross(p, F);
  ExpectNear(rb.angularVelocity(), tau / (2.0f / 6.0f) * 0.02f, 1e-3f);
}

TEST(Explosion, CentreInsideTheBodyPushesAtTheCentreOfMass) {
  PhysicsFixture f(0.02f);
  auto& rb = AddBody(Box(f.w, {0, 0, 0}, {2, 2, 2}), 1, false);
  f.Step();
  // This point is inside the cube, so the distance and direction are taken to the centre of mass:
  // d = 0.559 leaves a force of about 94.4. With no lever arm there is no spin.
  const Vec3 centre(-0.5f, -0.25f, 0);
  rb.AddExplosionForce(100, centre, 10);
  f.Step();
  const float d = glm::length(centre);
  const Vec3 F = glm::normalize(-centre) * 100.0f * (1 - d / 10);
  ExpectNear(rb.velocity(), F * 0.02f, 1e-4f);
  ExpectNear(rb.angularVelocity(), Vec3(0), 1e-6f);
}

TEST(Explosion, BodySpawnedThisFrameIsPushedFromItsSurface) {
  PhysicsFixture f(0.02f);
  f.Step();
  auto& o = Box(f.w, {0, 0, 0}, {1, 1, 1});
  o.GetComponent<BoxCollider>()->SetCenter({0, 1, 0});  // the collider sits above the object's origin
  auto& rb = AddBody(o, 1, false, true);
  rb.SetKinematic(false);  // "made non-kinematic, then pushed" in the same call
  // No step runs between creating the body and pushing it, so the collider's moved surface must
  // already count here.
  rb.AddExplosionForce(100, {-3, 1, 0}, 10);
  f.Step();
  const float d = 2.5f;  // to the box's -x face at (-0.5, 1, 0)
  ExpectNear(rb.velocity(), {100 * (1 - d / 10) * 0.02f, 0, 0}, 1e-4f);
  // The push runs along y = 1, through the collider's centre. Zero spin shows that the centre of
  // mass follows the collider and not the object's origin.
  ExpectNear(rb.angularVelocity(), Vec3(0), 1e-5f);
}

TEST(Explosion, KinematicBodiesAreNotPushed) {
  PhysicsFixture f(0.02f);
  auto& rb = AddBody(Ball(f.w, {0, 0, 0}, 1), 1, false, true);
  f.Step();
  // The surface is 1 unit away, where a dynamic body of this mass would gain 90 * 0.02 = 1.8
  // units/s.
  rb.AddExplosionForce(100, {-2, 0, 0}, 10);
  f.Step();
  ExpectNear(rb.velocity(), Vec3(0), 1e-6f);
}

}  // namespace
