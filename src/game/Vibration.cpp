// Vibration: the device's vibrator service reached through the engine's bridge, gated on "vibrate".
#include "game/Vibration.h"

#include "game/PrefKeys.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Services.h"

namespace trubelix {

namespace {
// The engine's player class whose static field holds the running activity.
constexpr const char* kPlayerClass = "org.trubelix.engine.Player";
}  // namespace

void Vibration::Vibrate(int64_t milliseconds) {
  // The handle is taken once per process, the first time the class is used, whatever the setting.
  if (!initialised_) {
    initialised_ = true;
    if (auto* world = platform::World::TryCurrent()) {
      if (auto& bridge = world->services().device) {
        currentActivity = bridge->GetStaticObject(kPlayerClass, "currentActivity");
        if (currentActivity) vibrator = currentActivity->CallObject("getSystemService", "vibrator");
      }
    }
  }
  if (!platform::PlayerPrefs::HasKey(keys::kVibrate) || platform::PlayerPrefs::GetInt(keys::kVibrate) != 1) return;
  // No bridge or no vibrator service on this device: the request is skipped silently.
  if (vibrator) vibrator->Call("vibrate", milliseconds);
}

}  // namespace trubelix
