// GameManager's progress, level start, start of play, win, loss, payment, restart and quit, driven
// through a small scene with recording services.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/GameManager.h"
#include "game/GameSceneFixture.h"
#include "game/PrefKeys.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"

namespace trubelix::testing {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

using A2Event = platform::RecordingAnalytics2::Event;

// Flattens the first service's events into name and value pairs in reporting order, so a test can
// compare the whole history at once. The parameter name is checked here because the pairs drop it.
std::vector<std::pair<std::string, int32_t>> Analytics1(const platform::RecordingServices& r) {
  std::vector<std::pair<std::string, int32_t>> out;
  for (const auto& e : r.analytics1->events()) {
    EXPECT_EQ(e.parameterName, "level_id") << e.name;
    out.emplace_back(e.name, e.value);
  }
  return out;
}

using GameFlow = GameSceneFixture;

TEST_F(GameFlow, FirstLaunchWritesEveryKeyWithItsDefault) {
  Launch();
  // clang-format off
  const std::map<std::string, int32_t> expected = {
      {"coin", 0},          {"rated", 0},         {"vibrate", 1},       {"sound", 1},
      {"bulletSpeed", 0},   {"bulletRate", 0},    {"killReward", 100},  {"comboVoiceIndex", 0},
      {"killVoiceIndex", 0}, {"level", 0},
      {"boughtGun0", 1},    {"boughtGun1", 0},    {"boughtGun2", 0},    {"boughtGun3", 0},
      {"boughtGun4", 0},    {"boughtGun5", 0},    {"boughtGun6", 0},    {"boughtGun7", 0},
      {"boughtGun8", 0},    {"boughtGun9", 0},
      {"selectedGun0", 1},  {"selectedGun1", 0},  {"selectedGun2", 0},  {"selectedGun3", 0},
      {"selectedGun4", 0},  {"selectedGun5", 0},  {"selectedGun6", 0},  {"selectedGun7", 0},
      {"selectedGun8", 0},  {"selectedGun9", 0},
  };
  // clang-format on
  EXPECT_EQ(store->AsMap(), expected);

  // The store and the live statics are checked separately: correct defaults on disk would not
  // prove that the running game uses them.
  EXPECT_EQ(GameManager::Coin, 0);
  EXPECT_TRUE(GameManager::Sound);
  EXPECT_TRUE(GameManager::Vibrate);
  EXPECT_EQ(GameManager::KillReward, 100);
  EXPECT_EQ(GameManager::BulletSpeed, 0);
  EXPECT_EQ(GameManager::BulletRate, 0);
  EXPECT_EQ(gm().killVoiceIndex, 0);
  EXPECT_EQ(gm().comboVoiceIndex, 0);
  EXPECT_EQ(Text(&UIManager::LevelText), "Level 1");
  EXPECT_EQ(Text(&UIManager::CoinText), "0");
  EXPECT_TRUE(GunModel0::Bought);
  EXPECT_TRUE(GunModel0::Selected);
  for (int n = 1; n < 10; ++n) {
    EXPECT_FALSE(GunBought(n)) << n;
    EXPECT_FALSE(GunSelected(n)) << n;
  }
  EXPECT_EQ(GameManager::SelectedGunID, 0);
  ASSERT_EQ(LiveGuns().size(), 1u);
  EXPECT_EQ(LiveGuns()[0]->name(), "gun0");
  // Absent settings keys leave the buttons with the pictures the scene gave them.
  EXPECT_EQ(Picture(&UIManager::VibrateBTN), kScenePicture);
  EXPECT_EQ(Picture(&UIManager::SoundBTN), kScenePicture);
  // The level start is reported to both services.
  EXPECT_EQ(Analytics1(recording), (std::vector<std::pair<std::string, int32_t>>{{"level_start", 0}}));
  EXPECT_EQ(recording.analytics2->reported(), (std::vector<A2Event>{{"level_start", {}}}));
}

// Fills the store before the launch with values that differ from most defaults, so a key that was
// ignored shows up as a wrong static.
TEST_F(GameFlow, StoredProgressIsLoadedAndNotRewritten) {
  SetStore("coin", 777);
  SetStore("rated", 4);
  SetStore("vibrate", 1);
  SetStore("sound", 1);
  SetStore("bulletSpeed", 3);
  SetStore("bulletRate", 5);
  SetStore("killReward", 115);
  SetStore("comboVoiceIndex", 2);
  SetStore("killVoiceIndex", 13);
  SetStore("level", 6);
  const auto before = store->AsMap();
  // SetStore goes through the same recording store, so the setup writes must be dropped here.
  // Otherwise the check on rewritten keys would fail on the test's own preparation.
  ClearWrites();
  Launch();
  EXPECT_EQ(GameManager::Coin, 777);
  EXPECT_EQ(GameManager::Rated, 4);
  EXPECT_EQ(GameManager::BulletSpeed, 3);
  EXPECT_EQ(GameManager::BulletRate, 5);
  EXPECT_EQ(GameManager::KillReward, 115);
  EXPECT_EQ(gm().comboVoiceIndex, 2);
  EXPECT_EQ(gm().killVoiceIndex, 13);
  EXPECT_EQ(LevelGenerator::Level, 6);
  // The stored level counts from zero and the text from one, so 6 reads "Level 7".
  EXPECT_EQ(Text(&UIManager::LevelText), "Level 7");
  for (const auto& [key, value] : before) EXPECT_EQ(store->AsMap().at(key), value) << key;
  // Comparing values would miss a key written back unchanged, so the write list is checked too.
  // The gun keys are exempt because this test did not store them, and a launch may fill them in.
  for (const auto& [key, value] : store->writes)
    EXPECT_TRUE(key.rfind("boughtGun", 0) == 0 || key.rfind("selectedGun", 0) == 0) << "rewrote " << key;
  EXPECT_EQ(Analytics1(recording), (std::vector<std::pair<std::string, int32_t>>{{"level_start", 6}}));
}

// A stored 1 is on; any other value is off; the button shows the matching picture.
struct SwitchCase {
  int32_t stored;
  bool on;
  const char* vibratePicture;
  const char* soundPicture;
};

// Runs the settings check once per stored value, with a new fixture and store each time.
class SettingsLoad : public GameSceneFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsLoad, StoredSwitchSetsFlagAndPicture) {
  // One stored number is used for both switches, but their pictures differ, so a swapped button
  // would be noticed.
  const SwitchCase c = GetParam();
  SetStore("vibrate", c.stored);
  SetStore("sound", c.stored);
  Launch();
  EXPECT_EQ(GameManager::Vibrate, c.on);
  EXPECT_EQ(GameManager::Sound, c.on);
  EXPECT_EQ(Picture(&UIManager::VibrateBTN), c.vibratePicture);
  EXPECT_EQ(Picture(&UIManager::SoundBTN), c.soundPicture);
  // The fallback -99 is not one of the cases, so a deleted key cannot pass for the stored value.
  EXPECT_EQ(store->GetInt("vibrate", -99), c.stored);  // never repaired
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsLoad,
                         ::testing::Values(SwitchCase{1, true, "vibrateOn", "soundOn"},
                                           SwitchCase{0, false, "vibrateOff", "soundOff"},
                                           SwitchCase{2, false, "vibrateOff", "soundOff"},
                                           SwitchCase{-1, false, "vibrateOff", "soundOff"}));

