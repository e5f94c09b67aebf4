// The interface on the real built screens: first launch, a won level paying coins, the shop cells
// and upgrade buttons at their edges, buying, the win texts, the shop panel and what the screens
// leave free for the player's shots.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/prefs/PrefStore.h"
#include "platform/ui/EventSystem.h"
#include "content/rivals/Rivals.h"
#include "rivals/RivalController.h"
#include "ui/UiSceneFixture.h"

namespace trubelix {
namespace {

using testing::UiScene;

using TextField = platform::Handle<platform::Text> UIManager::*;
using ImageField = platform::Handle<platform::Image> UIManager::*;

// Indexed by gun model number, in the same order as kPrices, so a change to the order must be made
// in both tables. Entry 0 is the pistol, which is the selected gun on a first launch.
const ImageField kOverlays[10] = {
    &UIManager::PistolOverIMG,         &UIManager::ShotgunOverIMG, &UIManager::SMGOverIMG,    &UIManager::M4OverIMG,
    &UIManager::GrenadeLuncherOverIMG, &UIManager::MP50OverIMG,    &UIManager::Cross1OverIMG, &UIManager::Cross2OverIMG,
    &UIManager::Cross3OverIMG,         &UIManager::Cross4OverIMG};
// Entry 0 is null because the pistol has no price text. Price checks must therefore start at model
// 1, since reading through a null member pointer is undefined.
const TextField kPrices[10] = {nullptr,
                               &UIManager::ShotgunText,
                               &UIManager::SMGText,
                               &UIManager::M4Text,
                               &UIManager::GrenadLuncherText,
                               &UIManager::MP50Text,
                               &UIManager::Cross1Text,
                               &UIManager::Cross2Text,
                               &UIManager::Cross3Text,
                               &UIManager::Cross4Text};

// What a cell's overlay picture says about its gun: Lock is too expensive, Unlock is affordable
// but not bought, Frame is owned but not in hand, Selected is in hand. Other means the overlay
// matches none of the four sprites, so a wrong picture fails a comparison instead of passing as a
// known state.
enum class Look { Lock, Unlock, Frame, Selected, Other };

// The helpers look the UIManager up again on every call through ui(), so they stay valid after a
// win or a retry has reloaded the scene.
class Interface : public UiScene {
 protected:
  Look LookOf(int model) {
    const platform::Sprite& s = SpriteOf(kOverlays[model]);
    if (s == ui().LockIMG) return Look::Lock;
    if (s == ui().UnlockIMG) return Look::Unlock;
    if (s == ui().Frame) return Look::Frame;
    if (s == ui().SelectedIMG) return Look::Selected;
    return Look::Other;
  }
  bool PriceShown(int model) { return (ui().*kPrices[model])->gameObject().activeInHierarchy(); }
  bool Shown(platform::Handle<platform::GameObject> UIManager::*screen) { return (ui().*screen)->activeSelf(); }
  bool Interactable(platform::Handle<platform::Button> UIManager::*button) { return (ui().*button)->interactable; }
  // The wait lets the panel's opening animation finish; callers expect the animator to be in
  // "Open" and the cells to be tappable when this returns.
  void OpenShop() {
    Tap(content::names::kShopButton);
    harness->Seconds(0.6);
  }
};

TEST_F(Interface, FirstLaunchShowsLevelOneZeroCoinsAndTheStartScreen) {
  Launch();
  EXPECT_EQ(TextOf(&UIManager::LevelText), "Level 1");
  EXPECT_EQ(TextOf(&UIManager::CoinText), "0");
  EXPECT_EQ(TextOf(&UIManager::KillRewardLVLText), "100");
  EXPECT_EQ(TextOf(&UIManager::BulletSpeedLVLText), "0");
  EXPECT_EQ(TextOf(&UIManager::BulletRateLVLText), "0");
  EXPECT_TRUE(Shown(&UIManager::StartMenu));
  EXPECT_FALSE(Shown(&UIManager::InGameMenu));
  EXPECT_FALSE(Shown(&UIManager::WinMenu));
  EXPECT_FALSE(Shown(&UIManager::LoseMenu));
  EXPECT_EQ(AnimState(*ui().ShopMenu), "Closed");
  EXPECT_EQ(AnimState(*ui().SettingBTN), "Closed");
  EXPECT_EQ(LookOf(0), Look::Selected);
  for (int model = 1; model < 10; ++model) {
    EXPECT_EQ(LookOf(model), Look::Lock) << model;
    // The prices count as shown although the shop is closed: closing moves the panel by its
    // animator and does not deactivate the cells.
    EXPECT_TRUE(PriceShown(model)) << model;
  }
  EXPECT_FALSE(Interactable(&UIManager::BulletSpeed));
  EXPECT_FALSE(Interactable(&UIManager::BulletRate));
  EXPECT_FALSE(Interactable(&UIManager::KillReward));
  // Sound and vibration are on at a first launch: the switches keep their on-pictures.
  EXPECT_EQ(SpriteOf(&UIManager::SoundBTN), ui().SoundIMGOn);
  EXPECT_EQ(SpriteOf(&UIManager::VibrateBTN), ui().VibrateIMGOn);
}

TEST_F(Interface, PriceTextsUseTheSuffixFormat) {
  Launch();
  // Entry 0 only keeps the index equal to the model number. The texts shorten the full price, so
  // 1500000 reads "1.5M" and 50000 reads "50k".
  const char* expected[10] = {"", "500k", "150k", "1.5M", "1.3M", "1M", "300k", "50k", "700k", "2M"};
  for (int model = 1; model < 10; ++model) EXPECT_EQ(TextOf(kPrices[model]), expected[model]) << model;
}

TEST_F(Interface, WinOfThreeKillsOnX5PaysAndShowsTheNumbers) {
  Launch();
  Tap(content::names::kStartButton);
  ASSERT_TRUE(GameManager::GameIsStart);
  EXPECT_FALSE(Shown(&UIManager::StartMenu));
  EXPECT_TRUE(Shown(&UIManager::InGameMenu));
  for (int kill = 0; kill < 3; ++kill) {
    // Three real rivals die: each adds the kill reward plus 100 to the level's coins.
    const platform::Prefab& rival = *content::RivalPrefabs()[size_t(kill)];
    // The kill is triggered directly on the spawned rival, so the test depends on the reward path
    // and not on aiming or bullets.
    world()
        .Instantiate(rival, platform::Vec3(float(kill) * 3, 0, 40), rival.rotation)
        .GetComponent<RivalController>()
        ->killingRival();
    harness->Frames(20);
  }
  // Kill reward 100 plus 100 is 200 a rival, and three rivals make 600. This is an ASSERT because
  // every number below is derived from it: 600 times 5 is 3000, shown in full on the win screen
  // and as "3k" in the coin text.
  ASSERT_EQ(GameManager::RivalCoinInLevel, 600);
  gm().NextLevel();
  GameManager::CalculateCoin(5);
  harness->Frames(1);

  EXPECT_TRUE(Shown(&UIManager::WinMenu));
  EXPECT_EQ(TextOf(&UIManager::WinMenuScoreText), "600");
  EXPECT_EQ(TextOf(&UIManager::WinMenuXScoreText), "5");
  EXPECT_EQ(TextOf(&UIManager::WinMenuFinalScoreText), "3000");
  EXPECT_EQ(TextOf(&UIManager::CoinText), "3k");
  // The level text is written once per scene load: it still names the level just won.
  EXPECT_EQ(TextOf(&UIManager::LevelText), "Level 1");

  harness->Seconds(0.8);  // the win screen's intro
  Tap(content::names::kWinContinue);
  harness->Frames(2);
  // Launch made the first load and the continue button makes the second. The fresh UIManager must
  // show the advanced level and the same coins, which proves that both outlived the old scene.
  EXPECT_EQ(world().sceneLoads(), 2);
  EXPECT_EQ(TextOf(&UIManager::LevelText), "Level 2");
  EXPECT_EQ(TextOf(&UIManager::CoinText), "3k");
  EXPECT_FALSE(Shown(&UIManager::WinMenu));
  EXPECT_TRUE(Shown(&UIManager::StartMenu));
}

TEST_F(Interface, LoseScreenOffersTryAgain) {
  Launch();
  Tap(content::names::kStartButton);
  // The end flag is set by hand because the test enters the lose path directly, without a rival or
  // a fall ending the level.
  GameManager::GameIsEnd = true;
  gm().DoLoseGame();
  harness->Seconds(0.8);
  EXPECT_TRUE(Shown(&UIManager::LoseMenu));
  Tap(content::names::kLoseRetry);
  harness->Frames(2);
  EXPECT_EQ(world().sceneLoads(), 2);
  EXPECT_FALSE(Shown(&UIManager::LoseMenu));
  // The retry reloads the scene just as a win does, but the level number must not advance.
  EXPECT_EQ(TextOf(&UIManager::LevelText), "Level 1");
}

// One payment and the four texts it must produce. Because the store starts empty, the balance
// after paying equals the payment itself, which is why the test can compare Coin with the final
// text.
struct WinCase {
  int32_t rivalCoins;
  int32_t multiplier;
  const char* score;
  const char* x;
  const char* final;
  const char* coins;  // coin text after the payment, from 0
};

class WinTexts : public Interface, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinTexts, ShowPlainDigitsOfWhatWasPaid) {
  const WinCase& c = GetParam();
  Launch();
  // The level's coins are set after Launch and without any kills, which lets a case use amounts no
  // short test could earn.
  GameManager::RivalCoinInLevel = c.rivalCoins;
  GameManager::CalculateCoin(c.multiplier);
  EXPECT_EQ(TextOf(&UIManager::WinMenuScoreText), c.score);
  EXPECT_EQ(TextOf(&UIManager::WinMenuXScoreText), c.x);
  EXPECT_EQ(TextOf(&UIManager::WinMenuFinalScoreText), c.final);
  EXPECT_EQ(TextOf(&UIManager::CoinText), c.coins);
  // The text agrees with the coins actually paid.
  EXPECT_EQ(std::to_string(GameManager::Coin), c.final);
}

// The third case is 2400 times 1000, or 2400000, which still fits and reads "2.4M". The fourth
// would be 3000000000, above the 32-bit limit of 2147483647, and the last starts at that limit.
INSTANTIATE_TEST_SUITE_P(
    Payments, WinTexts,
    ::testing::Values(WinCase{0, 20, "0", "20", "0", "0"}, WinCase{600, 5, "600", "5", "3000", "3k"},
                      WinCase{2400, 1000, "2400", "1000", "2400000", "2.4M"},
                      // Beyond 32 bits the payment saturates, and so does the text: never a negative number.
                      WinCase{3000000, 1000, "3000000", "1000", "2147483647", "2.1B"},
                      WinCase{2147483647, 1000, "2147483647", "1000", "2147483647", "2.1B"}),
    [](const auto& info) {
      // GoogleTest needs unique names made of letters and digits, so the second case becomes
      // Coins600Times5.
      return "Coins" + std::to_string(info.param.rivalCoins) + "Times" + std::to_string(info.param.multiplier);
    });

// Cells at the price edge: exactly the price unlocks, one coin less locks.
TEST_F(Interface, CellsUnlockAtExactlyThePrice) {
  Launch();
  for (int model = 1; model < 10; ++model) {
    const int32_t price = GunPrice(model);
    // Coin is written directly, which does not redraw anything, so UISets has to follow each
    // change. For the 50000 crossbow the two passes use 50000 and 49999.
    GameManager::Coin = price;
    ui().UISets();
    EXPECT_EQ(LookOf(model), Look::Unlock) << model << " at " << price;
    GameManager::Coin = price - 1;
    ui().UISets();
    EXPECT_EQ(LookOf(model), Look::Lock) << model << " at " << price - 1;
    EXPECT_EQ(LookOf(0), Look::Selected);
  }
}

TEST_F(Interface, UpgradeButtonsNeedTwentyFiveThousandCoins) {
  Launch();
  // The order alternates enough and too little, so a button that kept its state from the previous
  // pass would fail. The largest 32-bit value checks that the comparison does not overflow.
  for (int32_t coins : {25000, 24999, 2147483647, 0}) {
    GameManager::Coin = coins;
    ui().UISets();
    const bool expected = coins >= 25000;
    EXPECT_EQ(Interactable(&UIManager::BulletSpeed), expected) << coins;
    EXPECT_EQ(Interactable(&UIManager::BulletRate), expected) << coins;
    EXPECT_EQ(Interactable(&UIManager::KillReward), expected) << coins;
  }
}

TEST_F(Interface, BuyingAGunSelectsItsCellAndFramesThePreviousOne) {
  // The store must be filled before Launch, which hands it to the game. The sum pays for exactly
  // the two guns bought below.
  store->SetInt("coin", 50000 + 150000);
  Launch();
  OpenShop();
  ASSERT_EQ(AnimState(*ui().ShopMenu), "Open");
  EXPECT_EQ(LookOf(7), Look::Unlock);  // the second crossbow costs 50000
  EXPECT_EQ(LookOf(2), Look::Unlock);  // the SMG 150000

  // Paying 50000 of 200000 leaves 150000, exactly the SMG's price, so its cell must stay unlocked
  // until the second purchase takes the balance to 0.
  Tap(content::names::Cell(7));
  EXPECT_TRUE(GunBought(7));
  EXPECT_EQ(LookOf(7), Look::Selected);
  EXPECT_EQ(LookOf(0), Look::Frame);
  EXPECT_FALSE(PriceShown(7));
  EXPECT_EQ(TextOf(&UIManager::CoinText), "150k");
  EXPECT_EQ(LookOf(2), Look::Unlock);

  Tap(content::names::Cell(2));
  EXPECT_EQ(LookOf(2), Look::Selected);
  EXPECT_EQ(LookOf(7), Look::Frame);
  EXPECT_EQ(LookOf(0), Look::Frame);
  EXPECT_EQ(TextOf(&UIManager::CoinText), "0");
  // Now too poor for anything else.
  for (int model : {1, 3, 4, 5, 6, 8, 9}) EXPECT_EQ(LookOf(model), Look::Lock) << model;

  // Selecting an owned gun costs nothing.
  Tap(content::names::Cell(0));
  EXPECT_EQ(LookOf(0), Look::Selected);
  EXPECT_EQ(LookOf(2), Look::Frame);
  EXPECT_EQ(LookOf(7), Look::Frame);
  EXPECT_EQ(GameManager::Coin, 0);
}

TEST_F(Interface, APaymentUnlocksTheGunsItMakesAffordable) {
  Launch();
  EXPECT_EQ(LookOf(7), Look::Lock);
  // Five times 10000 is 50000, exactly the price of model 7 and short of the SMG's 150000. No
  // UISets call follows, so the payment itself has to refresh the cells.
  GameManager::RivalCoinInLevel = 10000;
  GameManager::CalculateCoin(5);
  EXPECT_EQ(LookOf(7), Look::Unlock);
  EXPECT_EQ(LookOf(2), Look::Lock);
}

TEST_F(Interface, PriceTextOfABoughtGunStaysHiddenAfterReload) {
  // Marks the gun as bought in the saved data without selecting it, so the cell must come up
  // framed while the pistol stays in hand.
  store->SetInt("boughtGun3", 1);
  Launch();
  EXPECT_FALSE(PriceShown(3));
  EXPECT_EQ(TextOf(kPrices[3]), "1.5M");  // still written, just not shown
  EXPECT_EQ(LookOf(3), Look::Frame);
  EXPECT_TRUE(PriceShown(4));
}

TEST_F(Interface, ShopOpensWithADingAndClosesSilently) {
  Launch();
  // Drops any sounds from the launch, so the count below covers only the opening.
  ClearAudio();
  OpenShop();
  EXPECT_EQ(Heard("ding"), 1u);
  EXPECT_EQ(AnimState(*ui().ShopMenu), "Open");
  // Open, the cells are on screen.
  auto rect = world().Get<platform::UISystem>().ScreenRectOf(Control(content::names::Cell(0)));
  ASSERT_TRUE(rect.has_value());
  EXPECT_GT(rect->min.y, 0);
  EXPECT_LT(rect->max.y, world().pointer().screenSize.y);

  ClearAudio();
  Tap(content::names::kShopClose);
  harness->Seconds(0.6);
  EXPECT_EQ(Heard("ding"), 0u);
  EXPECT_EQ(AnimState(*ui().ShopMenu), "Closed");
}

TEST_F(Interface, ShopOpensSilentlyWithSoundOff) {
  // Saved before Launch so that the game starts with sound off. The panel must still open, since
  // only the ding depends on the setting.
  store->SetInt("sound", 0);
  Launch();
  ClearAudio();
  OpenShop();
  EXPECT_EQ(Heard("ding"), 0u);
  EXPECT_EQ(AnimState(*ui().ShopMenu), "Open");
}

TEST_F(Interface, StartOfPlayClosesAnOpenShop) {
  Launch();
  OpenShop();
  // Starts play by a direct call while the shop is open, then waits as long as OpenShop does for
  // the panel to finish moving.
  gm().StartGameSetter();
  harness->Seconds(0.6);
  EXPECT_EQ(AnimState(*ui().ShopMenu), "Closed");
}

TEST_F(Interface, StartingPlayWithTheShopClosedDoesNotSlideItIn) {
  Launch();
  auto& uiSystem = world().Get<platform::UISystem>();
  Tap(content::names::kStartButton);
  // Checked on every frame for half a second, because a panel that slid in and out again would
  // look correct at the end.
  for (int frame = 0; frame < 30; ++frame) {
    harness->Frames(1);
    EXPECT_EQ(AnimState(*ui().ShopMenu), "Closed");
    auto rect = uiSystem.ScreenRectOf(*ui().ShopMenu);
    // The closed panel is parked wholly past the screen's far y edge. An empty rect means it has
    // no place on screen at all, which passes too.
    if (rect) { EXPECT_GE(rect->min.y, world().pointer().screenSize.y) << "frame " << frame; }
  }
}

// During play the overlay, banners and pop-ups must never swallow a press meant for the gun.
TEST_F(Interface, PlayLeavesTheScreenFreeForShots) {
  Launch();
  Tap(content::names::kStartButton);
  // Raises the score pop-up and the voice banners together, so the rays are cast while several of
  // them may be up at once.
  gm().ShowKillScore();
  gm().delayDominating();
  gm().HeadShotVoiceCombo();
  harness->Seconds(0.5);
  const platform::Vec2 screen = world().pointer().screenSize;
  // Forty points, five across and eight along y. The grid starts at a fifth of the height, so
  // nothing is claimed about the strip below that.
  for (float fx : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
    for (float fy : {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.95f}) {
      const platform::Vec2 at(screen.x * fx, screen.y * fy);
      EXPECT_TRUE(platform::RaycastAll(world(), at).empty()) << at.x << ", " << at.y;
    }
}

TEST_F(Interface, ClosedPanelsAndHiddenScreensBlockNothingOnTheStartScreen) {
  Launch();
  // The point is a fraction of the real screen size, so the check does not depend on one
  // resolution.
  const platform::Vec2 screen = world().pointer().screenSize;
  // The middle of the screen, above the start control, is open view of the course.
  EXPECT_TRUE(platform::RaycastAll(world(), screen * platform::Vec2(0.5f, 0.45f)).empty());
}

}  // namespace
}  // namespace trubelix
