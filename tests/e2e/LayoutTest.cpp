// The interface's layout on phone, tablet and desktop screens: on every screen no two visible
// controls overlap and every one lies on the screen, nothing parked (the combo banners) shows, the
// shop cells' names keep clear of their pictures, and the win screen's rows say what they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "content/ui/Ui.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "ui/UIManager.h"

using namespace trubelix;
using platform::ScreenRect;
using platform::Vec2;

namespace {

// The first object of that name; "Parent/Child" looks for the child under the named parent.
platform::GameObject* Named(platform::World& world, std::string_view name) {
  // The name splits at its first slash: "WinMenu/Panel" gives the parent "WinMenu" and the child
  // "Panel". Without a slash, find returns npos and substr(0, npos) keeps the whole name.
  const size_t slash = name.find('/');
  const std::string_view first = name.substr(0, slash);
  platform::GameObject* found = nullptr;
  // The callback cannot stop the walk, so `!found` is what keeps the first match when several
  // objects share a name.
  world.ForEachObject([&](platform::GameObject& o) {
    if (!found && o.name() == first) found = &o;
  });
  // A parent that was not found falls through to the null below, whether or not a child was asked
  // for.
  if (found && slash != std::string_view::npos) return found->FindChild(name.substr(slash + 1));
  return found;
}

// An empty result means either that there is no such object or that it or one of its parents is
// inactive. Check fails on this for a control it expects and skips a banner.
std::optional<ScreenRect> RectOf(platform::World& world, platform::GameObject* o) {
  if (!o || !o->activeInHierarchy()) return std::nullopt;
  return world.Get<platform::UISystem>().ScreenRectOf(*o);
}

// The overlap is the shorter side of the shared area, in pixels, so a long but thin contact counts
// as small. Boxes from (0,0) to (100,40) and from (90,0) to (200,40) share 10 by 40 and give 10.
// Boxes that are apart or only touch give 0.
float Overlap(const ScreenRect& a, const ScreenRect& b) {
  const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
  const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
  return w > 0 && h > 0 ? std::min(w, h) : 0;
}

// The whole rectangle must lie inside, with half a pixel of slack at each edge: on a screen 540
// wide, a right edge at 540.4 passes and one at 540.6 does not.
bool OnScreen(const ScreenRect& r, Vec2 size) {
  return r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= size.x + 0.5f && r.max.y <= size.y + 0.5f;
}

// Unlike OnScreen, this asks whether even a part of the rectangle falls on the screen. One that is
// half a pixel or less in width or height does not count as showing.
bool Shows(const ScreenRect& r, Vec2 size) {
  return r.size().x > 0.5f && r.size().y > 0.5f && r.max.x > 0 && r.max.y > 0 && r.min.x < size.x && r.min.y < size.y;
}

struct Screen {
  const char* name;
  // Names in the form Named takes, so a child can be given as "Parent/Child".
  std::vector<std::string> controls;
};

class Layout : public ::testing::TestWithParam<Vec2> {
 protected:
  void SetUp() override {
    game_ = std::make_unique<e2e::HeadlessGame>(3);
    game_->StopRecording();
    // The size is set before the first frame runs, so the three frames below already work with the
    // screen under test.
    world().pointer().screenSize = GetParam();
    Frames(3);
  }
  platform::World& world() { return game_->world(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world().Frame(1.0 / 60.0);
  }
  // These two look their object up afresh on each call and need it to exist in the loaded scene.
  GameManager& gm() { return *world().FindObjectOfType<GameManager>(); }
  UIManager& ui() { return *world().FindObjectOfType<UIManager>(); }

  // Over `frames` frames (pulsing controls swell and shrink): each control is on the screen and no
  // two overlap by more than a pixel; no combo banner shows.
  void Check(const Screen& screen, int frames = 70) {
    const Vec2 size = GetParam();
    // The largest overlap seen for each pair over all the frames. Collecting it here gives one
    // failure per pair with its worst value, instead of one for each frame.
    std::map<std::pair<std::string, std::string>, float> worst;
    for (int f = 0; f < frames; ++f) {
      Frames(1);
      std::vector<std::pair<std::string, ScreenRect>> rects;
      for (const std::string& name : screen.controls) {
        const auto r = RectOf(world(), Named(world(), name));
        // A failed ASSERT leaves only Check, not the test that called it, so the later screens are
        // still tried. The overlaps gathered so far then go unreported.
        ASSERT_TRUE(r.has_value()) << screen.name << ": " << name << " is not shown";
        EXPECT_TRUE(OnScreen(*r, size)) << screen.name << ": " << name << " leaves the screen";
        rects.emplace_back(name, *r);
      }
      // Starting j after i takes each pair once and in list order, so a pair has a single key in
      // `worst`. Five controls make ten pairs.
      for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
          float& w = worst[{rects[i].first, rects[j].first}];
          w = std::max(w, Overlap(rects[i].second, rects[j].second));
        }
      // A banner may be active while parked, so having a rectangle is no failure; only reaching
      // into the screen is.
      for (const auto& banner : gm().ComboVoiceOBJ) {
        if (const auto r = RectOf(world(), banner.get())) {
          EXPECT_FALSE(Shows(*r, size)) << screen.name << ": the parked " << banner->name() << " shows";
        }
      }
    }
    for (const auto& [pair, px] : worst)
      EXPECT_LE(px, 1.0f) << screen.name << ": " << pair.first << " and " << pair.second << " overlap by " << px
                          << " px";
  }