// Sets each flag and counter to a value it would not have after a fresh start, then reloads. What
// returns to its default is per-level state, and what keeps its value belongs to the whole
// session.
TEST_F(GameFlow, LevelStartResetsThePerLevelStateOnly) {
  Launch();
  GameManager::IsBarrelExploid = true;
  GameManager::GameIsEnd = true;
  GameManager::GameIsStart = true;
  GameManager::RivalCoinInLevel = 400;
  GameManager::XScore = 5;
  GameManager::LastKill = 1234.5f;
  GameManager::SettingBTN = true;
  gm().Reset();
  // The reload is not complete when Reset returns. These frames let the new scene load and start
  // before the statics are read.
  harness->Frames(2);
  // The launch was the first load and the reset the second.
  EXPECT_EQ(world().sceneLoads(), 2);
  EXPECT_FALSE(GameManager::IsBarrelExploid);
  EXPECT_FALSE(GameManager::GameIsEnd);
  EXPECT_FALSE(GameManager::GameIsStart);
  EXPECT_EQ(GameManager::RivalCoinInLevel, 0);
  EXPECT_EQ(GameManager::XScore, 0);
  // Not per-level: the fast-kill window and the settings panel flag outlive the reload.
  EXPECT_EQ(GameManager::LastKill, 1234.5f);
  EXPECT_TRUE(GameManager::SettingBTN);
  // Every load reports its start again.
  EXPECT_EQ(Analytics1(recording),
            (std::vector<std::pair<std::string, int32_t>>{{"level_start", 0}, {"level_end", 0}, {"level_start", 0}}));
}

