// Random pointer input over 10,000 frames of the real scene 0 — presses, holds, drags and releases,
// on the controls and off them, taking turns with the bot: nothing crashes, the coin total never
// goes negative, and there is always exactly one gun.
#include <gtest/gtest.h>

#include <random>

#include "app/bot/Autoplay.h"
#include "content/ui/Ui.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "platform/prefs/PrefStore.h"

using namespace trubelix;

namespace {

std::vector<std::string> ControlNames() {
  namespace n = content::names;
  std::vector<std::string> names{
      std::string(n::kStartButton),    std::string(n::kShopButton),   std::string(n::kShopClose),
      std::string(n::kSettingsButton), std::string(n::kSoundSwitch),  std::string(n::kVibrateSwitch),
      std::string(n::kWinContinue),    std::string(n::kLoseRetry),    std::string(n::kUpgradeSpeed),
      std::string(n::kUpgradeRate),    std::string(n::kUpgradeReward)};
  for (int m = 0; m < 10; ++m) names.push_back(n::Cell(m));
  return names;
}

struct FuzzStats {
  int presses = 0;
  int controlPresses = 0;
  int sceneLoads = 0;
};

void Fuzz(uint64_t seed, int frames, int32_t startingCoins, FuzzStats& stats) {
  auto store = platform::MakeMemoryPrefStore();
  store->SetInt("coin", startingCoins);  // enough to buy guns and upgrades along the way
  e2e::HeadlessGame game(seed, content::BuildScene0, store);
  platform::World& world = game.world();
  std::mt19937_64 rng(seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto anywhere = [&] {
    const platform::Vec2 size = world.pointer().screenSize;
    // A little beyond the screen's edges too: a drag may leave the window.
    return platform::Vec2(std::uniform_real_distribution<float>(-20, size.x + 20)(rng),
                          std::uniform_real_distribution<float>(-20, size.y + 20)(rng));
  };
  const std::vector<std::string> controls = ControlNames();
  // Stretches of random input take turns with stretches of the bot, which carries the game on to
  // the win and lose screens and the next levels, where the random input meets them again.
  bot::AutoplayOptions botOptions;
  botOptions.levels = 1000;
  bot::Autoplay player(botOptions);
  constexpr int kStretch = 240;
  bool down = false;
  int holdLeft = 0;
  for (int f = 0; f < frames; ++f) {
    if ((f / kStretch) % 2 == 1) {
      player.BeforeFrame(world, uint64_t(f));
    } else if (down) {
      if (chance(0.2)) world.pointer().Move(anywhere());
      if (--holdLeft <= 0) {
        world.pointer().Up(anywhere());
        down = false;
      }
    } else if (chance(0.25)) {
      platform::Vec2 at = anywhere();
      if (chance(0.3)) {
        const std::string& name = controls[size_t(rng() % controls.size())];
        const auto centre = bot::ControlCentre(world, name.c_str());
        if (centre) {
          at = *centre;
          ++stats.controlPresses;
        }
      }
      world.pointer().Down(at);
      down = true;
      ++stats.presses;
      // Mostly taps; now and then a long hold (the automatic guns keep firing).
      holdLeft = chance(0.1) ? int(rng() % 120) + 1 : int(rng() % 4) + 1;
      // Sometimes a press and its release land in the same frame.
      if (chance(0.05)) {
        world.pointer().Up(at);
        down = false;
      }
    }
    const int loads = world.sceneLoads();
    world.Frame(1.0 / 60.0);
    player.AfterFrame(world, uint64_t(f) + 1);
    ASSERT_GE(GameManager::Coin, 0) << "frame " << f;
    ASSERT_GE(world.prefs().GetInt("coin"), 0) << "frame " << f;
    // A frame that ended in a reload leaves the new scene before its first frame, whose level start
    // spawns the gun; every other frame ends with exactly one.
    if (world.sceneLoads() == loads) {
      ASSERT_EQ(world.FindObjectsOfType<GunController>().size(), 1u) << "frame " << f;
    }
  }
  stats.sceneLoads = world.sceneLoads();
}

TEST(Fuzz, RandomPointerInputKeepsTheGameWhole) {
  for (uint64_t seed : {101, 202}) {
    if (e2e::kSanitized && seed != 101) break;  // one run of the two under the sanitizers
    SCOPED_TRACE("seed " + std::to_string(seed));
    FuzzStats stats;
    Fuzz(seed, 10000, 30000, stats);
    if (HasFatalFailure()) return;
    // The input reached the controls and got through more than one level.
    EXPECT_GT(stats.controlPresses, 50);
    EXPECT_GT(stats.sceneLoads, 2);
  }
}

}  // namespace
