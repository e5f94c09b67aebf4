// The headless harness that tests, benchmarks and the --headless runtime drive: a world with a
// fixed frame time, scripted pointer input, an in-memory store and recording outside services.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Recording.h"

namespace platform {

class PrefStore;

struct HarnessOptions {
  uint64_t seed = 1;
  /// Real seconds per frame.
  double frameTime = 1.0 / 60.0;
  /// The store to use; an in-memory one when empty.
  std::shared_ptr<PrefStore> prefs;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();

  World& world() { return *world_; }
  double frameTime() const { return options_.frameTime; }

  /// Runs n frames of the fixed frame time.
  void Frames(int n = 1);
  /// Runs frames until at least `realSeconds` of real time have passed.
  void Seconds(double realSeconds);
  /// Runs frames until pred() holds (checked after each frame); false if maxFrames ran out.
  bool RunUntil(const std::function<bool()>& pred, int maxFrames);

  /// Scripted pointer (screen pixels, origin top-left).
  void PointerDown(Vec2 pos = {270, 600});
  void PointerUp();
  void PointerMove(Vec2 pos);
  /// Down, `holdFrames` frames, up, one frame.
  void Tap(Vec2 pos = {270, 600}, int holdFrames = 1);
  Vec2 pointerPosition() const { return pointerPos_; }

  LogCapture& log() { return log_; }
  /// The recording outside services the world was given.
  RecordingServices& services() { return services_; }

 private:
  HarnessOptions options_;
  std::unique_ptr<World> world_;
  LogCapture log_;
  RecordingServices services_;
  Vec2 pointerPos_{270, 600};
};

}  // namespace platform
