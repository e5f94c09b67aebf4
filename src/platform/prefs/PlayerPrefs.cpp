// PlayerPrefs: the game's static access to the current world's preference store.
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace platform {

bool PlayerPrefs::HasKey(std::string_view key) { return World::Current().prefs().HasKey(key); }

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
  return World::Current().prefs().GetInt(key, defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) { World::Current().prefs().SetInt(key, value); }

}  // namespace platform
