// Vibration: asks the device's vibrator service for a vibration while the "vibrate" key is 1.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class DeviceObject;
}

namespace trubelix {

/// Vibration's class-wide state, each field with its value at process start.
struct VibrationStatics {
  /// The current activity and its vibrator service, taken once per process through the device bridge.
  std::shared_ptr<platform::DeviceObject> currentActivity;
  std::shared_ptr<platform::DeviceObject> vibrator;
  bool initialised = false;
};

class Vibration {
 public:
  using Statics = VibrationStatics;
  static inline Statics statics;
  static inline std::shared_ptr<platform::DeviceObject>& currentActivity = statics.currentActivity;
  static inline std::shared_ptr<platform::DeviceObject>& vibrator = statics.vibrator;

  /// Vibrates for `milliseconds` when the store holds "vibrate" = 1; otherwise nothing.
  /// Without a bridge or vibrator service the request is skipped silently.
  static void Vibrate(int64_t milliseconds);
  /// Back to the values at process start (tests only).
  static void ResetStatics() { statics = Statics{}; }

 private:
  static inline bool& initialised_ = statics.initialised;
};

}  // namespace trubelix
