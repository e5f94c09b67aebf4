// Same seed and same input, same run: the gun's path and the results repeat exactly; a recorded run
// replays to the same records; and the replay touches only the store it is given.
#include <gtest/gtest.h>

#include "app/bot/Autoplay.h"
#include "app/bot/Replay.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "game/ResetStatics.h"
#include "gun/GunController.h"
#include "platform/prefs/PrefStore.h"
#include "platform/runtime/Runtime.h"

using namespace trubelix;

namespace {

struct PlayedRun {
  std::vector<platform::Vec3> gunPath;  // the gun's position every 10 frames
  std::vector<bot::LevelRecord> records;
  int32_t coin = 0;
};

PlayedRun Play(uint64_t seed, int levels) {
  e2e::HeadlessGame game(seed);
  bot::AutoplayOptions o;
  o.levels = levels;
  bot::Autoplay bot(o);
  PlayedRun run;
  e2e::RunBot(game.world(), bot, 20000, [&](uint64_t frames) {
    if (frames % 10 != 0) return;
    auto* gun = game.world().FindObjectOfType<GunController>();
    run.gunPath.push_back(gun ? gun->transform().position() : platform::Vec3(1e9f));
  });
  run.records = bot.records();
  run.coin = GameManager::Coin;
  return run;
}

TEST(Determinism, SameSeedAndInputGiveTheSameFlightAndResults) {
  const PlayedRun a = Play(11, 2);
  const PlayedRun b = Play(11, 2);
  ASSERT_EQ(a.records.size(), 2u);
  EXPECT_EQ(a.records, b.records);
  EXPECT_EQ(a.coin, b.coin);
  ASSERT_EQ(a.gunPath.size(), b.gunPath.size());
  for (size_t i = 0; i < a.gunPath.size(); ++i)
    ASSERT_EQ(a.gunPath[i], b.gunPath[i]) << "the paths part after " << (i + 1) * 10 << " frames";
  // The seed matters: another one lays another course, so the run differs somewhere.
  const PlayedRun c = Play(12, 1);
  const size_t n = std::min(a.gunPath.size(), c.gunPath.size());
  EXPECT_TRUE(c.records[0] != a.records[0] ||
              !std::equal(c.gunPath.begin(), c.gunPath.begin() + long(n), a.gunPath.begin()));
}

TEST(Determinism, ScriptedPressesRepeatExactly) {
  // A fixed press pattern (no bot): the start control, then a press every 23 frames.
  auto fly = [](uint64_t seed) {
    e2e::HeadlessGame game(seed);
    game.harness().Frames(2);
    const auto start = bot::ControlCentre(game.world(), "StartButton");
    EXPECT_TRUE(start.has_value());
    if (start) game.harness().Tap(*start);
    std::vector<platform::Vec3> path;
    for (int i = 0; i < 600; ++i) {
      if (i % 23 == 0) game.harness().PointerDown({270, 480});
      if (i % 23 == 1) game.harness().PointerUp();
      game.harness().Frames(1);
      if (auto* gun = game.world().FindObjectOfType<GunController>()) path.push_back(gun->transform().position());
    }
    return path;
  };
  const auto a = fly(5), b = fly(5);
  ASSERT_EQ(a.size(), 600u);
  EXPECT_EQ(a, b);
}

TEST(Replay, ARecordedRunReplaysToTheSameRecords) {
  e2e::TempDir dir;
  const auto file = dir.path() / "run.replay";
  constexpr uint64_t kSeed = 21;
  std::vector<std::string> played, replayed;
  bot::Replay written;
  {
    e2e::HeadlessGame game(kSeed);
    bot::ReplayRecorder recorder(kSeed);
    bot::AutoplayOptions o;
    o.levels = 2;
    e2e::CapturedFile out;
    std::string error;
    ASSERT_EQ(bot::RunAutoplay(game.world(), o, platform::RuntimeOptions{}, out.get(), &error, &recorder), 0) << error;
    played = out.Lines();
    ASSERT_TRUE(recorder.Save(file, &error)) << error;
    written = recorder.replay();
  }
  ASSERT_EQ(played.size(), 2u);
  const bot::ReplayParse parsed = bot::LoadReplayFile(file);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.replay, written);
  EXPECT_EQ(parsed.replay.seed, kSeed);
  {
    e2e::HeadlessGame game(parsed.replay.seed);
    e2e::CapturedFile out;
    std::string error;
    ASSERT_EQ(bot::RunReplay(game.world(), parsed.replay, platform::RuntimeOptions{}, out.get(), &error), 0) << error;
    replayed = out.Lines();
  }
  EXPECT_EQ(replayed, played);
  // The replay was fed, not ignored: the same file with its presses taken out plays differently.
  bot::Replay idle = parsed.replay;
  std::erase_if(idle.events, [](const bot::ReplayEvent& e) { return e.frame > 200; });
  e2e::HeadlessGame game(kSeed);
  e2e::CapturedFile out;
  ASSERT_EQ(bot::RunReplay(game.world(), idle, platform::RuntimeOptions{}, out.get()), 0);
  EXPECT_NE(out.Lines(), played);
}

