// GameManager's settings toggles: the settings panel, and the sound and vibration switches.
#include <string_view>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/PrefKeys.h"
#include "platform/prefs/PrefStore.h"
#include "ui/UIManager.h"

namespace trubelix {
namespace {

// Every toggle dings before it switches, so the sound switch's ding is heard going off, not on.
void Ding() {
  if (auto* audio = AudioManager::instance.get()) audio->Play("ding");
}

}  // namespace

void GameManager::SettingController() {
  Ding();
  SettingBTN = !SettingBTN;
  if (UIManager* menus = ui()) {
    if (SettingBTN)
      menus->SettingBTNOn();
    else
      menus->SettingBTNOff();
  }
}

void GameManager::VibrateController() {
  Ding();
  Vibrate = !Vibrate;
  platform::PlayerPrefs::SetInt(keys::kVibrate, Vibrate ? 1 : 0);
  if (UIManager* menus = ui()) {
    if (Vibrate)
      menus->VibrateBTNOn();
    else
      menus->VibrateBTNOff();
  }
}

void GameManager::SoundController() {
  Ding();
  Sound = !Sound;
  platform::PlayerPrefs::SetInt(keys::kSound, Sound ? 1 : 0);
  if (UIManager* menus = ui()) {
    if (Sound)
      menus->SoundBTNOn();
    else
      menus->SoundBTNOff();
  }
}

}  // namespace trubelix
