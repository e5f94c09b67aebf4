// The level tracker: turns a run of scene 0 (the bot's, a replay's or a person's) into one record,
// and one JSON line, per level.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class World;
}  // namespace platform

namespace trubelix::bot {

/// What one level came to. Written as
/// {"level":0,"result":"win","multiplier":5,"kills":3,"coins_paid":3000,"presses":12,"frames":900}.
struct LevelRecord {
  int level = 0;          // LevelGenerator::Level when the level was loaded (0 = "Level 1")
  bool win = false;       // a qualified shot struck a multiplier block
  int multiplier = 0;     // the block's value; 0 after a loss
  int kills = 0;          // rivals killed in the level (RivalCoinInLevel / (KillReward + 100))
  int64_t coinsPaid = 0;  // coins added to the total by the level's payout; 0 after a loss
  int presses = 0;        // presses in play that were not over a control
  uint64_t frames = 0;    // frames from the scene load to the end (or to the cap)

  bool operator==(const LevelRecord&) const = default;
};

/// One JSON object on one line, the fields in the order above, no newline.
std::string FormatRecord(const LevelRecord& record);

/// Frames of play a level may take before it counts as lost: 60 s at 60 frames per second.
inline constexpr uint64_t kDefaultLevelFrameCap = 3600;

/// Watches a running scene 0 and writes one record per level: a level begins at a scene load and
/// ends when GameManager::GameIsEnd is set (win when XScore was set by the payout, else lose), or
/// when the frame cap runs out first (lose). Reads the game's class-wide state only; never acts.
class LevelTracker {
 public:
  using Sink = std::function<void(const LevelRecord&)>;
  explicit LevelTracker(uint64_t levelFrameCap = kDefaultLevelFrameCap, Sink sink = nullptr);

  /// Call after every frame of the run.
  void AfterFrame(platform::World& world);

  /// The current level has its record (ended or capped) and waits for the next scene load.
  bool levelOver() const { return over_; }
  /// The current level ran out of frames without an end (the record says lose).
  bool capped() const { return capped_; }
  /// Frames of the current level so far.
  uint64_t levelFrames() const { return frames_; }
  const std::vector<LevelRecord>& records() const { return records_; }

 private:
  void BeginLevel(platform::World& world);
  void Finish(bool capped);

  uint64_t cap_;
  Sink sink_;
  std::vector<LevelRecord> records_;
  bool begun_ = false;
  int sceneLoads_ = -1;
  bool over_ = false;
  bool capped_ = false;
  uint64_t frames_ = 0;
  int level_ = 0;
  int64_t coinAtStart_ = 0;
  int presses_ = 0;
};

}  // namespace trubelix::bot
