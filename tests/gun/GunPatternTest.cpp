// The shot pattern of every model: projectile counts, offsets by world axes, scales, launch, cues,
// smoke, kick animation and lifetimes; the shotgun's spread; reload cues; the opening shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gun/GunFixture.h"
#include "platform/anim/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "projectiles/ArrowController.h"
#include "projectiles/BulletController.h"

namespace trubelix::testing {
namespace {

using platform::Euler;
using platform::Quat;
using platform::Vec3;

// The shot table, written out as the oracle.
struct PatternRow {
  int model;
  // Added to the muzzle's position along world axes, not turned with the gun. The length of the
  // list is also the expected projectile count, so the shotgun's eight zero vectors stand for
  // eight pellets from one point.
  std::vector<Vec3> offsets;  // one per projectile
  Vec3 scale;
  bool smoke;
  const char* cue;
  // In seconds of game time, counted from the frame of the shot.
  float lifetime;
};

// Tests look rows up by index, so the row of model n must stay at position n.
const std::vector<PatternRow>& Patterns() {
  static const std::vector<PatternRow> rows = {
      {0, {Vec3(0)}, {1, 1, 2}, true, "pistol", 5},
      {1, std::vector<Vec3>(8, Vec3(0)), {2, 2, 2}, true, "shotgun", 5},
      {2, {Vec3(0)}, {1, 1, 2}, true, "smg", 5},
      {3, {Vec3(0)}, {1, 1, 2.5f}, true, "m4", 5},
      {4, {Vec3(0)}, {2, 2, 4}, true, "grenadeLuncher", 5},
      {5, {Vec3(0, 0.1f, 0), Vec3(0, -0.1f, 0), Vec3(0.1f, 0, 0), Vec3(-0.1f, 0, 0)}, {1, 1, 2}, true, "mp50", 5},
      {6, {Vec3(0)}, {0.8f, 0.8f, 0.8f}, false, "arrow", 20},
      {7, {Vec3(0)}, {0.9f, 0.9f, 0.9f}, false, "arrow", 20},
      {8, {Vec3(0)}, {0.7f, 0.7f, 0.7f}, false, "arrow", 20},
      {9, {Vec3(0)}, {1, 1, 1}, false, "arrow", 20},
  };
  return rows;
}

// A gun turned backwards and tilted, held still, so that world and gun axes differ.
const Quat kBackwards = Euler(20, 150, 0);

// Freezing the body keeps the recoil from moving the gun, so the muzzle read after the shot is
// still the one the projectiles left from.
GunScene TurnedGun(int model, double frameTime = 1.0 / 60.0) {
  GunScene s;
  s.model = model;
  s.position = Vec3(0, 3, 0);
  s.rotation = kBackwards;
  s.gravity = GunScene::Gravity::Off;
  s.constraints = platform::RigidbodyConstraints::FreezeAll;
  s.frameTime = frameTime;
  return s;
}

platform::GameObject& Muzzle(GunFixture& f) { return *f.gunObject().FindChild("ShootPoint"); }

// The absolute value is needed because q and -q are the same rotation. A limit of 1 - 1e-6 lets
// two rotations differ by about 0.16 degrees.
float Dot(Quat a, Quat b) { return std::abs(glm::dot(a, b)); }

class ShotPattern : public ::testing::TestWithParam<int> {};

TEST_P(ShotPattern, SpawnsLaunchesAndSignalsAsTheTableSays) {
  const PatternRow& row = Patterns()[size_t(GetParam())];
  GunFixture f;
  f.Launch(TurnedGun(row.model));
  f.Frames(2);
  // Drops cues logged during start-up, so the exact comparison below sees the press alone.
  f.ClearCues();
  f.Press();
  f.Frames(1);

  const platform::Transform& muzzle = Muzzle(f).transform();
  // Guards the setup: forward z is about cos 150° · cos 20° = -0.81. If the gun faced along the
  // world axes, the offset check could not tell world from gun axes.
  ASSERT_LT(glm::dot(f.gunObject().transform().forward(), Vec3(0, 0, 1)), 0) << "the gun points backwards";
  const auto shots = f.Projectiles();
  ASSERT_EQ(shots.size(), row.offsets.size());
  for (size_t i = 0; i < shots.size(); ++i) {
    const platform::Transform& t = shots[i]->transform();
    const std::string what = "projectile " + std::to_string(i);
    // An offset of x = 0.1 wrongly turned with the gun would end near x = -0.087 and fail. The
    // limit also requires that no physics step follows the spawn within the frame: 0.01 s at speed
    // 10 would move the projectile by 0.1.
    EXPECT_LT(glm::length(t.position() - (muzzle.position() + row.offsets[i])), 1e-5f) << what;
    EXPECT_LT(glm::length(t.localScale() - row.scale), 1e-6f) << what;
    // Shotgun pellets after the first are turned at random; the Shotgun test checks their angles.
    if (row.model != 1 || i == 0) { EXPECT_GT(Dot(t.rotation(), muzzle.rotation()), 1 - 1e-6f) << what; }
    auto* body = shots[i]->GetComponent<platform::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_LT(glm::length(body->velocity() - t.forward() * 10.0f), 1e-4f) << what;
    // Of all models, only the grenade of model 4 falls when fired by a press.
    EXPECT_EQ(body->useGravity(), row.model == 4) << what;
    EXPECT_EQ(shots[i]->GetComponent<ArrowController>() != nullptr, row.model > 5) << what;
    EXPECT_EQ(shots[i]->GetComponent<BulletController>() != nullptr, row.model <= 5) << what;
  }
  // Comparing whole lists also proves there is one cue and one vibration per shot, even with eight
  // pellets.
  EXPECT_EQ(f.Cues(), std::vector<std::string>{row.cue});
  EXPECT_EQ(f.recording.device->vibrations(), std::vector<int64_t>{20});
  auto* smoke = f.gunObject().FindChild("GunSmoke");
  if (row.smoke) {
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->GetComponent<platform::ParticleSystem>()->isPlaying());
  } else {
    // Models without smoke must not have the child object at all; a stopped particle system would
    // fail here.
    EXPECT_EQ(smoke, nullptr);
  }
  auto* animator = f.gunObject().GetComponent<platform::Animator>();
  ASSERT_NE(animator, nullptr);
  // The trigger is still pending in the frame of the shot, and the state is entered during the
  // next one, so the two checks must stay in this order.
  EXPECT_TRUE(animator->IsTriggerSet("run"));
  f.Release();  // automatic models would go on firing
  f.Frames(1);
  EXPECT_TRUE(animator->IsInState("run"));

