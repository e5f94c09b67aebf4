// The gun catalogue and the shop: loading the flags, buying with exactly the price or one coin
// less, selecting, the keys each operation writes, the respawn, and stores that select no gun or
// several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/GameManager.h"
#include "game/GameSceneFixture.h"
#include "gun/GunModels.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

namespace trubelix::testing {
namespace {

using Writes = std::vector<std::pair<std::string, int32_t>>;
using ShopOp = void (GameManager::*)();

// The shop operation of each model, in model order.
const ShopOp kShopOps[10] = {
    &GameManager::SelectOrBuyPistol, &GameManager::SelectOrBuyShotgun,        &GameManager::SelectOrBuySMG,
    &GameManager::SelectOrBuyM4,     &GameManager::SelectOrBuyGrenadeLuncher, &GameManager::SelectOrBuyMP50,
    &GameManager::SelectOrBuyCross1, &GameManager::SelectOrBuyCross2,         &GameManager::SelectOrBuyCross3,
    &GameManager::SelectOrBuyCross4,
};
// Indexed by model like kShopOps. The numbers are written out rather than taken from GunPrice, so
// that an accidental change in the catalogue makes a test fail.
const int32_t kPrices[10] = {0, 500000, 150000, 1500000, 1300000, 1000000, 300000, 50000, 700000, 2000000};

// The ten selected keys as DoSelect of `model` writes them: its own 1, then the others' 0 in order.
Writes SelectWrites(int model) {
  // The tests compare whole write lists with ==, so the order counts as much as the values: for
  // model 2 it is key 2 with 1, then keys 0, 1, 3 and up to 9 with 0.
  Writes w{{"selectedGun" + std::to_string(model), 1}};
  for (int n = 0; n < 10; ++n)
    if (n != model) w.emplace_back("selectedGun" + std::to_string(n), 0);
  return w;
}

// Fixture for the shop tests. Stored values go in with SetStore before Launch, which loads them;
// ClearWrites then drops what has been recorded, so that the list compared after Press holds only
// that press's writes.
class GunShop : public GameSceneFixture {
 protected:
  /// The writes of selected keys since the last ClearWrites.
  Writes SelectedKeyWrites() {
    Writes out;
    // rfind with position 0 can match only at the start of the key, which makes it a prefix test.
    // Writes to other keys, such as the bought flags or the coins, are left out.
    for (const auto& w : store->writes)
      if (w.first.rfind("selectedGun", 0) == 0) out.push_back(w);
    return out;
  }
  // The sound is added in the constructor so that it is in the list before a test calls Launch.
  // 4410 samples at 44100 Hz make a cue of a tenth of a second.
  GunShop() {
    Sound ding;
    ding.name = "ding2";
    ding.clip = platform::AudioClip::FromSamples("ding2", std::vector<float>(4410, 0.01f), 1, 44100);
    cues.push_back(ding);
  }
  // A running total, not reset by ClearWrites.
  size_t Dings() { return world().Get<platform::AudioSystem>().recording()->CountPlays("ding2"); }
  // Calls the shop operation directly through its member pointer; no pointer event or button is
  // involved.
  void Press(int model) {
    GameManager& manager = gm();
    const ShopOp op = kShopOps[size_t(model)];
    (manager.*op)();
  }
  // Only w is checked for the rotation: a unit quaternion with |w| = 1 has no x, y or z part. The
  // absolute value is needed because q and -q are the same rotation.
  bool SpawnedAtStart(platform::GameObject& gun) {
    const platform::Vec3 p = gun.transform().position();
    const platform::Quat q = gun.transform().rotation();
    return std::abs(p.x - kGunSpawn.x) < 1e-6f && std::abs(p.y - kGunSpawn.y) < 1e-6f &&
           std::abs(p.z - kGunSpawn.z) < 1e-6f && std::abs(std::abs(q.w) - 1.0f) < 1e-6f;
  }
};

TEST_F(GunShop, PricesAreTheCatalogues) {
  for (int n = 0; n < 10; ++n) EXPECT_EQ(GunPrice(n), kPrices[n]) << n;
  EXPECT_EQ(GunModel2::Price, 150000);
  EXPECT_EQ(GunModel9::Price, 2000000);
}

// Buying each gun with exactly its price succeeds and leaves 0; one coin less buys nothing.
struct BuyCase {
  // Index into kPrices and kShopOps, so it must lie in 0 to 9.
  int model;
  bool enough;
};

class Buying : public GunShop, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buying, ExactlyThePriceBuysOneCoinLessDoesNot) {
  const int model = GetParam().model;
  const bool enough = GetParam().enough;
  // Model 7, for example, starts with 50000 coins or with 49999.
  const int32_t coins = kPrices[model] - (enough ? 0 : 1);
  SetStore("coin", coins);
  Launch();
  ClearWrites();
  Press(model);
  if (enough) {
    // Twelve writes in a fixed order: the bought flag, the remaining coins, then the ten selected
    // keys.
    Writes expected{{"boughtGun" + std::to_string(model), 1}, {"coin", 0}};
    for (const auto& w : SelectWrites(model)) expected.push_back(w);
    EXPECT_EQ(store->writes, expected);
    EXPECT_TRUE(GunBought(model));
    EXPECT_EQ(GameManager::Coin, 0);
    EXPECT_EQ(GameManager::SelectedGunID, model);
    for (int n = 0; n < 10; ++n) EXPECT_EQ(GunSelected(n), n == model) << n;
  } else {
    EXPECT_TRUE(store->writes.empty());
    EXPECT_FALSE(GunBought(model));
    EXPECT_EQ(GameManager::Coin, coins);
    EXPECT_EQ(GameManager::SelectedGunID, 0);
  }
  // The press only requests the destruction of the previous gun; a frame has to run before the
  // live guns are counted.
  harness->Frames(1);
  const auto live = LiveGuns();
  ASSERT_EQ(live.size(), 1u);
  // A refused purchase also ends with one gun at the start, the pistol that was selected before.
  EXPECT_EQ(live[0]->name(), "gun" + std::to_string(enough ? model : 0));
  EXPECT_TRUE(SpawnedAtStart(*live[0]));
}

// Model 0 is left out because the pistol is owned from the start and costs 0, so there is no
// purchase to test.
INSTANTIATE_TEST_SUITE_P(Models, Buying,
                         ::testing::Values(BuyCase{1, true}, BuyCase{1, false}, BuyCase{2, true}, BuyCase{2, false},
                                           BuyCase{3, true}, BuyCase{3, false}, BuyCase{4, true}, BuyCase{4, false},
                                           BuyCase{5, true}, BuyCase{5, false}, BuyCase{6, true}, BuyCase{6, false},
                                           BuyCase{7, true}, BuyCase{7, false}, BuyCase{8, true}, BuyCase{8, false},
                                           BuyCase{9, true}, BuyCase{9, false}));

TEST_F(GunShop, BuyingRefreshesTheShopAndKeepsTheChange) {
  // 200000 - 150000 leaves 50000, which the shop shows as 50k.
  SetStore("coin", 200000);
  Launch();
  Press(2);  // SMG, 150000
  EXPECT_EQ(GameManager::Coin, 50000);
  EXPECT_EQ(store->GetInt("coin"), 50000);
  EXPECT_EQ(Text(&UIManager::CoinText), "50k");
  // Pressing it again only selects: no second payment.
  ClearWrites();
  Press(2);
  EXPECT_EQ(GameManager::Coin, 50000);
  EXPECT_EQ(store->writes, SelectWrites(2));
}

TEST_F(GunShop, SelectingAnOwnedGunCostsNothingAndWritesTheTenSelectedKeys) {
  // Far below the 300000 that model 6 costs, so the selection can only succeed through the stored
  // bought flag.
  SetStore("coin", 10);
  SetStore("boughtGun6", 1);
  Launch();
  ClearWrites();
  Press(6);
  EXPECT_EQ(store->writes, SelectWrites(6));
  EXPECT_EQ(GameManager::Coin, 10);
  EXPECT_EQ(GameManager::SelectedGunID, 6);
  ClearWrites();
  Press(0);  // back to the pistol
  EXPECT_EQ(store->writes, SelectWrites(0));
  EXPECT_EQ(GameManager::SelectedGunID, 0);
  EXPECT_TRUE(GunBought(6));
  EXPECT_FALSE(GunSelected(6));
}

TEST_F(GunShop, PressingTheSelectedGunRespawnsItAtTheStart) {
  Launch();
  platform::GameObject* first = gm().SelectedGun.get();
  ASSERT_NE(first, nullptr);
  // Moved and turned well away from the start, so that the check at the end cannot pass with a gun
  // that was never replaced.
  first->transform().SetPositionAndRotation({4, -2, 30}, platform::Euler(10, 20, 30));
  ClearWrites();
  Press(0);
  EXPECT_EQ(store->writes, SelectWrites(0));  // selected again: keys rewritten
  platform::GameObject* second = gm().SelectedGun.get();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Must be asked before the next frame, while the old gun is only marked for destruction; the raw
  // pointer is not to be used after that.
  EXPECT_TRUE(first->IsDestroyRequested());
  harness->Frames(1);
  const auto live = LiveGuns();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], gm().SelectedGun.get());
  EXPECT_TRUE(SpawnedAtStart(*live[0]));
}

