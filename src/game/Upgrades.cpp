// GameManager's upgrades: bullet speed, rate of fire and kill reward, 25000 coins each.
#include <string_view>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/PrefKeys.h"
#include "game/SaturatingMath.h"
#include "platform/prefs/PrefStore.h"
#include "ui/UIManager.h"

namespace trubelix {
namespace {

/// Kill reward added per upgrade; the two other upgrades add 1 level.
constexpr int32_t kKillRewardStep = 5;

/// Pays, raises `field` by `step` and stores it, glows, refreshes the panels and plays "powerUp".
/// The coin total is not tested here: the buttons are interactable only while it suffices.
void Upgrade(int32_t& field, int32_t step, std::string_view key, UIManager* menus, void (UIManager::*glow)()) {
  GameManager::Coin = SaturatingAdd(GameManager::Coin, -int64_t(UIManager::kUpgradePrice));
  platform::PlayerPrefs::SetInt(keys::kCoin, GameManager::Coin);
  field = SaturatingAdd(field, step);
  platform::PlayerPrefs::SetInt(key, field);
  if (menus) {
    (menus->*glow)();
    menus->UISets();
  }
  if (auto* audio = AudioManager::instance.get()) audio->Play("powerUp");
}

}  // namespace

void GameManager::BulletSpeedUpgrade() {
  Upgrade(BulletSpeed, 1, keys::kBulletSpeed, ui(), &UIManager::BulletSpeedLVLGlow);
}

void GameManager::BulletRateUpgrade() {
  Upgrade(BulletRate, 1, keys::kBulletRate, ui(), &UIManager::BulletRateLVLGlow);
}

void GameManager::KillRewardUpgrade() {
  Upgrade(KillReward, kKillRewardStep, keys::kKillReward, ui(), &UIManager::KillRewardLVLGlow);
}

}  // namespace trubelix
