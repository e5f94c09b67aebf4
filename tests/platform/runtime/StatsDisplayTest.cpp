// The F3 frame-time panel: shown and hidden by Toggle, its text refreshed at most twice a second,
// kept across scene reloads, and never in the pointer's way.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/runtime/FrameStats.h"
#include "platform/runtime/StatsDisplay.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UISystem.h"

namespace platform {
namespace {

size_t Glyphs(World& w) {
  size_t n = 0;
  for (const UIDrawItem& it : w.Get<UISystem>().BuildDrawList(540, 960)) n += it.kind == UIDrawItem::Kind::Glyph;
  return n;
}

TEST(StatsDisplayTest, ToggleShowsTheRecentFrameTimesOverTheGame) {
  World w;
  w.MakeCurrent();
  w.pointer().screenSize = {540, 960};
  w.SetScene(0, [](World&) {});
  w.LoadSceneImmediately(0);
  FrameStats stats;
  for (int i = 0; i < 10; ++i) stats.Add(0.012, 1.0 / 60);
  StatsDisplay display(w);
  EXPECT_EQ(Glyphs(w), 0u);

  display.Toggle();
  display.Update(stats, 1.0);
  w.Frame(1.0 / 60);
  const size_t shown = Glyphs(w);
  EXPECT_GT(shown, 20u) << "p50 12.0 and the rest are drawn";
  EXPECT_TRUE(RaycastAll(w, {100, 60}).empty()) << "the panel is no pointer target";

  // Within half a second the text stays; after it, it changes.
  for (int i = 0; i < 10; ++i) stats.Add(0.125, 1.0 / 60);
  display.Update(stats, 1.2);
  w.Frame(1.0 / 60);
  EXPECT_EQ(Glyphs(w), shown);
  display.Update(stats, 1.6);
  w.Frame(1.0 / 60);
  EXPECT_NE(Glyphs(w), shown) << "p90 125.0 has more digits";

  w.LoadScene(0);
  w.Frame(1.0 / 60);
  w.Frame(1.0 / 60);
  EXPECT_GT(Glyphs(w), 0u) << "kept across a reload";
  display.Toggle();
  w.Frame(1.0 / 60);
  EXPECT_EQ(Glyphs(w), 0u);
}

}  // namespace
}  // namespace platform
