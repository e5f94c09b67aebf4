// The bot plays the real scene 0: it wins levels over a few seeds, and every line it writes is one
// record with exactly the agreed fields, consistent with the game's payout and level numbers.
#include <gtest/gtest.h>

#include <regex>

#include "app/bot/Autoplay.h"
#include "app/bot/FrameHooks.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "game/Tags.h"
#include "platform/runtime/Runtime.h"

using namespace trubelix;

namespace {

struct ParsedLine {
  int level;
  bool win;
  int multiplier, kills;
  int64_t coins;
  int presses;
  uint64_t frames;
};

// The whole line, fields in this order and nothing else.
const std::regex kRecordLine(
    R"re(^\{"level":(\d+),"result":"(win|lose)","multiplier":(\d+),"kills":(\d+),"coins_paid":(\d+),)re"
    R"re("presses":(\d+),"frames":(\d+)\}$)re");

std::optional<ParsedLine> Parse(const std::string& line) {
  std::smatch m;
  if (!std::regex_match(line, m, kRecordLine)) return std::nullopt;
  return ParsedLine{std::stoi(m[1]),  m[2] == "win",   std::stoi(m[3]),  std::stoi(m[4]),
                    std::stoll(m[5]), std::stoi(m[6]), std::stoull(m[7])};
}

TEST(Autoplay, WinsLevelsOverAFewSeedsAndWritesOneRecordPerLevel) {
  int wins = 0, levels = 0;
  for (uint64_t seed : {1, 2, 3}) {
    e2e::HeadlessGame game(seed);
    bot::AutoplayOptions o;
    o.levels = 3;
    e2e::CapturedFile out;
    bot::Autoplay writer(o, out.get());
    e2e::RunBot(game.world(), writer, 30000);
    ASSERT_TRUE(writer.finished()) << "seed " << seed;
    const std::vector<std::string> lines = out.Lines();
    ASSERT_EQ(lines.size(), 3u) << "seed " << seed;
    int expectedLevel = 0;
    int64_t paid = 0;
    int presses = 0;
    for (const std::string& line : lines) {
      const auto r = Parse(line);
      ASSERT_TRUE(r.has_value()) << "not a record line: " << line;
      ++levels;
      EXPECT_EQ(r->level, expectedLevel) << line;
      if (r->win) {
        ++wins;
        ++expectedLevel;  // a win advances the level; a loss retries it
        EXPECT_TRUE(std::any_of(kMultiplierBlocks.begin(), kMultiplierBlocks.end(), [&](const MultiplierBlock& b) {
          return b.multiplier == r->multiplier;
        })) << line;
        // The payout: the level's kills at the starting reward (100 + 100 each) times the block.
        EXPECT_EQ(r->coins, int64_t(r->multiplier) * r->kills * 200) << line;
        EXPECT_GT(r->presses, 0) << line;
      } else {
        EXPECT_EQ(r->multiplier, 0) << line;
        EXPECT_EQ(r->coins, 0) << line;
      }
      EXPECT_LE(r->kills, 4) << line;
      EXPECT_LE(r->frames, bot::kDefaultLevelFrameCap) << line;
      paid += r->coins;
      presses += r->presses;
    }
    EXPECT_EQ(GameManager::Coin, paid) << "the coin total is the sum of the payouts";
    EXPECT_EQ(presses, writer.presses()) << "every press of the bot in play missed the controls and was counted";
  }
  EXPECT_GE(wins, levels / 2) << wins << " wins in " << levels << " levels";
}

TEST(Autoplay, TheRunStopsRightAfterTheLastRecord) {
  e2e::HeadlessGame game(6);
  bot::AutoplayOptions o;
  o.levels = 2;
  e2e::CapturedFile out;
  bot::Autoplay bot(o, out.get());
  platform::RuntimeOptions run;
  bot::AttachAutoplay(run, bot);
  uint64_t frames = 0, lastRecordAt = 0;
  bot::Chain(run.afterFrame, [&](platform::World&, uint64_t n) {
    if (bot.records().size() == 2 && lastRecordAt == 0) lastRecordAt = n;
    frames = n;
  });
  std::string error;
  ASSERT_EQ(platform::RunHeadless(game.world(), run, &error), 0) << error;
  EXPECT_EQ(out.Lines().size(), 2u);
  // One frame more delivers the quit.
  EXPECT_EQ(frames, lastRecordAt + 1);
  EXPECT_TRUE(game.world().quitRequested());
}

TEST(Autoplay, SettlesForTheFirstBlockWhenAskedTo) {
  e2e::HeadlessGame game(2);
  bot::AutoplayOptions o;
  o.levels = 2;
  o.wantedMultiplier = 2;
  bot::Autoplay bot(o);
  e2e::RunBot(game.world(), bot, 20000);
  ASSERT_EQ(bot.records().size(), 2u);
  for (const bot::LevelRecord& r : bot.records())
    if (r.win) { EXPECT_EQ(r.multiplier, 2) << bot::FormatRecord(r); }
}

}  // namespace
