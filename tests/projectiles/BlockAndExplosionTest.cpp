// The level-ending hit on a multiplier block and its payout, explosions (barrels, grenades, blocks)
// and glass caught in them, and where bullet and arrow explosions differ.
#include <gtest/gtest.h>

#include "level/LevelGenerator.h"
#include "projectiles/ProjectileScenes.h"

namespace trubelix::testing {
namespace {

// Checks how a qualified hit on a multiplier block ends the level and pays, and what the blasts of
// blocks, barrels, grenades and panes do to whatever is near. Tests place targets, step a frame so
// the projectile is running, then call its collision, trigger or explosion method directly. Score
// and level state live in static fields of GameManager and LevelGenerator, so the order of hits
// decides who gets paid. Objects marked for destruction remain until the next frame; several cases
// rely on this to read or hit them again. ColliderOf needs an object that has a Collider.
platform::Collider& ColliderOf(GameObject& o) { return *o.GetComponent<platform::Collider>(); }

/// Kills a fresh rival with a direct bullet hit, far from everything else.
void KillOne(ProjectileScene& s, float x) {
  // Bullet and rival are 10 apart and the contact is handed over at once, without a frame, so
  // nothing depends on the flight. Each such kill adds 200 to RivalCoinInLevel.
  BulletController& b = s.Bullet(0, Vec3(x, 1, -40));
  GameObject& rival = s.Rival(kPlainKind, Vec3(x, 0, -30));
  b.OnCollisionEnter(ProjectileScene::ContactWith(s.Part(rival, "Chest")));
}

// A qualified bullet or arrow (CanX set) strikes `block`: the arrow through its trigger, the bullet
// through a contact.
void StrikeQualified(ProjectileScene& s, GameObject& block, bool arrow) {
  if (arrow) {
    ArrowController& a = s.Arrow(Vec3(0, 1, 0));
    s.Frames(1);
    // CanX is set by hand in place of the kill ray, so the strike needs no earlier kill and leaves
    // the rival coins as the test set them.
    a.CanX = true;
    a.OnTriggerEnter(ColliderOf(block));
  } else {
    BulletController& b = s.Bullet(0, Vec3(0, 1, 0));
    s.Frames(1);
    b.CanX = true;
    b.OnCollisionEnter(ProjectileScene::ContactWith(block));
  }
}

TEST(BlockHit, ThreeKillsThenX5PaysThreeThousand) {
  ProjectileScene s;
  GameObject& row = s.Row(Vec3(0, 0, 20));
  // The three x positions are at least 20 apart, so the kills do not disturb one another. They
  // bring in 3 × 200 = 600, which x5 turns into the 3000 expected below.
  for (float x : {-40.0f, -20.0f, 40.0f}) KillOne(s, x);
  EXPECT_EQ(GameManager::RivalCoinInLevel, 600);
  GameObject& block = s.Block(row, "x5");
  // Taken before the hit, to compare with the fragments that replace the block.
  auto material = block.GetComponent<platform::MeshRenderer>()->sharedMaterial();
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.CanX = true;
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(block));
  EXPECT_TRUE(GameManager::GameIsEnd);
  EXPECT_EQ(GameManager::XScore, 5);
  EXPECT_EQ(GameManager::Coin, 3000);
  EXPECT_EQ(LevelGenerator::Level, 1);
  EXPECT_EQ(s.Cue("xCollision"), 1u);
  // Only a request so far: no frame runs after the hit, so the block's position can still be read
  // for the comparison with its fragments.
  EXPECT_TRUE(block.IsDestroyRequested());
  EXPECT_TRUE(bullet.gameObject().IsDestroyRequested());
  // One fragment group where the block stood, in the block's material.
  int groups = 0;
  // There are three fragment variants and the test does not fix which one appears. It counts
  // groups over all three names, so exactly one of any kind passes.
  for (const auto& name : {"BlockFragmentsBricks", "BlockFragmentsSlabs", "BlockFragmentsChunks"})
    for (GameObject* g : s.Named(name)) {
      ++groups;
      EXPECT_NEAR(glm::distance(g->transform().position(), block.transform().position()), 0, 1e-4f);
      for (const auto& piece : g->children()) {
        EXPECT_EQ(piece->GetComponent<platform::MeshRenderer>()->sharedMaterial(), material);
        EXPECT_EQ(piece->tag(), "fragmentedBox");
      }
    }
  EXPECT_EQ(groups, 1);
}

// Every block pays its own multiplier; tags that only look like one are no block.
struct PayRow {
  const char* tag;
  int multiplier;  // 0: not a block
  bool arrow;
};

class Payout : public ::testing::TestWithParam<PayRow> {};

TEST_P(Payout, OneKillTimesTheBlocksMultiplier) {
  const PayRow row = GetParam();
  ProjectileScene s;
  GameObject& blocks = s.Row(Vec3(0, 0, 20));
  GameManager::RivalCoinInLevel = 200;
  // A row without a multiplier has no block to fetch from the row of blocks, so a plain solid
  // carrying that tag takes its place.
  GameObject& block = row.multiplier ? s.Block(blocks, row.tag) : s.Solid(row.tag, Vec3(-20, 1, 20));
  StrikeQualified(s, block, row.arrow);
  // One kill is worth 200, so x50 pays 10000 and x1000 pays 200000. For a multiplier of 0 the same
  // formula expects no coins, and the checks below expect no score, level end or sound.
  EXPECT_EQ(GameManager::Coin, 200 * row.multiplier) << row.tag;
  EXPECT_EQ(GameManager::XScore, row.multiplier) << row.tag;
  EXPECT_EQ(GameManager::GameIsEnd, row.multiplier != 0) << row.tag;
  EXPECT_EQ(LevelGenerator::Level, row.multiplier ? 1 : 0) << row.tag;
  EXPECT_EQ(block.IsDestroyRequested(), row.multiplier != 0) << row.tag;
  EXPECT_EQ(s.Cue("xCollision"), row.multiplier ? 1u : 0u) << row.tag;
}

// The last four rows pin the tag match as exact: an upper-case letter or a trailing space makes
// the tag no block, for bullets and arrows alike.
INSTANTIATE_TEST_SUITE_P(Table, Payout,
                         ::testing::Values(PayRow{"x2", 2, false}, PayRow{"x3", 3, false}, PayRow{"x5", 5, false},
                                           PayRow{"x10", 10, false}, PayRow{"x20", 20, false}, PayRow{"x50", 50, false},
                                           PayRow{"x100", 100, false}, PayRow{"x1000", 1000, false},
                                           PayRow{"x3", 3, true}, PayRow{"x50", 50, true}, PayRow{"x1000", 1000, true},
                                           PayRow{"X5", 0, false}, PayRow{"x5 ", 0, false}, PayRow{"X5", 0, true},
                                           PayRow{"x5 ", 0, true}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique. The space in "x5 " becomes an underscore and then gains a
                           // word, giving Bullet_x5_space, while "X5" gives Bullet_X5_upper, so
                           // neither can be confused with Bullet_x5.
                           std::string n = info.param.tag;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           if (n.back() == '_') n += "space";
                           return (info.param.arrow ? "Arrow_" : "Bullet_") + n + (n[0] == 'X' ? "_upper" : "");
                         });

TEST(BlockHit, AWinWithoutKillsPaysNothingButAdvances) {
  ProjectileScene s;
  GameObject& row = s.Row(Vec3(0, 0, 20));
  // The starting balance tells "add nothing" from "set to nothing": no rival was killed, so the
  // payout is 0 × 1000 and 70 must remain.
  GameManager::Coin = 70;
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.CanX = true;
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(s.Block(row, "x1000")));
  EXPECT_EQ(GameManager::Coin, 70);
  EXPECT_EQ(GameManager::XScore, 1000);
  EXPECT_EQ(LevelGenerator::Level, 1);
}

