// Settings toggles: the dings with sound on and off, the stored switches and their pictures, and
// the settings panel's triggers.
#include <gtest/gtest.h>

#include <string>

#include "ui/UiSceneFixture.h"

namespace trubelix {
namespace {

// One press of one control. The toggle is a pointer to member, so a single test body drives all
// three controllers.
struct DingCase {
  const char* name;
  void (GameManager::*toggle)();
  int32_t soundStored;  // "sound" before the press
  size_t dings;         // dings heard
};

class Ding : public testing::UiScene, public ::testing::WithParamInterface<DingCase> {};

// The ding comes before the switch: the sound switch is heard going off, not coming on.
TEST_P(Ding, FollowsTheSoundSettingBeforeThePress) {
  const DingCase& c = GetParam();
  // Stored before Launch, so the scene comes up with this setting.
  store->SetInt("sound", c.soundStored);
  Launch();
  // Drops whatever the launch played, so the count below belongs to the press alone.
  ClearAudio();
  (gm().*c.toggle)();
  EXPECT_EQ(Heard("ding"), c.dings);
}

// The last two rows show the order. From 1 the sound switch ends off and still dings once; from 0
// it ends on and dings zero times. A ding played after the switch would swap those two counts.
INSTANTIATE_TEST_SUITE_P(Toggles, Ding,
                         ::testing::Values(DingCase{"SettingsWithSoundOn", &GameManager::SettingController, 1, 1},
                                           DingCase{"SettingsWithSoundOff", &GameManager::SettingController, 0, 0},
                                           DingCase{"VibrateWithSoundOn", &GameManager::VibrateController, 1, 1},
                                           DingCase{"VibrateWithSoundOff", &GameManager::VibrateController, 0, 0},
                                           DingCase{"SoundSwitchedOff", &GameManager::SoundController, 1, 1},
                                           DingCase{"SoundSwitchedOn", &GameManager::SoundController, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class Settings : public testing::UiScene {
 protected:
  // Waits half a second after the tap, so that the panel is open and its switches can be tapped.
  void OpenPanel() {
    Tap(content::names::kSettingsButton);
    harness->Seconds(0.5);
  }
};

TEST_F(Settings, SoundSwitchGovernsLaterCuesAndShowsItsPicture) {
  Launch();
  OpenPanel();
  Tap(content::names::kSoundSwitch);
  // The flag, the stored value and the picture are three separate records of one setting, so each
  // press is checked against all three.
  EXPECT_FALSE(GameManager::Sound);
  EXPECT_EQ(store->GetInt("sound"), 0);
  EXPECT_EQ(SpriteOf(&UIManager::SoundBTN), ui().SoundIMGOff);
  // The press that switched the sound off dinged itself. Clearing here makes the 0 and the 1 below
  // count from the second press on.
  ClearAudio();
  Tap(content::names::kSoundSwitch);  // back on: no ding for this press
  EXPECT_TRUE(GameManager::Sound);
  EXPECT_EQ(store->GetInt("sound"), 1);
  EXPECT_EQ(SpriteOf(&UIManager::SoundBTN), ui().SoundIMGOn);
  EXPECT_EQ(Heard("ding"), 0u);
  gm().SettingController();
  EXPECT_EQ(Heard("ding"), 1u);  // and later cues sound again
}

// The test stores no "vibrate" value of its own, and the first tap has to end at off: this launch
// starts with vibration on.
TEST_F(Settings, VibrationSwitchStoresAndShowsItsState) {
  Launch();
  OpenPanel();
  Tap(content::names::kVibrateSwitch);
  EXPECT_FALSE(GameManager::Vibrate);
  EXPECT_EQ(store->GetInt("vibrate"), 0);
  EXPECT_EQ(SpriteOf(&UIManager::VibrateBTN), ui().VibrateIMGOff);
  Tap(content::names::kVibrateSwitch);
  EXPECT_TRUE(GameManager::Vibrate);
  EXPECT_EQ(store->GetInt("vibrate"), 1);
  EXPECT_EQ(SpriteOf(&UIManager::VibrateBTN), ui().VibrateIMGOn);
}

TEST_F(Settings, SwitchedOffStaysOffAfterARestart) {
  Launch();
  gm().SoundController();
  gm().VibrateController();
  Tap(content::names::kStartButton);
  // The loss is staged by hand: the end flag, then DoLoseGame, then 0.8 s before the retry button
  // is tapped. The two frames after the tap let the restarted scene come up before its pictures
  // are read.
  GameManager::GameIsEnd = true;
  gm().DoLoseGame();
  harness->Seconds(0.8);
  Tap(content::names::kLoseRetry);
  harness->Frames(2);
  EXPECT_FALSE(GameManager::Sound);
  EXPECT_FALSE(GameManager::Vibrate);
  EXPECT_EQ(SpriteOf(&UIManager::SoundBTN), ui().SoundIMGOff);
  EXPECT_EQ(SpriteOf(&UIManager::VibrateBTN), ui().VibrateIMGOff);
}

TEST_F(Settings, AStoredVibrateOtherThanOneShowsTheOffPicture) {
  // 7 tells "equals 1" from "is not zero": a gate that took any non-zero value as on would show
  // the other picture.
  store->SetInt("vibrate", 7);
  Launch();
  EXPECT_FALSE(GameManager::Vibrate);
  EXPECT_EQ(SpriteOf(&UIManager::VibrateBTN), ui().VibrateIMGOff);
}

TEST_F(Settings, ControlTwiceDingsTwiceAndSendsOnThenOff) {
  Launch();
  platform::GameObject& panel = *ui().SettingBTN;
  ClearAudio();
  Tap(content::names::kSettingsButton);
  EXPECT_TRUE(GameManager::SettingBTN);
  EXPECT_EQ(AnimState(panel), "Open");
  harness->Seconds(0.5);
  // Open, its switches can be pressed.
  EXPECT_TRUE(world().Get<platform::UISystem>().ScreenRectOf(Control(content::names::kSoundSwitch)).has_value());
  Tap(content::names::kSettingsButton);
  EXPECT_FALSE(GameManager::SettingBTN);
  // Read right after the tap, while the panel is still on its way; the settled state "Closed" is
  // reached within the half second that follows.
  EXPECT_EQ(AnimState(panel), "Closing");
  harness->Seconds(0.5);
  EXPECT_EQ(AnimState(panel), "Closed");
  EXPECT_EQ(Heard("ding"), 2u);
}

TEST_F(Settings, StartOfPlayForgetsAnOpenPanelWithoutATrigger) {
  Launch();
  // Opens the panel through the controller, so the flag is true when play starts and its fall to
  // false below means something.
  gm().SettingController();
  harness->Seconds(0.5);
  gm().StartGameSetter();
  EXPECT_FALSE(GameManager::SettingBTN);
  // No frame runs between StartGameSetter and these checks, so they see what the call itself left
  // behind.
  auto* animator = ui().SettingBTN->GetComponent<platform::Animator>();
  EXPECT_FALSE(animator->IsTriggerSet("off"));         // no "off" was sent
  EXPECT_FALSE(ui().SettingBTN->activeInHierarchy());  // the panel goes with the start screen
}

}  // namespace
}  // namespace trubelix