// SettingBTN is raised first so the test can see that starting play also lowers it.
TEST_F(GameFlow, StartGameSetterStartsPlayAndFollowsTheGun) {
  Launch();
  GameManager::SettingBTN = true;
  gm().StartGameSetter();
  EXPECT_FALSE(GameManager::SettingBTN);
  EXPECT_TRUE(GameManager::GameIsStart);
  auto* vcam = gm().Vcam.get();
  ASSERT_NE(vcam, nullptr);
  ASSERT_NE(gm().SelectedGun.get(), nullptr);
  // The camera must follow the transform of the gun that was actually spawned, so the addresses
  // are compared.
  EXPECT_EQ(vcam->follow(), &gm().SelectedGun->transform());
  EXPECT_EQ(vcam->priority, 2);
  // The fixture gives the start camera priority 1 and this one 0. Starting play raises it to 2,
  // which puts it above the start camera.
  EXPECT_GT(vcam->priority, gm().VcamStart->priority);
  EXPECT_FALSE(Active(&UIManager::StartMenu));
  EXPECT_TRUE(Active(&UIManager::InGameMenu));
  EXPECT_FALSE(Active(&UIManager::WinMenu));
  EXPECT_FALSE(Active(&UIManager::LoseMenu));
}

// Follows a win through payment and reload. NextLevel advances and stores the level, CalculateCoin
// then pays 600 x 5 = 3000, and Reset reports the end of the level before the scene loads again.
TEST_F(GameFlow, WinPaysTheLevelCoinsTimesTheMultiplierAndReportsTheAdvancedLevel) {
  Launch();
  gm().StartGameSetter();
  GameManager::RivalCoinInLevel = 600;  // three kills at a kill reward of 100
  GameManager::GameIsEnd = true;
  gm().NextLevel();
  GameManager::CalculateCoin(5);
  EXPECT_EQ(LevelGenerator::Level, 1);
  EXPECT_EQ(store->GetInt("level"), 1);
  EXPECT_EQ(GameManager::XScore, 5);
  // The store began empty, so the total equals the payment: 0 + 600 x 5.
  EXPECT_EQ(GameManager::Coin, 3000);
  EXPECT_EQ(store->GetInt("coin"), 3000);
  EXPECT_TRUE(Active(&UIManager::WinMenu));
  EXPECT_FALSE(Active(&UIManager::LoseMenu));
  // The coin counter shortens 3000 to "3k", while the win screen writes the final score in full.
  EXPECT_EQ(Text(&UIManager::CoinText), "3k");
  EXPECT_EQ(Text(&UIManager::WinMenuScoreText), "600");
  EXPECT_EQ(Text(&UIManager::WinMenuXScoreText), "5");
  EXPECT_EQ(Text(&UIManager::WinMenuFinalScoreText), "3000");
  // The level text keeps the level just won until the reload.
  EXPECT_EQ(Text(&UIManager::LevelText), "Level 1");

  gm().Reset();
  harness->Frames(2);
  // The end event carries 1, not 0, because NextLevel had already advanced the level when Reset
  // reported it. The next start carries the same 1.
  EXPECT_EQ(Analytics1(recording),
            (std::vector<std::pair<std::string, int32_t>>{{"level_start", 0}, {"level_end", 1}, {"level_start", 1}}));
  EXPECT_EQ(recording.analytics2->reported(),
            (std::vector<A2Event>{{"level_start", {}}, {"level_end", {{"Level", int32_t(1)}}}, {"level_start", {}}}));
  // After the reload the text is built from level 1, so it now reads "Level 2".
  EXPECT_EQ(Text(&UIManager::LevelText), "Level 2");
  EXPECT_EQ(Text(&UIManager::CoinText), "3k");
  EXPECT_EQ(GameManager::RivalCoinInLevel, 0);
  EXPECT_FALSE(Active(&UIManager::WinMenu));
}

