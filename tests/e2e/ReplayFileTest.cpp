// Replay files: the strict parser refuses bad files naming the line, and a written file reads back
// as the same replay.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/bot/ReplayFile.h"
#include "e2e/E2eSupport.h"

using namespace trubelix;
using bot::ParseReplay;

namespace {

struct BadFile {
  const char* what;
  const char* text;
  int line;              // the line the error must name
  const char* mentions;  // a fragment the message must hold
};

const BadFile kBadFiles[] = {
    {"missing header", "seed 4\nF 0 down 10 10\n", 1, "header"},
    {"wrong header version", "trubelix-replay 2\nseed 4\n", 1, "header"},
    {"empty file", "", 0, "header"},
    {"missing seed", "trubelix-replay 1\nF 0 down 10 10\n", 2, "seed"},
    {"seed not a number", "trubelix-replay 1\nseed four\n", 2, "seed"},
    {"negative frame", "trubelix-replay 1\nseed 4\nF -1 down 10 10\n", 3, "frame"},
    {"frame with letters", "trubelix-replay 1\nseed 4\nF 1x down 10 10\n", 3, "frame"},
    {"frame too large", "trubelix-replay 1\nseed 4\nF 99999999999999999999 down 1 1\n", 3, "frame"},
    {"unknown verb", "trubelix-replay 1\nseed 4\nF 0 down 10 10\nF 2 jump 10 10\n", 4, "verb"},
    {"x not a number", "trubelix-replay 1\nseed 4\nF 0 down ten 10\n", 3, "x"},
    {"y not a number", "trubelix-replay 1\nseed 4\nF 0 move 10 1e3\n", 3, "y"},
    {"coordinate nan", "trubelix-replay 1\nseed 4\nF 0 move nan 10\n", 3, "x"},
    {"coordinate too far", "trubelix-replay 1\nseed 4\nF 0 move 10 1000000\n", 3, "y"},
    {"coordinates missing", "trubelix-replay 1\nseed 4\nF 0 down 10\n", 3, "coordinates"},
    {"extra word", "trubelix-replay 1\nseed 4\nF 0 up 10 10 10\n", 3, "coordinates"},
    {"frames going backwards", "trubelix-replay 1\nseed 4\nF 5 down 1 1\nF 6 up 1 1\nF 3 down 1 1\n", 5, "backwards"},
    {"unknown line", "trubelix-replay 1\nseed 4\nexec /bin/sh\n", 3, "unknown line"},
    {"screen too large", "trubelix-replay 1\nseed 4\nscreen 100000 960\n", 3, "screen"},
    {"screen not whole", "trubelix-replay 1\nseed 4\nscreen 540.5 960\n", 3, "screen"},
    {"blank line", "trubelix-replay 1\nseed 4\n\nF 0 down 1 1\n", 3, "empty"},
    {"carriage return", "trubelix-replay 1\r\nseed 4\n", 1, "character"},
    {"events after the end", "trubelix-replay 1\nseed 4\nF 1 down 1 1\nend 5\nF 6 up 1 1\n", 5, "end"},
    {"end before the last event", "trubelix-replay 1\nseed 4\nF 9 down 1 1\nend 5\n", 4, "end"},
    {"length without seconds", "trubelix-replay 1\nseed 4\nT 0\n", 3, "T <frame> <seconds>"},
    {"length negative", "trubelix-replay 1\nseed 4\nT 0 -0.01\n", 3, "frame length"},
    {"length with an exponent", "trubelix-replay 1\nseed 4\nT 0 1e-2\n", 3, "frame length"},
    {"length not a number", "trubelix-replay 1\nseed 4\nT 0 inf\n", 3, "frame length"},
    {"length over the whole limit", "trubelix-replay 1\nseed 4\nT 0 600.5\n", 3, "frame length"},
    {"length twice for a frame", "trubelix-replay 1\nseed 4\nT 3 0.02\nT 3 0.03\n", 4, "second frame length"},
    {"length going backwards", "trubelix-replay 1\nseed 4\nF 5 down 1 1\nT 2 0.02\n", 4, "backwards"},
    {"event before a length", "trubelix-replay 1\nseed 4\nT 5 0.02\nF 2 down 1 1\n", 4, "backwards"},
    {"length after the end", "trubelix-replay 1\nseed 4\nend 5\nT 6 0.02\n", 4, "end"},
};

// GoogleTest finds this by its name and uses it to show the parameter in its output, in place of a
// dump of the struct's bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class BadReplayFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadReplayFile, IsRefusedNamingTheLine) {
  const BadFile& c = GetParam();
  const bot::ReplayParse parsed = ParseReplay(c.text);
  EXPECT_FALSE(parsed.ok) << c.what;
  EXPECT_EQ(parsed.line, c.line) << c.what << ": " << parsed.error;
  // The empty file's message need not name a line, so for it only the line field and the fragment
  // are compared.
  if (c.line > 0) {
    EXPECT_NE(parsed.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << parsed.error;
  }
  EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << c.what << ": " << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(Table, BadReplayFile, ::testing::ValuesIn(kBadFiles), [](const auto& info) {
  std::string name;
  // Test names may hold only letters, digits and underscores, so "x not a number" becomes
  // "x_not_a_number". Two rows that turn into the same name would clash. The cast keeps negative
  // chars away from isalnum, for which they are undefined.
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
  return name;
});

// The limits on the work a file may ask for, each at its threshold (accepted) and one step past it
// (refused, naming the line that crosses it).
struct LimitCase {
  const char* what;
  // A string with its own storage, as these texts are put together at run time from the limits.
  std::string text;
  bool ok;
  int line;              // when refused
  const char* mentions;  // when refused
};

std::string Header() { return "trubelix-replay 1\nseed 4\n"; }
/// `n` events, alternating presses and releases, three a frame from 0 (or all on frame 0).
std::string Events(size_t n, bool oneFrame = false) {
  std::string out;
  // Four events come out as down, up and down on frame 0, then up on frame 1. Frame numbers never
  // fall, so the count is the only thing that can be refused.
  for (size_t i = 0; i < n; ++i)
    out += "F " + std::to_string(oneFrame ? 0 : i / 3) + (i % 2 ? " up 1 1\n" : " down 1 1\n");
  return out;
}
// One reset per frame, with rising frame numbers, so that the count of resets is what gets tested.
std::string Resets(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += "F " + std::to_string(i) + " reset\n";
  return out;
}

std::vector<LimitCase> LimitCases() {
  // Frames count from 0, so the last one allowed is the limit less one. An end line holds a number
  // of frames and may equal the limit itself, which is why both values are needed.
  const std::string last = std::to_string(bot::kMaxReplayFrames - 1);
  const std::string all = std::to_string(bot::kMaxReplayFrames);
  const std::string over = std::to_string(bot::kMaxReplayFrames + 1);
  return {
      {"last frame event", Header() + "F " + last + " down 1 1\n", true, 0, ""},
      {"event past the last frame", Header() + "F " + all + " down 1 1\n", false, 3, "frame"},
      {"end at the frame limit", Header() + "end " + all + "\n", true, 0, ""},
      {"end past the frame limit", Header() + "end " + over + "\n", false, 3, "frames a replay may cover"},
      {"length on the last frame", Header() + "T " + last + " 0.01\n", true, 0, ""},
      {"length past the last frame", Header() + "T " + all + " 0.01\n", false, 3, "frame"},
      {"events at the limit", Header() + Events(bot::kMaxReplayEvents), true, 0, ""},
      {"one event too many", Header() + Events(bot::kMaxReplayEvents + 1), false, int(bot::kMaxReplayEvents) + 3,
       "events"},
      {"too many events in one frame", Header() + Events(bot::kMaxReplayEvents + 1, true), false,
       int(bot::kMaxReplayEvents) + 3, "events"},
      {"resets at the limit", Header() + Resets(bot::kMaxReplayResets), true, 0, ""},
      {"one reset too many", Header() + Resets(bot::kMaxReplayResets + 1), false, int(bot::kMaxReplayResets) + 3,
       "resets"},
      // 0.5 s frames: 1200 of them last the whole 600 s.
      {"lasting the whole time", Header() + "T 0 0.5\nend 1200\n", true, 0, ""},
      {"lasting one frame longer", Header() + "T 0 0.5\nend 1201\n", false, 4, "600 s"},
      {"long stretch closed by a length", Header() + "T 0 0.5\nT 1201 0.01\nend 1300\n", false, 4, "600 s"},
      {"long without an end line", Header() + "T 0 0.5\nF 1200 down 1 1\n", false, 4, "600 s"},
      {"sixtieths for every frame", Header() + "end " + all + "\n", true, 0, ""},
  };
}

class ReplayLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReplayLimit, HoldsAtTheThresholdAndRefusesPastIt) {
  const LimitCase& c = GetParam();
  const bot::ReplayParse parsed = ParseReplay(c.text);
  // For an accepted text the row's line and fragment have no meaning, so the test stops here.
  if (c.ok) {
    EXPECT_TRUE(parsed.ok) << c.what << ": " << parsed.error;
    return;
  }
  EXPECT_FALSE(parsed.ok) << c.what;
  EXPECT_EQ(parsed.line, c.line) << c.what << ": " << parsed.error;
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // message begins with the line. ParseReplay is given no file name to put in front.
  EXPECT_EQ(parsed.error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << parsed.error;
  EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << c.what << ": " << parsed.error;
}

// Names are made by the same rule as for the table of bad files, so the descriptions here must
// also stay distinct once their spaces are replaced.
INSTANTIATE_TEST_SUITE_P(Table, ReplayLimit, ::testing::ValuesIn(LimitCases()), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
  return name;
});

TEST(ReplayFile, AFileOverTheSizeLimitIsRefusedUnread) {
  e2e::TempDir dir;
  const auto path = dir.path() / "big.replay";
  {
    // The inner block closes the stream before the file is loaded; otherwise the last bytes could
    // still be waiting in its buffer.
    std::ofstream out(path, std::ios::binary);
    out << Header();
    // Each padding line is 201 bytes with its newline, so the file ends up just past the limit.
    const std::string pad(200, '#');
    while (out.tellp() <= std::streamoff(bot::kMaxReplayFileBytes)) out << pad << "\n";
  }
  const bot::ReplayParse parsed = bot::LoadReplayFile(path);
  EXPECT_FALSE(parsed.ok);
  EXPECT_NE(parsed.error.find("too large"), std::string::npos) << parsed.error;
  EXPECT_EQ(parsed.error.rfind(path.string(), 0), 0u) << parsed.error;
}

TEST(ReplayFile, ALongLineIsRefusedBeforeItIsRead) {
  // The number would be refused for its value too, so the fragment "too long" is what shows that
  // the length of the line, here 411 characters, was caught first.
  const std::string text = "trubelix-replay 1\nseed 4\nF 0 down 1 " + std::string(400, '1') + "\n";
  const bot::ReplayParse parsed = ParseReplay(text);
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.line, 3);
  EXPECT_NE(parsed.error.find("too long"), std::string::npos);
}

