// GameManager's level flow: loading the progress, the level start, start of play, win, loss, the
// payment of the level's coins, the restart and the quit.
#include "game/GameManager.h"

#include "game/PrefKeys.h"
#include "game/SaturatingMath.h"
#include "gun/GunController.h"
#include "level/LevelGenerator.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Services.h"
#include "ui/UIManager.h"

namespace trubelix {

using platform::PlayerPrefs;

namespace {

constexpr int kScene = 0;
constexpr const char* kLevelStart = "level_start";
constexpr const char* kLevelEnd = "level_end";
constexpr const char* kLevelIdParam = "level_id";
constexpr const char* kLevelMapKey = "Level";

// Loads a settings key ("vibrate", "sound"): 1 is on, anything else off. A stored value also sets the
// button's picture; an absent key is created as on and the button keeps the picture the scene gave.
template <class On, class Off>
bool LoadSwitch(std::string_view key, UIManager* ui, On on, Off off) {
  const bool present = PlayerPrefs::HasKey(key);
  const bool value = keys::LoadProgress(key) == 1;
  if (present && ui) (ui->*(value ? on : off))();
  return value;
}

}  // namespace

UIManager* GameManager::ui() const { return UI ? UI->GetComponent<UIManager>() : nullptr; }

void GameManager::Awake() {
  UIManager* menus = ui();
  // In the order of the key table; absent keys get the table's defaults, written at once.
  Coin = keys::LoadProgress(keys::kCoin);
  Rated = keys::LoadProgress(keys::kRated);
  Vibrate = LoadSwitch(keys::kVibrate, menus, &UIManager::VibrateBTNOn, &UIManager::VibrateBTNOff);
  Sound = LoadSwitch(keys::kSound, menus, &UIManager::SoundBTNOn, &UIManager::SoundBTNOff);
  BulletSpeed = keys::LoadProgress(keys::kBulletSpeed);
  BulletRate = keys::LoadProgress(keys::kBulletRate);
  KillReward = keys::LoadProgress(keys::kKillReward);
  comboVoiceIndex = keys::LoadProgress(keys::kComboVoiceIndex);
  killVoiceIndex = keys::LoadProgress(keys::kKillVoiceIndex);
}

void GameManager::Start() {
  IsBarrelExploid = false;
  GameIsEnd = false;
  GameIsStart = false;
  RivalCoinInLevel = 0;
  XScore = 0;
  if (auto* menus = ui()) menus->SetCoinText();
  ChoseGun();
  auto& services = world().services();
  if (services.analytics1) services.analytics1->LogEvent(kLevelStart, kLevelIdParam, LevelGenerator::Level);
  if (services.analytics2) services.analytics2->ReportEvent(kLevelStart);
}

void GameManager::StartGameSetter() {
  SettingBTN = false;  // the panel's animator is not told
  if (auto* gun = platform::FindObjectOfType<GunController>()) {
    gun->ShootInStart();
    gun->ShootEffectInStart();
  }
  GameIsStart = true;
  FollowGun();
  if (auto* menus = ui()) {
    menus->StartMenuOff();
    menus->InGameMenuOn();
    menus->ShopMenuClose();
  }
}

void GameManager::NextLevel() {
  LevelGenerator::Level = SaturatingAdd(LevelGenerator::Level, 1);
  PlayerPrefs::SetInt(keys::kLevel, LevelGenerator::Level);
  if (auto* menus = ui()) menus->WinMenuOn();
}

void GameManager::CalculateCoin(int value) {
  XScore = value;
  // Saturates at the 32-bit limit instead of wrapping into a negative total.
  Coin = SaturatingAdd(Coin, int64_t(value) * int64_t(RivalCoinInLevel));
  PlayerPrefs::SetInt(keys::kCoin, Coin);
  if (auto* menus = platform::FindObjectOfType<UIManager>()) {
    menus->SetCoinText();
    menus->UISets();
  }
}

void GameManager::DoLoseGame() {
  if (auto* cam = Vcam.get()) cam->SetFollow(nullptr);  // the camera stops where it is
  if (auto* menus = ui()) menus->LoseMenuOn();
}

void GameManager::Reset() {
  auto& services = world().services();
  if (services.analytics1) services.analytics1->LogEvent(kLevelEnd, kLevelIdParam, LevelGenerator::Level);
  if (services.analytics2)
    services.analytics2->ReportEvent(kLevelEnd,
                                     {{kLevelMapKey, platform::AnalyticsService2::Value(LevelGenerator::Level)}});
  world().LoadScene(kScene);
}

void GameManager::OnApplicationQuit() {
  if (auto& a2 = world().services().analytics2) a2->SendEventsBuffer();
}

}  // namespace trubelix
