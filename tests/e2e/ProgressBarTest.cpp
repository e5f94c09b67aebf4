// The level's progress bar fills as the gun travels to the multiplier blocks and never goes back.
#include <gtest/gtest.h>

#include "app/bot/Autoplay.h"
#include "content/ui/Ui.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "platform/ui/UIRect.h"

using namespace trubelix;

namespace {

TEST(ProgressBar, FillsFromStartToTheBlocksAndNeverShrinks) {
  e2e::HeadlessGame game(4);
  game.StopRecording();
  bot::AutoplayOptions o;
  o.levels = 1;
  bot::Autoplay player(o);
  platform::World& world = game.world();
  // A `first` of -1 means that no width has been read yet, and with `last` at 0 the first reading
  // cannot count as shrinking.
  float last = 0, first = -1;
  bool shrank = false;
  e2e::RunBot(world, player, bot::kDefaultLevelFrameCap + 10, [&](uint64_t) {
    if (!GameManager::GameIsStart) return;
    platform::GameObject* fill = nullptr;
    world.ForEachObject([&](platform::GameObject& g) {
      // The parent's name is compared as well, since "Fill" alone could match another bar.
      if (!fill && g.name() == "Fill" && g.parent() && g.parent()->name() == content::names::kProgressBar) fill = &g;
    });
    ASSERT_NE(fill, nullptr);
    // A hidden bar is not read, so `last` keeps the final width that was visible.
    if (!fill->activeInHierarchy()) return;
    const float w = fill->GetComponent<platform::UIRect>()->sizeDelta.x;
    if (first < 0) first = w;
    shrank = shrank || w < last;
    last = w;
  });
  ASSERT_TRUE(player.finished());
  // Only a won level shows that the gun got as far as the blocks; the final width, which must pass
  // 515.1, means nothing otherwise.
  ASSERT_TRUE(player.records()[0].win);
  EXPECT_FALSE(shrank);
  EXPECT_LT(first, 60.0f) << "starts nearly empty";
  EXPECT_GT(last, 0.85f * 606) << "nearly full at the blocks";
}

}  // namespace
