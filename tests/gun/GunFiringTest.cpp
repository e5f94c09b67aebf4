// The gun's firing control over frames: rate gates and their upgrade floors, presses over controls,
// the release, the start screen, the end of the level, and slow motion with its recoil power.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gun/GunFixture.h"
#include "platform/anim/Animator.h"
#include "projectiles/ArrowController.h"
#include "projectiles/BulletController.h"
#include "rivals/RivalController.h"

namespace trubelix::testing {
namespace {

using platform::Euler;
using platform::Vec3;

constexpr auto kHeld = platform::RigidbodyConstraints::FreezeAll;

GunScene HeldGun(int model, double frameTime = 1.0 / 60.0) {
  GunScene s;
  s.model = model;
  s.gravity = GunScene::Gravity::Off;
  s.constraints = kHeld;
  s.frameTime = frameTime;
  return s;
}

/// Game times of the shots fired while running `frames` frames.
std::vector<double> ShotTimesOver(GunFixture& f, int frames) {
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const size_t before = f.Shots();
    f.Frames(1);
    EXPECT_LE(f.Shots() - before, 1u) << "two shots in one frame";
    if (f.Shots() > before) times.push_back(f.Now());
  }
  return times;
}

// ---- intervals and speed from the upgrade levels -------------------------------------------------

struct RateRow {
  int level;
  float smg, m4, bow3, speed;
};

class UpgradeRates : public ::testing::TestWithParam<RateRow> {};

TEST_P(UpgradeRates, FollowTheLevelsDownToTheirFloors) {
  const RateRow row = GetParam();
  GunFixture f;
  GunScene scene = HeldGun(2);
  scene.rateLevel = row.level;
  scene.speedLevel = row.level;
  f.Launch(scene);
  f.Frames(1);
  EXPECT_NEAR(f.gun().smgInterval(), row.smg, 1e-6f);
  EXPECT_NEAR(f.gun().m4Interval(), row.m4, 1e-6f);
  EXPECT_NEAR(f.gun().bow3Interval(), row.bow3, 1e-6f);
  EXPECT_NEAR(GunController::bulletSpeed(), row.speed, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpgradeRates,
    ::testing::Values(RateRow{0, 0.055f, 0.14f, 0.13f, 10}, RateRow{10, 0.052f, 0.137f, 0.127f, 10.5f},
                      RateRow{33, 0.0451f, 0.1301f, 0.1201f, 11.65f}, RateRow{34, 0.045f, 0.1298f, 0.1198f, 11.7f},
                      RateRow{166, 0.045f, 0.0902f, 0.0802f, 18.3f}, RateRow{167, 0.045f, 0.0899f, 0.08f, 18.35f},
                      RateRow{266, 0.045f, 0.0602f, 0.08f, 23.3f}, RateRow{267, 0.045f, 0.06f, 0.08f, 23.35f},
                      RateRow{5000, 0.045f, 0.06f, 0.08f, 260}));

// ---- the rate gate over frames -------------------------------------------------------------------

TEST(RateGate, SingleShotHeldFiresOnceAndAgainAfterSixtyGameSeconds) {
  GunFixture f;
  f.Launch(HeldGun(0, 0.1));
  f.Frames(2);
  f.Press();
  f.Frames(1);
  ASSERT_EQ(f.Shots(), 1u);
  const double first = f.Now();
  while (f.Now() < first + 59.95) f.Frames(1);
  EXPECT_EQ(f.Shots(), 1u);
  while (f.Now() < first + 60.25) f.Frames(1);
  EXPECT_EQ(f.Shots(), 2u);
  f.Release();
  f.Frames(1);
  f.Press();
  f.Frames(1);
  EXPECT_EQ(f.Shots(), 3u) << "after a release the next press fires at once";
}

struct AutoCase {
  int model;
  int level;
  float interval;
};

class AutomaticFire : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AutomaticFire, FiresWheneverItsIntervalHasPassedWhileHeld) {
  const AutoCase c = GetParam();
  constexpr double kFrame = 1.0 / 240.0;
  GunFixture f;
  GunScene scene = HeldGun(c.model, kFrame);
  scene.rateLevel = c.level;
  f.Launch(scene);
  f.Frames(2);
  f.Press();
  const std::vector<double> times = ShotTimesOver(f, 480);  // two game seconds
  ASSERT_GE(times.size(), size_t(2.0 / (c.interval + kFrame)));
  for (size_t i = 1; i < times.size(); ++i) {
    const double gap = times[i] - times[i - 1];
    EXPECT_GT(gap, c.interval - 1e-6) << "shot " << i;
    EXPECT_LT(gap, c.interval + kFrame + 1e-6) << "shot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AutomaticFire,
                         ::testing::Values(AutoCase{2, 0, 0.055f}, AutoCase{2, 34, 0.045f}, AutoCase{3, 0, 0.14f},
                                           AutoCase{3, 267, 0.06f}, AutoCase{8, 0, 0.13f}, AutoCase{8, 167, 0.08f}));

TEST(RateGate, SmgAtSixtyFramesFiresEveryFourthFrame) {
  GunFixture f;
  f.Launch(HeldGun(2));
  f.Frames(2);
  f.Press();
  const std::vector<double> times = ShotTimesOver(f, 61);
  EXPECT_EQ(times.size(), 16u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 4.0 / 60.0, 1e-4);
}

TEST(RateGate, NeverTwiceInOneFrameEvenWhenFramesAreLong) {
  GunFixture f;
  f.Launch(HeldGun(2, 0.2));
  f.Frames(1);
  f.Press();
  const std::vector<double> times = ShotTimesOver(f, 10);
  EXPECT_EQ(times.size(), 10u);
}

TEST(RateGate, AutomaticHeldKicksOnlyOnce) {
  GunFixture f;
  GunScene scene;
  scene.model = 2;
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  f.Launch(scene);
  f.Frames(2);
  f.Press();
  f.Frames(3);
  const Vec3 afterKick = f.body().velocity();
  ASSERT_GT(glm::length(afterKick), 1.0f);
  f.Frames(30);
  EXPECT_GT(f.Shots(), 5u);
  EXPECT_LT(glm::length(f.body().velocity() - afterKick), 1e-4f);
}

// ---- presses, controls, start screen, end of level ----------------------------------------------

TEST(Press, OverAControlNeitherFiresNorKicksUntilItMovesOff) {
  GunFixture f;
  GunScene scene;
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  f.Launch(scene);
  f.Frames(2);
  f.body().SetVelocity(Vec3(0, 0, 1));
  f.OverControl(true);
  f.Press();
  f.Frames(5);
  EXPECT_EQ(f.Shots(), 0u);
  EXPECT_EQ(f.body().velocity(), Vec3(0, 0, 1));
  f.OverControl(false);  // slides off the control while held
  f.Frames(1);
  EXPECT_EQ(f.Shots(), 1u);
  EXPECT_EQ(f.body().velocity(), Vec3(0)) << "kicked in that frame";
}

TEST(Press, ReleaseClearsTheGateAndRestoresTheKickEvenOverAControl) {
  GunFixture f;
  f.Launch(HeldGun(0));
  f.Frames(2);
  f.Press();
  f.Frames(1);
  ASSERT_EQ(f.Shots(), 1u);
  EXPECT_GT(GunController::nextShotTime(), 59.0f);
  f.OverControl(true);
  f.Release();
  f.Frames(1);
  EXPECT_EQ(GunController::nextShotTime(), 0.0f);
  f.OverControl(false);
  f.Press();
  f.Frames(1);
  EXPECT_EQ(f.Shots(), 2u);
}

TEST(Press, FiresAndKicksOnTheStartScreen) {
  GunFixture f;
  GunScene scene;
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  f.Launch(scene);
  f.Frames(2);
  ASSERT_FALSE(GameManager::GameIsStart);
  f.body().SetVelocity(Vec3(0, 0, 1));
  f.Tap();
  EXPECT_EQ(f.Shots(), 1u);
  EXPECT_NE(f.body().velocity(), Vec3(0, 0, 1));
}

TEST(Press, NothingFiresOrKicksAfterTheLevelHasEndedButTheReleaseStillClears) {
  GunFixture f;
  GunScene scene;
  scene.gravity = GunScene::Gravity::Off;
  scene.damping = false;
  f.Launch(scene);
  f.Frames(2);
  f.Press();
  f.Frames(1);
  ASSERT_EQ(f.Shots(), 1u);
  GameManager::GameIsEnd = true;
  f.Release();
  f.Frames(1);
  EXPECT_EQ(GunController::nextShotTime(), 0.0f);
  f.body().SetVelocity(Vec3(0, 0, 1));
  f.Press();
  f.Frames(5);
  EXPECT_EQ(f.Shots(), 1u);
  EXPECT_EQ(f.body().velocity(), Vec3(0, 0, 1));
}

TEST(Press, TheOpeningShotPassesTheSameGate) {
  GunFixture f;
  f.Launch(HeldGun(0));
  f.Frames(2);
  f.Press();
  f.Frames(1);
  ASSERT_EQ(f.Shots(), 1u);
  f.gm().StartGameSetter();  // within 60 s of the held press: the gate refuses
  EXPECT_EQ(f.Shots(), 1u);
  GameManager::GameIsEnd = true;
  f.Release();
  f.Frames(1);
  f.gm().StartGameSetter();  // ignores GameIsEnd and the pointer
  EXPECT_EQ(f.Shots(), 2u);
}

// ---- slow motion ---------------------------------------------------------------------------------

/// A pistol at (0, 3, 0) facing +z, and whatever the test puts 5 units ahead of its muzzle.
GunScene AimedPistol(std::function<void(platform::World&)> target, bool moves = false) {
  GunScene s;
  s.position = Vec3(0, 3, 0);
  s.gravity = GunScene::Gravity::Off;
  s.damping = false;
  s.constraints = moves ? platform::RigidbodyConstraints::FreezeRotation : kHeld;
  s.extra = std::move(target);
  return s;
}

void Block(platform::World& w) { StaticBox(w, "x5", Vec3(0, 3, 6), Vec3(3, 3, 0.5f)); }

/// Runs frames until the time scale is back to 1; returns the game time of that frame.
double RunUntilNormalSpeed(GunFixture& f) {
  for (int i = 0; i < 2000; ++i) {
    f.Frames(1);
    if (platform::Time::timeScale() == 1.0f) return f.Now();
  }
  return -1;
}

TEST(SlowMotion, AnAimRayOnABlockSlowsTimeForPointTwoGameSecondsAndQualifiesTheBullet) {
  GunFixture f;
  f.Launch(AimedPistol(Block));
  f.Frames(2);
  f.Press();
  f.Frames(1);
  const double shot = f.Now();
  EXPECT_FLOAT_EQ(platform::Time::timeScale(), 0.2f);
  EXPECT_FLOAT_EQ(platform::Time::fixedDeltaTime(), 0.005f);
  ASSERT_EQ(f.Projectiles().size(), 1u);
  EXPECT_TRUE(f.Projectiles()[0]->GetComponent<BulletController>()->CanX);
  const double back = RunUntilNormalSpeed(f);
  EXPECT_GE(back, shot + 0.2 - 1e-6);
  EXPECT_LT(back, shot + 0.2 + 0.2 / 60.0 + 1e-6);
  EXPECT_FLOAT_EQ(platform::Time::fixedDeltaTime(), 0.01f);
}

TEST(SlowMotion, EndsPointTwoAfterTheEarliestPendingTrigger) {
  GunFixture f;
  f.Launch(AimedPistol(Block));
  f.Frames(2);
  f.Tap();
  const double first = f.Now() - 0.2 / 60.0;  // the shot was in the frame before the release frame
  for (int i = 0; i < 30; ++i) f.Frames(1);   // 0.1 game s at scale 0.2
  // Aim the second shot past the first bullet, which would block its ray.
  f.gunObject().transform().SetPosition(Vec3(1, 3, 0));
  f.Press();
  f.Frames(1);
  const double second = f.Now();
  ASSERT_GT(second - first, 0.08);
  ASSERT_EQ(f.Shots(), 2u);
  const double back = RunUntilNormalSpeed(f);
  EXPECT_LT(back, first + 0.2 + 0.01) << "the second trigger does not extend the first";
  EXPECT_LT(back, second + 0.2 - 0.05);
  // The second call still comes: it finds normal speed and keeps it.
  while (f.Now() < second + 0.25) f.Frames(1);
  EXPECT_EQ(platform::Time::timeScale(), 1.0f);
}

TEST(SlowMotion, TheTriggeringPressKicksWithPowerOneAndTheNextWithTwo) {
  GunFixture f;
  f.Launch(AimedPistol(Block, /*moves=*/true));
  f.Frames(2);
  const float m = f.body().mass();
  const Vec3 forward = f.gunObject().transform().forward();
  auto expected = [&](float p) {
    const float h = f.gunObject().transform().position().y;
    return (Vec3(0, 30 * (2 - h), 100) + p * -450.0f * forward) * 0.005f / m;  // slow step: 0.005 s
  };
  f.Press();
  f.Frames(1);
  ASSERT_FLOAT_EQ(platform::Time::timeScale(), 0.2f) << "this press's own shot started slow motion";
  Vec3 want = expected(1);
  for (int i = 0; i < 5; ++i) f.Frames(1);
  EXPECT_LT(glm::length(f.body().velocity() - want), 1e-3f);
  f.Release();
  f.Frames(1);
  f.Press();
  f.Frames(1);
  ASSERT_FLOAT_EQ(platform::Time::timeScale(), 0.2f);
  want = expected(2);
  for (int i = 0; i < 5; ++i) f.Frames(1);
  EXPECT_LT(glm::length(f.body().velocity() - want), 1e-3f);
}

/// A figure with one body part on layer 12 in front of the gun.
void Rival(platform::World& w, bool killed) {
  platform::GameObject& root = w.CreateObject("rival");
  root.transform().SetPosition(Vec3(0, 3, 6));
  root.AddComponent<platform::Animator>();
  root.AddComponent<platform::Rigidbody>().SetUseGravity(false);
  root.AddComponent<platform::CapsuleCollider>(Vec3(0, 0, 3), 0.2f, 1.0f).SetEnabled(false);
  platform::GameObject& part = w.CreateObject("Spine", &root);
  part.SetLayer(12);
  part.AddComponent<platform::BoxCollider>(Vec3(0), Vec3(1, 1, 0.4f));
  part.AddComponent<platform::Rigidbody>();
  root.AddComponent<RivalController>().killed = killed;
}

TEST(SlowMotion, ALiveRivalsPartSlowsTimeADeadOnesDoesNot) {
  for (bool killed : {false, true}) {
    GunFixture f;
    f.Launch(AimedPistol([killed](platform::World& w) { Rival(w, killed); }));
    f.Frames(2);
    f.Press();
    f.Frames(1);
    EXPECT_EQ(platform::Time::timeScale(), killed ? 1.0f : 0.2f) << (killed ? "dead" : "live");
    ASSERT_EQ(f.Projectiles().size(), 1u);
    EXPECT_FALSE(f.Projectiles()[0]->GetComponent<BulletController>()->CanX) << "a rival does not qualify";
  }
}

TEST(SlowMotion, NoRayEffectWhileThePointerIsOverAControl) {
  GunFixture f;
  f.Launch(AimedPistol(Block));
  f.Frames(2);
  f.OverControl(true);
  f.gm().StartGameSetter();  // the opening shot fires whatever the pointer does; its ray does nothing
  EXPECT_EQ(f.Shots(), 1u);
  EXPECT_EQ(platform::Time::timeScale(), 1.0f);
  ASSERT_EQ(f.Projectiles().size(), 1u);
  EXPECT_FALSE(f.Projectiles()[0]->GetComponent<BulletController>()->CanX);
}

// The aim ray's reach, pinned at 10 from the muzzle (1 cm either side), for a bullet and an arrow.
struct ReachRow {
  int model;
  float distance;  // from the muzzle to the block's near face, along the muzzle
  bool seen;
};

class AimRayReach : public ::testing::TestWithParam<ReachRow> {};

TEST_P(AimRayReach, SeesABlockWithinTenAndNeverQualifiesBeyond) {
  const ReachRow row = GetParam();
  GunFixture f;
  f.Launch(HeldGun(row.model));
  f.Frames(2);
  const platform::Transform& muzzle = f.gunObject().FindChild("ShootPoint")->transform();
  const Vec3 ahead = muzzle.forward();
  platform::GameObject& block =
      StaticBox(f.world(), "x5", muzzle.position() + ahead * (row.distance + 0.25f), Vec3(3, 3, 0.5f));
  block.transform().SetRotation(platform::LookRotation(ahead));
  f.Frames(1);  // the block's collider joins the physics world
  f.Press();
  f.Frames(1);
  const auto shots = f.Projectiles();
  ASSERT_EQ(shots.size(), 1u);
  auto canX = [&] {
    if (auto* b = shots[0]->GetComponent<BulletController>()) return b->CanX;
    return shots[0]->GetComponent<ArrowController>()->CanX;
  };
  EXPECT_EQ(canX(), row.seen) << "at " << row.distance;
  EXPECT_EQ(platform::Time::timeScale(), row.seen ? 0.2f : 1.0f) << "at " << row.distance;
  // Nothing qualifies it later on its way, before it arrives.
  f.Frames(10);
  EXPECT_EQ(canX(), row.seen) << "at " << row.distance;
}

INSTANTIATE_TEST_SUITE_P(Table, AimRayReach,
                         ::testing::Values(ReachRow{0, 9.99f, true}, ReachRow{0, 10.01f, false},
                                           ReachRow{7, 9.99f, true}, ReachRow{7, 10.01f, false}),
                         [](const auto& info) {
                           return "model" + std::to_string(info.param.model) + "_cm" +
                                  std::to_string(int(std::lround(info.param.distance * 100)));
                         });

// The aim ray reads the tag of the collider it struck, not that of the body it belongs to.
TEST(AimRay, ReadsTheStruckCollidersOwnTagOnACompoundBody) {
  for (bool childTagged : {true, false}) {
    GunFixture f;
    f.Launch(AimedPistol([childTagged](platform::World& w) {
      platform::GameObject& parent = w.CreateObject("compound");
      parent.transform().SetPosition(Vec3(0, 3, 6));
      auto& body = parent.AddComponent<platform::Rigidbody>();
      body.SetKinematic(true);
      platform::GameObject& child = w.CreateObject("part", &parent);
      child.AddComponent<platform::BoxCollider>(Vec3(0), Vec3(3, 3, 0.5f));
      (childTagged ? child : parent).SetTag("x5");
    }));
    f.Frames(2);
    f.Press();
    f.Frames(1);
    ASSERT_EQ(f.Projectiles().size(), 1u);
    EXPECT_EQ(f.Projectiles()[0]->GetComponent<BulletController>()->CanX, childTagged)
        << (childTagged ? "the tagged child" : "an untagged child of a tagged body");
  }
}

// ---- upgrades and the respawned gun ----------------------------------------------------------

// Upgrades bought on the start screen leave the spawned gun as it was; the next spawn (here a press
// on the selected gun's shop cell) reads them, and that gun starts its spin, rates and speed again.
TEST(Respawn, AnUpgradeChangesTheGunOnlyOnceItIsSpawnedAgain) {
  GunFixture f;
  GunScene scene;
  scene.model = 2;  // the SMG: its interval follows the rate level
  f.Launch(scene);
  f.Frames(3);
  const float spinAfterStart = f.body().angularVelocity().x;
  ASSERT_GT(std::abs(spinAfterStart), 0.1f) << "the gun spins from its start";
  GameManager::Coin = 2 * 25000;
  f.gm().BulletRateUpgrade();
  f.gm().BulletSpeedUpgrade();
  ASSERT_EQ(GameManager::BulletRate, 1);
  ASSERT_EQ(GameManager::BulletSpeed, 1);
  EXPECT_FLOAT_EQ(f.gun().smgInterval(), 0.055f) << "the spawned gun keeps its rate";
  EXPECT_FLOAT_EQ(GunController::bulletSpeed(), 10.0f) << "and its speed";
  f.Tap();
  ASSERT_EQ(f.Projectiles().size(), 1u);
  EXPECT_NEAR(glm::length(f.Projectiles()[0]->GetComponent<platform::Rigidbody>()->velocity()), 10.0f, 1e-4f);

  platform::GameObject* first = &f.gunObject();
  f.gm().SelectOrBuySMG();  // owned or not, the cell ends with ChoseGun
  ASSERT_NE(&f.gunObject(), first);
  EXPECT_TRUE(first->IsDestroyRequested());
  f.Frames(3);  // the same three frames after its start as the first gun had
  EXPECT_NEAR(f.gun().smgInterval(), 0.0547f, 1e-6f);
  EXPECT_NEAR(GunController::bulletSpeed(), 10.05f, 1e-5f);
  // A fresh body that did not start would not turn; the steps fall differently in the frames, so
  // the two spins agree to a few per cent.
  EXPECT_NEAR(f.body().angularVelocity().x, spinAfterStart, 0.03f * std::abs(spinAfterStart))
      << "its spin starts again";
  const size_t shots = f.Shots();
  f.Tap();
  ASSERT_EQ(f.Shots(), shots + 1) << "a fresh press fires";
  const auto projectiles = f.Projectiles();
  EXPECT_NEAR(glm::length(projectiles.back()->GetComponent<platform::Rigidbody>()->velocity()), 10.05f, 1e-4f);
}

// ---- the vibrate setting, seen through the gun ------------------------------------------------

TEST(Vibrate, OffSilencesTheNextShotAndOnRestoresIt) {
  GunFixture f;
  f.Launch(HeldGun(0));
  f.Frames(2);
  f.Tap();
  ASSERT_EQ(f.Shots(), 1u);
  EXPECT_EQ(f.Vibrations(), std::vector<int64_t>{20}) << "a shot vibrates 20 ms";
  f.gm().VibrateController();  // off
  f.Tap();
  ASSERT_EQ(f.Shots(), 2u);
  EXPECT_EQ(f.Vibrations(), std::vector<int64_t>{20}) << "no vibration while off";
  f.gm().VibrateController();  // on again
  f.Tap();
  ASSERT_EQ(f.Shots(), 3u);
  EXPECT_EQ(f.Vibrations(), (std::vector<int64_t>{20, 20}));
}

}  // namespace
}  // namespace trubelix::testing
