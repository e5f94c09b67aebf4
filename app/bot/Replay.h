// Replays played back: the player that feeds a replay's events before their frames, and the
// --replay run that plays a file headless to the same result as the recorded run.
//
// Replays play headless, each frame as long as the file says. A headless recording (--headless
// --record) has 1/60 s frames and writes no T line; one recorded in the window writes the real
// length of every frame, so it too replays exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/bot/LevelTracker.h"
#include "app/bot/ReplayFile.h"
#include "app/bot/ReplayRecorder.h"

namespace platform {
class World;
struct RuntimeOptions;
}  // namespace platform

namespace trubelix::bot {

/// Plays a replay's events back: before each frame, the events of that frame go to world.pointer()
/// (and "reset" to GameManager::Reset()).
class ReplayPlayer {
 public:
  explicit ReplayPlayer(const Replay& replay) : replay_(replay) {}
  void BeforeFrame(platform::World& world, uint64_t frame);
  /// Every event has been fed.
  bool exhausted() const { return next_ >= replay_.events.size(); }

 private:
  const Replay& replay_;
  size_t next_ = 0;
};

/// The --replay run: the world must have been made with replay.seed (WorldOptions::seed), on a fresh
/// store, with scene 0 loaded, like the recorded run; runs headless, each frame as long as the replay
/// says (1/60 s unless it has T lines), feeds the events, and writes one
/// JSON line per level to `out` like --autoplay. Stops after replay.endFrame frames, or, without one,
/// when the events are spent and the level in play has its record. Returns 0, or 1 with *error.
int RunReplay(platform::World& world, const Replay& replay, platform::RuntimeOptions run, FILE* out,
              std::string* error = nullptr, uint64_t levelFrameCap = kDefaultLevelFrameCap);

/// The whole --replay mode of the app: reads `file` (a bad file: a message naming it and the line
/// goes to `err`, and 2 is returned before anything runs), makes a world seeded from it on a memory
/// store (or the store at `prefsPath` when that is not empty) with recording outside services (no
/// analytics, notification or vibration reaches the outside), builds scene 0, plays the replay
/// headless and writes one JSON line per level to `out`. Returns 0, or 1 when the run failed.
int PlayReplayFile(const std::filesystem::path& file, const std::filesystem::path& prefsPath,
                   platform::RuntimeOptions run, FILE* out, FILE* err);

}  // namespace trubelix::bot