  // Lifetime: still there just before it, gone just after.
  const double shot = f.Now() - 1.0 / 60.0;
  while (f.Now() < shot + row.lifetime - 0.05) f.Frames(1);
  // With a lifetime of 5 the loop stops between 4.95 and about 4.97 s, as one frame overshoots by
  // at most 1/60 s. That leaves the check safely before the end.
  EXPECT_EQ(f.Projectiles().size(), row.offsets.size());
  while (f.Now() < shot + row.lifetime + 0.05) f.Frames(1);
  EXPECT_TRUE(f.Projectiles().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ShotPattern, ::testing::Range(0, 10));

// The launch speed of fired projectiles: 10 + 0.05 per speed level, the same in slow motion.
struct LaunchRow {
  int model;
  int speedLevel;
  bool slow;  // fired while the time scale is 0.2
};

class LaunchSpeed : public ::testing::TestWithParam<LaunchRow> {};

TEST_P(LaunchSpeed, IsTenPlusAFiftiethPerLevelAtAnyTimeScale) {
  const LaunchRow row = GetParam();
  GunFixture f;
  GunScene scene = TurnedGun(row.model);
  scene.speedLevel = row.speedLevel;
  f.Launch(scene);
  f.Frames(2);
  // Set after the start-up frames and just before the press, so only the shot itself happens in
  // slow motion.
  if (row.slow) platform::Time::SetTimeScale(0.2f);
  f.Press();
  f.Frames(1);
  const auto shots = f.Projectiles();
  // Without this an empty list would skip the loop and pass.
  ASSERT_FALSE(shots.empty());
  // Level 37 gives 11.85 and level 1000 gives 60; the time scale has no part in it.
  const float speed = 10.0f + 0.05f * float(row.speedLevel);
  for (auto* p : shots) {
    const Vec3 v = p->GetComponent<platform::Rigidbody>()->velocity();
    EXPECT_NEAR(glm::length(v), speed, 1e-4f) << "speed level " << row.speedLevel;
    EXPECT_LT(glm::length(v - p->transform().forward() * speed), 1e-4f) << "along its own forward axis";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchSpeed,
                         ::testing::Values(LaunchRow{0, 0, false}, LaunchRow{0, 1, false}, LaunchRow{0, 37, false},
                                           LaunchRow{0, 37, true}, LaunchRow{1, 10, false}, LaunchRow{5, 200, true},
                                           LaunchRow{6, 37, false}, LaunchRow{8, 37, true}, LaunchRow{4, 1000, false}),
                         [](const auto& info) {
                           // Test names must be unique: the suffix separates the two rows of model
                           // 0 at level 37.
                           return "model" + std::to_string(info.param.model) + "_level" +
                                  std::to_string(info.param.speedLevel) + (info.param.slow ? "_slow" : "");
                         });

TEST(Shotgun, FirstPelletStraightOthersTurnedByWholeDegreesMinusTwentyToNineteen) {
  GunFixture f;
  f.Launch(TurnedGun(1));
  f.Frames(2);
  // Starting values lie outside the allowed range, so the first draw replaces them.
  int minA = 99, maxA = -99, minB = 99, maxB = -99;
  // Forty shots with seven turned pellets each give 280 draws per axis. If the 40 values are
  // equally likely, a given end is missed about once in 1200 runs.
  for (int shot = 0; shot < 40; ++shot) {
    f.Press();
    f.Frames(1);
    const auto all = f.Projectiles();
    ASSERT_GE(all.size(), 8u);
    // Pellets live 5 s, so earlier shots are still listed. The newest eight are at the end, and
    // the size check above keeps end() - 8 valid.
    const std::vector<platform::GameObject*> pellets(all.end() - 8, all.end());
    const Quat muzzle = Muzzle(f).transform().rotation();
    EXPECT_GT(Dot(pellets[0]->transform().rotation(), muzzle), 1 - 1e-6f);
    for (size_t i = 1; i < 8; ++i) {
      // Removes the muzzle's rotation, leaving the pellet's own turn, since pellet = muzzle ·
      // turn.
      const Quat turn = glm::inverse(muzzle) * pellets[i]->transform().rotation();
      Vec3 e = platform::EulerAngles(turn);
      // Brings angles into the signed range, so 340 becomes -20.
      for (int k = 0; k < 3; ++k)
        if (e[k] > 180) e[k] -= 360;
      const int a = int(std::lround(e.x)), b = int(std::lround(e.y));
      EXPECT_NEAR(e.z, 0, 1e-3f);
      // Rounding alone would hide fractions. Rebuilding the turn from the rounded angles fails if
      // the real ones were not whole, or were applied in another order.
      EXPECT_GT(Dot(turn, Euler(float(a), float(b), 0)), 1 - 1e-6f) << "whole degrees about right, then up";
      EXPECT_GE(a, -20);
      EXPECT_LE(a, 19);
      EXPECT_GE(b, -20);
      EXPECT_LE(b, 19);
      minA = std::min(minA, a), maxA = std::max(maxA, a), minB = std::min(minB, b), maxB = std::max(maxB, b);
      const auto* body = pellets[i]->GetComponent<platform::Rigidbody>();
      EXPECT_LT(glm::length(body->velocity() - pellets[i]->transform().forward() * 10.0f), 1e-4f);
    }
    f.Release();
    f.Frames(1);
  }
  // 280 draws per axis reach both ends of the range (and nothing beyond, checked above).
  EXPECT_EQ(minA, -20);
  EXPECT_EQ(maxA, 19);
  EXPECT_EQ(minB, -20);
  EXPECT_EQ(maxB, 19);
}

TEST(Shotgun, EveryPelletCastsItsOwnAimRay) {
  GunFixture f;
  GunScene scene = TurnedGun(1);
  scene.rotation = platform::IdentityQuat();
  // The box must catch every pellet: a turn of 20 degrees shifts a ray by about 1.5 over 4 units,
  // well inside half the width of 6.
  scene.extra = [](platform::World& w) { StaticBox(w, "x10", Vec3(0, 3, 4), Vec3(6, 6, 0.5f)); };
  f.Launch(scene);
  f.Frames(2);
  f.Press();
  f.Frames(1);
  const auto pellets = f.Projectiles();
  ASSERT_EQ(pellets.size(), 8u);
  for (auto* p : pellets) EXPECT_TRUE(p->GetComponent<BulletController>()->CanX);
}

TEST(Crossbow, TheAimRayQualifiesTheArrow) {
  GunFixture f;
  GunScene scene = TurnedGun(7);
  // Undoes the backward turn so that the gun faces the box on the +z side.
  scene.rotation = platform::IdentityQuat();
  scene.extra = [](platform::World& w) { StaticBox(w, "x2", Vec3(0, 3, 4), Vec3(3, 3, 0.5f)); };
  f.Launch(scene);
  f.Frames(2);
  f.Press();
  f.Frames(1);
  ASSERT_EQ(f.Projectiles().size(), 1u);
  EXPECT_TRUE(f.Projectiles()[0]->GetComponent<ArrowController>()->CanX);
  // A qualifying shot also leaves the game in slow motion.
  EXPECT_FLOAT_EQ(platform::Time::timeScale(), 0.2f);
}

struct ReloadCase {
  int model;
  const char* cue;
};

class ReloadCue : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(ReloadCue, QuickShotsGiveOneCuePointThreeAfterTheLast) {
  const ReloadCase c = GetParam();
  GunFixture f;
  // Frames of 0.01 s make the cue's time readable to within one frame.
  f.Launch(TurnedGun(c.model, 0.01));
  f.Frames(2);
  f.Press();
  f.Frames(1);
  const double first = f.Now();
  f.Release();
  while (f.Now() < first + 0.2 - 1e-6) f.Frames(1);
  f.Press();
  f.Frames(1);
  const double second = f.Now();
  // Proves that the second press really fired; otherwise a single cue would show nothing about the
  // first one being replaced.
  ASSERT_EQ(f.Shots(), 2u);
  while (f.Now() < second + 1) f.Frames(1);
  const auto times = f.CueTimes(c.cue);
  ASSERT_EQ(times.size(), 1u);
  // The second shot comes about 0.21 s after the first, before the first cue would be due at 0.3
  // s. The only cue is therefore expected near 0.51 s.
  EXPECT_NEAR(times[0], second + 0.3, 0.01 + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, ReloadCue,
                         ::testing::Values(ReloadCase{1, "shotgunReload"}, ReloadCase{4, "grenadeLuncherReload"}));

// ---- the opening shot ----------------------------------------------------------------------------

class OpeningShot : public ::testing::TestWithParam<int> {};

TEST_P(OpeningShot, PushesAlongTheGunOrTheProjectileAsTheModelSays) {
  const int model = GetParam();
  // The other models, 1 to 5 and 8, push each projectile along its own forward axis.
  const bool alongGun = model == 0 || model == 6 || model == 7 || model == 9;
  GunFixture f;
  f.Launch(TurnedGun(model));
  f.Frames(2);
  // Must come before the shot. With both axes aligned, either push direction would pass; 30
  // degrees apart their dot product is about 0.87, under the 0.9 checked below.
  Muzzle(f).transform().SetLocalRotation(Euler(0, 30, 0));  // the muzzle turned against the gun
  f.ClearCues();
  f.gm().StartGameSetter();
  const Vec3 gunForward = f.gunObject().transform().forward();
  const auto shots = f.Projectiles();
  ASSERT_EQ(shots.size(), Patterns()[size_t(model)].offsets.size());
  std::vector<Vec3> forwards;
  // Recorded before any frame runs, because the projectiles could turn in flight.
  for (auto* s : shots) forwards.push_back(s->transform().forward());
  for (int i = 0; i < 4; ++i) f.Frames(1);
  for (size_t i = 0; i < shots.size(); ++i) {
    auto* body = shots[i]->GetComponent<platform::Rigidbody>();
    const Vec3 v = body->velocity();
    // The force acts for a single 0.01 s step, so the speed is 20 / mass for arrows and 10 / mass
    // for the rest. With gravity off it then stays constant over the remaining frames.
    const float force = model > 5 ? 2000.0f : 1000.0f;
    EXPECT_NEAR(glm::length(v), force * 0.01f / body->mass(), 1e-3f) << i;
    EXPECT_GT(glm::dot(glm::normalize(v), alongGun ? gunForward : forwards[i]), 1 - 1e-5f) << i;
    EXPECT_FALSE(body->useGravity()) << "the opening grenade keeps the template's gravity";
  }
  EXPECT_LT(glm::dot(gunForward, forwards[0]), 0.9f) << "the two directions differ";
  const auto cues = f.Cues();
  ASSERT_EQ(cues.size(), 1u);
  // Crossbows use one of two cues here, not the "arrow" cue of a press.
  if (model > 5) {
    EXPECT_TRUE(cues[0] == "arrow1" || cues[0] == "arrow2") << cues[0];
  } else {
    EXPECT_EQ(cues[0], Patterns()[size_t(model)].cue);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, OpeningShot, ::testing::Range(0, 10));

TEST(OpeningShot, CrossbowsPickEitherArrowCue) {
  std::set<std::string> seen;
  // If both cues are equally likely, twelve seeds would all give the same one with odds of 1 in
  // 2048.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    GunFixture f;
    GunScene scene = TurnedGun(6);
    scene.seed = seed;
    f.Launch(scene);
    f.Frames(2);
    f.ClearCues();
    f.gm().StartGameSetter();
    for (const auto& c : f.Cues()) seen.insert(c);
  }
  // Set equality also rejects any third cue.
  EXPECT_EQ(seen, (std::set<std::string>{"arrow1", "arrow2"}));
}

}  // namespace
}  // namespace trubelix::testing
