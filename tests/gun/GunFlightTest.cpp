// The gun templates in flight: they hang on the start screen, fall once play starts, and a player
// who times his presses keeps every gun in the air and crosses a course segment in a few presses.
#include <gtest/gtest.h>

#include "content/guns/GunHover.h"
#include "gun/GunFlight.h"

namespace trubelix::testing {
namespace {

using platform::Vec3;

TEST(GunHover, HangsTurningOnTheStartScreenAndFallsOncePlayStarts) {
  GunFixture f;
  f.Launch(GunScene{});
  f.Frames(120);
  const Vec3 start = f.gunObject().transform().position();
  EXPECT_NEAR(start.y, kGunSpawnPoint.y, 0.25f) << "hangs where it was spawned";
  EXPECT_GT(std::abs(f.body().angularVelocity().x), 1.0f) << "turning end over end";
  EXPECT_EQ(f.body().velocity(), Vec3(0));
  f.gm().StartGameSetter();
  f.Frames(120);
  EXPECT_TRUE(f.body().useGravity());
  EXPECT_LT(f.body().velocity().y, -5.0f) << "two seconds after the opening shot it falls";
}

TEST(GunHover, AStartScreenPressAlsoLetsItFall) {
  GunFixture f;
  f.Launch(GunScene{});
  f.Frames(30);
  f.Tap();
  f.Frames(60);
  EXPECT_FALSE(GameManager::GameIsStart);
  EXPECT_TRUE(f.body().useGravity());
}

// Every model, started at eight moments of its start-screen spin (so the opening shot leaves in
// eight directions), flown for 30 s by a player who presses when the barrel points down and back.
class TimedFlight : public ::testing::TestWithParam<int> {};

TEST_P(TimedFlight, StaysAirborneAndCrossesASegmentInAFewPresses) {
  const int model = GetParam();
  for (int phase = 0; phase < 8; ++phase) {
    GunFixture f;
    GunScene scene;
    scene.model = model;
    f.Launch(scene);
    const FlightResult r = FlyWithTimedPresses(f, 30, 30, 0.3f, 2 + 7 * phase);
    SCOPED_TRACE("start phase " + std::to_string(phase));
    EXPECT_FALSE(r.lost);
    EXPECT_GT(r.lowest, -3.0f) << "far above the fall height of -10";
    EXPECT_LT(r.highest, 7.0f);
    ASSERT_GT(r.presses, 0);
    EXPECT_GE(r.pressesForSegment, 1);
    EXPECT_LE(r.pressesForSegment, 8) << "the first segment, the catch after the opening shot included";
    EXPECT_GE(r.distance / float(r.presses), 17.0f / 6.0f) << "a segment takes six presses at most";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, TimedFlight, ::testing::Range(0, 10));

}  // namespace
}  // namespace trubelix::testing