TEST_F(GunShop, ALockedGunTooDearChangesNothingButRespawnsTheCurrentGun) {
  // One coin less than the price of model 7.
  SetStore("coin", 49999);
  Launch();
  platform::GameObject* first = gm().SelectedGun.get();
  ClearWrites();
  Press(7);
  EXPECT_EQ(Dings(), 1u);
  EXPECT_TRUE(store->writes.empty());
  EXPECT_EQ(GameManager::Coin, 49999);
  // No frame has run since the press, so the old object still exists and the new one cannot have
  // received its address.
  EXPECT_NE(gm().SelectedGun.get(), first);
  EXPECT_EQ(GameManager::SelectedGunID, 0);
}

TEST_F(GunShop, EveryPressPlaysDing2UnlessSoundIsOff) {
  SetStore("coin", 50000);
  Launch();
  Press(0);
  Press(7);  // bought
  Press(7);  // selected
  EXPECT_EQ(Dings(), 3u);
  // Changed after Launch on purpose: the setting must take effect at the next press, without a
  // reload.
  SetStore("sound", 0);
  Press(0);
  EXPECT_EQ(Dings(), 3u);
  EXPECT_EQ(GameManager::SelectedGunID, 0);  // the press still selects
}

TEST_F(GunShop, AStoredZeroForThePistolStillOwnsIt) {
  SetStore("boughtGun0", 0);
  Launch();
  EXPECT_TRUE(GunModel0::Bought);
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(store->GetInt("boughtGun0", -1), 0);  // read, not used, not rewritten
  ClearWrites();
  Press(0);
  EXPECT_EQ(store->writes, SelectWrites(0));  // selected, not bought again
}

