// Bullets: what each struck object does to the bullet and the scene (one table), the muzzle effect
// per gun, glass entry, and bullets flying into things through real physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "projectiles/ProjectileScenes.h"

namespace trubelix::testing {
namespace {

// Feeds bullets made-up contacts and checks what follows: clips, effects, coins, hiding and
// destruction. Each kRows entry becomes one BulletOutcome case, which builds the struck object,
// calls the collision handler directly and compares the scene before and after the next frame. The
// other tests pin the head-shot delay, effect placement, the kill ray, muzzle flashes and glass,
// and the last two let physics find the contact. GameManager's static counters and flags carry the
// level's state, so each case works in a new ProjectileScene. A bullet that is fed a contact by
// hand first runs one frame, which gets its muzzle effect out of the way.
enum class Struck {
  Wall,
  WallTwice,
  LvlStuff,
  RivalTag,
  Shield,
  X7,
  Fence,
  FenceTwice,
  LiveRival,
  DeadRival,
  BlockCanX,
  BlockNoCanX,
  Barrel,
  BarrelAfterBurst,
  FragmentedBox,
  Untagged,
  Ground
};
// Ordinary stands for any one of hit0 to hit5, so a row doesn't depend on which of them is played.
enum class Sound { None, Ordinary, Grenade, Fence, Barrel };
// The hidden fates differ in timing: HiddenAtOnce must show as soon as the collision call returns,
// while HiddenNextFrame must still be visible then and hidden one frame later. DestroyedAtOnce
// means destruction is requested inside the call and the object is gone after the next frame.
enum class Fate { Unchanged, HiddenNextFrame, HiddenAtOnce, DestroyedAtOnce };

// One expected outcome. The name becomes the suffix of the test's name, so it must be unique and
// hold only characters that gtest accepts there.
struct Row {
  const char* name;
  // Index of the gun, in the same numbering as kFlashes in the muzzle test; 4 is the grenade
  // launcher, whose rows expect the grenade clip on a wall but still the fence clip on a fence.
  int gun;
  Struck struck;
  Sound sound;
  int impacts;  // impact effects spawned
  int blood;
  int coins;  // added to the level's coin count
  Fate fate;
};

// clang-format off
const Row kRows[] = {
  {"WallFirst",          0, Struck::Wall,             Sound::Ordinary, 1, 0, 0,   Fate::HiddenNextFrame},
  {"WallTwice",          0, Struck::WallTwice,        Sound::Ordinary, 1, 0, 0,   Fate::HiddenNextFrame},
  {"LvlStuff",           2, Struck::LvlStuff,         Sound::Ordinary, 1, 0, 0,   Fate::HiddenNextFrame},
  {"RivalTag",           3, Struck::RivalTag,         Sound::Ordinary, 1, 0, 0,   Fate::HiddenNextFrame},
  {"Shield",             5, Struck::Shield,           Sound::Ordinary, 1, 0, 0,   Fate::HiddenNextFrame},
  {"X7",                 1, Struck::X7,               Sound::Ordinary, 1, 0, 0,   Fate::HiddenNextFrame},
  {"Fence",              0, Struck::Fence,            Sound::Fence,    1, 0, 0,   Fate::HiddenNextFrame},
  // A fence counts at every contact: its clip and the impact effect come again.
  {"FenceTwice",         0, Struck::FenceTwice,       Sound::Fence,    2, 0, 0,   Fate::HiddenNextFrame},
  {"GrenadeWall",        4, Struck::Wall,             Sound::Grenade,  1, 0, 0,   Fate::HiddenNextFrame},
  {"GrenadeFence",       4, Struck::Fence,            Sound::Fence,    1, 0, 0,   Fate::HiddenNextFrame},
  {"LiveRivalPistol",    0, Struck::LiveRival,        Sound::None,     0, 1, 200, Fate::HiddenAtOnce},
  {"LiveRivalShotgun",   1, Struck::LiveRival,        Sound::None,     0, 1, 200, Fate::HiddenAtOnce},
  {"LiveRivalSMG",       2, Struck::LiveRival,        Sound::None,     0, 1, 200, Fate::HiddenAtOnce},
  {"LiveRivalM4",        3, Struck::LiveRival,        Sound::None,     0, 1, 200, Fate::HiddenAtOnce},
  {"LiveRivalMP50",      5, Struck::LiveRival,        Sound::None,     0, 1, 200, Fate::HiddenAtOnce},
  // The blast at the contact point kills the rival first: no blood, the bullet hidden next frame.
  {"LiveRivalGrenade",   4, Struck::LiveRival,        Sound::Grenade,  1, 0, 200, Fate::HiddenNextFrame},
  {"DeadRivalPistol",    0, Struck::DeadRival,        Sound::None,     0, 0, 0,   Fate::HiddenNextFrame},
  {"DeadRivalGrenade",   4, Struck::DeadRival,        Sound::Grenade,  1, 0, 0,   Fate::HiddenNextFrame},
  {"BlockCanX",          0, Struck::BlockCanX,        Sound::Ordinary, 1, 0, 0,   Fate::DestroyedAtOnce},
  {"BlockWithoutCanX",   0, Struck::BlockNoCanX,      Sound::Ordinary, 1, 0, 0,   Fate::DestroyedAtOnce},
  {"Barrel",             0, Struck::Barrel,           Sound::Barrel,   0, 0, 0,   Fate::HiddenAtOnce},
  {"BarrelAfterABurst",  0, Struck::BarrelAfterBurst, Sound::None,     0, 0, 0,   Fate::Unchanged},
  {"FragmentedBox",      0, Struck::FragmentedBox,    Sound::None,     0, 0, 0,   Fate::HiddenAtOnce},
  {"Untagged",           0, Struck::Untagged,         Sound::None,     0, 0, 0,   Fate::HiddenAtOnce},
  {"UnlistedTag",        0, Struck::Ground,           Sound::None,     0, 0, 0,   Fate::Unchanged},
};
// clang-format on

Sound Classify(const std::vector<std::string>& clips) {
  // Only the last clip is judged, so a repeated sound looks the same as a single one; the
  // WallTwice and FenceTwice cases therefore check the whole list as well.
  if (clips.empty()) return Sound::None;
  const std::string& c = clips.back();
  if (c == "hitGrenade") return Sound::Grenade;
  if (c == "hitFence") return Sound::Fence;
  if (c == "hitBarrel") return Sound::Barrel;
  static const std::set<std::string> ordinary{"hit0", "hit1", "hit2", "hit3", "hit4", "hit5"};
  // A clip outside the known names also comes out as None.
  return ordinary.count(c) ? Sound::Ordinary : Sound::None;
}

class BulletOutcome : public ::testing::TestWithParam<Row> {};

// Order matters here: the immediate results are read before the next frame runs, then the fate is
// checked after it, and last the lingering time of hidden bullets.
TEST_P(BulletOutcome, FollowsTheTable) {
  const Row& row = GetParam();
  ProjectileScene s;
  BulletController& bullet = s.Bullet(row.gun, Vec3(0, 1, 0));
  // The handle turns false once the bullet is destroyed, whereas the reference would dangle. That
  // is why the handle is asserted before the bullet is touched again after a frame.
  platform::Handle<GameObject> handle(&bullet.gameObject());
  s.Frames(1);  // the bullet's first frame: its muzzle effect
  // Drops what the first frame played, so that the clips read later belong to the hit.
  s.audio().Clear();

  // The struck object, 20 units to the side so that nothing else is near the bullet.
  const Vec3 far(20, 1, 0);
  GameObject* struck = nullptr;
  GameObject* row8 = nullptr;
  // The Twice cases build the same object as their single ones; they differ only in the second
  // contact sent further down.
  switch (row.struck) {
    case Struck::Wall:
    case Struck::WallTwice: struck = &s.Solid("wall", far); break;
    case Struck::LvlStuff: struck = &s.Solid("LVLStuff", far); break;
    case Struck::RivalTag: struck = &s.Solid("rival", far); break;
    case Struck::Shield: struck = &s.Solid("shield", far); break;
    case Struck::X7: struck = &s.Solid("x7", far); break;
    case Struck::Fence:
    case Struck::FenceTwice: struck = &s.Solid("fence", far); break;
    case Struck::LiveRival:
    case Struck::DeadRival: {
      GameObject& rival = s.Rival(kPlainKind, Vec3(far.x, 0, far.z));
      // Killed before coinsBefore is read, so whatever this kill adds stays out of the row's
      // difference, which must be 0.
      if (row.struck == Struck::DeadRival) s.Controller(rival).killingRival();
      struck = &s.Part(rival, "Chest");
      break;
    }
    case Struck::BlockCanX:
    case Struck::BlockNoCanX:
      row8 = &s.Row(Vec3(far.x, 0, far.z));
      struck = &s.Block(*row8, "x5");
      // Set by hand instead of being earned through the kill ray, so the two block rows differ in
      // this flag alone.
      bullet.CanX = row.struck == Struck::BlockCanX;
      break;
    case Struck::Barrel:
    case Struck::BarrelAfterBurst:
      struck = &s.Barrel(far);
      // The flag is static and is written in both cases: false lets the hit burst the barrel, true
      // makes the bullet ignore it.
      GameManager::IsBarrelExploid = row.struck == Struck::BarrelAfterBurst;
      break;
    case Struck::FragmentedBox: struck = &s.Loose("fragmentedBox", far, false); break;
    case Struck::Untagged: struck = &s.Solid("Untagged", far); break;
    case Struck::Ground: struck = &s.Solid("ground", far); break;
  }
  const int coinsBefore = GameManager::RivalCoinInLevel;
  // A point 0.2 in front of the object's centre: for the wall at (20, 1, 0) it is (20, 1, -0.2).
  const Vec3 point = struck->transform().position() + Vec3(0, 0, -0.2f);
  // The handler is called without a physics step, so everything it does at once can be seen before
  // any frame passes.
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(*struck, point));
  // The second contact comes within the same frame, before a bullet due to be hidden next frame
  // has vanished. A wall must stay at one clip and one effect, a fence must reach two of each.
  if (row.struck == Struck::WallTwice || row.struck == Struck::FenceTwice)
    bullet.OnCollisionEnter(ProjectileScene::ContactWith(*struck, point));

