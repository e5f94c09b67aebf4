// Upgrades: price, steps, stored keys, glow, sound and the buttons that guard them.
#include <gtest/gtest.h>

#include <string>

#include "content/rivals/Rivals.h"
#include "rivals/RivalController.h"
#include "ui/UiSceneFixture.h"

namespace trubelix {
namespace {

// One upgrade and all the places its value shows. The field points at the class-wide variable, so
// it reads the current value; the label and glow are pointers to members, looked up in the live UI
// at each use.
struct UpgradeCase {
  const char* name;
  void (GameManager::*upgrade)();
  int32_t* field;
  const char* key;
  int32_t start;
  int32_t step;
  platform::Handle<platform::Text> UIManager::*levelText;
  platform::Handle<platform::Image> UIManager::*glow;
  std::string_view control;
};

// The start column is what a launch gives when the test stores no level: 0 for speed and rate, 100
// for the reward. One step makes them 1, 1 and 105.
const UpgradeCase kUpgrades[] = {
    {"BulletSpeed", &GameManager::BulletSpeedUpgrade, &GameManager::BulletSpeed, "bulletSpeed", 0, 1,
     &UIManager::BulletSpeedLVLText, &UIManager::BulletSpeedLVLBack, content::names::kUpgradeSpeed},
    {"BulletRate", &GameManager::BulletRateUpgrade, &GameManager::BulletRate, "bulletRate", 0, 1,
     &UIManager::BulletRateLVLText, &UIManager::BulletRateLVLBack, content::names::kUpgradeRate},
    {"KillReward", &GameManager::KillRewardUpgrade, &GameManager::KillReward, "killReward", 100, 5,
     &UIManager::KillRewardLVLText, &UIManager::KillRewardLVLBack, content::names::kUpgradeReward},
};

class Upgrade : public testing::UiScene, public ::testing::WithParamInterface<UpgradeCase> {
 protected:
  // The glow's state is read from the animator on the image's object: "Idle" at rest, "run" after
  // its own upgrade was bought.
  std::string Glow(platform::Handle<platform::Image> UIManager::*back) { return AnimState((ui().*back)->gameObject()); }
  // True when at least one button can be pressed, so expecting false demands that all three are
  // locked.
  bool AnyInteractable() {
    return ui().BulletSpeed->interactable || ui().BulletRate->interactable || ui().KillReward->interactable;
  }
};

TEST_P(Upgrade, LastTwentyFiveThousandCoinsBuyOneStepAndLockTheButtons) {
  const UpgradeCase& c = GetParam();
  store->SetInt("coin", 25000);
  Launch();
  // If the buttons were locked here, the tap would do nothing and the later failures would point
  // at the wrong cause.
  ASSERT_TRUE(AnyInteractable());
  ClearAudio();
  Tap(c.control);  // the button itself, interactable at exactly 25000
  EXPECT_EQ(GameManager::Coin, 0);
  EXPECT_EQ(store->GetInt("coin"), 0);
  EXPECT_EQ(*c.field, c.start + c.step);
  EXPECT_EQ(store->GetInt(c.key), c.start + c.step);
  EXPECT_EQ(TextOf(c.levelText), std::to_string(c.start + c.step));
  EXPECT_EQ(TextOf(&UIManager::CoinText), "0");
  // The price is shared: with 0 coins left, buying one upgrade locks the other two as well.
  EXPECT_FALSE(AnyInteractable());
  EXPECT_EQ(Heard("powerUp"), 1u);
  EXPECT_EQ(Glow(c.glow), "run");
  // The glow member identifies the row, so the case's own entry is passed over and the other two
  // must not have moved.
  for (const UpgradeCase& other : kUpgrades) {
    if (other.glow != c.glow) { EXPECT_EQ(Glow(other.glow), "Idle") << other.name; }
  }
}

TEST_P(Upgrade, OneCoinShortTheButtonDoesNothing) {
  const UpgradeCase& c = GetParam();
  // One below the price, the nearest value that must be refused. The tap goes through the button,
  // so it is the button's lock that is tested here, not the upgrade method.
  store->SetInt("coin", 24999);
  Launch();
  ClearAudio();
  Tap(c.control);
  EXPECT_EQ(GameManager::Coin, 24999);
  EXPECT_EQ(*c.field, c.start);
  EXPECT_EQ(Heard("powerUp"), 0u);
}

TEST_P(Upgrade, PriceNeverGrows) {
  const UpgradeCase& c = GetParam();
  // Pays for three steps with one coin over: 50001, 25001 and then 1 remain. The odd coin shows
  // that the price is subtracted, not the balance set to zero.
  store->SetInt("coin", 75001);
  Launch();
  for (int i = 1; i <= 3; ++i) {
    (gm().*c.upgrade)();
    EXPECT_EQ(GameManager::Coin, 75001 - 25000 * i);
    EXPECT_EQ(*c.field, c.start + c.step * i);
  }
  EXPECT_EQ(TextOf(c.levelText), std::to_string(c.start + 3 * c.step));
  EXPECT_FALSE(AnyInteractable());
}

INSTANTIATE_TEST_SUITE_P(Each, Upgrade, ::testing::ValuesIn(kUpgrades),
                         [](const auto& info) { return std::string(info.param.name); });

class Upgrades : public testing::UiScene {};

TEST_F(Upgrades, ThreeKillRewardUpgradesMakeAKillWorth215AndThePopupRead115) {
  // Exactly three times the price of 25000; the reward then goes 100, 105, 110, 115.
  store->SetInt("coin", 75000);
  Launch();
  for (int i = 0; i < 3; ++i) gm().KillRewardUpgrade();
  EXPECT_EQ(GameManager::KillReward, 115);
  EXPECT_EQ(store->GetInt("killReward"), 115);
  // A real rival's death adds the reward plus the fixed 100; the pop-up shows the reward alone.
  const platform::Prefab& rival = *content::RivalPrefabs()[0];
  // The rival is killed by a direct call, so no shot or hit takes part in the sum.
  world().Instantiate(rival, platform::Vec3(0, 0, 40), rival.rotation).GetComponent<RivalController>()->killingRival();
  // 115 for the upgraded reward plus the fixed 100.
  EXPECT_EQ(GameManager::RivalCoinInLevel, 215);
  platform::GameObject& parent = *gm().KillScoreParent;
  // Stops the test here if there is no pop-up, since child(0) is read next.
  ASSERT_EQ(parent.childCount(), 1u);
  EXPECT_EQ(parent.child(0)->GetComponent<platform::Text>()->text, "+115");
  EXPECT_EQ(TextOf(&UIManager::KillRewardLVLText), "115");
}

TEST_F(Upgrades, LevelsPersistAcrossRestarts) {
  // Pays for exactly two upgrades, one step each. The reward is left alone and must still read 100
  // after the restart.
  store->SetInt("coin", 50000);
  Launch();
  gm().BulletRateUpgrade();
  gm().BulletSpeedUpgrade();
  Tap(content::names::kStartButton);
  GameManager::GameIsEnd = true;
  gm().DoLoseGame();
  harness->Seconds(0.8);
  Tap(content::names::kLoseRetry);
  harness->Frames(2);
  // The labels are read rather than the class-wide values, so the restarted scene must have filled
  // them in again.
  EXPECT_EQ(TextOf(&UIManager::BulletRateLVLText), "1");
  EXPECT_EQ(TextOf(&UIManager::BulletSpeedLVLText), "1");
  EXPECT_EQ(TextOf(&UIManager::KillRewardLVLText), "100");
  EXPECT_EQ(TextOf(&UIManager::CoinText), "0");
}

}  // namespace
}  // namespace trubelix
