// Vibration: asks the device's vibrator service for a vibration while the "vibrate" key is 1.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class DeviceObject;
}

namespace trubelix {

class Vibration {
 public:
  /// The current activity and its vibrator service, taken once per process through the device bridge.
  static inline std::shared_ptr<platform::DeviceObject> currentActivity;
  static inline std::shared_ptr<platform::DeviceObject> vibrator;

  /// Vibrates for `milliseconds` when the store holds "vibrate" = 1; otherwise nothing.
  /// Without a bridge or vibrator service the request is skipped silently.
  static void Vibrate(int64_t milliseconds);
  static void ResetStatics();

 private:
  static inline bool initialised_ = false;
};

}  // namespace trubelix
