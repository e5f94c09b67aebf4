// Desktop device bridge: an activity whose vibrator rumbles the first SDL haptic device, if any.
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>

#include "platform/core/Trace.h"
#include "platform/services/DesktopServices.h"

namespace platform {

namespace {

// Longest rumble one call may ask for; phones cap vibrations similarly.
constexpr int64_t kMaxRumbleMs = 10'000;
constexpr float kRumbleStrength = 0.75f;

// The haptic subsystem and device, opened on the first rumble (most desktops have none).
class Haptics {
 public:
  ~Haptics() {
    if (device_) SDL_HapticClose(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  }

  /// Rumbles for `ms` milliseconds; false (silently) when there is no rumble device.
  bool Rumble(int64_t ms) {
#ifdef __EMSCRIPTEN__
    // The browser's vibrator, where it has one (phones); elsewhere nothing rumbles.
    if (ms <= 0) return false;
    return EM_ASM_INT(
               { return (typeof navigator != 'undefined' && navigator.vibrate) ? (navigator.vibrate($0) ? 1 : 0) : 0; },
               int(std::min(ms, kMaxRumbleMs))) != 0;
#endif
    if (!Open() || ms <= 0) return false;
    return SDL_HapticRumblePlay(device_, kRumbleStrength, Uint32(std::min(ms, kMaxRumbleMs))) == 0;
  }

  void Stop() {
    if (device_) SDL_HapticRumbleStop(device_);
  }

 private:
  bool Open() {
    if (tried_) return device_ != nullptr;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    subsystem_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !device_; ++i) {
      device_ = SDL_HapticOpen(i);
      if (device_ && SDL_HapticRumbleInit(device_) != 0) {
        SDL_HapticClose(device_);
        device_ = nullptr;
      }
    }
    return device_ != nullptr;
  }

  bool tried_ = false;
  bool subsystem_ = false;
  SDL_Haptic* device_ = nullptr;
};

class Vibrator final : public DeviceObject {
 public:
  Vibrator(std::shared_ptr<Haptics> haptics, Trace& trace) : haptics_(std::move(haptics)), trace_(trace) {}
  std::shared_ptr<DeviceObject> CallObject(const std::string&, const std::string&) override { return nullptr; }
  void Call(const std::string& method, int64_t arg) override {
    if (method == "vibrate") {
      const bool rumbled = haptics_->Rumble(arg);
      trace_.Emit("vibrate", {{"ms", arg}, {"rumbled", rumbled}});
    } else if (method == "cancel") {
      haptics_->Stop();
    }
  }

 private:
  std::shared_ptr<Haptics> haptics_;
  Trace& trace_;
};

class Activity final : public DeviceObject {
 public:
  explicit Activity(std::shared_ptr<DeviceObject> vibrator) : vibrator_(std::move(vibrator)) {}
  std::shared_ptr<DeviceObject> CallObject(const std::string& method, const std::string& arg) override {
    return method == "getSystemService" && arg == "vibrator" ? vibrator_ : nullptr;
  }
  void Call(const std::string&, int64_t) override {}

 private:
  std::shared_ptr<DeviceObject> vibrator_;
};

class DesktopDeviceBridge final : public DeviceBridge {
 public:
  explicit DesktopDeviceBridge(Trace& trace)
      : activity_(std::make_shared<Activity>(std::make_shared<Vibrator>(std::make_shared<Haptics>(), trace))) {}
  // The desktop has one framework object to offer, whatever class and field are named.
  std::shared_ptr<DeviceObject> GetStaticObject(const std::string&, const std::string&) override { return activity_; }

 private:
  std::shared_ptr<DeviceObject> activity_;
};

}  // namespace

std::shared_ptr<DeviceBridge> MakeDesktopDeviceBridge(Trace& trace) {
  return std::make_shared<DesktopDeviceBridge>(trace);
}

}  // namespace platform