// A run whose frames have uneven real lengths, as in a window: the recording keeps every length
// and the headless replay gives each frame the same, so the flight and the records repeat exactly.
TEST(Replay, ARunWithUnevenFramesReplaysExactly) {
  constexpr uint64_t kSeed = 33;
  // Frame lengths from 12.5 to 22.4 ms, with a stall now and then (one longer than the world's
  // 1/3 s cap on a frame's game time).
  auto uneven = [](uint64_t frame) {
    if (frame % 500 == 499) return frame % 1000 == 999 ? 0.4 : 0.05;
    return 0.0125 + double((frame * 7919) % 100) / 10000.0;
  };
  struct Flight {
    std::vector<platform::Vec3> gun;
    std::vector<double> times;
  };
  auto watch = [](Flight& flight) {
    return [&flight](platform::World& w, uint64_t) {
      auto* gun = w.FindObjectOfType<GunController>();
      flight.gun.push_back(gun ? gun->transform().position() : platform::Vec3(1e9f));
      flight.times.push_back(w.time().time);
    };
  };
  e2e::TempDir dir;
  const auto file = dir.path() / "window.replay";
  Flight played, replayed, flat;
  std::vector<std::string> playedLines;
  {
    e2e::HeadlessGame game(kSeed);
    bot::ReplayRecorder recorder(kSeed);
    bot::AutoplayOptions o;
    o.levels = 2;
    platform::RuntimeOptions run;
    run.frameLength = uneven;
    run.afterFrame = watch(played);
    e2e::CapturedFile out;
    std::string error;
    ASSERT_EQ(bot::RunAutoplay(game.world(), o, run, out.get(), &error, &recorder), 0) << error;
    playedLines = out.Lines();
    ASSERT_TRUE(recorder.Save(file, &error)) << error;
  }
  ASSERT_EQ(playedLines.size(), 2u);
  const bot::ReplayParse parsed = bot::LoadReplayFile(file);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  ASSERT_FALSE(parsed.replay.lengths.empty());
  EXPECT_EQ(parsed.replay.lengths.front().frame, 0u);
  EXPECT_EQ(parsed.replay.lengths.front().seconds, uneven(0));
  auto replay = [&](const bot::Replay& r, Flight& flight) {
    e2e::HeadlessGame game(r.seed);
    platform::RuntimeOptions run;
    run.afterFrame = watch(flight);
    e2e::CapturedFile out;
    std::string error;
    EXPECT_EQ(bot::RunReplay(game.world(), r, run, out.get(), &error), 0) << error;
    return out.Lines();
  };
  EXPECT_EQ(replay(parsed.replay, replayed), playedLines);
  ASSERT_EQ(replayed.gun.size(), played.gun.size());
  for (size_t i = 0; i < played.gun.size(); ++i) {
    ASSERT_EQ(replayed.times[i], played.times[i]) << "the clocks part at frame " << i;
    ASSERT_EQ(replayed.gun[i], played.gun[i]) << "the flights part at frame " << i;
  }
  // The lengths matter: the same input at 1/60 s a frame flies otherwise.
  bot::Replay sixtieths = parsed.replay;
  sixtieths.lengths.clear();
  replay(sixtieths, flat);
  const size_t n = std::min(flat.gun.size(), played.gun.size());
  EXPECT_FALSE(std::equal(flat.gun.begin(), flat.gun.begin() + long(n), played.gun.begin()));
}

