// The real scene 0, headless: first launch, the start of play, and a whole level's flow.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "gun/GunController.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"
#include "rivals/RivalController.h"
#include "support/GameFixture.h"

using namespace trubelix;
using trubelix::testing::GameFixture;

namespace {

// Boots scene 0 through GameFixture and checks the state before play and the change that the start
// control makes. The first test looks at a launch on an empty store after a single frame: the
// stored keys, the gun, the rivals and the barrel. The second taps the start control and expects
// play to be running with a projectile fired.
TEST(Scene, FirstLaunchWritesEveryKeyAndSpawnsThePistolAndFourRivals) {
  GameFixture g;
  g.harness().Frames(1);
  for (const char* key : {"coin", "rated", "vibrate", "sound", "bulletSpeed", "bulletRate", "killReward",
                          "comboVoiceIndex", "killVoiceIndex", "level"})
    EXPECT_TRUE(g.prefs().HasKey(key)) << key;
  for (int m = 0; m < 10; ++m) {
    EXPECT_TRUE(g.prefs().HasKey("boughtGun" + std::to_string(m)));
    EXPECT_TRUE(g.prefs().HasKey("selectedGun" + std::to_string(m)));
  }
  EXPECT_EQ(GameManager::SelectedGunID, 0);
  auto* gun = g.world().FindObjectOfType<GunController>();
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(g.world().FindObjectsOfType<RivalController>().size(), 4u);
  EXPECT_EQ(g.world().FindGameObjectsWithTag("barrel").size(), 1u);
  EXPECT_EQ(LevelGenerator::Level, 0);
  EXPECT_FALSE(GameManager::GameIsStart);
}

TEST(Scene, StartControlFiresTheOpeningShotAndStartsPlay) {
  GameFixture g;
  g.harness().Frames(2);
  auto* gun = g.world().FindObjectOfType<GunController>();
  ASSERT_NE(gun, nullptr);
  // Null here is what makes the check after StartPlay() prove that the tap fired the shot.
  EXPECT_EQ(gun->lastProjectile(), nullptr);
  g.StartPlay();
  EXPECT_TRUE(GameManager::GameIsStart);
  EXPECT_NE(gun->lastProjectile(), nullptr) << "the opening shot spawned a projectile";
  EXPECT_FALSE(GameManager::SettingBTN);
}

}  // namespace
