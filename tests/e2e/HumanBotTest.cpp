// The "human" bot profile plays from the picture: the play camera must show the barrel's direction
// through the gun's whole turn, and the profile keeps a person's limits (reaction, press rate).
#include <gtest/gtest.h>

#include "app/bot/Autoplay.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "platform/camera/Camera.h"

using namespace trubelix;

namespace {

TEST(HumanBot, SeesTheBarrelThroughItsTurnAndPressesAtMostFourTimesASecond) {
  for (uint64_t seed : {3, 8}) {
    e2e::HeadlessGame game(seed);
    game.StopRecording();
    bot::AutoplayOptions o;
    o.levels = 1;
    o.profile = bot::BotProfile::Human;
    bot::Autoplay human(o);
    std::vector<double> pressTimes;
    int looks = 0, readable = 0;
    e2e::RunBot(game.world(), human, bot::kDefaultLevelFrameCap + 10, [&](uint64_t) {
      const platform::World& world = game.world();
      if (game.world().pointer().state().pressed && GameManager::GameIsStart)
        pressTimes.push_back(world.time().realTime);
      // In flight (not lying on the course, where it shows no turn) the barrel must read.
      if (!GameManager::GameIsStart || GameManager::GameIsEnd || human.humanLooks().empty()) return;
      const bot::ScreenLook& look = human.humanLooks().back();
      if (!look.seen || look.resting) return;
      ++looks;
      readable += look.readable;
    });
    ASSERT_TRUE(human.finished()) << "seed " << seed;
    ASSERT_GT(looks, 200) << "seed " << seed;
    EXPECT_GT(double(readable) / looks, 0.95) << "seed " << seed << ": " << readable << " of " << looks;
    ASSERT_GT(pressTimes.size(), 5u) << "seed " << seed;
    for (size_t i = 1; i < pressTimes.size(); ++i)
      EXPECT_GE(pressTimes[i] - pressTimes[i - 1], 0.25 - 1e-6) << "seed " << seed << ", press " << i;
  }
}

// On the play camera, every 30 degrees the barrel turns moves its picture by at least 12 degrees:
// a person's misjudgment of 15 degrees on screen stays a misjudgment of less than 40 in the
// world. Behind the gun, where the turn is seen almost edge-on, a turn near upright showed as a few.
TEST(HumanBot, PlayCameraShowsTheGunsTurnPlane) {
  e2e::HeadlessGame game(5);
  game.StopRecording();
  bot::AutoplayOptions o;
  o.levels = 1;
  bot::Autoplay exact(o);
  // Two seconds into play, the rig has caught up with the gun.
  int inPlay = 0;
  for (uint64_t f = 0; f < 1000 && inPlay < 120; ++f) {
    exact.BeforeFrame(game.world(), f);
    game.world().Frame(1.0 / 60.0);
    exact.AfterFrame(game.world(), f + 1);
    inPlay += GameManager::GameIsStart && !GameManager::GameIsEnd;
  }
  ASSERT_EQ(inPlay, 120);
  game.world().MakeCurrent();
  const GunController* gun = game.world().FindObjectOfType<GunController>();
  const platform::Camera* camera = platform::Camera::main(game.world());
  ASSERT_TRUE(gun && camera);
  const platform::Vec2 size = game.world().pointer().screenSize;
  const platform::Vec3 pivot = gun->transform().position();
  const platform::Vec3 centre = camera->WorldToScreenPoint(pivot, size);
  auto screenAngle = [&](float worldDegrees) {
    const float a = worldDegrees * platform::kDeg2Rad;
    const platform::Vec3 tip =
        camera->WorldToScreenPoint(pivot + 0.6f * platform::Vec3(0, std::sin(a), std::cos(a)), size);
    return std::atan2(tip.y - centre.y, tip.x - centre.x) / platform::kDeg2Rad;
  };
  for (float w = 0; w < 360; w += 10) {
    float d = std::fabs(screenAngle(w + 30) - screenAngle(w));
    if (d > 180) d = 360 - d;
    EXPECT_GE(d, 12.0f) << "barrel turned from " << w << " to " << w + 30 << " degrees";
  }
}

}  // namespace