TEST(BlockHit, OfTwoBulletsReachingBlocksInOneFrameOnlyTheFirstPays) {
  ProjectileScene s;
  GameObject& row = s.Row(Vec3(0, 0, 20));
  GameManager::RivalCoinInLevel = 200;
  BulletController& first = s.Bullet(0, Vec3(0, 1, 0));
  BulletController& second = s.Bullet(0, Vec3(1, 1, 0));
  s.Frames(1);
  // Both bullets qualify before either one strikes, so the second is refused because of the first
  // hit and not for lack of qualification.
  first.CanX = second.CanX = true;
  first.OnCollisionEnter(ProjectileScene::ContactWith(s.Block(row, "x2")));
  // The first hit has already ended the level, so this one must not pay 200 × 100 on top of the
  // 400. The bullet is still used up, but its block stands.
  second.OnCollisionEnter(ProjectileScene::ContactWith(s.Block(row, "x100")));
  EXPECT_EQ(GameManager::Coin, 400);
  EXPECT_EQ(GameManager::XScore, 2);
  EXPECT_EQ(LevelGenerator::Level, 1);
  EXPECT_TRUE(second.gameObject().IsDestroyRequested());
  EXPECT_FALSE(s.Block(row, "x100").IsDestroyRequested());
  EXPECT_EQ(s.Cue("xCollision"), 1u);
}

