// Every ordered pair of the twenty course segments can be crossed: with the generator's two draws
// forced to the pair, the bot gets the gun past the start of the multiplier blocks in at least one
// of a few seeds (the seeds move the rivals and the barrel, which the gun may strike).
#include <gtest/gtest.h>

#include "app/bot/Autoplay.h"
#include "content/level/Course.h"
#include "e2e/E2eSupport.h"
#include "gun/GunController.h"
#include "level/LevelGenerator.h"

using namespace trubelix;

namespace {

constexpr float kBlocksZ = 43.0f;
constexpr uint64_t kSeeds[] = {1, 2, 3};
// A crossing takes 10 to 20 s of play; a gun that has not made it in 40 s is stuck or lost.
constexpr uint64_t kAttemptFrames = 2400;

// True when the gun got past z = 43 before the level ended or the attempt ran out.
bool Crosses(int first, int second, uint64_t seed) {
  e2e::HeadlessGame game(seed, e2e::PairScene(first, second));
  bot::AutoplayOptions o;
  o.levels = 1;
  o.wantedMultiplier = 1000;  // flies on over the first blocks instead of ending the level from afar
  bot::Autoplay bot(o);
  bool crossed = false;
  for (uint64_t f = 0; f < kAttemptFrames && !crossed && !bot.finished(); ++f) {
    bot.BeforeFrame(game.world(), f);
    game.world().Frame(1.0 / 60.0);
    bot.AfterFrame(game.world(), f + 1);
    if (auto* gun = game.world().FindObjectOfType<GunController>()) crossed = gun->transform().position().z > kBlocksZ;
  }
  return crossed;
}

TEST(PairScene, LaysTheTwoChosenSegments) {
  const auto segments = content::SegmentPrefabs();
  for (auto [a, b] : {std::pair{3, 17}, std::pair{11, 11}}) {
    e2e::HeadlessGame game(1, e2e::PairScene(a, b));
    std::vector<std::pair<std::string, float>> laid;
    for (const auto& root : game.world().roots())
      for (const auto* s : segments)
        if (root->name() == s->name) laid.emplace_back(root->name(), root->transform().position().z);
    ASSERT_EQ(laid.size(), 2u);
    EXPECT_EQ(laid[0], (std::pair{segments[size_t(a)]->name, 4.0f}));
    EXPECT_EQ(laid[1], (std::pair{segments[size_t(b)]->name, 21.0f}));
  }
}

class Crossability : public ::testing::TestWithParam<int> {};

TEST_P(Crossability, EveryPairStartingHereIsCrossed) {
  const int first = GetParam();
  const auto segments = content::SegmentPrefabs();
  ASSERT_EQ(segments.size(), 20u);
  std::string uncrossed;
  for (int second = 0; second < 20; ++second) {
    // Under the sanitizers one pair per first segment walks the same code.
    if (e2e::kSanitized && second != (first * 7 + 3) % 20) continue;
    bool crossed = false;
    for (uint64_t seed : kSeeds)
      if ((crossed = Crosses(first, second, seed))) break;
    if (!crossed) uncrossed += " " + segments[size_t(first)]->name + "+" + segments[size_t(second)]->name;
  }
  EXPECT_TRUE(uncrossed.empty()) << "never past the blocks' start:" << uncrossed;
}

INSTANTIATE_TEST_SUITE_P(First, Crossability, ::testing::Range(0, 20),
                         [](const auto& info) { return "Segment" + std::to_string(info.param); });

}  // namespace