// The payment is a product, so zero level coins give 0 x 1000 = 0 and the stored 1234 stays as it
// was.
TEST_F(GameFlow, WinWithoutKillsPaysNothingWhateverTheMultiplier) {
  SetStore("coin", 1234);
  Launch();
  gm().NextLevel();
  GameManager::CalculateCoin(1000);
  EXPECT_EQ(GameManager::Coin, 1234);
  EXPECT_EQ(store->GetInt("coin"), 1234);
  EXPECT_EQ(Text(&UIManager::WinMenuScoreText), "0");
  EXPECT_EQ(Text(&UIManager::WinMenuXScoreText), "1000");
  EXPECT_EQ(Text(&UIManager::WinMenuFinalScoreText), "0");
}

// Starts from level 3 and 50 coins, both non-zero, so a loss that reset either one would be seen.
TEST_F(GameFlow, LossPaysNothingKeepsTheLevelAndStopsTheCamera) {
  SetStore("level", 3);
  SetStore("coin", 50);
  Launch();
  gm().StartGameSetter();
  // Coins collected in the level must not reach the total. The 400 here would make it 450 if a
  // loss paid out.
  GameManager::RivalCoinInLevel = 400;
  GameManager::GameIsEnd = true;
  gm().DoLoseGame();
  gm().DoLoseGame();  // the fall check calls it in every frame below the line
  EXPECT_TRUE(Active(&UIManager::LoseMenu));
  EXPECT_FALSE(Active(&UIManager::WinMenu));
  // Clearing the follow target leaves the camera where it is instead of tracking the falling gun.
  EXPECT_EQ(gm().Vcam->follow(), nullptr);
  EXPECT_EQ(GameManager::Coin, 50);
  EXPECT_EQ(LevelGenerator::Level, 3);

  gm().Reset();
  harness->Frames(2);
  EXPECT_EQ(Analytics1(recording),
            (std::vector<std::pair<std::string, int32_t>>{{"level_start", 3}, {"level_end", 3}, {"level_start", 3}}));
  // Index 1 is the end event between the two starts. On a loss its level is still 3, whereas a win
  // reports the advanced one.
  EXPECT_EQ(recording.analytics2->reported()[1], (A2Event{"level_end", {{"Level", int32_t(3)}}}));
  EXPECT_EQ(GameManager::RivalCoinInLevel, 0);
  EXPECT_EQ(GameManager::Coin, 50);
  EXPECT_EQ(store->GetInt("coin"), 50);
}