// Loading the flags: a stored value other than 1 counts as false.
struct LoadCase {
  // Becomes the suffix of the test's name, so it must be unique in the list and made of letters,
  // digits or underscores.
  const char* name;
  int model;
  int32_t bought;    // -99: absent
  int32_t selected;  // -99: absent
  bool isBought;
  bool isSelected;
};

class FlagLoad : public GunShop, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(FlagLoad, StoredFlags) {
  const LoadCase c = GetParam();
  // With -99 the key is not set at all, so that loading has to supply the default.
  if (c.bought != -99) SetStore("boughtGun" + std::to_string(c.model), c.bought);
  if (c.selected != -99) SetStore("selectedGun" + std::to_string(c.model), c.selected);
  Launch();
  EXPECT_EQ(GunBought(c.model), c.isBought);
  EXPECT_EQ(GunSelected(c.model), c.isSelected);
  // An absent bought flag ends up stored as 1 for the pistol and 0 for the others, while a present
  // value stays as it was: a 2 counts as not bought but is still 2 in the store.
  const int32_t storedBought = c.bought == -99 ? (c.model == 0 ? 1 : 0) : c.bought;
  EXPECT_EQ(store->GetInt("boughtGun" + std::to_string(c.model), -7), storedBought);
}

INSTANTIATE_TEST_SUITE_P(Values, FlagLoad,
                         ::testing::Values(LoadCase{"PistolAbsent", 0, -99, -99, true, true},
                                           LoadCase{"PistolStoredUnselected", 0, 1, 0, true, false},
                                           LoadCase{"PistolSelectedTwo", 0, 1, 2, true, false},
                                           LoadCase{"ShotgunBought", 1, 1, 0, true, false},
                                           LoadCase{"ShotgunBoughtTwo", 1, 2, 0, false, false},
                                           LoadCase{"CrossbowSelected", 9, 1, 1, true, true},
                                           LoadCase{"CrossbowSelectedNegative", 9, 1, -1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store altered from outside that selects no gun: the pistol is spawned, nothing is rewritten.
TEST_F(GunShop, NoGunSelectedSpawnsThePistolWithoutRewritingTheStore) {
  // The zeros are written out because a missing pistol flag would load as selected.
  for (int n = 0; n < 10; ++n) SetStore("selectedGun" + std::to_string(n), 0);
  SetStore("boughtGun4", 1);
  // Cleared before Launch, unlike in the purchase tests, because here the writes made while
  // loading are what is checked.
  ClearWrites();
  Launch();
  EXPECT_TRUE(SelectedKeyWrites().empty());
  for (int n = 0; n < 10; ++n) EXPECT_EQ(store->GetInt("selectedGun" + std::to_string(n), -1), 0) << n;
  for (int n = 0; n < 10; ++n) EXPECT_FALSE(GunSelected(n)) << n;
  // The id falls back to 0 although the pistol's own selected flag stays false, so the two can
  // differ until the next press.
  EXPECT_EQ(GameManager::SelectedGunID, 0);
  const auto live = LiveGuns();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]->name(), "gun0");
  // A press on an owned gun selects it normally again.
  ClearWrites();
  Press(4);
  EXPECT_EQ(GameManager::SelectedGunID, 4);
  EXPECT_EQ(store->writes, SelectWrites(4));
}

// Several selected: exactly one gun, the highest selected model; the flags stay as stored.
TEST_F(GunShop, SeveralGunsSelectedSpawnOnlyTheHighest) {
  // Sets all ten first, so that exactly the three models chosen below are selected.
  for (int n = 0; n < 10; ++n) SetStore("selectedGun" + std::to_string(n), 0);
  for (int n : {2, 5, 7}) {
    SetStore("boughtGun" + std::to_string(n), 1);
    SetStore("selectedGun" + std::to_string(n), 1);
  }
  ClearWrites();
  Launch();
  EXPECT_TRUE(SelectedKeyWrites().empty());
  EXPECT_EQ(GameManager::SelectedGunID, 7);
  const auto live = LiveGuns();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]->name(), "gun7");
  EXPECT_EQ(gm().SelectedGun.get(), live[0]);
  // Loading does not settle the conflict in the flags: 2, 5 and 7 all stay true while the id names
  // only 7.
  for (int n = 0; n < 10; ++n) EXPECT_EQ(GunSelected(n), n == 2 || n == 5 || n == 7) << n;
}

TEST_F(GunShop, FlagsSurviveAReloadAndAgreeWithTheStore) {
  SetStore("coin", 50000);
  Launch();
  Press(7);
  gm().Reset();
  // Lets the reload run before the flags and the spawned gun are read again.
  harness->Frames(2);
  EXPECT_TRUE(GunModel7::Bought);
  EXPECT_TRUE(GunModel7::Selected);
  EXPECT_FALSE(GunModel0::Selected);
  EXPECT_EQ(GameManager::SelectedGunID, 7);
  ASSERT_EQ(LiveGuns().size(), 1u);
  EXPECT_EQ(LiveGuns()[0]->name(), "gun7");
}

}  // namespace
}  // namespace trubelix::testing