TEST(BlockHit, AQualifiedBulletAfterALossPaysNothing) {
  ProjectileScene s;
  GameObject& row = s.Row(Vec3(0, 0, 20));
  GameManager::RivalCoinInLevel = 600;
  // Ending the level beforehand leaves 600 coins earned but unpaid. The qualified bullet is still
  // destroyed on contact, while the block, the score and the level stay as they were.
  GameManager::GameIsEnd = true;  // the gun fell
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.CanX = true;
  GameObject& block = s.Block(row, "x10");
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(block));
  EXPECT_EQ(GameManager::Coin, 0);
  EXPECT_EQ(GameManager::XScore, 0);
  EXPECT_EQ(LevelGenerator::Level, 0);
  EXPECT_TRUE(bullet.gameObject().IsDestroyRequested());
  EXPECT_FALSE(block.IsDestroyRequested());
}

TEST(BlockHit, ABlocksExplosionKillsNearbyRivalsBeforeThePayout) {
  ProjectileScene s;
  GameObject& row = s.Row(Vec3(0, 0, 20));
  GameObject& block = s.Block(row, "x2");
  // At 3.3 to the side the rival is inside the block blast's reach of 3.5.
  GameObject& rival = s.Rival(kAgentKind, block.transform().position() + Vec3(3.3f, 0, 0));
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.CanX = true;
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(block));
  EXPECT_TRUE(s.Controller(rival).killed);
  // This amount proves the order. The only kill comes from the block's own explosion, so its 200
  // must be counted before the multiplier is applied: 200 × 2 = 400. Paying first would give 0.
  EXPECT_EQ(GameManager::Coin, 400);
  EXPECT_EQ(s.Count("Blood"), 0);
}

TEST(BlockHit, ThePiecesOfABrokenBlockFlyApart) {
  ProjectileScene s;
  s.Floor();
  GameObject& row = s.Row(Vec3(0, 0, 20));
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.CanX = true;
  GameObject& block = s.Block(row, "x20");
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(block));
  std::vector<platform::Handle<GameObject>> pieces;
  for (const auto& name : {"BlockFragmentsBricks", "BlockFragmentsSlabs", "BlockFragmentsChunks"})
    for (GameObject* g : s.Named(name))
      for (const auto& p : g->children()) pieces.emplace_back(p.get());
  ASSERT_FALSE(pieces.empty());
  std::vector<Vec3> start;
  // Start positions are taken before time runs on, since the pieces are measured against where
  // they first appeared.
  for (auto& p : pieces) start.push_back(p->transform().position());
  s.harness.Seconds(0.3);
  float moved = 0;
  // The largest shift is what counts: one piece moving more than 0.3 within 0.3 s is enough,
  // because some may stay near the middle or be blocked by others.
  for (size_t i = 0; i < pieces.size(); ++i)
    moved = std::max(moved, glm::distance(pieces[i]->transform().position(), start[i]));
  EXPECT_GT(moved, 0.3f);
}

TEST(Explosion, RivalsCaughtInABarrelBurstCountAsKills) {
  ProjectileScene s;
  GameObject& barrel = s.Barrel(Vec3(20, 0.7f, 0));
  // One rival stands 1.5 from the barrel, within the blast's reach of 3.5, and the other 6 away,
  // well outside it. Only the first may add 200.
  GameObject& near = s.Rival(kAgentKind, Vec3(21.5f, 0, 0));
  GameObject& far = s.Rival(kPlainKind, Vec3(26, 0, 0));
  platform::Collider& capsule = ColliderOf(barrel);
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(barrel));
  EXPECT_TRUE(s.Controller(near).killed);
  EXPECT_FALSE(s.Controller(far).killed);
  EXPECT_EQ(GameManager::RivalCoinInLevel, 200);
  EXPECT_EQ(s.Cue("barrelExplosion"), 1u);
  EXPECT_EQ(s.Count("BarrelExplosion"), 1);
  // The collider is switched off at once, while the barrel object itself is only marked and lasts
  // until the next frame.
  EXPECT_FALSE(capsule.enabled());
  EXPECT_TRUE(barrel.IsDestroyRequested());
}

