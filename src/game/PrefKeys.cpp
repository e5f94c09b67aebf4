// Load-or-create of preference keys.
#include "game/PrefKeys.h"

#include "platform/prefs/PrefStore.h"

namespace trubelix::keys {

// Writes the default when the key is absent, so later calls find it stored and ignore their own
// absentValue.
int32_t LoadOrCreate(std::string_view key, int32_t absentValue) {
  if (platform::PlayerPrefs::HasKey(key)) return platform::PlayerPrefs::GetInt(key);
  platform::PlayerPrefs::SetInt(key, absentValue);
  return absentValue;
}

}  // namespace trubelix::keys
