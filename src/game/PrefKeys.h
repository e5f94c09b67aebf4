// The one table of preference keys: every persisted value of the game, its default and its reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trubelix::keys {

inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kRated = "rated";
inline constexpr std::string_view kVibrate = "vibrate";
inline constexpr std::string_view kSound = "sound";
inline constexpr std::string_view kBulletSpeed = "bulletSpeed";
inline constexpr std::string_view kBulletRate = "bulletRate";
inline constexpr std::string_view kKillReward = "killReward";
inline constexpr std::string_view kComboVoiceIndex = "comboVoiceIndex";
inline constexpr std::string_view kKillVoiceIndex = "killVoiceIndex";
inline constexpr std::string_view kLevel = "level";

/// "boughtGun0" … "boughtGun9".
inline std::string BoughtGun(int model) { return "boughtGun" + std::to_string(model); }
/// "selectedGun0" … "selectedGun9".
inline std::string SelectedGun(int model) { return "selectedGun" + std::to_string(model); }

/// A key and the value written when it is absent at creation.
struct KeyDefault {
  std::string_view key;
  int32_t absentValue;
};

/// The progress keys GameManager loads at creation, in load order, with their defaults.
inline constexpr std::array<KeyDefault, 9> kProgressKeys{{
    {kCoin, 0},
    {kRated, 0},
    {kVibrate, 1},
    {kSound, 1},
    {kBulletSpeed, 0},
    {kBulletRate, 0},
    {kKillReward, 100},
    {kComboVoiceIndex, 0},
    {kKillVoiceIndex, 0},
}};

/// "level" is loaded by the level generator; absent means 0.
inline constexpr int32_t kLevelDefault = 0;
/// Gun keys: model 0 is bought and selected on a first launch, the others neither.
inline constexpr int32_t BoughtDefault(int model) { return model == 0 ? 1 : 0; }
inline constexpr int32_t SelectedDefault(int model) { return model == 0 ? 1 : 0; }

/// Reads `key`, writing `absentValue` at once when the key is absent (the game's load rule).
int32_t LoadOrCreate(std::string_view key, int32_t absentValue);
/// The default of a progress key from kProgressKeys (0 for a key not in the table).
constexpr int32_t ProgressDefault(std::string_view key) {
  for (const KeyDefault& k : kProgressKeys)
    if (k.key == key) return k.absentValue;
  return 0;
}
/// LoadOrCreate with the key's default from kProgressKeys.
inline int32_t LoadProgress(std::string_view key) { return LoadOrCreate(key, ProgressDefault(key)); }

}  // namespace trubelix::keys