TEST(Explosion, TheBurstThrowsTheStaves) {
  ProjectileScene s;
  s.Floor();
  GameObject& barrel = s.Barrel(Vec3(0, 0.7f, 10));
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(barrel));
  GameObject& burst = *s.Named("FracturedBarrel").at(0);
  std::vector<platform::Handle<GameObject>> staves;
  for (const auto& c : burst.children()) {
    EXPECT_EQ(c->tag(), "fracturedBarrel");
    // The staves must be free bodies as soon as the burst appears, or the blast's force could not
    // move them.
    EXPECT_FALSE(c->GetComponent<platform::Rigidbody>()->isKinematic());
    staves.emplace_back(c.get());
  }
  s.harness.Seconds(0.2);
  float highest = 0, widest = 0;
  for (auto& st : staves) {
    const Vec3 p = st->transform().position();
    highest = std::max(highest, p.y);
    // The barrel stood at x 0, z 10, so subtracting 10 makes this the horizontal distance from its
    // axis.
    widest = std::max(widest, glm::length(platform::Vec2(p.x, p.z - 10)));
  }
  // The barrel's centre was at 0.7, so passing 1.5 means a stave went up, not merely outwards.
  EXPECT_GT(highest, 1.5f);
  EXPECT_GT(widest, 1.0f);
}

TEST(Explosion, AGrenadeBlastReachingTwoBarrelsBurstsOnlyTheFirst) {
  ProjectileScene s;
  GameObject& wall = s.Solid("wall", Vec3(20, 1, 0));
  GameObject& first = s.Barrel(Vec3(20, 0.7f, -1.2f));
  GameObject& second = s.Barrel(Vec3(20, 0.7f, 1.2f));
  BulletController& bullet = s.Bullet(4, Vec3(0, 1, 0));
  s.Frames(1);
  // The contact point is about 0.8 from the first barrel's centre and 1.7 from the second's, so
  // both lie within the grenade's reach of 2. The second is spared by the IsBarrelExploid flag,
  // which the first burst sets, and not by distance.
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(wall, Vec3(20, 1, -0.5f)));
  EXPECT_TRUE(GameManager::IsBarrelExploid);
  EXPECT_EQ(s.Count("FracturedBarrel"), 1);
  EXPECT_TRUE(first.IsDestroyRequested());
  EXPECT_FALSE(second.IsDestroyRequested());
  EXPECT_TRUE(ColliderOf(second).enabled());
  // The burst hides the bullet at once, before the impact's hiding on the next frame.
  EXPECT_TRUE(ProjectileScene::Hidden(bullet));
  // The grenade's own clip must be the last one played on the bullet's source, after whatever the
  // barrel's burst started.
  EXPECT_EQ(s.ClipsOf("Bullet").back(), "hitGrenade");
}

TEST(Explosion, APaneReachedByTwoExplosionsInOneFrameShattersTwice) {
  ProjectileScene s;
  s.Pane(Vec3(20, 1, 0));
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.ExplosionWork(Vec3(20, 1, -1));
  // No frame passes between the two calls, so the pane doomed by the first is still there for the
  // second. Each blast is 1 away, on opposite sides, and each spawns its own shattered pane and
  // sound.
  bullet.ExplosionWork(Vec3(20, 1, 1));
  EXPECT_EQ(s.Count("ShatteredPane"), 2);
  EXPECT_EQ(s.Cue("glass"), 2u);
}

// ---- the radii: 3.5 (block and barrel blasts), 2 (grenade), 3 (shattering pane); pushes reach 2
// with force 4 on loose boxes ------------------------------------------------------------------

enum class Blast { BulletBlock, ArrowBlock, Grenade, Pane };
// The table's targets start out differently: Box is a loose body that can move at once, while
// Piece and Prop are kinematic and must be released before a push can act on them.
enum class Target { Rival, Box, Pane, Piece, Prop };
// Released is the case between the two radii: a stave 3 away is inside the 3.5 that frees it but
// outside the 2 that pushes it, so it becomes movable yet gains no speed.
enum class Outcome { Killed, Pushed, Shattered, Released, Untouched };

