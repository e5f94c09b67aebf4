// The play camera keeps the gun in sight: over many levels the bot plays, the line from the camera
// to the gun is never blocked (by rivals, walls, props) for more than half a second at a time.
#include <gtest/gtest.h>

#include "app/bot/Autoplay.h"
#include "content/camera/GunView.h"
#include "content/projectiles/Effects.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "platform/camera/Camera.h"

using namespace trubelix;

namespace {

struct Case {
  uint64_t seed;
  bot::BotProfile profile;
};
// GoogleTest finds this by argument-dependent lookup when it prints a failing parameter, so it has
// to stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "seed " << c.seed << (c.profile == bot::BotProfile::Human ? ", human" : ", exact");
}

class GunInView : public ::testing::TestWithParam<Case> {};

TEST_P(GunInView, NeverHiddenForMoreThanHalfASecond) {
  e2e::HeadlessGame game(GetParam().seed);
  game.StopRecording();
  bot::AutoplayOptions o;
  o.levels = e2e::kSanitized ? 2 : 8;
  o.profile = GetParam().profile;
  bot::Autoplay player(o);
  platform::World& world = game.world();
  // `hiddenSince` is the time the current hidden stretch began, or -1 while the gun is in sight;
  // `checked` counts frames, not seconds.
  double hiddenSince = -1, longest = 0, checked = 0;
  int hiddenLevel = -1;
  e2e::RunBot(world, player, uint64_t(o.levels) * (bot::kDefaultLevelFrameCap + 200), [&](uint64_t) {
    world.MakeCurrent();
    const double now = world.time().realTime;
    GunController* gun = world.FindObjectOfType<GunController>();
    const platform::Camera* camera = platform::Camera::main(world);
    // Frames outside play end the stretch, so time hidden at the end of one level is never joined
    // to the start of the next.
    if (!GameManager::GameIsStart || GameManager::GameIsEnd || !gun || !camera) {
      hiddenSince = -1;
      return;
    }
    ++checked;
    const bool hidden =
        content::FirstOccluder(camera->transform().position(), gun->transform().position(), &gun->gameObject())
            .has_value();
    if (!hidden) {
      hiddenSince = -1;
      return;
    }
    // The stretch is timed from its first hidden frame, so a single hidden frame counts as 0 s,
    // and one hidden at 10.0 s and still hidden at 10.4 s counts as 0.4 s.
    if (hiddenSince < 0) hiddenSince = now;
    if (now - hiddenSince > longest) {
      longest = now - hiddenSince;
      // The number of records already finished, so a stretch in the third level stores 2; it stays
      // -1 if no stretch outlasts one frame.
      hiddenLevel = int(player.records().size());
    }
  });
  ASSERT_TRUE(player.finished());
  // Without this floor, a run that hardly ever reached play would pass with `longest` still 0; 600
  // frames are 10 s at 1/60 s each.
  ASSERT_GT(checked, 600);
  EXPECT_LE(longest, 0.5) << "hidden for " << longest << " s in the level after record " << hiddenLevel;
}

INSTANTIATE_TEST_SUITE_P(Levels, GunInView,
                         ::testing::Values(Case{1, bot::BotProfile::Exact}, Case{2, bot::BotProfile::Exact},
                                           Case{3, bot::BotProfile::Exact}, Case{4, bot::BotProfile::Human},
                                           Case{5, bot::BotProfile::Human}, Case{6, bot::BotProfile::Human}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, as in "seed1_exact" and "seed4_human".
                           return "seed" + std::to_string(info.param.seed) +
                                  (info.param.profile == bot::BotProfile::Human ? "_human" : "_exact");
                         });

}  // namespace

namespace {

// A barrel bursting by the gun shakes the view hard, a far one less, and none with vibration off.
TEST(GunViewShake, BlastsShakeTheViewByTheirSizeAndNearnessUnlessVibrationIsOff) {
  // Both bounds are inclusive, so the row with 0 and 0 demands no shake at all.
  struct Row {
    bool vibrate;
    float distance;
    float least, most;
  };
  for (const Row& row : {Row{true, 1, 0.8f, 1.0f}, Row{true, 14, 0.1f, 0.5f}, Row{false, 1, 0, 0}}) {
    e2e::HeadlessGame game(3);
    game.StopRecording();
    platform::World& world = game.world();
    world.MakeCurrent();
    // The level start in the scene's first frame spawns the gun, which is looked up below.
    for (int f = 0; f < 3; ++f) world.Frame(1.0 / 60.0);
    // Set after the game is built, because HeadlessGame's constructor resets the class-wide
    // values.
    GameManager::Vibrate = row.vibrate;
    world.FindObjectOfType<GameManager>()->StartGameSetter();
    world.Frame(1.0 / 60.0);
    content::GunView* view = world.FindObjectOfType<content::GunView>();
    GunController* gun = world.FindObjectOfType<GunController>();
    ASSERT_TRUE(view && gun);
    for (int f = 0; f < 60; ++f) world.Frame(1.0 / 60.0);  // the opening shot's shake dies away
    // Nearly still before the blast, so the reading below belongs to the barrel and not to what
    // came before.
    ASSERT_LT(view->trauma(), 0.05f);
    world.Instantiate(content::BarrelExplosionPrefab(),
                      gun->transform().position() + platform::Vec3(0, 0, row.distance), platform::IdentityQuat());
    world.Frame(1.0 / 60.0);
    EXPECT_GE(view->trauma(), row.least) << "at " << row.distance;
    EXPECT_LE(view->trauma(), row.most) << "at " << row.distance;
  }
}

}  // namespace