TEST(ReplayFile, WrittenFileReadsBackTheSame) {
  bot::Replay r;
  // The largest 64-bit value, which would not survive a detour through a signed integer or a
  // double.
  r.seed = 18446744073709551615ull;
  r.screen = {720, 1280};
  // Two events share frame 3 and must keep their order. Negative and fractional positions are
  // included, and the reset has position zero because its line in the file carries no coordinates.
  r.events = {{0, bot::ReplayVerb::Move, {0, 0}},      {3, bot::ReplayVerb::Down, {270, 480}},
              {3, bot::ReplayVerb::Up, {270.5f, 480}}, {4, bot::ReplayVerb::Down, {-2.25f, 1000.75f}},
              {90, bot::ReplayVerb::Reset, {0, 0}},    {91, bot::ReplayVerb::Up, {1, 2}}};
  // Frame lengths read back as the very same doubles, also between events and after the last.
  r.lengths = {{0, 1.0 / 60.0},    {3, 0.1 + 0.2}, {4, 1.0 / 3.0}, {50, 0.0123456789012345},
               {100, 0.000000001}, {101, 0.0},     {119, 2.5}};
  // The end lies after the last event and the last length, as the parser demands. With each length
  // held until the next, the whole replay lasts about 18.8 s, well within the 600 s limit.
  r.endFrame = 120;
  // The lengths are compared as exact doubles, so the writer must give enough digits: 0.1 + 0.2 is
  // not the same double as 0.3. It must also write 0.000000001 in plain decimals, as the parser
  // refuses exponents.
  const bot::ReplayParse parsed = ParseReplay(bot::FormatReplay(r));
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.replay, r);
  // The optional lines may be left out.
  const bot::ReplayParse minimal = ParseReplay("trubelix-replay 1\nseed 7\nF 2 down 3 4\n");
  ASSERT_TRUE(minimal.ok) << minimal.error;
  EXPECT_EQ(minimal.replay.seed, 7u);
  // Without an end line the field stays empty; it is not filled in from the last event.
  EXPECT_FALSE(minimal.replay.endFrame.has_value());
  ASSERT_EQ(minimal.replay.events.size(), 1u);
  EXPECT_EQ(minimal.replay.events[0], (bot::ReplayEvent{2, bot::ReplayVerb::Down, {3, 4}}));
}