// One blast, one target and one distance. Most rows come in pairs just inside and just outside a
// radius, such as 3.45 and 3.55 around 3.5.
struct BlastRow {
  Blast blast;
  Target target;
  float distance;  // from the blast's point to the target's nearest surface
  Outcome outcome;
};

// The name lists are indexed by the enum values, so a new enumerator needs its name at the same
// place. The distance is rounded, not cut off, to whole centimetres so that float error cannot
// shift it: 3.45 gives BulletBlock_Rival_cm345.
std::string BlastName(const ::testing::TestParamInfo<BlastRow>& info) {
  static const char* blasts[] = {"BulletBlock", "ArrowBlock", "Grenade", "Pane"};
  static const char* targets[] = {"Rival", "Box", "Pane", "Piece", "Prop"};
  return std::string(blasts[int(info.param.blast)]) + "_" + targets[int(info.param.target)] + "_cm" +
         std::to_string(int(std::lround(info.param.distance * 100)));
}

/// Distance from `p` to the nearest of the colliders.
float NearestSurface(const std::vector<platform::Collider*>& colliders, Vec3 p) {
  // An empty list returns this starting value, which the fixture's distance check would then
  // reject.
  float best = 1e9f;
  for (auto* c : colliders) best = std::min(best, glm::distance(c->ClosestPoint(p), p));
  return best;
}

class BlastReach : public ::testing::TestWithParam<BlastRow> {};

