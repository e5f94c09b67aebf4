// The rewards on screen: on a payout the coins fly to the counter and its lit copy counts up from
// the old total to the new one; a win and a purchase throw confetti; everything clears away.
#include <gtest/gtest.h>

#include <set>

#include "app/bot/Autoplay.h"
#include "content/ui/Celebration.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "platform/ui/Text.h"
#include "ui/SuffixFormat.h"

using namespace trubelix;

namespace {

int CountNamed(platform::World& world, std::string_view name) {
  int n = 0;
  world.ForEachObject([&](platform::GameObject& o) { n += o.name() == name; });
  return n;
}

TEST(Celebration, PayoutFliesCoinsAndCountsUpThenClears) {
  e2e::HeadlessGame game(2);
  game.StopRecording();
  platform::World& world = game.world();
  bot::AutoplayOptions o;
  o.levels = 1;
  bot::Autoplay player(o);
  e2e::RunBot(world, player, bot::kDefaultLevelFrameCap + 10);
  ASSERT_TRUE(player.finished());
  ASSERT_TRUE(player.records()[0].win);
  ASSERT_GT(player.records()[0].coinsPaid, 0);
  auto* show = world.FindObjectOfType<content::Celebration>();
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->flying(), content::Celebration::kCoins) << "the payout frame sent the coins";
  EXPECT_GT(show->confetti(), 0) << "the win threw confetti";
  EXPECT_TRUE(show->counting());
  std::set<std::string> shown;
  for (int f = 0; f < 240; ++f) {
    world.Frame(1.0 / 60.0);
    if (show->counterText) shown.insert(show->counterText->text);
  }
  const std::string total = FormatSuffix(GameManager::Coin);
  EXPECT_TRUE(shown.count("0")) << "counts from the old total";
  EXPECT_TRUE(shown.count(total)) << "to the new one";
  EXPECT_GT(shown.size(), 3u) << "through the numbers between";
  EXPECT_FALSE(show->counting());
  EXPECT_FALSE(show->counter->activeSelf()) << "the lit counter is hidden again";
  EXPECT_EQ(show->flying() + show->confetti(), 0);
  EXPECT_EQ(CountNamed(world, "FlyingCoin") + CountNamed(world, "Confetti"), 0) << "no pieces left behind";

  // A purchase: the coins drop and the counter throws confetti.
  GameManager::Coin = 2'000'000;
  world.Frame(1.0 / 60.0);
  world.FindObjectOfType<GameManager>()->SelectOrBuyShotgun();
  world.Frame(1.0 / 60.0);
  ASSERT_LT(GameManager::Coin, 2'000'000) << "the shotgun was bought";
  EXPECT_GT(show->confetti(), 0);
}

}  // namespace