  // These values have to be taken before the next frame, which hides the HiddenNextFrame bullets
  // and removes the destroyed ones.
  const bool hiddenAtOnce = ProjectileScene::Hidden(bullet);
  const bool destroyedAtOnce = bullet.gameObject().IsDestroyRequested();
  // Both effect kinds are added up, so a row fixes how many impacts appear but not which kind.
  const int impacts = s.Count("HitSparks") + s.Count("HitGrenade");
  const int blood = s.Count("Blood");
  EXPECT_EQ(Classify(s.ClipsOf("Bullet")), row.sound);
  if (row.struck == Struck::FenceTwice) {
    EXPECT_EQ(s.ClipsOf("Bullet"), (std::vector<std::string>{"hitFence", "hitFence"}));
  }
  if (row.struck == Struck::WallTwice) {
    EXPECT_EQ(s.ClipsOf("Bullet").size(), 1u) << "a wall sounds at the first impact only";
  }
  EXPECT_EQ(impacts, row.impacts);
  EXPECT_EQ(blood, row.blood);
  EXPECT_EQ(GameManager::RivalCoinInLevel - coinsBefore, row.coins);
  // Carries out what the hit left pending: the delayed hiding and the requested destruction.
  s.Frames(1);
  switch (row.fate) {
    case Fate::Unchanged:
      EXPECT_FALSE(destroyedAtOnce);
      ASSERT_TRUE(handle);
      EXPECT_FALSE(ProjectileScene::Hidden(bullet));
      // Three more frames catch a bullet that would be hidden late.
      s.Frames(3);
      EXPECT_FALSE(ProjectileScene::Hidden(bullet));
      break;
    case Fate::HiddenNextFrame:
      EXPECT_FALSE(hiddenAtOnce);
      ASSERT_TRUE(handle);
      EXPECT_TRUE(ProjectileScene::Hidden(bullet));
      break;
    case Fate::HiddenAtOnce:
      EXPECT_TRUE(hiddenAtOnce);
      EXPECT_FALSE(destroyedAtOnce);
      ASSERT_TRUE(handle);
      break;
    // Only the handle may be used from here on, since the bullet no longer exists.
    case Fate::DestroyedAtOnce:
      EXPECT_TRUE(destroyedAtOnce);
      EXPECT_FALSE(handle);
      break;
  }
  if (row.fate == Fate::HiddenNextFrame || row.fate == Fate::HiddenAtOnce) {
    // A hidden bullet lingers 2 s (its sound and head-shot call finish), then goes.
    s.harness.Seconds(1.8);
    EXPECT_TRUE(handle);
    // The two checks fall at about 1.8 s and 2.2 s, either side of the 2 s. The margin also
    // absorbs the one frame by which the two hidden fates differ.
    s.harness.Seconds(0.4);
    EXPECT_FALSE(handle);
  }
  // The bullet is destroyed with or without CanX; what the flag decides is whether the block
  // disappears and the level ends.
  if (row.struck == Struck::BlockNoCanX) {
    EXPECT_FALSE(GameManager::GameIsEnd);
    EXPECT_EQ(s.Count("Block x5"), 1);
  }
  if (row.struck == Struck::BlockCanX) {
    EXPECT_TRUE(GameManager::GameIsEnd);
    EXPECT_EQ(s.Count("Block x5"), 0);
  }
  // The first hit must raise the flag itself, as the case started with it false.
  if (row.struck == Struck::Barrel) {
    EXPECT_TRUE(GameManager::IsBarrelExploid);
    EXPECT_EQ(s.Count("FracturedBarrel"), 1);
  }
  if (row.struck == Struck::BarrelAfterBurst) { EXPECT_EQ(s.Count("FracturedBarrel"), 0); }
}

INSTANTIATE_TEST_SUITE_P(ByStruckObject, BulletOutcome, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BulletHit, HeadShotVoiceFollowsADirectKillOfTheHeadOnly) {
  for (const char* bone : {"Head", "Chest"}) {
    // The scene runs with kOddFrame as its frame step, which also sets the width of the window
    // accepted for the voice below.
    ProjectileScene s(1, kOddFrame);
    BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
    s.Frames(1);
    GameObject& rival = s.Rival(kPlainKind, Vec3(20, 0, 0));
    // Read just before the contact, with no frame in between, so it is the exact time of the hit.
    const double hit = s.world().time().time;
    bullet.OnCollisionEnter(ProjectileScene::ContactWith(s.Part(rival, bone)));
    // Gives the time at which the cue is first seen, or -1 if it hasn't come within the limit,
    // which is what the chest case expects.
    const double heard = s.TimeWhen([&] { return s.Cue("headShot") > 0; }, 40);
    if (std::string(bone) == "Head") {
      // Pinned to the frame: the first frame that reaches 0.4 s after the hit plays it.
      EXPECT_GE(heard, hit + 0.4 - 1e-6);
      EXPECT_LT(heard, hit + 0.4 + kOddFrame);
    } else {
      EXPECT_EQ(heard, -1) << "no head-shot voice for a chest hit";
    }
  }
}

// Where the effects go: the impact effect at the first contact point, turned so that its up is the
// surface normal; the blood at the contact point, unturned.
TEST(BulletHit, ImpactEffectAndBloodSitAtTheContactPoint) {
  {
    ProjectileScene s;
    BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
    s.Frames(1);
    GameObject& wall = s.Solid("wall", Vec3(20, 1, 0));
    const Vec3 point(19.5f, 1.3f, -0.2f);
    // A slanted normal makes the check meaningful: an effect left unturned would have its up at
    // (0, 1, 0) and fail.
    const Vec3 normal = glm::normalize(Vec3(-1, 0.5f, -0.25f));
    bullet.OnCollisionEnter(ProjectileScene::ContactWith(wall, point, normal));
    const auto sparks = s.Named("HitSparks");
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_LT(glm::distance(sparks[0]->transform().position(), point), 1e-5f);
    EXPECT_LT(glm::distance(sparks[0]->transform().up(), normal), 1e-5f);
  }
  {
    ProjectileScene s;
    BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
    s.Frames(1);
    GameObject& rival = s.Rival(kPlainKind, Vec3(20, 0, 0));
    const Vec3 point = s.Part(rival, "Chest").transform().position() + Vec3(0.05f, 0.1f, -0.15f);
    bullet.OnCollisionEnter(ProjectileScene::ContactWith(s.Part(rival, "Chest"), point, Vec3(0, 0, -1)));
    const auto blood = s.Named("Blood");
    ASSERT_EQ(blood.size(), 1u);
    EXPECT_LT(glm::distance(blood[0]->transform().position(), point), 1e-5f);
    // A quaternion and its negative are the same rotation, so the absolute value of w is compared;
    // near 1 means no turn.
    EXPECT_GT(std::abs(blood[0]->transform().rotation().w), 1 - 1e-6f) << "without rotation";
  }
}

// A grenade's blast kills the struck rival first: the direct-kill stage then finds it dead, so no
// head-shot voice and no kill ray, even on a head with a block straight ahead. A pistol's direct
// kill on the same head gets both.
TEST(BulletHit, AGrenadeBlastKillHasNoHeadShotVoiceAndNoKillRay) {
  for (int gun : {0, 4}) {
    ProjectileScene s;
    BulletController& bullet = s.Bullet(gun, Vec3(0, 1.2f, 0));
    s.Frames(1);
    // Stands in the bullet's path with its near face about 5 away, well within the ray's reach of
    // 8, so only the kind of kill decides CanX.
    s.Solid("x2", Vec3(0, 1.2f, 5.5f));
    GameObject& rival = s.Rival(kPlainKind, Vec3(20, 0, 0));
    GameObject& head = s.Part(rival, "Head");
    bullet.OnCollisionEnter(ProjectileScene::ContactWith(head, head.transform().position()));
    EXPECT_TRUE(s.Controller(rival).killed) << "gun " << gun;
    // Exactly one payment of 200 for either gun: the grenade's contact must not pay again after
    // its blast has. The absolute figure relies on a new scene starting from zero coins.
    EXPECT_EQ(GameManager::RivalCoinInLevel, 200) << "gun " << gun;
    EXPECT_EQ(bullet.CanX, gun == 0) << "gun " << gun;
    // Long enough to pass the 0.4 s delay of the head-shot voice, so a count of 0 means that it
    // isn't coming.
    s.harness.Seconds(0.6);
    EXPECT_EQ(s.Cue("headShot"), gun == 0 ? 1u : 0u) << "gun " << gun;
    EXPECT_EQ(s.Count("Blood"), gun == 0 ? 1 : 0) << "gun " << gun;
  }
}

// The kill ray: what lies within 8 straight ahead at a direct kill qualifies the bullet; the line
// at 8 is pinned 1 cm either side.
TEST(BulletHit, KillRayQualifiesOnABlockOrARivalTagWithinEight) {
  struct Case {
    const char* ahead;
    float distance;  // from the bullet to the near face
    bool qualifies;
  };
  // A tag of rival qualifies but rivalParts doesn't, and a wall never does at the distance tried.
  // The pairs at 7.99 and 8.01 cover a block and a rival separately.
  for (const Case& c : {Case{"x2", 5, true}, Case{"x7", 5, true}, Case{"rival", 5, true}, Case{"rivalParts", 5, false},
                        Case{"wall", 5, false}, Case{"x2", 7.99f, true}, Case{"x2", 8.01f, false},
                        Case{"rival", 7.99f, true}, Case{"rival", 8.01f, false}}) {
    ProjectileScene s;
    BulletController& bullet = s.Bullet(0, Vec3(0, 1.2f, 0));
    s.Frames(1);
    GameObject& rival = s.Rival(kPlainKind, Vec3(20, 0, 0));
    // The solid is one unit deep, so half a unit is added to put its near face at the wanted
    // distance: for 7.99 the centre lies 8.49 ahead. The bullet's position is read after its first
    // frame, so any movement is already counted.
    s.Solid(c.ahead, Vec3(0, 1.2f, bullet.transform().position().z + c.distance + 0.5f));
    bullet.OnCollisionEnter(ProjectileScene::ContactWith(s.Part(rival, "Chest")));
    EXPECT_EQ(bullet.CanX, c.qualifies) << c.ahead << " at " << c.distance;
  }
}

TEST(BulletMuzzle, EachGunShowsItsOwnFlashAlongTheBullet) {
  const char* kFlashes[] = {"MuzzlePistol", "MuzzleShotgun",         "MuzzleSMG",
                            "MuzzleM4",     "MuzzleGrenadeLauncher", "MuzzleMP50"};
  // Runs one past the last gun on purpose: gun 6 has no flash, and the early continue keeps it
  // from indexing beyond the six names.
  for (int gun = 0; gun <= 6; ++gun) {
    ProjectileScene s;
    const Vec3 dir = glm::normalize(Vec3(1, 0.5f, 2));
    s.Bullet(gun, Vec3(1, 2, 3), dir);
    s.Frames(1);
    int flashes = 0;
    // Adding up all six names shows a flash that belongs to another gun, not just a missing one.
    for (const char* name : kFlashes) flashes += s.Count(name);
    if (gun > 5) {
      EXPECT_EQ(flashes, 0) << "gun " << gun;
      continue;
    }
    auto copies = s.Named(kFlashes[gun]);
    ASSERT_EQ(copies.size(), 1u) << "gun " << gun;
    EXPECT_EQ(flashes, 1);
    EXPECT_NEAR(glm::distance(copies[0]->transform().forward(), dir), 0, 1e-4f);
    // The flash lives for its particle system's main duration.
    s.harness.Seconds(0.5);
    EXPECT_EQ(s.Count(kFlashes[gun]), 0) << "gun " << gun;
  }
}

TEST(BulletGlass, EnteringAPaneShattersItOnceAndTheBulletFliesOn) {
  ProjectileScene s;
  GameObject& pane = s.Pane(Vec3(20, 1, 0));
  BulletController& first = s.Bullet(0, Vec3(0, 1, 0));
  BulletController& second = s.Bullet(0, Vec3(0, 1, 1));
  s.Frames(1);
  auto& collider = *pane.GetComponent<platform::Collider>();
  // Kept from before the hit, to compare with the shards afterwards.
  const auto paneMaterial = pane.GetComponent<platform::MeshRenderer>()->sharedMaterial();
  first.OnTriggerEnter(collider);
  // The second bullet enters in the same frame, while the pane still exists and is only marked for
  // destruction. It must add neither shards nor a second glass cue.
  second.OnTriggerEnter(collider);
  EXPECT_EQ(s.Count("ShatteredPane"), 1);
  EXPECT_EQ(s.Cue("glass"), 1u);
  EXPECT_TRUE(pane.IsDestroyRequested());
  EXPECT_FALSE(ProjectileScene::Hidden(first));
  EXPECT_FALSE(first.gameObject().IsDestroyRequested());
  // The shards take the pane's look and become triggers.
  GameObject& shards = *s.Named("ShatteredPane").front();
  ASSERT_GT(shards.childCount(), 0u);
  // The shards cover the pane, which the course scales to size.
  EXPECT_NEAR(glm::distance(shards.transform().lossyScale(), Vec3(2.4f, 2.2f, 1)), 0, 1e-5f);
  for (const auto& shard : shards.children()) {
    EXPECT_EQ(shard->GetComponent<platform::MeshRenderer>()->sharedMaterial(), paneMaterial);
    EXPECT_TRUE(shard->GetComponent<platform::Collider>()->isTrigger());
  }
}

TEST(BulletGlass, AfterTheLevelEndedABulletEnteringAPaneIsDestroyed) {
  ProjectileScene s;
  GameObject& pane = s.Pane(Vec3(20, 1, 0));
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  // With the level ended the outcome is reversed: the bullet goes and the pane stays whole.
  GameManager::GameIsEnd = true;
  bullet.OnTriggerEnter(*pane.GetComponent<platform::Collider>());
  EXPECT_TRUE(bullet.gameObject().IsDestroyRequested());
  EXPECT_FALSE(pane.IsDestroyRequested());
  EXPECT_EQ(s.Count("ShatteredPane"), 0);
}

// Through real physics: the bullet meets what it flies into.
TEST(BulletFlight, ABulletFlyingIntoARivalKillsItAndOneIntoAPaneShattersIt) {
  ProjectileScene s;
  s.Floor();
  GameObject& rival = s.Rival(kAgentKind, Vec3(0, 0, 6));
  // The pane stands at z 3, between the bullet at 0 and the rival at 6, so the kill also proves
  // that the bullet flew on through the glass.
  GameObject& pane = s.Pane(Vec3(0, 1.2f, 3));
  platform::Handle<GameObject> paneHandle(&pane);
  s.Frames(2);
  BulletController& bullet = s.Bullet(0, Vec3(0, 1.25f, 0), Vec3(0, 0, 1), 10);
  ASSERT_TRUE(s.harness.RunUntil([&] { return s.Controller(rival).killed; }, 120));
  EXPECT_FALSE(paneHandle);
  EXPECT_EQ(s.Count("ShatteredPane"), 1);
  EXPECT_EQ(GameManager::RivalCoinInLevel, 200);
  EXPECT_EQ(s.Count("Blood"), 1);
  // The reference is still usable here, because a bullet hidden by a kill stays in the scene for a
  // while before it is destroyed.
  EXPECT_TRUE(ProjectileScene::Hidden(bullet));
}

TEST(BulletFlight, ABulletFlyingIntoTheWallShowsOneImpactAndHides) {
  ProjectileScene s;
  s.Solid("wall", Vec3(0, 1, 4), Vec3(4, 3, 0.4f));
  BulletController& bullet = s.Bullet(2, Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  // Stops as soon as the contact is registered, so the effect and the clip are checked before the
  // frame that hides the bullet.
  ASSERT_TRUE(s.harness.RunUntil([&] { return bullet.collidedForTests(); }, 120));
  EXPECT_EQ(s.Count("HitSparks"), 1);
  EXPECT_EQ(Classify(s.ClipsOf("Bullet")), Sound::Ordinary);
  s.Frames(1);
  EXPECT_TRUE(ProjectileScene::Hidden(bullet));
}

}  // namespace
}  // namespace trubelix::testing
