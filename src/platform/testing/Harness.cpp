// Headless harness implementation.
#include "platform/testing/Harness.h"

#include "platform/prefs/PrefStore.h"

namespace platform {

// Drives a World frame by frame with a fixed time step and scripted pointer input, giving it
// recording services and, unless a store is supplied, an in-memory one.
Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
  WorldOptions wo;
  wo.seed = options_.seed;
  world_ = std::make_unique<World>(wo);
  world_->MakeCurrent();
  world_->SetPrefs(options_.prefs ? options_.prefs : MakeMemoryPrefStore());
  services_ = MakeRecordingServices();
  world_->services() = services_.services;
}

Harness::~Harness() = default;

void Harness::Frames(int n) {
  world_->MakeCurrent();
  for (int i = 0; i < n; ++i) world_->Frame(options_.frameTime);
}

void Harness::Seconds(double realSeconds) {
  // Rounds to whole frames, with a minimum of one: 0.001 s at 1/60 gives int(0.56) = 0, raised to
  // 1.
  const int n = int(realSeconds / options_.frameTime + 0.5);
  Frames(n < 1 ? 1 : n);
}

bool Harness::RunUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    // The frame runs before the test, so a condition that already holds still costs one frame.
    Frames(1);
    if (pred()) return true;
  }
  return false;
}

void Harness::PointerDown(Vec2 pos) {
  // Remembered because PointerUp takes no position.
  pointerPos_ = pos;
  world_->pointer().Down(pos);
}
void Harness::PointerUp() { world_->pointer().Up(pointerPos_); }
void Harness::PointerMove(Vec2 pos) {
  pointerPos_ = pos;
  world_->pointer().Move(pos);
}
void Harness::Tap(Vec2 pos, int holdFrames) {
  PointerDown(pos);
  Frames(holdFrames);
  PointerUp();
  Frames(1);
}

}  // namespace platform
