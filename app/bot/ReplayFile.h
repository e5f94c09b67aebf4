// The replay file format: the seed and every pointer event of a run by frame, and the frame
// lengths. Parsing and formatting are pure functions of text; loading and saving add the file.
// Replay files are outside input, so the parser is strict.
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
// Limits keep the worst file that is accepted to seconds of work and a few MB of memory: at most
// kMaxReplayFrames frames (10 minutes at 60 frames per second), lasting kMaxReplaySeconds in all,
// kMaxReplayEvents events of which kMaxReplayResets resets, and a file of kMaxReplayFileBytes. A
// file over a limit is refused naming the line that crosses it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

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

}  // namespace trubelix::bot