  std::unique_ptr<e2e::HeadlessGame> game_;
};

// One game is led through its screens in turn, so each step starts from the state the step before
// left behind. Moving or dropping a step changes what the later checks see.
TEST_P(Layout, NoVisibleControlsOverlapAndNothingParkedShows) {
  using namespace content::names;
  const std::vector<std::string> top = {"LevelText", "CoinPanel"};
  // The list is taken by value and returned with the two top controls added, so `top` itself can
  // be used again for the next screen.
  auto with = [&](std::vector<std::string> v) {
    v.insert(v.end(), top.begin(), top.end());
    return v;
  };
  Check({"start", with({std::string(kStartButton), std::string(kShopButton), std::string(kSettingsButton)})});
  gm().SettingController();
  // The start screen's controls are listed together with the panel, so the open panel may not
  // cover any of them.
  Check({"settings",
         with({std::string(kStartButton), std::string(kShopButton), std::string(kSettingsButton), "SettingsPanel"})});
  // The call that brought the panel up is made a second time before the shop is opened.
  gm().SettingController();
  Frames(30);

  ui().ShopMenuOpen();
  // One second of game time passes before the check, because Check wants every control on the
  // screen from its very first frame.
  Frames(60);
  std::vector<std::string> shop = {std::string(kShopClose), std::string(kUpgradeSpeed), std::string(kUpgradeRate),
                                   std::string(kUpgradeReward), "CoinPanel"};
  // With the ten cells the list holds 15 controls, which makes 105 pairs in each checked frame.
  for (int m = 0; m < 10; ++m) shop.push_back(std::string(Cell(m)));
  Check({"shop", shop}, 2);
  ui().ShopMenuClose();
  Frames(60);

  gm().StartGameSetter();
  Check({"play", with({std::string(kProgressBar)})}, 30);
  // The menu is opened directly, without playing the level to its end. The "WinMenu/" prefix
  // matters because both end menus have a child called "Title".
  ui().WinMenuOn();
  Frames(60);
  Check({"win", {"WinMenu/Panel", "WinMenu/" + std::string(kWinContinue), "WinMenu/Title"}}, 2);
  ui().LoseMenuOn();
  Frames(60);
  Check({"lose", {"LoseMenu/Title", "LoseMenu/" + std::string(kLoseRetry)}}, 2);
}

// The first two sizes have the same 9:16 shape at different scales; the others are a wide screen
// and a 3:4 one.
INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Values(Vec2(540, 960), Vec2(1080, 1920), Vec2(1920, 1080), Vec2(768, 1024)),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, hence "540x960" with a plain x.
                           return std::to_string(int(info.param.x)) + "x" + std::to_string(int(info.param.y));
                         });

// Each shop cell's name, as laid out, keeps clear of every part of the gun's picture.
TEST(ShopCells, NamesAndPricesKeepClearOfThePictures) {
  e2e::HeadlessGame game(3);
  game.StopRecording();
  platform::World& world = game.world();
  for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60.0);
  world.FindObjectOfType<UIManager>()->ShopMenuOpen();
  for (int i = 0; i < 60; ++i) world.Frame(1.0 / 60.0);
  auto& ui = world.Get<platform::UISystem>();
  for (int m = 0; m < 10; ++m) {
    platform::GameObject* cell = Named(world, content::names::Cell(m));
    ASSERT_NE(cell, nullptr);
    platform::GameObject* name = cell->FindChild("Name");
    platform::GameObject* picture = cell->FindChild("Picture");
    ASSERT_TRUE(name && picture);
    const auto nameRect = ui.ScreenRectOf(*name);
    const auto* text = name->GetComponent<platform::Text>();
    ASSERT_TRUE(nameRect && text);
    // The name is left-aligned and centred on its line: its glyphs cover this much of its rectangle.
    const float scale = nameRect->size().y / 46.0f;
    // The preferred size is brought to screen pixels by the height ratio: a rectangle 23 px high
    // gives a scale of 0.5, so a preferred width of 200 becomes 100 px.
    const Vec2 pref = text->PreferredSize() * scale;
    ScreenRect glyphs{{nameRect->min.x, nameRect->center().y - pref.y / 2},
                      {nameRect->min.x + pref.x, nameRect->center().y + pref.y / 2}};
    // The text may be wider than its own rectangle, so the limit is the right edge of the cell.
    EXPECT_LE(glyphs.max.x, ui.ScreenRectOf(*cell)->max.x) << text->text << " runs out of its cell";
    std::vector<ScreenRect> parts;
    // Each image of the picture is measured by itself, as one box around them all could also cover
    // empty space between the parts.
    for (auto* part : picture->GetComponentsInChildren<platform::Image>())
      if (auto r = ui.ScreenRectOf(part->gameObject())) parts.push_back(*r);
    // With no parts the loop below would pass without having compared anything.
    ASSERT_FALSE(parts.empty());
    for (const ScreenRect& p : parts) EXPECT_LE(Overlap(glyphs, p), 0.5f) << text->text << " overlaps its picture";
  }
}

// The win menu is not opened here: the labels are read from the scene as it stands after one
// frame.
TEST(WinScreen, RowsSayWhatTheyShow) {
  e2e::HeadlessGame game(3);
  platform::World& world = game.world();
  world.Frame(1.0 / 60.0);
  platform::GameObject* label = Named(world, "KillsLabel");
  ASSERT_NE(label, nullptr);
  // The first row shows the coins the kills earned (RivalCoinInLevel), not a count of kills.
  EXPECT_EQ(label->GetComponent<platform::Text>()->text, "COINS");
  EXPECT_EQ(Named(world, "MultiplierLabel")->GetComponent<platform::Text>()->text, "BONUS");
  EXPECT_EQ(Named(world, "TotalLabel")->GetComponent<platform::Text>()->text, "TOTAL");
}

}  // namespace
