// The replay recorder: the pointer state of each frame, explained by the fewest events.
#include "app/bot/ReplayRecorder.h"

#include "app/bot/FrameHooks.h"
#include "platform/core/World.h"
#include "platform/runtime/Runtime.h"

namespace trubelix::bot {

ReplayRecorder::ReplayRecorder(uint64_t seed) {
  replay_.seed = seed;
  replay_.endFrame = 0;
}

void ReplayRecorder::AfterFrame(platform::World& world, uint64_t framesRun) {
  if (framesRun == 0) return;
  const uint64_t frame = framesRun - 1;
  replay_.screen = world.pointer().screenSize;
  // Windowed frames have real lengths; a replay gives each frame the same.
  const double length = world.time().realDeltaTime;
  if (length != length_) {
    replay_.lengths.push_back({frame, length});
    length_ = length;
  }
  const platform::PointerState& s = world.pointer().state();
  auto add = [&](ReplayVerb verb) { replay_.events.push_back({frame, verb, s.position}); };
  // The sampled state, explained by the fewest events that sample to it: a release before a press
  // in one frame is the only way both show at once.
  if (s.released) add(ReplayVerb::Up);
  if (s.pressed) add(ReplayVerb::Down);
  if (!s.pressed && !s.released && s.position != lastPosition_) add(ReplayVerb::Move);
  lastPosition_ = s.position;
  replay_.endFrame = framesRun;
}

void ReplayRecorder::NoteReset(uint64_t frame) { replay_.events.push_back({frame, ReplayVerb::Reset, {0, 0}}); }

void AttachRecorder(platform::RuntimeOptions& run, ReplayRecorder& recorder) {
  Chain(run.afterFrame, [&recorder](platform::World& world, uint64_t frames) { recorder.AfterFrame(world, frames); });
}

}  // namespace trubelix::bot
