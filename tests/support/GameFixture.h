// A fixture that boots the real scene 0 headless: seeded world, in-memory (or given) store,
// recording services, the recording audio backend and every class-wide value reset.
#pragma once

#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/testing/Harness.h"

namespace trubelix::testing {

struct GameOptions {
  uint64_t seed = 7;
  std::shared_ptr<platform::PrefStore> prefs;
};

class GameFixture {
 public:
  explicit GameFixture(GameOptions options = {});
  ~GameFixture();

  platform::Harness& harness() { return *harness_; }
  platform::World& world() { return harness_->world(); }
  platform::PrefStore& prefs() { return world().prefs(); }

  /// Screen position of the centre of the named control (searched under the UI root).
  platform::Vec2 ControlCentre(const std::string& name);
  /// Presses and releases the named control.
  void TapControl(const std::string& name);
  /// The start control: play starts with the opening shot.
  void StartPlay();
  /// Frames until the predicate holds or the limit runs out.
  bool RunUntil(const std::function<bool()>& pred, int maxFrames) { return harness_->RunUntil(pred, maxFrames); }

 private:
  std::unique_ptr<platform::Harness> harness_;
};

}  // namespace trubelix::testing