// The two outcomes do not exclude each other. After 200 x 10 = 2000 is paid, a loss call opens the
// second screen and releases the camera but takes back neither coins nor level.
TEST_F(GameFlow, FallAfterWinAlsoShowsTheLoseScreenAndThePaymentStands) {
  Launch();
  gm().StartGameSetter();
  GameManager::RivalCoinInLevel = 200;
  GameManager::GameIsEnd = true;
  gm().NextLevel();
  GameManager::CalculateCoin(10);
  gm().DoLoseGame();
  EXPECT_TRUE(Active(&UIManager::WinMenu));
  EXPECT_TRUE(Active(&UIManager::LoseMenu));
  EXPECT_EQ(gm().Vcam->follow(), nullptr);
  EXPECT_EQ(GameManager::Coin, 2000);
  EXPECT_EQ(LevelGenerator::Level, 1);
  gm().Reset();
  // No frame runs after Reset here, so the end event must already be recorded when Reset returns.
  // It still names the advanced level.
  EXPECT_EQ(Analytics1(recording).back(), (std::pair<std::string, int32_t>{"level_end", 1}));
}

// The payment saturates at the 32-bit limit instead of wrapping into a negative total.
struct PaymentCase {
  int32_t coin;
  int32_t levelCoins;
  int multiplier;
  int32_t expected;
};

class Payment : public GameSceneFixture, public ::testing::WithParamInterface<PaymentCase> {};

// Stores a starting total, launches so that it is loaded, then pays once. The static and the
// stored total must agree, since a clamp applied to only one of them would bring back a different
// total at the next launch.
TEST_P(Payment, CoinTotalAfterPayment) {
  const PaymentCase c = GetParam();
  SetStore("coin", c.coin);
  Launch();
  GameManager::RivalCoinInLevel = c.levelCoins;
  GameManager::CalculateCoin(c.multiplier);
  EXPECT_EQ(GameManager::Coin, c.expected);
  EXPECT_EQ(store->GetInt("coin"), c.expected);
  // A wrapped 32-bit sum would turn negative, so this names that failure directly.
  EXPECT_GE(GameManager::Coin, 0);
}

// The second and third rows differ by one coin. Paying 3000 onto kMax - 3000 lands exactly on
// kMax, and onto kMax - 2999 it would be one too many and is clamped. In the fifth row kMax x 1000
// already exceeds 32 bits before anything is added, so the product needs a wider type or its own
// check.
INSTANTIATE_TEST_SUITE_P(Values, Payment,
                         ::testing::Values(PaymentCase{0, 600, 5, 3000},             // the worked example
                                           PaymentCase{kMax - 3000, 600, 5, kMax},   // exactly at the limit
                                           PaymentCase{kMax - 2999, 600, 5, kMax},   // one past it
                                           PaymentCase{kMax - 10, 200, 1000, kMax},  // the total overflows
                                           PaymentCase{0, kMax, 1000, kMax},         // the product overflows
                                           PaymentCase{kMax, kMax, 1000, kMax},      // both
                                           PaymentCase{kMax, 0, 1000, kMax}));       // at the limit, no kills

// The second service collects events and sends them as a batch. One launch leaves only its start
// event waiting, so quitting must produce exactly one batch holding that event.
TEST_F(GameFlow, QuitSendsTheSecondServiceBuffer) {
  Launch();
  world().PostApplicationQuit();
  harness->Frames(1);
  ASSERT_EQ(recording.analytics2->sent().size(), 1u);
  EXPECT_EQ(recording.analytics2->sent()[0], (std::vector<A2Event>{{"level_start", {}}}));
  // The recording services also log broken call rules, and an ordinary launch and quit must cause
  // none.
  EXPECT_TRUE(recording.log->violations().empty());
}

TEST_F(GameFlow, RunsWithoutAnyOutsideService) {
  Launch();
  // The services are removed only after the launch, so the end report, the start report of the
  // reload and the quit all run with nothing behind them. Reaching the end without a crash is the
  // main result.
  world().services() = platform::Services{};
  gm().Reset();
  harness->Frames(2);
  EXPECT_EQ(world().sceneLoads(), 2);
  world().PostApplicationQuit();
  harness->Frames(1);
  EXPECT_EQ(GameManager::SelectedGunID, 0);
}

}  // namespace
}  // namespace trubelix::testing