TEST(ReplayFile, FileErrorsNameTheFileAndTheLine) {
  e2e::TempDir dir;
  const auto path = dir.path() / "bad.replay";
  // The temporary stream is destroyed at the end of this statement, which writes the file out and
  // closes it before it is loaded.
  std::ofstream(path) << "trubelix-replay 1\nseed 1\nF 0 hover 1 1\n";
  const bot::ReplayParse parsed = bot::LoadReplayFile(path);
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.error.rfind(path.string() + ": line 3:", 0), 0u) << parsed.error;

  const bot::ReplayParse missing = bot::LoadReplayFile(dir.path() / "absent.replay");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("absent.replay"), std::string::npos);
  // On Linux a folder can be opened for reading and fails only at the read, so a successful open
  // alone does not prove that there is a file.
  const bot::ReplayParse folder = bot::LoadReplayFile(dir.path());
  EXPECT_FALSE(folder.ok) << "a folder is no replay file";

  // Only the seed is set, so this also shows that a replay without events can be saved and loaded.
  bot::Replay r;
  r.seed = 3;
  ASSERT_TRUE(bot::SaveReplayFile(dir.path() / "good.replay", r));
  const bot::ReplayParse good = bot::LoadReplayFile(dir.path() / "good.replay");
  ASSERT_TRUE(good.ok) << good.error;
  EXPECT_EQ(good.replay.seed, 3u);
  std::string error;
  // The parent folders do not exist, so the save must fail and give a reason. The error argument
  // may be left out, as in the save above.
  EXPECT_FALSE(bot::SaveReplayFile(dir.path() / "no" / "such" / "folder.replay", r, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
