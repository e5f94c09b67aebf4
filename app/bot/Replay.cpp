// Replay files: the strict parser, the writer, the recorder that reads the pointer each frame, and
// the player that feeds a replay back.
#include "app/bot/Replay.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "content/Scene0.h"
#include "game/GameManager.h"
#include "platform/core/CharConv.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Recording.h"

namespace trubelix::bot {

using platform::Vec2;

namespace {

// ---- parsing --------------------------------------------------------------------------------------

std::vector<std::string_view> SplitSpaces(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const size_t j = line.find(' ', i);
    const size_t end = j == std::string_view::npos ? line.size() : j;
    words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

bool ParseUnsigned(std::string_view word, uint64_t& out) {
  if (word.empty() || word.size() > 20) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size();
}

// A plain decimal number: optional '-', digits, optional '.' and digits. No exponents, no "nan",
// no "inf", no '+'.
bool ParseCoordinate(std::string_view word, float& out) {
  if (word.empty() || word.size() > 24) return false;
  size_t i = word[0] == '-' ? 1 : 0;
  bool digits = false, dot = false;
  for (; i < word.size(); ++i) {
    const char c = word[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  if (!digits || word.back() == '.' || word[word[0] == '-' ? 1 : 0] == '.') return false;
  const auto [ptr, ec] = platform::FromChars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(out) &&
         std::fabs(out) <= kMaxReplayCoordinate;
}

std::string Quoted(std::string_view word) {
  std::string out = "\"";
  for (char c : word.substr(0, 32)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (word.size() > 32) out += "...";
  return out + "\"";
}

struct Parser {
  ReplayParse result;
  int lineNo = 0;

  bool Fail(std::string message) {
    result.ok = false;
    result.line = lineNo;
    result.error = (lineNo > 0 ? "line " + std::to_string(lineNo) + ": " : std::string()) + message;
    return false;
  }

  bool EventLine(const std::vector<std::string_view>& w) {
    Replay& r = result.replay;
    if (w.size() < 3) return Fail("an event needs a frame and a verb: F <frame> down|up|move <x> <y>");
    uint64_t frame = 0;
    if (!ParseUnsigned(w[1], frame) || frame > kMaxReplayFrame)
      return Fail("bad frame number " + Quoted(w[1]) + " (a whole number from 0 to " +
                  std::to_string(kMaxReplayFrame) + ")");
    if (!r.events.empty() && frame < r.events.back().frame)
      return Fail("frame " + std::to_string(frame) + " goes backwards (after frame " +
                  std::to_string(r.events.back().frame) + ")");
    ReplayEvent e;
    e.frame = frame;
    if (w[2] == "reset") {
      if (w.size() != 3) return Fail("reset takes nothing after it");
      e.verb = ReplayVerb::Reset;
    } else {
      if (w[2] == "down")
        e.verb = ReplayVerb::Down;
      else if (w[2] == "up")
        e.verb = ReplayVerb::Up;
      else if (w[2] == "move")
        e.verb = ReplayVerb::Move;
      else
        return Fail("unknown verb " + Quoted(w[2]) + " (expected down, up, move or reset)");
      if (w.size() != 5) return Fail(std::string(w[2]) + " needs two coordinates: F <frame> " + std::string(w[2]) + " <x> <y>");
      if (!ParseCoordinate(w[3], e.position.x)) return Fail("x is not a number: " + Quoted(w[3]));
      if (!ParseCoordinate(w[4], e.position.y)) return Fail("y is not a number: " + Quoted(w[4]));
    }
    r.events.push_back(e);
    return true;
  }

  bool Line(std::string_view line, bool& seenSeed, bool& seenScreen, bool& seenEnd) {
    for (char c : line)
      if (c < 0x20 || c > 0x7e) return Fail("unexpected character (code " + std::to_string(int(uint8_t(c))) + ")");
    if (lineNo == 1) {
      if (line != kReplayHeader) return Fail("missing header: the first line must be \"" + std::string(kReplayHeader) + "\"");
      return true;
    }
    if (seenEnd) return Fail("nothing may follow the end line");
    const std::vector<std::string_view> w = SplitSpaces(line);
    if (w.empty()) return Fail("empty line");
    Replay& r = result.replay;
    if (w[0] == "seed") {
      if (seenSeed) return Fail("a second seed line");
      if (!r.events.empty() || seenScreen) return Fail("the seed line comes right after the header");
      if (w.size() != 2 || !ParseUnsigned(w[1], r.seed)) return Fail("bad seed (a whole number): seed <N>");
      seenSeed = true;
      return true;
    }
    if (!seenSeed) return Fail("missing seed line after the header (seed <N>)");
    if (w[0] == "screen") {
      if (seenScreen || !r.events.empty()) return Fail("the screen line comes once, before the events");
      auto side = [](std::string_view word, float& out) {
        uint64_t v = 0;
        if (!ParseUnsigned(word, v) || v < 1 || float(v) > kMaxReplayScreen) return false;
        out = float(v);
        return true;
      };
      if (w.size() != 3 || !side(w[1], r.screen.x) || !side(w[2], r.screen.y))
        return Fail("bad screen size (whole pixels from 1 to " + std::to_string(int(kMaxReplayScreen)) +
                    "): screen <width> <height>");
      seenScreen = true;
      return true;
    }
    if (w[0] == "F") return EventLine(w);
    if (w[0] == "end") {
      uint64_t frames = 0;
      if (w.size() != 2 || !ParseUnsigned(w[1], frames) || frames > kMaxReplayFrame + 1)
        return Fail("bad end line: end <frames>");
      if (!r.events.empty() && frames <= r.events.back().frame)
        return Fail("the end (" + std::to_string(frames) + " frames) comes before the last event");
      r.endFrame = frames;
      seenEnd = true;
      return true;
    }
    return Fail("unknown line " + Quoted(w[0]) + " (expected seed, screen, F or end)");
  }
};

std::string FormatNumber(float v) {
  // Positions are whole pixels from the runtimes; keep them short, and exact otherwise.
  if (v == std::floor(v) && std::fabs(v) < 1e7f) return std::to_string(int64_t(v));
  char buf[32];
  const auto [ptr, ec] = platform::ToCharsFixed(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

const char* VerbName(ReplayVerb v) {
  switch (v) {
    case ReplayVerb::Down: return "down";
    case ReplayVerb::Up: return "up";
    case ReplayVerb::Move: return "move";
    case ReplayVerb::Reset: return "reset";
  }
  return "move";
}

}  // namespace

ReplayParse ParseReplay(std::string_view text) {
  Parser p;
  p.result.ok = true;
  if (text.empty()) {
    p.Fail("empty file: missing header \"" + std::string(kReplayHeader) + "\"");
    return p.result;
  }
  bool seenSeed = false, seenScreen = false, seenEnd = false;
  size_t start = 0;
  while (start < text.size()) {
    ++p.lineNo;
    const size_t nl = text.find('\n', start);
    const size_t end = nl == std::string_view::npos ? text.size() : nl;
    const std::string_view line = text.substr(start, end - start);
    if (line.size() > kMaxReplayLineLength) {
      p.Fail("line too long (more than " + std::to_string(kMaxReplayLineLength) + " characters)");
      return p.result;
    }
    if (!p.Line(line, seenSeed, seenScreen, seenEnd)) return p.result;
    start = end + 1;
  }
  if (!seenSeed) {
    ++p.lineNo;
    p.Fail("missing seed line after the header (seed <N>)");
  }
  return p.result;
}

ReplayParse LoadReplayFile(const std::filesystem::path& path) {
  ReplayParse bad;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) {
    bad.error = path.string() + ": not a readable replay file";
    return bad;
  }
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxReplayFileBytes) {
    bad.error = path.string() + ": too large for a replay file";
    return bad;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    bad.error = path.string() + ": cannot be read";
    return bad;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ReplayParse parsed = ParseReplay(text.str());
  if (!parsed.ok) parsed.error = path.string() + ": " + parsed.error;
  return parsed;
}

std::string FormatReplay(const Replay& r) {
  std::string out = std::string(kReplayHeader) + "\nseed " + std::to_string(r.seed) + "\n";
  out += "screen " + FormatNumber(r.screen.x) + " " + FormatNumber(r.screen.y) + "\n";
  for (const ReplayEvent& e : r.events) {
    out += "F " + std::to_string(e.frame) + " " + VerbName(e.verb);
    if (e.verb != ReplayVerb::Reset) out += " " + FormatNumber(e.position.x) + " " + FormatNumber(e.position.y);
    out += "\n";
  }
  if (r.endFrame) out += "end " + std::to_string(*r.endFrame) + "\n";
  return out;
}

bool SaveReplayFile(const std::filesystem::path& path, const Replay& replay, std::string* error) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << FormatReplay(replay);
    out.flush();
    if (!out) {
      if (error) *error = "cannot write the replay file " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    if (error) *error = "cannot write the replay file " + path.string();
    return false;
  }
  return true;
}

// ---- recording ---------------------------------------------------------------------------------

ReplayRecorder::ReplayRecorder(uint64_t seed) {
  replay_.seed = seed;
  replay_.endFrame = 0;
}

void ReplayRecorder::AfterFrame(platform::World& world, uint64_t framesRun) {
  if (framesRun == 0) return;
  const uint64_t frame = framesRun - 1;
  replay_.screen = world.pointer().screenSize;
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
  auto after = run.afterFrame;
  run.afterFrame = [after, &recorder](platform::World& world, uint64_t frames) {
    if (after) after(world, frames);
    recorder.AfterFrame(world, frames);
  };
}

// ---- playing back --------------------------------------------------------------------------------

void ReplayPlayer::BeforeFrame(platform::World& world, uint64_t frame) {
  world.MakeCurrent();
  while (next_ < replay_.events.size() && replay_.events[next_].frame <= frame) {
    const ReplayEvent& e = replay_.events[next_++];
    switch (e.verb) {
      case ReplayVerb::Down: world.pointer().Down(e.position); break;
      case ReplayVerb::Up: world.pointer().Up(e.position); break;
      case ReplayVerb::Move: world.pointer().Move(e.position); break;
      case ReplayVerb::Reset:
        if (auto* gm = world.FindObjectOfType<GameManager>()) gm->Reset();
        break;
    }
  }
}

int RunReplay(platform::World& world, const Replay& replay, platform::RuntimeOptions run, FILE* out,
              std::string* error, uint64_t levelFrameCap) {
  ReplayPlayer player(replay);
  LevelTracker tracker(levelFrameCap, [out](const LevelRecord& r) {
    if (!out) return;
    std::fputs((FormatRecord(r) + "\n").c_str(), out);
    std::fflush(out);
  });
  run.fixedFrameTime = 1.0 / 60.0;
  run.width = int(replay.screen.x);
  run.height = int(replay.screen.y);
  uint64_t framesRun = 0;
  auto before = run.beforeFrame;
  run.beforeFrame = [before, &player](platform::World& w, uint64_t frame) {
    if (before) before(w, frame);
    player.BeforeFrame(w, frame);
  };
  auto after = run.afterFrame;
  run.afterFrame = [after, &tracker, &framesRun](platform::World& w, uint64_t frames) {
    if (after) after(w, frames);
    tracker.AfterFrame(w);
    framesRun = frames;
  };
  if (replay.endFrame) {
    // The recorded run's last frame delivered the quit; so does this one's.
    run.maxFrames = std::max<uint64_t>(*replay.endFrame, 1);
  } else {
    auto stop = run.shouldStop;
    run.shouldStop = [stop, &player, &tracker](platform::World& w) {
      return (stop && stop(w)) || (player.exhausted() && tracker.levelOver());
    };
  }
  return platform::RunHeadless(world, run, error);
}

int PlayReplayFile(const std::filesystem::path& file, const std::filesystem::path& prefsPath,
                   platform::RuntimeOptions run, FILE* out, FILE* err) {
  const ReplayParse parsed = LoadReplayFile(file);
  if (!parsed.ok) {
    if (err) std::fprintf(err, "trubelix: bad replay: %s\n", parsed.error.c_str());
    return 2;
  }
  platform::WorldOptions worldOptions;
  worldOptions.seed = parsed.replay.seed;
  platform::World world(worldOptions);
  world.SetPrefs(prefsPath.empty() ? platform::MakeMemoryPrefStore() : platform::OpenSqlitePrefStore(prefsPath));
  const platform::RecordingServices services = platform::MakeRecordingServices();
  world.services() = services.services;
  world.SetScene(0, content::BuildScene0);
  world.LoadSceneImmediately(0);
  std::string error;
  const int rc = RunReplay(world, parsed.replay, std::move(run), out, &error);
  if (rc != 0 && err) std::fprintf(err, "trubelix: %s\n", error.c_str());
  return rc;
}

}  // namespace trubelix::bot
