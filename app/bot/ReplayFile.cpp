// The replay file format: the strict parser, the writer, and the file's reading and writing.
#include "app/bot/ReplayFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/CharConv.h"
#include "platform/core/SafeFile.h"

namespace trubelix::bot {

namespace {

// ---- parsing --------------------------------------------------------------------------------------

std::vector<std::string_view> SplitSpaces(std::string_view line) {
  // The words are views into the line and live only as long as its text. Runs of spaces and spaces
  // at either end give no empty words: "F  12 down " yields F, 12 and down, and a line of spaces
  // yields nothing.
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

// The largest 64-bit value, 18446744073709551615, has 20 digits, hence the length limit; a larger
// number of 20 digits passes it and is refused by from_chars as out of range. Leading zeros are
// accepted, so "007" is 7.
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
  // Refuses "-", "5.", ".5" and "-.5". The test for digits must come first: for a lone "-" the
  // last test would read past the end of the word.
  if (!digits || word.back() == '.' || word[word[0] == '-' ? 1 : 0] == '.') return false;
  const auto [ptr, ec] = platform::FromChars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(out) &&
         std::fabs(out) <= kMaxReplayCoordinate;
}

// A frame length: a plain decimal without sign or exponent, read as the nearest double (the writer
// gives the shortest text that reads back as the same double).
bool ParseSeconds(std::string_view word, double& out) {
  // Longer than a coordinate may be, since a double needs more digits to read back exactly: 1/60
  // is 0.016666666666666666, already 20 characters.
  if (word.empty() || word.size() > 40) return false;
  bool digits = false, dot = false;
  for (char c : word) {
    if (c >= '0' && c <= '9')
      digits = true;
    else if (c == '.' && !dot)
      dot = true;
    else
      return false;
  }
  if (!digits || word.front() == '.' || word.back() == '.') return false;
  const auto [ptr, ec] = platform::FromChars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(out) && out >= 0 &&
         out <= kMaxReplaySeconds;
}

// Makes a word from the file fit for an error message: at most 32 characters of it, with "..."
// after a cut, and "?" for anything outside printable ASCII.
std::string Quoted(std::string_view word) {
  std::string out = "\"";
  for (char c : word.substr(0, 32)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (word.size() > 32) out += "...";
  return out + "\"";
}

// The state carried from line to line. ParseReplay sets lineNo and hands over one line at a time;
// the first method to return false ends the parse, with the error already in result.
struct Parser {
  ReplayParse result;
  int lineNo = 0;
  // The frames covered so far and how long they lasted: the open stretch runs from lengthFrom at
  // length seconds a frame.
  uint64_t lastFrame = 0;  // the latest frame named by an F or T line
  // Tells "frame 0 was named" from "no frame yet", as lastFrame is 0 in both cases.
  bool anyFrame = false;
  size_t resets = 0;
  double seconds = 0;
  uint64_t lengthFrom = 0;
  double length = kReplayFrameLength;

  /// Adds the frames from lengthFrom up to `until` (excluded) to the running total.
  bool CloseStretch(uint64_t until) {
    // The subtraction is unsigned, so `until` must not lie before lengthFrom; the order checks in
    // Frame and on the end line see to that. Example: "T 60 0.5" closes frames 0 to 59 at 1/60 s,
    // adding 1 s, and "end 100" then adds 40 frames of 0.5 s, for 21 s in all.
    seconds += length * double(until - lengthFrom);
    lengthFrom = until;
    if (seconds > kMaxReplaySeconds)
      return Fail("the frames up to here last more than the " + std::to_string(int(kMaxReplaySeconds)) +
                  " s a replay may last in all");
    return true;
  }

  /// A frame number of an F or T line: in range and not before the latest one.
  bool Frame(std::string_view word, uint64_t& frame) {
    // An equal frame passes the order check below, because several events may share one. A frame
    // that passes becomes the latest at once, before the rest of its line is checked.
    if (!ParseUnsigned(word, frame) || frame >= kMaxReplayFrames)
      return Fail("bad frame number " + Quoted(word) + " (a whole number from 0 to " +
                  std::to_string(kMaxReplayFrames - 1) + ")");
    if (anyFrame && frame < lastFrame)
      return Fail("frame " + std::to_string(frame) + " goes backwards (after frame " + std::to_string(lastFrame) + ")");
    lastFrame = frame;
    anyFrame = true;
    return true;
  }

  bool LengthLine(const std::vector<std::string_view>& w) {
    Replay& r = result.replay;
    if (w.size() != 3) return Fail("a frame length needs a frame and seconds: T <frame> <seconds>");
    uint64_t frame = 0;
    if (!Frame(w[1], frame)) return false;
    // Stricter than Frame, which lets a frame repeat: "T 5" may follow an event of frame 5, but
    // not another "T 5".
    if (!r.lengths.empty() && frame <= r.lengths.back().frame)
      return Fail("a second frame length for frame " + std::to_string(frame));
    double len = 0;
    if (!ParseSeconds(w[2], len))
      return Fail("bad frame length " + Quoted(w[2]) + " (plain decimal seconds from 0 to " +
                  std::to_string(int(kMaxReplaySeconds)) + ")");
    // The old stretch must be closed before length changes, or the frames behind this line would
    // be counted at the new length.
    if (!CloseStretch(frame)) return false;
    length = len;
    r.lengths.push_back({frame, len});
    return true;
  }

  bool Fail(std::string message) {
    result.ok = false;
    result.line = lineNo;
    result.error = (lineNo > 0 ? "line " + std::to_string(lineNo) + ": " : std::string()) + message;
    return false;
  }

  bool EventLine(const std::vector<std::string_view>& w) {
    Replay& r = result.replay;
    if (w.size() < 3) return Fail("an event needs a frame and a verb: F <frame> down|up|move <x> <y>");
    // Tested before the event is added, so the list never grows past the limit.
    if (r.events.size() >= kMaxReplayEvents)
      return Fail("more than " + std::to_string(kMaxReplayEvents) + " events, the most a replay may hold");
    uint64_t frame = 0;
    if (!Frame(w[1], frame)) return false;
    ReplayEvent e;
    e.frame = frame;
    if (w[2] == "reset") {
      if (w.size() != 3) return Fail("reset takes nothing after it");
      // Counted before the comparison: 400 resets pass and the 401st is refused. A reset also
      // counts as an event.
      if (++resets > kMaxReplayResets)
        return Fail("more than " + std::to_string(kMaxReplayResets) + " resets, the most a replay may hold");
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
      // The word count is checked after the verb, so a misspelt verb is named as such and not
      // reported as missing coordinates.
      if (w.size() != 5)
        return Fail(std::string(w[2]) + " needs two coordinates: F <frame> " + std::string(w[2]) + " <x> <y>");
      if (!ParseCoordinate(w[3], e.position.x)) return Fail("x is not a number: " + Quoted(w[3]));
      if (!ParseCoordinate(w[4], e.position.y)) return Fail("y is not a number: " + Quoted(w[4]));
    }
    r.events.push_back(e);
    return true;
  }

  bool Line(std::string_view line, bool& seenSeed, bool& seenScreen, bool& seenEnd) {
    // Where char is signed, bytes from 0x80 up are negative and fall under the first test; where
    // it is unsigned, the second catches them. Tabs are refused too, and so is the carriage return
    // of Windows line endings, reported as code 13.
    for (char c : line)
      if (c < 0x20 || c > 0x7e) return Fail("unexpected character (code " + std::to_string(int(uint8_t(c))) + ")");
    if (lineNo == 1) {
      if (line != kReplayHeader)
        return Fail("missing header: the first line must be \"" + std::string(kReplayHeader) + "\"");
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
    // From here on the seed is known to be there, so no screen, F, T or end line can come before
    // it.
    if (!seenSeed) return Fail("missing seed line after the header (seed <N>)");
    if (w[0] == "screen") {
      if (seenScreen || !r.events.empty()) return Fail("the screen line comes once, before the events");
      // Takes whole numbers only; up to 8192 a float holds them exactly. The output is written
      // only when the word is accepted.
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
    if (w[0] == "T") return LengthLine(w);
    if (w[0] == "end") {
      uint64_t frames = 0;
      if (w.size() != 2 || !ParseUnsigned(w[1], frames)) return Fail("bad end line: end <frames>");
      if (frames > kMaxReplayFrames)
        return Fail("the end (" + std::to_string(frames) + " frames) is past the " + std::to_string(kMaxReplayFrames) +
                    " frames a replay may cover");
      // The end is a count while frames are numbered from 0, so a file whose latest frame is 119
      // needs at least "end 120". T lines count here as well as events.
      if (anyFrame && frames <= lastFrame)
        return Fail("the end (" + std::to_string(frames) + " frames) comes before the last event");
      // Adds the last stretch, which no T line closes, so that the limit on total seconds covers
      // the whole run.
      if (!CloseStretch(frames)) return false;
      r.endFrame = frames;
      seenEnd = true;
      return true;
    }
    return Fail("unknown line " + Quoted(w[0]) + " (expected seed, screen, T, F or end)");
  }
};

// Gives 3 as "3" and leaves 3.5 to the decimal form. The bound keeps the cast to int64_t in range.
std::string FormatNumber(float v) {
  // Positions are whole pixels from the runtimes; keep them short, and exact otherwise.
  if (v == std::floor(v) && std::fabs(v) < 1e7f) return std::to_string(int64_t(v));
  char buf[32];
  const auto [ptr, ec] = platform::ToCharsFixed(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

// Fixed notation, because ParseSeconds refuses exponents: a very short frame must be written as
// 0.00001 and not as 1e-05.
std::string FormatSeconds(double v) {
  char buf[64];
  const auto [ptr, ec] = platform::ToCharsFixed(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

// These words must stay the ones EventLine accepts, or saved replays will not load.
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
  // lineNo is still 0 here, so the error speaks of the file as a whole.
  if (text.empty()) {
    p.Fail("empty file: missing header \"" + std::string(kReplayHeader) + "\"");
    return p.result;
  }
  bool seenSeed = false, seenScreen = false, seenEnd = false;
  size_t start = 0;
  // A newline ends a line and does not start another: "end 10" reads the same with or without one
  // after it. A second newline does make an empty line, which is refused.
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
  // Only a file with nothing but the header gets here, as Line refuses any other second line that
  // is not the seed. The line number moves on to 2, where the seed should have been.
  if (!seenSeed) {
    ++p.lineNo;
    p.Fail("missing seed line after the header (seed <N>)");
    return p.result;
  }
  // Without an end line the run covers the frames up to the last one named (and then finishes
  // the level in play, which the bot's level frame cap bounds).
  if (!seenEnd && p.anyFrame && !p.CloseStretch(p.lastFrame + 1)) return p.result;
  return p.result;
}

ReplayParse LoadReplayFile(const std::filesystem::path& path) {
  ReplayParse bad;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Directories, pipes and devices are turned away before the file is opened; opening a pipe could
  // wait forever for a writer.
  if (ec || !std::filesystem::is_regular_file(status)) {
    bad.error = path.string() + ": not a readable replay file";
    return bad;
  }
  // The size is checked before reading, so an oversized file is not pulled into memory first.
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxReplayFileBytes) {
    bad.error = path.string() + ": too large for a replay file (more than " +
                std::to_string(kMaxReplayFileBytes >> 20) + " MiB)";
    return bad;
  }
  // Binary mode keeps the bytes as they are on every platform, so the parser's character check
  // sees them unchanged.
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
  // Lengths and events by frame; a frame's length comes before its events.
  size_t l = 0;
  // Merges two lists that must each be in frame order already; nothing is sorted here, and the
  // parser refuses frames that go backwards. Lengths at frames 0 and 10 with events at 4 and 10
  // come out as T 0, F 4, T 10, F 10.
  for (const ReplayEvent& e : r.events) {
    for (; l < r.lengths.size() && r.lengths[l].frame <= e.frame; ++l)
      out += "T " + std::to_string(r.lengths[l].frame) + " " + FormatSeconds(r.lengths[l].seconds) + "\n";
    out += "F " + std::to_string(e.frame) + " " + VerbName(e.verb);
    if (e.verb != ReplayVerb::Reset) out += " " + FormatNumber(e.position.x) + " " + FormatNumber(e.position.y);
    out += "\n";
  }
  // Length changes after the last event still have to be written. The end line follows them,
  // because the parser accepts nothing after it.
  for (; l < r.lengths.size(); ++l)
    out += "T " + std::to_string(r.lengths[l].frame) + " " + FormatSeconds(r.lengths[l].seconds) + "\n";
  if (r.endFrame) out += "end " + std::to_string(*r.endFrame) + "\n";
  return out;
}

bool SaveReplayFile(const std::filesystem::path& path, const Replay& replay, std::string* error) {
  return platform::WriteFileAtomically(path, FormatReplay(replay), error);
}

}  // namespace trubelix::bot