TEST(Replay, AGivenUpLevelIsRecordedAndReplayed) {
  // A cap far too short for any level: each is given up (a "reset" line), and the replay does the same.
  constexpr uint64_t kSeed = 4;
  bot::Replay recorded;
  std::vector<bot::LevelRecord> played;
  {
    e2e::HeadlessGame game(kSeed);
    bot::ReplayRecorder recorder(kSeed);
    bot::AutoplayOptions o;
    o.levels = 3;
    o.levelFrameCap = 120;
    bot::Autoplay bot(o);
    bot.SetRecorder(&recorder);
    e2e::RunBot(game.world(), bot, 2000, [&](uint64_t frames) { recorder.AfterFrame(game.world(), frames); });
    ASSERT_TRUE(bot.finished());
    played = bot.records();
    recorded = recorder.replay();
  }
  for (const bot::LevelRecord& r : played) {
    EXPECT_FALSE(r.win);
    EXPECT_EQ(r.frames, 120u);
    EXPECT_EQ(r.level, 0) << "a level given up is retried";
  }
  // The last level is not restarted: the bot is done with it.
  EXPECT_EQ(std::count_if(recorded.events.begin(), recorded.events.end(),
                          [](const bot::ReplayEvent& e) { return e.verb == bot::ReplayVerb::Reset; }),
            2);
  e2e::HeadlessGame game(kSeed);
  bot::ReplayPlayer player(recorded);
  bot::LevelTracker tracker(120);
  for (uint64_t f = 0; f < *recorded.endFrame; ++f) {
    player.BeforeFrame(game.world(), f);
    game.world().Frame(1.0 / 60.0);
    tracker.AfterFrame(game.world());
  }
  EXPECT_EQ(tracker.records(), played);
}

TEST(Replay, TheReplayModeTouchesOnlyTheStoreItIsGiven) {
  constexpr uint64_t kSeed = 8;
  e2e::TempDir dir;
  const auto file = dir.path() / "one.replay";
  std::vector<std::string> played;
  {
    e2e::HeadlessGame game(kSeed);
    bot::ReplayRecorder recorder(kSeed);
    bot::AutoplayOptions o;
    o.levels = 1;
    e2e::CapturedFile out;
    ASSERT_EQ(bot::RunAutoplay(game.world(), o, platform::RuntimeOptions{}, out.get(), nullptr, &recorder), 0);
    played = out.Lines();
    ASSERT_TRUE(recorder.Save(file));
  }
  ASSERT_EQ(played.size(), 1u);

  // No --prefs: the user's data folder (here a fresh HOME) gets nothing.
  const auto home = dir.path() / "home";
  std::filesystem::create_directories(home);
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string oldXdgValue = oldXdg ? oldXdg : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ResetAllGameStatics();
  e2e::CapturedFile out, err;
  const int rc = bot::PlayReplayFile(file, {}, platform::RuntimeOptions{}, out.get(), err.get());
  setenv("HOME", oldHome.c_str(), 1);
  if (oldXdg)
    setenv("XDG_DATA_HOME", oldXdgValue.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(rc, 0) << (err.Lines().empty() ? "" : err.Lines()[0]);
  EXPECT_EQ(out.Lines(), played);
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "the replay wrote into the data folder";

  // --prefs: the progress goes to that store.
  ResetAllGameStatics();
  const auto storePath = dir.path() / "prefs.sqlite3";
  e2e::CapturedFile out2;
  ASSERT_EQ(bot::PlayReplayFile(file, storePath, platform::RuntimeOptions{}, out2.get(), nullptr), 0);
  EXPECT_EQ(out2.Lines(), played);
  auto store = platform::OpenSqlitePrefStore(storePath);
  EXPECT_TRUE(store->HasKey("coin"));
  EXPECT_EQ(store->GetInt("level"), played[0].find("\"win\"") != std::string::npos ? 1 : 0);
  ResetAllGameStatics();
}

TEST(Replay, TheReplayModeRefusesABadFileBeforeItRuns) {
  e2e::TempDir dir;
  const auto file = dir.path() / "bad.replay";
  std::ofstream(file) << "trubelix-replay 1\nseed 1\nF 4 down 1 1\nF 2 up 1 1\n";
  e2e::CapturedFile out, err;
  EXPECT_EQ(bot::PlayReplayFile(file, dir.path() / "prefs.sqlite3", platform::RuntimeOptions{}, out.get(), err.get()),
            2);
  EXPECT_TRUE(out.Lines().empty());
  ASSERT_EQ(err.Lines().size(), 1u);
  EXPECT_NE(err.Lines()[0].find("bad.replay: line 4:"), std::string::npos) << err.Lines()[0];
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.sqlite3")) << "a refused replay opens no store";
}

}  // namespace