TEST_P(BlastReach, ByDistance) {
  const BlastRow row = GetParam();
  ProjectileScene s;
  const Vec3 at(20, 1, 0);
  const float side = 0.2f;  // the loose boxes' size
  GameObject* target = nullptr;
  std::vector<platform::Collider*> surfaces;
  switch (row.target) {
    // A rival is placed by its feet, so it goes on the ground at y 0 while the other targets are
    // centred at y 1.
    case Target::Rival: target = &s.Rival(kPlainKind, Vec3(at.x, 0, at.z)); break;
    case Target::Box: target = &s.Loose("fragmentedBox", at, false, Vec3(side)); break;
    case Target::Pane: target = &s.Pane(at, {0.2f, 0.2f, 1}); break;
    case Target::Piece: target = &s.Loose("fracturedBarrel", at, true, Vec3(side)); break;
    case Target::Prop: target = &s.Loose("LVLStuff", at, true, Vec3(side)); break;
  }
  // Without gravity, the speed measured later comes from the blast alone and can be compared
  // within small tolerances.
  if (auto* body = target->GetComponent<platform::Rigidbody>()) body->SetUseGravity(false);
  BulletController& bullet = s.Bullet(row.blast == Blast::Grenade ? 4 : 0, Vec3(-20, 1, 0));
  // The bullet and the arrow start 40 away from the target and 2 apart in height, so neither
  // touches it or the other. The arrow exists only for ArrowBlock rows and stays null for the
  // rest.
  ArrowController* arrow = row.blast == Blast::ArrowBlock ? &s.Arrow(Vec3(-20, 3, 0)) : nullptr;
  s.Frames(1);
  if (row.target == Target::Rival) {
    // For a rival, the surfaces that count are the enabled colliders on layer 12, its body parts;
    // any others on the object must not shift the measured distance.
    for (auto* c : target->GetComponentsInChildren<platform::Collider>())
      if (c->gameObject().layer() == 12 && c->enabled()) surfaces.push_back(c);
  } else {
    surfaces.push_back(&ColliderOf(*target));
  }
  // The blast's point lies on the -x side, `distance` from the nearest surface.
  const Vec3 probe = target->transform().position() + Vec3(-10, 1, 0);
  // Looks for the surface point closest to a probe 10 to the left and 1 up, over all the target's
  // colliders.
  Vec3 nearest = surfaces[0]->ClosestPoint(probe);
  for (auto* c : surfaces)
    if (glm::distance(c->ClosestPoint(probe), probe) < glm::distance(nearest, probe)) nearest = c->ClosestPoint(probe);
  // Going from that surface point straight towards the probe keeps it the nearest one, so the
  // distance comes out as asked. For a 0.2 box at (20, 1, 0) the probe is (10, 2, 0), the surface
  // point (19.9, 1.1, 0), and a distance of 1 gives about (18.90, 1.19, 0).
  const Vec3 point = nearest + glm::normalize(probe - nearest) * row.distance;
  // Stops the test if the geometry is off, since rows only 0.05 from a radius would otherwise
  // check the wrong side of it.
  ASSERT_NEAR(NearestSurface(surfaces, point), row.distance, 1e-3f) << "fixture: the distance as meant";

  switch (row.blast) {
    case Blast::BulletBlock: bullet.ExplosionWork(point); break;
    case Blast::ArrowBlock: arrow->ExplosionWork(point); break;
    case Blast::Grenade: bullet.GrenadeLuncherExplosionWork(point); break;
    case Blast::Pane: bullet.GlassExplosionWork(point); break;
  }
  auto* body = target->GetComponent<platform::Rigidbody>();
  // These states are recorded before the next frame, which removes a doomed target and leaves its
  // body pointer dangling.
  const bool kinematicAfter = body && body->isKinematic();
  const bool doomed = target->IsDestroyRequested();
  const platform::Handle<GameObject> alive(target);
  s.Frames(1);  // the force acts over the next fixed step
  // The handle is tested first because the body may be gone along with its object. A missing or
  // kinematic body counts as standing still.
  const Vec3 v = alive && body && !body->isKinematic() ? body->velocity() : Vec3(0);
  switch (row.outcome) {
    case Outcome::Killed:
      EXPECT_TRUE(s.Controller(*target).killed);
      EXPECT_EQ(GameManager::RivalCoinInLevel, 200);
      EXPECT_EQ(s.Count("Blood"), 0) << "an explosion kill shows no blood";
      break;
    case Outcome::Pushed:
      // At distance 1 the force is 4 × (1 − 0.5) = 2, which on a body of 0.4 gives 5 times the
      // fixed step. At 1.95 only 0.1 is left, a speed of 0.25 times the step, so the tolerance has
      // to be this small.
      if (row.target == Target::Box) {
        // Force 4 falling off to nothing at 2, over one fixed step, on a 0.4 body.
        EXPECT_NEAR(glm::length(v), 4 * (1 - row.distance / 2) * platform::Time::fixedDeltaTime() / 0.4f, 1e-4f);
      } else {
        EXPECT_FALSE(kinematicAfter);
        EXPECT_GT(glm::length(v), 1.0f) << "force 800";
      }
      EXPECT_GT(v.x, 0) << "away from the blast";
      break;
    case Outcome::Shattered:
      EXPECT_TRUE(doomed);
      EXPECT_FALSE(alive) << "the pane is gone";
      EXPECT_EQ(s.Count("ShatteredPane"), 1);
      break;
    case Outcome::Released:  // made non-kinematic, but beyond the push's reach
      EXPECT_FALSE(kinematicAfter);
      EXPECT_LT(glm::length(v), 1e-6f);
      break;
    case Outcome::Untouched:
      // An assertion that ends the test, because the rival check below dereferences the target.
      ASSERT_TRUE(alive);
      EXPECT_FALSE(doomed);
      EXPECT_EQ(s.Count("ShatteredPane"), 0);
      if (row.target == Target::Rival) { EXPECT_FALSE(s.Controller(*target).killed); }
      // A box is left out here because it was never kinematic; for it the speed check that follows
      // is the whole test.
      if (row.target == Target::Piece || row.target == Target::Prop) { EXPECT_TRUE(kinematicAfter); }
      EXPECT_LT(glm::length(v), 1e-6f);
      break;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BlastReach, ::testing::Values(
    BlastRow{Blast::BulletBlock, Target::Rival, 3.45f, Outcome::Killed},
    BlastRow{Blast::BulletBlock, Target::Rival, 3.55f, Outcome::Untouched},
    BlastRow{Blast::BulletBlock, Target::Pane,  3.45f, Outcome::Shattered},
    BlastRow{Blast::BulletBlock, Target::Pane,  3.55f, Outcome::Untouched},
    BlastRow{Blast::BulletBlock, Target::Box,   1.0f,  Outcome::Pushed},
    BlastRow{Blast::BulletBlock, Target::Box,   1.95f, Outcome::Pushed},
    BlastRow{Blast::BulletBlock, Target::Box,   2.05f, Outcome::Untouched},  // reached, but beyond the push
    BlastRow{Blast::BulletBlock, Target::Piece, 1.0f,  Outcome::Pushed},
    BlastRow{Blast::BulletBlock, Target::Piece, 3.0f,  Outcome::Released},
    BlastRow{Blast::BulletBlock, Target::Piece, 3.55f, Outcome::Untouched},
    BlastRow{Blast::BulletBlock, Target::Prop,  1.0f,  Outcome::Pushed},
    BlastRow{Blast::ArrowBlock,  Target::Rival, 3.45f, Outcome::Killed},
    BlastRow{Blast::ArrowBlock,  Target::Rival, 3.55f, Outcome::Untouched},
    BlastRow{Blast::ArrowBlock,  Target::Pane,  3.45f, Outcome::Shattered},
    BlastRow{Blast::ArrowBlock,  Target::Box,   1.0f,  Outcome::Pushed},
    BlastRow{Blast::ArrowBlock,  Target::Piece, 1.0f,  Outcome::Pushed},
    BlastRow{Blast::ArrowBlock,  Target::Prop,  1.0f,  Outcome::Untouched},
    BlastRow{Blast::Grenade,     Target::Rival, 1.95f, Outcome::Killed},
    BlastRow{Blast::Grenade,     Target::Rival, 2.05f, Outcome::Untouched},
    BlastRow{Blast::Grenade,     Target::Pane,  1.95f, Outcome::Shattered},
    BlastRow{Blast::Grenade,     Target::Pane,  2.05f, Outcome::Untouched},
    BlastRow{Blast::Grenade,     Target::Box,   1.0f,  Outcome::Pushed},
    BlastRow{Blast::Grenade,     Target::Piece, 1.0f,  Outcome::Pushed},
    BlastRow{Blast::Grenade,     Target::Piece, 2.05f, Outcome::Untouched},
    BlastRow{Blast::Pane,        Target::Box,   1.0f,  Outcome::Pushed},
    BlastRow{Blast::Pane,        Target::Box,   2.05f, Outcome::Untouched},
    BlastRow{Blast::Pane,        Target::Rival, 1.0f,  Outcome::Untouched},
    BlastRow{Blast::Pane,        Target::Pane,  1.0f,  Outcome::Untouched},
    BlastRow{Blast::Pane,        Target::Piece, 1.0f,  Outcome::Untouched},
    BlastRow{Blast::Pane,        Target::Prop,  1.0f,  Outcome::Untouched}), BlastName);
// clang-format on

// The grenade's query keeps the colliders it took: the barrel it bursts shatters the pane in its own
// explosion, and the pane, already doomed, still shatters again when the grenade's turn reaches it.
TEST(Explosion, AGrenadeBlastThatBurstsABarrelShattersANearbyPaneTwice) {
  ProjectileScene s;
  GameObject& wall = s.Solid("wall", Vec3(20, 1, 0));
  s.Barrel(Vec3(20, 0.7f, -1.2f));
  // The pane is about 1.5 from the grenade's contact point, within 2, and about 2.2 from the
  // barrel, within 3.5. Both blasts therefore reach it on their own, which makes two shattered
  // panes and two sounds.
  GameObject& pane = s.Pane(Vec3(20, 1, 1), {0.5f, 0.5f, 1});
  BulletController& bullet = s.Bullet(4, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(wall, Vec3(20, 1, -0.5f)));
  EXPECT_TRUE(GameManager::IsBarrelExploid);
  EXPECT_TRUE(pane.IsDestroyRequested());
  EXPECT_EQ(s.Count("ShatteredPane"), 2);
  EXPECT_EQ(s.Cue("glass"), 2u);
}

TEST(Explosion, AShatteringPanePushesLooseBoxesAndNothingElse) {
  ProjectileScene s;
  GameObject& pane = s.Pane(Vec3(20, 1, 0));
  // The box, the prop, the stave-like piece and the rival all stand about 1 from the pane, inside
  // its blast. Whatever stays put is thus spared by its kind and not by distance.
  GameObject& box = s.Loose("fragmentedBox", Vec3(20, 1, 1), false);
  GameObject& prop = s.Loose("LVLStuff", Vec3(20, 1, -1), true);
  GameObject& staveLike = s.Loose("fracturedBarrel", Vec3(21, 1, 0), true);
  GameObject& rival = s.Rival(kPlainKind, Vec3(19, 0, 0));
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  bullet.OnTriggerEnter(ColliderOf(pane));
  s.Frames(2);
  EXPECT_GT(glm::length(box.GetComponent<platform::Rigidbody>()->velocity()), 0.01f);
  EXPECT_TRUE(prop.GetComponent<platform::Rigidbody>()->isKinematic());
  EXPECT_TRUE(staveLike.GetComponent<platform::Rigidbody>()->isKinematic());
  EXPECT_FALSE(s.Controller(rival).killed);
}

// Bullet and arrow explosions differ only in "LVLStuff": a bullet's throws it, an arrow's leaves it.
TEST(Explosion, OnlyABulletsBlockExplosionThrowsCourseProps) {
  for (bool arrow : {false, true}) {
    ProjectileScene s;
    GameObject& row = s.Row(Vec3(0, 0, 20));
    GameObject& block = s.Block(row, "x3");
    // At 1.5 in front of the block the prop is within the push's reach of 2, so a throw would show
    // as movement.
    GameObject& prop = s.Loose("LVLStuff", block.transform().position() + Vec3(0, 0, -1.5f), true);
    StrikeQualified(s, block, arrow);
    EXPECT_TRUE(GameManager::GameIsEnd);
    // Read after the strike but before any frame, as the force takes effect only when physics
    // steps.
    const Vec3 at = prop.transform().position();
    s.Frames(3);
    auto& body = *prop.GetComponent<platform::Rigidbody>();
    // The arrow flag doubles as the expected result: after an arrow's blast the prop is still
    // kinematic and has not moved, after a bullet's it is free and has.
    EXPECT_EQ(body.isKinematic(), arrow) << (arrow ? "arrow" : "bullet");
    EXPECT_EQ(glm::distance(prop.transform().position(), at) > 0.01f, !arrow) << (arrow ? "arrow" : "bullet");
  }
}

// The kill ray: a bullet qualifies on "rival" ahead, an arrow on "rivalParts"; both on any "x".
TEST(Explosion, KillRayTagsDifferBetweenBulletAndArrow) {
  struct Case {
    const char* ahead;
    bool bullet;
    bool arrow;
  };
  for (const Case& c : {Case{"rival", true, false}, Case{"rivalParts", false, true}, Case{"x50", true, true}}) {
    for (bool isArrow : {false, true}) {
      ProjectileScene s;
      // The rival stands 30 to the side, so the solid at z 4 is the only thing placed in front of
      // the projectile when the kill sends out its ray.
      GameObject& rival = s.Rival(kPlainKind, Vec3(30, 0, 0));
      s.Solid(c.ahead, Vec3(0, 1, 4));
      bool qualified;
      if (isArrow) {
        ArrowController& a = s.Arrow(Vec3(0, 1, 0));
        s.Frames(1);
        a.OnTriggerEnter(ColliderOf(s.Part(rival, "Chest")));
        qualified = a.CanX;
      } else {
        BulletController& b = s.Bullet(0, Vec3(0, 1, 0));
        s.Frames(1);
        b.OnCollisionEnter(ProjectileScene::ContactWith(s.Part(rival, "Chest")));
        qualified = b.CanX;
      }
      EXPECT_EQ(qualified, isArrow ? c.arrow : c.bullet) << c.ahead << (isArrow ? " arrow" : " bullet");
    }
  }
}

TEST(ContentFaults, ABrokenTemplateDropsOnlyThatEvent) {
  ProjectileScene s;
  BulletController& bullet = s.Bullet(0, Vec3(0, 1, 0));
  s.Frames(1);
  // Only clips 0 to 2 are left. The fence needs clip 7, so its lookup fails, is logged, and the
  // event ends before any sparks appear.
  bullet.Hits.resize(3);  // too short for ordinary impacts 0..5 at times, and for the fence clip
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(s.Solid("fence", Vec3(-20, 1, 0))));
  EXPECT_TRUE(s.harness.log().Contains("Hits has no clip 7"));
  EXPECT_EQ(s.Count("HitSparks"), 0);
  // A layer-12 object whose root has no RivalController.
  GameObject& stray = s.Solid("rivalParts", Vec3(-30, 1, 0), Vec3(1), 12);
  // The same bullet is used again, so the dropped fence hit must not have stopped it from handling
  // later contacts. Layer 12 makes the object pass for a body part, and the search for its rival
  // then fails with a log line.
  bullet.OnCollisionEnter(ProjectileScene::ContactWith(stray));
  EXPECT_TRUE(s.harness.log().Contains("has no RivalController"));
  // Two more frames show that the scene keeps running after both dropped events.
  s.Frames(2);
}

}  // namespace
}  // namespace trubelix::testing
