// The gun's motion measured through physics: the kick of a press and of the opening shot against
// Δv = F·dt/m and Δω = I⁻¹·τ·dt, wall hops, contact cues, and the fall that loses the level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "gun/GunFixture.h"

namespace trubelix::testing {
namespace {

using platform::Euler;
using platform::Quat;
using platform::Vec3;

// The per-model recoil written out again, independently of the game's tables, as the oracle.
struct Recoil {
  float kick, twist, openKick, openLift, openTwist;
};
constexpr Recoil kRecoil[10] = {{-450, -60, -420, 20, -40},   {-500, -160, -470, 30, -120},
                                {-450, -140, -480, 10, -100}, {-490, -160, -490, 40, -130},
                                {-520, -180, -490, 40, -210}, {-490, -210, -490, 40, -210},
                                {-490, -120, -490, 40, -210}, {-490, -160, -490, 40, -210},
                                {-490, -200, -490, 40, -210}, {-500, -210, -490, 40, -210}};

/// Δω of a torque over one step: R·diag(1/I)·Rᵀ·τ·dt.
Vec3 AngularChange(const platform::Rigidbody& b, Vec3 torque, float dt) {
  const Quat r = b.rotation() * b.inertiaTensorRotation();
  const Vec3 local = glm::inverse(r) * torque;
  return r * (local / b.inertiaTensor()) * dt;
}

void ExpectNear(Vec3 actual, Vec3 expected, float tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

/// Runs frames until the body's velocity changes from `before` (the step that applies the forces).
bool StepUntilVelocityChanges(GunFixture& f, Vec3 before) {
  for (int i = 0; i < 20; ++i) {
    f.Frames(1);
    if (glm::length(f.body().velocity() - before) > 1e-6f) return true;
  }
  return false;
}

// ---- one press: model × power × height ------------------------------------------------------------

struct KickCase {
  int model;
  int power;     // 1 at time scale 1; 2 at any other scale
  float height;  // 0: pushed up, 2: neutral, 3: pushed down
};

class PressKick : public ::testing::TestWithParam<std::tuple<int, int, float>> {};

TEST_P(PressKick, ChangesVelocityByForceOverOneStep) {
  const auto [model, power, height] = GetParam();
  // Facing forward at height 0 and 3, facing backward (rotaion = -1) at height 2.
  const float pitch = height == 2 ? 160.0f : 25.0f;
  GunFixture f;
  GunScene scene;
  scene.model = model;
  scene.position = Vec3(0, height, 0);
  scene.rotation = Euler(pitch, 0, 0);
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  scene.maxAngularVelocity = 1000;  // measure the twist unclipped
  f.Launch(scene);
  f.Frames(3);
  // A press at any time scale other than 1 samples p = 2; the fixed step stays 0.01 here.
  if (power == 2) platform::Time::SetTimeScale(0.5f);
  f.body().SetVelocity(Vec3(0.3f, -0.2f, 0.1f));
  f.Press();
  f.Frames(1);  // the kick is added in this frame's LateUpdate

  const platform::Transform& t = f.gunObject().transform();
  const Vec3 forward = t.forward(), right = t.right();
  const float h = t.position().y;
  const Vec3 spinBefore = f.body().angularVelocity();
  EXPECT_EQ(f.body().velocity(), Vec3(0)) << "the kick zeroes the velocity first";
  ASSERT_TRUE(StepUntilVelocityChanges(f, Vec3(0)));

  const Recoil& r = kRecoil[model];
  const float p = float(power);
  const float dt = 0.01f;
  const float m = f.body().mass();
  const Vec3 force = Vec3(0, 30 * (2 - h), 100) + p * r.kick * forward;
  ExpectNear(f.body().velocity(), force * dt / m, 2e-4f, "linear");
  const float rotaion = glm::dot(forward, Vec3(0, 0, 1)) < 0 ? -1.0f : 1.0f;
  EXPECT_EQ(rotaion, pitch > 90 ? -1.0f : 1.0f);
  const Vec3 torque = p * rotaion * r.twist * right;
  ExpectNear(f.body().angularVelocity() - spinBefore, AngularChange(f.body(), torque, dt), 2e-3f, "angular");
}

INSTANTIATE_TEST_SUITE_P(EveryModel, PressKick,
                         ::testing::Combine(::testing::Range(0, 10), ::testing::Values(1, 2),
                                            ::testing::Values(0.0f, 2.0f, 3.0f)),
                         [](const auto& info) {
                           return "model" + std::to_string(std::get<0>(info.param)) + "_p" +
                                  std::to_string(std::get<1>(info.param)) + "_h" +
                                  std::to_string(int(std::get<2>(info.param)));
                         });

// ---- the opening shot's recoil ------------------------------------------------------------------

class OpeningKick : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(OpeningKick, PushesWithLiftAndOwnKickBelowHeightTen) {
  const auto [model, power] = GetParam();
  GunFixture f;
  GunScene scene;
  scene.model = model;
  scene.position = Vec3(0, 3, 0);
  scene.rotation = Euler(200, 0, 0);  // facing back: rotaion = -1
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  scene.maxAngularVelocity = 1000;
  f.Launch(scene);
  f.Frames(3);
  // The opening shot samples the time scale as a press does: p = 2 at any scale other than 1.
  if (power == 2) platform::Time::SetTimeScale(0.5f);
  f.body().SetVelocity(Vec3(0, 0.5f, 0));
  f.gm().StartGameSetter();
  const platform::Transform& t = f.gunObject().transform();
  const Vec3 forward = t.forward(), right = t.right();
  const Vec3 spinBefore = f.body().angularVelocity();
  EXPECT_EQ(f.body().velocity(), Vec3(0)) << "below 10 the opening kick zeroes the velocity first";
  ASSERT_TRUE(StepUntilVelocityChanges(f, Vec3(0)));
  const Recoil& r = kRecoil[model];
  const float m = f.body().mass();
  const float p = float(power);
  // The lift and the forward 100 are not doubled; the kick and the twist are.
  ExpectNear(f.body().velocity(), (Vec3(0, r.openLift, 100) + p * r.openKick * forward) * 0.01f / m, 2e-4f, "linear");
  ExpectNear(f.body().angularVelocity() - spinBefore, AngularChange(f.body(), -p * r.openTwist * right, 0.01f), 2e-3f,
             "angular");
}

TEST_P(OpeningKick, AtHeightTenOnlyTwists) {
  const auto [model, power] = GetParam();
  GunFixture f;
  GunScene scene;
  scene.model = model;
  scene.position = Vec3(0, 10.5f, 0);  // the origin, not the centre of mass, is the height
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  scene.maxAngularVelocity = 1000;
  f.Launch(scene);
  f.Frames(3);
  if (power == 2) platform::Time::SetTimeScale(0.5f);
  f.body().SetVelocity(Vec3(0, -1, 2));
  const Vec3 spinBefore = f.body().angularVelocity();
  f.gm().StartGameSetter();
  const Vec3 right = f.gunObject().transform().right();
  const bool facingForward = glm::dot(f.gunObject().transform().forward(), Vec3(0, 0, 1)) >= 0;
  f.Frames(power == 2 ? 3 : 2);  // at half speed a fixed step comes every second frame
  ExpectNear(f.body().velocity(), Vec3(0, -1, 2), 1e-5f, "velocity kept");
  const Vec3 torque = float(power) * (facingForward ? 1.0f : -1.0f) * kRecoil[model].openTwist * right;
  ExpectNear(f.body().angularVelocity() - spinBefore, AngularChange(f.body(), torque, 0.01f), 2e-3f, "angular");
}

INSTANTIATE_TEST_SUITE_P(EveryModel, OpeningKick, ::testing::Combine(::testing::Range(0, 10), ::testing::Values(1, 2)),
                         [](const auto& info) {
                           return "model" + std::to_string(std::get<0>(info.param)) + "_p" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The height line of the opening kick, at 10 and one step (1 mm) either side.
struct HeightRow {
  float height;
  bool kicked;  // velocity zeroed and pushed, or kept (torque only)
};

class OpeningKickLine : public ::testing::TestWithParam<HeightRow> {};

TEST_P(OpeningKickLine, KicksOnlyBelowTen) {
  const HeightRow row = GetParam();
  GunFixture f;
  GunScene scene;
  scene.position = Vec3(0, row.height, 0);
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  f.Launch(scene);
  f.Frames(3);
  f.gunObject().transform().SetPosition(Vec3(0, row.height, 0));
  ASSERT_EQ(f.gunObject().transform().position().y, row.height);
  f.body().SetVelocity(Vec3(0, -1, 2));
  f.gm().StartGameSetter();  // reads the height at once
  if (row.kicked)
    EXPECT_EQ(f.body().velocity(), Vec3(0)) << "zeroed at " << row.height;
  else
    EXPECT_EQ(f.body().velocity(), Vec3(0, -1, 2)) << "kept at " << row.height;
}

INSTANTIATE_TEST_SUITE_P(Table, OpeningKickLine,
                         ::testing::Values(HeightRow{9.999f, true}, HeightRow{10.0f, false}, HeightRow{10.001f, false}),
                         [](const auto& info) {
                           return "h" + std::to_string(int(std::lround(info.param.height * 1000)));
                         });

// ---- spin at the start ----------------------------------------------------------------------------

TEST(GunStart, SpinsEndOverEndWithTheModelsTorque) {
  constexpr float kSpin[10] = {8, 40, 30, 40, 40, 40, 40, 40, 40, 40};
  for (int model = 0; model < 10; ++model) {
    GunFixture f;
    GunScene scene;
    scene.model = model;
    scene.gravity = GunScene::Gravity::Off;
    scene.damping = false;
    scene.maxAngularVelocity = 1000;
    f.Launch(scene);
    f.Frames(2);
    ExpectNear(f.body().angularVelocity(), AngularChange(f.body(), kSpin[model] * Vec3(1, 0, 0), 0.01f), 2e-3f,
               "model " + std::to_string(model));
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(platform::Time::fixedDeltaTime(), 0.01f);
  }
}

TEST(GunStart, UnknownModelNeitherSpinsNorFiresNorKicks) {
  GunFixture f;
  GunScene scene;
  scene.selectedIdAtStart = 12;
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  f.Launch(scene);
  f.Frames(2);
  EXPECT_EQ(f.body().angularVelocity(), Vec3(0));
  f.body().SetVelocity(Vec3(0, 0, 1));
  f.Press();
  f.Frames(3);
  EXPECT_EQ(f.Shots(), 0u);
  EXPECT_TRUE(f.Projectiles().empty());
  EXPECT_EQ(f.body().angularVelocity(), Vec3(0)) << "no twist";
  EXPECT_LE(glm::length(f.body().velocity()), 1.0f + 1e-5f) << "no push";
}

// ---- contacts -------------------------------------------------------------------------------------

struct ContactCase {
  const char* tag;
  float speed;
  const char* cue;  // nullptr: none
};

class ContactCue : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ContactCue, PlaysAboveRelativeSpeedOne) {
  const ContactCase c = GetParam();
  GunFixture f;
  f.Launch(GunScene{});
  f.Frames(1);
  platform::GameObject& other = StaticBox(f.world(), c.tag, Vec3(20, 0, 0), Vec3(1));
  f.ClearCues();
  platform::Collision hit;
  hit.collider = other.GetComponent<platform::Collider>();
  hit.gameObject = &other;
  hit.relativeVelocity = Vec3(0, -c.speed, 0);  // exactly c.speed long
  hit.contacts.push_back({});
  f.gun().OnCollisionEnter(hit);
  if (c.cue) {
    EXPECT_EQ(f.Cues(), std::vector<std::string>{c.cue});
  } else {
    EXPECT_TRUE(f.Cues().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ContactCue,
                         ::testing::Values(ContactCase{"fence", 1.0f, nullptr}, ContactCase{"fence", 1.001f, "fence"},
                                           ContactCase{"wall", 1.0f, nullptr}, ContactCase{"wall", 4, "gunCollision"},
                                           ContactCase{"Untagged", 0.3f, nullptr},
                                           ContactCase{"Untagged", 2, "gunCollision"},
                                           ContactCase{"fences", 2, "gunCollision"}));

TEST(WallHop, HopsAtMostOncePerHalfSecondAndKeepsTheCourseSpeed) {
  GunFixture f;
  GunScene scene;
  scene.gravity = GunScene::Gravity::Off;
  scene.constraints = platform::RigidbodyConstraints::None;  // let it move sideways to see x cleared
  scene.damping = false;
  scene.frameTime = 0.05;
  f.Launch(scene);
  f.Frames(1);
  platform::GameObject& wall = StaticBox(f.world(), "wall", Vec3(20, 0, 0), Vec3(1));
  platform::Collision hit;
  hit.collider = wall.GetComponent<platform::Collider>();
  hit.gameObject = &wall;
  hit.contacts.push_back({});

  f.body().SetVelocity(Vec3(2, -1, 4));
  f.gun().OnCollisionEnter(hit);
  EXPECT_EQ(f.body().velocity(), Vec3(0, 3, 4));
  const double firstHop = f.Now();

  f.Frames(6);  // 0.3 s later: too soon
  f.body().SetVelocity(Vec3(1, -2, 5));
  f.gun().OnCollisionEnter(hit);
  EXPECT_EQ(f.body().velocity(), Vec3(1, -2, 5));

  f.Frames(4);  // 0.5 s after the first hop: still not strictly later
  ASSERT_NEAR(f.Now() - firstHop, 0.5, 1e-6);
  f.gun().OnCollisionEnter(hit);
  EXPECT_EQ(f.body().velocity(), Vec3(1, -2, 5));

  f.Frames(1);
  f.gun().OnCollisionEnter(hit);
  EXPECT_EQ(f.body().velocity(), Vec3(0, 3, 5));
}

// The contact reads the tag of the collider struck, not of the body it belongs to: on a compound body
// (an untagged parent body with a tagged child collider, or the other way round) the child's tag counts.
TEST(Contact, ReadsTheStruckCollidersOwnTagOnACompoundBody) {
  struct Case {
    const char* parentTag;
    const char* childTag;
    bool hops;
    const char* cue;
  };
  for (const Case& c : {Case{"Untagged", "wall", true, "gunCollision"}, Case{"wall", "Untagged", false, "gunCollision"},
                        Case{"Untagged", "fence", false, "fence"}, Case{"fence", "Untagged", false, "gunCollision"}}) {
    GunFixture f;
    GunScene scene;
    scene.gravity = GunScene::Gravity::Off;
    scene.damping = false;
    f.Launch(scene);
    f.Frames(1);
    platform::GameObject& parent = f.world().CreateObject("compound");
    parent.SetTag(c.parentTag);
    parent.transform().SetPosition(Vec3(20, 0, 0));
    auto& body = parent.AddComponent<platform::Rigidbody>();
    body.SetKinematic(true);
    platform::GameObject& child = f.world().CreateObject("part", &parent);
    child.SetTag(c.childTag);
    auto& collider = child.AddComponent<platform::BoxCollider>(Vec3(0), Vec3(1));
    f.ClearCues();
    platform::Collision hit;  // as the physics reports it: the body's object, the child's collider
    hit.collider = &collider;
    hit.gameObject = &parent;
    hit.rigidbody = &body;
    hit.transform = &parent.transform();
    hit.relativeVelocity = Vec3(0, -3, 0);
    hit.contacts.push_back({});
    f.body().SetVelocity(Vec3(0, -1, 4));
    f.gun().OnCollisionEnter(hit);
    const std::string what = std::string(c.parentTag) + " body, " + c.childTag + " collider";
    EXPECT_EQ(f.body().velocity(), c.hops ? Vec3(0, 3, 4) : Vec3(0, -1, 4)) << what;
    EXPECT_EQ(f.Cues(), std::vector<std::string>{c.cue}) << what;
  }
}

// The same through real physics: a gun landing on the wall child of a kinematic compound hops.
TEST(Contact, ALandingOnACompoundsWallChildHops) {
  GunFixture f;
  GunScene scene;
  scene.position = Vec3(0, 1.2f, 0);
  scene.gravity = GunScene::Gravity::On;
  scene.extra = [](platform::World& w) {
    platform::GameObject& parent = w.CreateObject("compound");
    parent.transform().SetPosition(Vec3(0, -0.5f, 0));
    parent.AddComponent<platform::Rigidbody>().SetKinematic(true);
    platform::GameObject& child = w.CreateObject("part", &parent);
    child.SetTag("wall");
    child.AddComponent<platform::BoxCollider>(Vec3(0), Vec3(6, 1, 6));
  };
  f.Launch(scene);
  bool hopped = false;
  for (int i = 0; i < 120 && !hopped; ++i) {
    f.Frames(1);
    hopped = f.body().velocity().y > 2.5f;
  }
  EXPECT_TRUE(hopped) << "the wall child's tag made the landing a hop";
}

TEST(WallHop, ALandingOnAWallThroughPhysicsHopsAndRings) {
  GunFixture f;
  GunScene scene;
  scene.position = Vec3(0, 1.2f, 0);
  scene.gravity = GunScene::Gravity::On;
  scene.extra = [](platform::World& w) { StaticBox(w, "wall", Vec3(0, -0.5f, 0), Vec3(6, 1, 6)); };
  f.Launch(scene);
  // Falls about 1 unit onto the wall: over 4 units/s at the contact.
  bool hopped = false;
  for (int i = 0; i < 120 && !hopped; ++i) {
    f.Frames(1);
    hopped = f.body().velocity().y > 2.5f;
  }
  EXPECT_TRUE(hopped);
  EXPECT_FALSE(f.CueTimes("gunCollision").empty());
}

TEST(WallHop, GoesOnAfterTheLevelHasEnded) {
  GunFixture f;
  f.Launch(GunScene{});
  f.Frames(1);
  GameManager::GameIsEnd = true;
  platform::GameObject& wall = StaticBox(f.world(), "wall", Vec3(20, 0, 0), Vec3(1));
  platform::Collision hit;
  hit.collider = wall.GetComponent<platform::Collider>();
  hit.gameObject = &wall;
  hit.relativeVelocity = Vec3(0, 3, 0);
  hit.contacts.push_back({});
  f.ClearCues();
  f.gun().OnCollisionEnter(hit);
  EXPECT_EQ(f.body().velocity().y, 3.0f);
  EXPECT_EQ(f.Cues(), std::vector<std::string>{"gunCollision"});
}

// ---- the fall -------------------------------------------------------------------------------------

// The fall line at -10 and one step (1 mm) either side.
struct FallRow {
  float height;
  bool lost;
};

class Fall : public ::testing::TestWithParam<FallRow> {};

TEST_P(Fall, LosesOnlyBelowMinusTenAndThenInEveryFrame) {
  const FallRow row = GetParam();
  GunFixture f;
  GunScene scene;
  scene.position = Vec3(0, -9.9f, 0);
  scene.gravity = GunScene::Gravity::Off;
  // Held still, unturned: the origin (the height the check reads) stays where it is put.
  scene.constraints = platform::RigidbodyConstraints::FreezeAll;
  f.Launch(scene);
  platform::GameObject& target = f.world().CreateObject("target");
  f.Frames(3);
  EXPECT_FALSE(GameManager::GameIsEnd) << "-9.9 is still above the line";
  f.body().SetAngularVelocity(Vec3(0));
  f.gunObject().transform().SetPositionAndRotation(Vec3(0, row.height, 0), platform::IdentityQuat());
  for (int frame = 0; frame < 4; ++frame) {
    f.vcam().SetFollow(&target.transform());
    f.Frames(1);
    ASSERT_EQ(f.gunObject().transform().position().y, row.height);
    EXPECT_EQ(GameManager::GameIsEnd, row.lost) << "at " << row.height;
    if (row.lost)
      EXPECT_EQ(f.vcam().follow(), nullptr) << "DoLoseGame ran in frame " << frame;
    else
      EXPECT_EQ(f.vcam().follow(), &target.transform()) << "no lose screen at " << row.height;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Fall,
                         ::testing::Values(FallRow{-9.999f, false}, FallRow{-10.0f, false}, FallRow{-10.001f, true}),
                         [](const auto& info) {
                           return "h" + std::to_string(int(std::lround(-info.param.height * 1000)));
                         });

}  // namespace
}  // namespace trubelix::testing
