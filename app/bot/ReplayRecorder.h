// The replay recorder: turns the pointer each frame samples into the events of a replay, whoever
// drove it (the bot, a person at the window, a script).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/bot/ReplayFile.h"
#include "platform/core/Math.h"

namespace platform {
class World;
struct RuntimeOptions;
}  // namespace platform

namespace trubelix::bot {

/// Records a run: after every frame it writes down the pointer events that explain the state the
/// frame sampled (a press, a release, a move), so that feeding them back before the same frames gives
/// the game the same pointer, whoever drove it: the bot, a person at the window, or a script; and
/// the frame's real length whenever it differs from the one before (windowed runs).
class ReplayRecorder {
 public:
  explicit ReplayRecorder(uint64_t seed);

  /// After the frame: framesRun = frames run so far, so the frame just run is framesRun - 1.
  void AfterFrame(platform::World& world, uint64_t framesRun);
  /// A forced restart before frame `frame` (the bot's frame cap).
  void NoteReset(uint64_t frame);
  /// The replay so far, with endFrame = frames recorded.
  const Replay& replay() const { return replay_; }
  bool Save(const std::filesystem::path& path, std::string* error = nullptr) const {
    return SaveReplayFile(path, replay_, error);
  }

 private:
  Replay replay_;
  platform::Vec2 lastPosition_{0, 0};
  double length_ = kReplayFrameLength;
};

/// Adds the recorder to the hooks of `run` (after the hooks already there).
void AttachRecorder(platform::RuntimeOptions& run, ReplayRecorder& recorder);

}  // namespace trubelix::bot
