// Replays: the seed and every pointer event of a run by frame, written while it plays and played
// back later to the same result; the strict parser for replay files, which are outside input.
//
// The file is lines of text, one item per line, '\n' ends a line:
//   trubelix-replay 1              header, always the first line
//   seed <N>                       the world's random seed (decimal, 64-bit)
//   screen <W> <H>                 optional: the screen in pixels the positions refer to (540 960)
//   T <frame> <seconds>            optional: frame <frame> and those after it, until the next T line,
//                                  each lasted <seconds> real seconds (a plain decimal that reads
//                                  back as the same double); before the first T line a frame lasts
//                                  1/60 s
//   F <frame> down|up|move <x> <y> a pointer event fed before frame <frame> (0 = the run's first)
//   F <frame> reset                the bot gave up a level that ran out of frames (GameManager::Reset)
//   end <frames>                   optional, last: the run lasted this many frames
// Frames never go backwards; events of one frame keep their order; T lines name increasing frames.
// Nothing else is accepted: a bad line is refused with its number, and a file never names paths or
// commands. Files written before T lines existed read as before (every frame 1/60 s).
//
// Replays play headless, each frame as long as the file says. A headless recording (--headless
// --record) has 1/60 s frames and writes no T line; one recorded in the window writes the real
// length of every frame, so it too replays exactly.
//
// Limits keep the worst file that is accepted to seconds of work and a few MB of memory: at most
// kMaxReplayFrames frames (10 minutes at 60 frames per second), lasting kMaxReplaySeconds in all,
// kMaxReplayEvents events of which kMaxReplayResets resets, and a file of kMaxReplayFileBytes. A
// file over a limit is refused naming the line that crosses it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bot/Autoplay.h"
#include "platform/core/Math.h"

namespace platform {
class World;
struct RuntimeOptions;
}  // namespace platform

namespace trubelix::bot {

inline constexpr std::string_view kReplayHeader = "trubelix-replay 1";
/// A frame's length when the file gives none (the headless runtime's frame).
inline constexpr double kReplayFrameLength = 1.0 / 60.0;
/// Frames a replay may cover: event and T frames are below it, the end line at most it.
inline constexpr uint64_t kMaxReplayFrames = 36'000;
/// Real seconds all the frames a replay covers may last together (their game time is what costs).
inline constexpr double kMaxReplaySeconds = 600.0;
/// F lines in a file, and of them "reset" lines (each reloads the scene).
inline constexpr size_t kMaxReplayEvents = 80'000;
inline constexpr size_t kMaxReplayResets = 400;
inline constexpr float kMaxReplayCoordinate = 100'000.0f;
inline constexpr float kMaxReplayScreen = 8192.0f;  // pixels each way, whole numbers
inline constexpr size_t kMaxReplayLineLength = 256;
inline constexpr uintmax_t kMaxReplayFileBytes = 4u << 20;

enum class ReplayVerb { Down, Up, Move, Reset };

struct ReplayEvent {
  uint64_t frame = 0;
  ReplayVerb verb = ReplayVerb::Move;
  platform::Vec2 position{0, 0};  // unused by Reset

  bool operator==(const ReplayEvent&) const = default;
};

/// From `frame` on (until the next one), every frame lasts `seconds` real seconds.
struct FrameLength {
  uint64_t frame = 0;
  double seconds = kReplayFrameLength;

  bool operator==(const FrameLength&) const = default;
};

struct Replay {
  uint64_t seed = 0;
  platform::Vec2 screen{540, 960};
  std::vector<ReplayEvent> events;
  /// Changes of the frame length, by increasing frame; empty: every frame lasts kReplayFrameLength.
  std::vector<FrameLength> lengths;
  /// Frames the recorded run lasted, when the file says.
  std::optional<uint64_t> endFrame;

  bool operator==(const Replay&) const = default;
};

struct ReplayParse {
  bool ok = false;
  Replay replay;
  /// "line 3: unknown verb \"jump\" (expected down, up, move or reset)"; empty when ok.
  std::string error;
  /// The offending line (1-based), 0 when the file as a whole is wrong.
  int line = 0;
};

/// Parses the text of a replay file strictly (see the top of this file).
ReplayParse ParseReplay(std::string_view text);
/// Reads and parses a file; errors begin with the file's name.
ReplayParse LoadReplayFile(const std::filesystem::path& path);
/// The text of a replay file.
std::string FormatReplay(const Replay& replay);
/// Writes the file (atomically: a temporary beside it, then renamed). False with *error on failure.
bool SaveReplayFile(const std::filesystem::path& path, const Replay& replay, std::string* error = nullptr);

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
