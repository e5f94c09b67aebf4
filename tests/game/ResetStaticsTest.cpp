// The one reset of every class's class-wide state: each class's state comes back to its
// process-start value, however it was left.
#include <gtest/gtest.h>

#include <functional>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/ResetStatics.h"
#include "game/Vibration.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"
#include "platform/services/Services.h"

using namespace trubelix;

namespace {

struct NoDevice final : platform::DeviceObject {
  std::shared_ptr<DeviceObject> CallObject(const std::string&, const std::string&) override { return nullptr; }
  void Call(const std::string&, int64_t) override {}
};

struct StaticsCase {
  const char* what;
  std::function<void()> dirty;
  std::function<bool()> atProcessStart;
};

TEST(ResetAllGameStatics, PutsEveryClassBackToItsProcessStartValues) {
  const StaticsCase cases[] = {
      {"GameManager", [] { GameManager::Coin = 77, GameManager::SelectedGunID = 4, GameManager::LastKill = 3; },
       [] { return GameManager::Coin == 0 && GameManager::SelectedGunID == 1 && GameManager::LastKill == 0; }},
      {"LevelGenerator", [] { LevelGenerator::Level = 12; }, [] { return LevelGenerator::Level == 0; }},
      {"GunModel3", [] { GunModel3::Bought = GunModel3::Selected = true; },
       [] { return !GunBought(3) && !GunSelected(3) && GunPrice(3) == kGunCatalogue[3].price; }},
      {"GunModel9", [] { GunModel9::Selected = true; }, [] { return !GunSelected(9); }},
      {"Vibration", [] { Vibration::vibrator = std::make_shared<NoDevice>(); },
       [] { return Vibration::vibrator == nullptr && Vibration::currentActivity == nullptr; }},
  };
  for (const auto& c : cases) c.dirty();
  for (const auto& c : cases) EXPECT_FALSE(c.atProcessStart()) << c.what << " was not changed";
  ResetAllGameStatics();
  for (const auto& c : cases) EXPECT_TRUE(c.atProcessStart()) << c.what;
  // The names read and write the one state the reset restores.
  GameManager::statics.Coin = 5;
  EXPECT_EQ(GameManager::Coin, 5);
  EXPECT_EQ(&LevelGenerator::Level, &LevelGenerator::statics.Level);
}

}  // namespace
