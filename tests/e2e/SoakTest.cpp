// A long headless autoplay: level after level, the process's memory stays put, the scene does not
// pile up objects across reloads, and nothing is logged as a warning or an error.
//
// 100 levels here (about half a minute; 12 under the sanitizers); TRUBELIX_SOAK_LEVELS=500 runs the
// long soak, as does `trubelix --headless --autoplay --levels 500` of the app.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/bot/Autoplay.h"
#include "e2e/E2eSupport.h"
#include "platform/core/Log.h"

using namespace trubelix;

namespace {

int SoakLevels() {
  const char* v = std::getenv("TRUBELIX_SOAK_LEVELS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : e2e::kSanitized ? 12 : 100;
}

TEST(Soak, LevelAfterLevelMemoryAndTheSceneStayPutAndNothingWarns) {
  const int levels = SoakLevels();
  constexpr int kWarmUpLevels = 5;
  // Bullet, the allocator and the content caches settle in the first levels; after them the bound
  // allows 4 MB of noise and 8 kB per level, so a leak of 20 kB per level shows over a hundred.
  const size_t growthBound = (4u << 20) + size_t(levels) * (8u << 10);

  e2e::HeadlessGame game(77);
  game.StopRecording();
  platform::LogCapture log;
  bot::AutoplayOptions o;
  o.levels = levels;
  bot::Autoplay bot(o);
  size_t rssAfterWarmUp = 0;
  size_t fewestObjects = SIZE_MAX, mostObjects = 0;
  int loads = game.world().sceneLoads();
  auto countObjects = [&] {
    size_t n = 0;
    game.world().ForEachObject([&](platform::GameObject&) { ++n; });
    return n;
  };
  e2e::RunBot(game.world(), bot, uint64_t(levels) * (bot::kDefaultLevelFrameCap + 200), [&](uint64_t) {
    if (game.world().sceneLoads() == loads) return;
    // Just reloaded: the new scene as built, before its first frame.
    loads = game.world().sceneLoads();
    if (int(bot.records().size()) == kWarmUpLevels) rssAfterWarmUp = e2e::ResidentBytes();
    if (int(bot.records().size()) >= kWarmUpLevels) {
      const size_t n = countObjects();
      fewestObjects = std::min(fewestObjects, n);
      mostObjects = std::max(mostObjects, n);
    }
  });
  ASSERT_EQ(int(bot.records().size()), levels);
  const size_t rssAtEnd = e2e::ResidentBytes();
  ASSERT_GT(rssAfterWarmUp, 0u);
  // (The sanitizer's quarantine keeps freed memory resident: no bound there; its leak check runs.)
  if (!e2e::kSanitized) {
    EXPECT_LT(rssAtEnd, rssAfterWarmUp + growthBound)
        << "resident memory grew from " << (rssAfterWarmUp >> 20) << " MB to " << (rssAtEnd >> 20) << " MB";
  }
  // Every fresh scene holds the same kinds of things; only the course's pieces differ in number.
  EXPECT_LT(mostObjects - fewestObjects, fewestObjects / 4)
      << "objects in a fresh scene: " << fewestObjects << " to " << mostObjects;

  int wins = 0;
  for (const bot::LevelRecord& r : bot.records()) wins += r.win;
  EXPECT_GT(wins, levels / 2);
  std::vector<std::string> problems = log.Texts(platform::LogLevel::Warning);
  for (const std::string& e : log.Texts(platform::LogLevel::Error)) problems.push_back(e);
  EXPECT_TRUE(problems.empty()) << problems.size() << " warnings and errors, the first: " << problems.front();
  RecordProperty("levels", levels);
  RecordProperty("wins", wins);
  RecordProperty("rss_growth_kb", int((int64_t(rssAtEnd) - int64_t(rssAfterWarmUp)) / 1024));
}

}  // namespace
