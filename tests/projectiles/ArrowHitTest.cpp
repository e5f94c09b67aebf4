// Arrows: sticking, killing and riding a body part, spent arrows, barrels, glass, blocks, and the
// flight orientation.
#include <gtest/gtest.h>

#include "projectiles/ProjectileScenes.h"

namespace trubelix::testing {
namespace {

// Sends arrows at walls, rivals, barrels, panes and blocks and checks what becomes of the arrow,
// the target and the score. Two cases let physics report the hit; most others step a frame and
// then hand OnTriggerEnter the collider of an object far from the arrow, so the result comes from
// that one call. Kills, barrel bursts and the level's end pass through GameManager's static
// fields, which some cases set before the hit. Destruction is deferred: IsDestroyRequested turns
// true at once, but a handle goes false after the next frame. ColliderOf dereferences what it
// finds, so its object must have a Collider.
platform::Collider& ColliderOf(GameObject& o) { return *o.GetComponent<platform::Collider>(); }

TEST(ArrowHit, AnArrowFlyingIntoAWallSticksAsItsChild) {
  ProjectileScene s;
  // The wall is 0.4 thick around z 4, so its near face is at 3.8 and the arrow, leaving z 0 along
  // +z, runs into it by itself.
  GameObject& wall = s.Solid("wall", Vec3(0, 1, 4), Vec3(4, 3, 0.4f));
  ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  ASSERT_TRUE(s.harness.RunUntil([&] { return arrow.collidedForTests(); }, 120));
  EXPECT_EQ(arrow.transform().parent(), &wall.transform());
  EXPECT_EQ(s.ClipsOf("Arrow"), std::vector<std::string>{"arrowHit"});
  // Sampled right at the hit: 30 frames later the arrow must still be here, which would fail if it
  // kept any speed after sticking.
  const Vec3 stuckAt = arrow.transform().position();
  s.Frames(30);
  EXPECT_FALSE(arrow.hasBody());
  EXPECT_NEAR(glm::distance(arrow.transform().position(), stuckAt), 0, 1e-4f);
  // It moves with what it stuck into.
  wall.transform().SetPosition(Vec3(0, 3, 4));
  // The wall's centre goes from y 1 to y 3, so an arrow parented to it must rise by the same 2.
  EXPECT_NEAR(arrow.transform().position().y - stuckAt.y, 2, 1e-4f);
}

TEST(ArrowHit, EachSurfaceSticksTheArrowWithItsSound) {
  struct Case {
    const char* tag;
    const char* clip;
  };
  // The fence is the one surface here with a clip of its own. "x7" looks like a block tag but is
  // handled as an ordinary surface, and a plain solid tagged "rival" takes the arrow like a wall.
  for (const Case& c : {Case{"wall", "arrowHit"}, Case{"fence", "arrowHitFence"}, Case{"LVLStuff", "arrowHit"},
                        Case{"shield", "arrowHit"}, Case{"rival", "arrowHit"}, Case{"x7", "arrowHit"}}) {
    ProjectileScene s;
    ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
    s.Frames(1);
    GameObject& surface = s.Solid(c.tag, Vec3(20, 1, 0));
    arrow.OnTriggerEnter(ColliderOf(surface));
    EXPECT_EQ(arrow.transform().parent(), &surface.transform()) << c.tag;
    EXPECT_EQ(s.ClipsOf("Arrow"), std::vector<std::string>{c.clip}) << c.tag;
    // After the first hit nothing sticks it again.
    GameObject& other = s.Solid("wall", Vec3(-20, 1, 0));
    // The arrow is already spent, so this second trigger must change neither its parent nor the
    // number of clips played.
    arrow.OnTriggerEnter(ColliderOf(other));
    EXPECT_EQ(arrow.transform().parent(), &surface.transform()) << c.tag;
    EXPECT_EQ(s.ClipsOf("Arrow").size(), 1u) << c.tag;
  }
}

TEST(ArrowHit, LooseAndUntaggedObjectsDoNothing) {
  for (const char* tag : {"fragmentedBox", "Untagged", "ground"}) {
    ProjectileScene s;
    ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
    s.Frames(1);
    // The false asks for a body that is not kinematic, as a loose piece has. The frame after the
    // trigger gives a delayed reaction time to show before the checks.
    arrow.OnTriggerEnter(ColliderOf(s.Loose(tag, Vec3(20, 1, 0), false)));
    s.Frames(1);
    EXPECT_FALSE(arrow.collidedForTests()) << tag;
    EXPECT_TRUE(arrow.hasBody()) << tag;
    EXPECT_EQ(arrow.transform().parent(), nullptr) << tag;
    EXPECT_TRUE(s.ClipsOf("Arrow").empty()) << tag;
  }
}

TEST(ArrowRival, AKillBleedsThenTheArrowRidesTheNearestPart) {
  // kOddFrame is the frame length, and the timing bounds at the end of the test use it as the
  // width of one frame.
  ProjectileScene s(1, kOddFrame);
  s.Floor();
  GameObject& rival = s.Rival(kAgentKind, Vec3(0, 0, 3));
  s.Frames(2);
  GameObject& chest = s.Part(rival, "Chest");
  // The arrow's tip enters the chest; physics reports it at the next step.
  const Vec3 front = chest.transform().position() + Vec3(0, 0.25f, -0.25f);
  // The arrow starts 0.25 in front of the chest's centre and its tip is 0.2 ahead of it, so the
  // tip begins 0.05 short of that centre, already inside the part.
  ArrowController& arrow = s.Arrow(front, Vec3(0, 0, 1));
  ASSERT_TRUE(s.harness.RunUntil([&] { return s.Controller(rival).killed; }, 3));
  EXPECT_EQ(GameManager::RivalCoinInLevel, 200);
  // The blood appears at the arrow's own position, not at its tip.
  ASSERT_EQ(s.Named("Blood").size(), 1u);
  EXPECT_NEAR(glm::distance(s.Named("Blood")[0]->transform().position(), front), 0, 1e-4f);
  EXPECT_EQ(s.ClipsOf("Arrow"), std::vector<std::string>{"arrowHit"});
  // The parts it found lie on the rival layer, have bodies, and are within 1 of the tip.
  const Vec3 tip = front + Vec3(0, 0, 0.2f);
  ASSERT_FALSE(arrow.rivalPartsForTests().empty());
  float nearest = 1e9f;
  GameObject* expected = nullptr;
  // Two measures are at work: a part is in reach if its collider's surface is within 1 of the tip,
  // but the nearest is chosen by the distance from its transform to the arrow's position. The loop
  // repeats that choice, and its strict comparison keeps the earlier part on a tie.
  for (const auto& part : arrow.rivalPartsForTests()) {
    EXPECT_EQ(part->layer(), 12);
    EXPECT_NE(part->GetComponent<platform::Rigidbody>(), nullptr);
    EXPECT_LE(glm::length(part->GetComponent<platform::Collider>()->ClosestPoint(tip) - tip), 1.0f + 1e-4f);
    const float d = glm::distance(part->transform().position(), front);
    if (d < nearest) nearest = d, expected = part.get();
  }
  // Killing and riding are separate steps: right after the kill the arrow has its list of parts
  // but no parent yet.
  EXPECT_EQ(arrow.transform().parent(), nullptr);
  // The ride begins in the first frame that reaches 0.05 s after the kill.
  // The kill came inside a physics step; it opened the fast-kill window at its own time.
  const double killed = double(GameManager::LastKill) - 4.0;
  // LastKill holds the kill's time plus 4, so taking 4 away gives the moment the delay counts
  // from. A kill at 0.1 stores 4.1 and lets the ride begin at 0.15 or up to one frame later.
  const double rides = s.TimeWhen([&] { return arrow.transform().parent() != nullptr; }, 10);
  EXPECT_GE(rides, killed + 0.05 - 1e-6);
  EXPECT_LT(rides, killed + 0.05 + kOddFrame);
  ASSERT_NE(arrow.transform().parent(), nullptr);
  EXPECT_EQ(&arrow.transform().parent()->gameObject(), expected);
  EXPECT_FALSE(arrow.hasBody());
}

TEST(ArrowRival, WithNoPartInReachTheArrowHangsWhereItStopped) {
  ProjectileScene s(1, kOddFrame);
  // The rival stands 30 to the side, so its head is hit only by the hand-made trigger and no part
  // lies within 1 of the arrow's tip.
  GameObject& rival = s.Rival(kPlainKind, Vec3(30, 0, 0));
  ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  s.Frames(1);
  const Vec3 stopped = arrow.transform().position();
  const double hit = s.world().time().time;
  arrow.OnTriggerEnter(ColliderOf(s.Part(rival, "Head")));
  EXPECT_TRUE(s.Controller(rival).killed);
  EXPECT_TRUE(arrow.rivalPartsForTests().empty());
  // A head hit: the head-shot voice in the first frame that reaches 0.4 s after it.
  const double heard = s.TimeWhen([&] { return s.Cue("headShot") > 0; }, 40);
  EXPECT_GE(heard, hit + 0.4 - 1e-6);
  EXPECT_LT(heard, hit + 0.4 + kOddFrame);
  // A further 0.1 s shows that the voice plays once and is not repeated on later frames.
  s.harness.Seconds(0.1);
  EXPECT_EQ(s.Cue("headShot"), 1u);
  EXPECT_EQ(arrow.transform().parent(), nullptr);
  EXPECT_FALSE(arrow.hasBody());
  EXPECT_NEAR(glm::distance(arrow.transform().position(), stopped), 0, 1e-4f);
}

// The arrow's kill ray: a block or a "rivalParts" collider within 8 ahead qualifies it ("rival"
// does not, unlike a bullet's); the line at 8 is pinned 1 cm either side.
TEST(ArrowRival, KillRayQualifiesOnABlockOrRivalPartsWithinEight) {
  struct Case {
    const char* ahead;
    float distance;  // from the arrow to the near face
    bool qualifies;
  };
  for (const Case& c : {Case{"x2", 5, true}, Case{"rivalParts", 5, true}, Case{"rival", 5, false},
                        Case{"wall", 5, false}, Case{"x2", 7.99f, true}, Case{"x2", 8.01f, false},
                        Case{"rivalParts", 7.99f, true}, Case{"rivalParts", 8.01f, false}}) {
    ProjectileScene s;
    GameObject& rival = s.Rival(kPlainKind, Vec3(30, 0, 0));
    ArrowController& arrow = s.Arrow(Vec3(0, 1.2f, 0));
    s.Frames(1);
    // Placed after the frame because the arrow has moved by then. The solid is 1 deep, so its
    // centre goes half a unit beyond the wanted face: for a distance of 5 it is 5.5 ahead of the
    // arrow.
    s.Solid(c.ahead, Vec3(0, 1.2f, arrow.transform().position().z + c.distance + 0.5f));
    arrow.OnTriggerEnter(ColliderOf(s.Part(rival, "Chest")));
    ASSERT_TRUE(s.Controller(rival).killed);
    EXPECT_EQ(arrow.CanX, c.qualifies) << c.ahead << " at " << c.distance;
  }
}

TEST(ArrowRival, ADeadRivalsPartLetsTheArrowFlyOnNeverToStickAgain) {
  ProjectileScene s;
  GameObject& rival = s.Rival(kPlainKind, Vec3(30, 0, 0));
  // The rival is dead before the arrow arrives, so the hit takes the path without a kill: the
  // sound plays and the arrow counts as collided, but there is no blood and it keeps its body.
  s.Controller(rival).killingRival();
  ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  s.Frames(1);
  arrow.OnTriggerEnter(ColliderOf(s.Part(rival, "Chest")));
  EXPECT_EQ(s.ClipsOf("Arrow"), std::vector<std::string>{"arrowHit"});
  EXPECT_TRUE(arrow.collidedForTests());
  EXPECT_EQ(s.Count("Blood"), 0);
  const float z = arrow.transform().position().z;
  s.Frames(6);
  EXPECT_TRUE(arrow.hasBody());
  EXPECT_GT(arrow.transform().position().z, z + 0.5f);
  // The collided flag set by the dead rival's part also bars later surfaces, so this wall cannot
  // take the arrow.
  arrow.OnTriggerEnter(ColliderOf(s.Solid("wall", Vec3(-20, 1, 0))));
  EXPECT_EQ(arrow.transform().parent(), nullptr);
  EXPECT_TRUE(arrow.hasBody());
}

TEST(ArrowRival, ClosestObjectIsTheFirstOfTheNearest) {
  ProjectileScene s;
  ArrowController& arrow = s.Arrow(Vec3(0, 0, 0));
  auto at = [&](const char* name, Vec3 p) {
    GameObject& o = s.world().CreateObject(name);
    o.transform().SetPosition(p);
    return platform::Handle<GameObject>(&o);
  };
  // An empty list gives null, so a caller must be ready for no result.
  EXPECT_EQ(arrow.GetClosestOBJ({}), nullptr);
  auto far = at("far", {0, 0, 3});
  auto a = at("a", {1, 0, 0});
  auto b = at("b", {0, -1, 0});
  auto c = at("c", {0, 0, 2});
  // From the arrow at the origin the distances are far 3, a 1, b 1 and c 2. The tie between a and
  // b goes to whichever comes first in the list, as the swapped order below confirms.
  EXPECT_EQ(arrow.GetClosestOBJ({far, a, b, c}), a.get());
  EXPECT_EQ(arrow.GetClosestOBJ({far, b, a, c}), b.get());
  EXPECT_EQ(arrow.GetClosestOBJ({far, c}), c.get());
}

TEST(ArrowBarrel, ArrowsBurstBarrelsUntilABulletHasBurstOne) {
  ProjectileScene s;
  GameObject& first = s.Barrel(Vec3(20, 0.7f, 0));
  GameObject& second = s.Barrel(Vec3(-20, 0.7f, 0));
  GameObject& third = s.Barrel(Vec3(0, 0.7f, 20));
  ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  s.Frames(1);
  arrow.OnTriggerEnter(ColliderOf(first));
  arrow.OnTriggerEnter(ColliderOf(second));
  EXPECT_EQ(s.Count("FracturedBarrel"), 2);
  EXPECT_EQ(s.Cue("barrelExplosion"), 2u);
  EXPECT_FALSE(GameManager::IsBarrelExploid);
  EXPECT_FALSE(arrow.collidedForTests());
  EXPECT_TRUE(arrow.hasBody());
  // Set by hand to stand for a bullet's burst. The arrow's own two bursts left the flag false,
  // which is why the second barrel still went off; once it is true the third is ignored.
  GameManager::IsBarrelExploid = true;
  arrow.OnTriggerEnter(ColliderOf(third));
  EXPECT_EQ(s.Count("FracturedBarrel"), 2);
  EXPECT_FALSE(third.IsDestroyRequested());
}

TEST(ArrowGlass, PanesShatterUnderAFlyingArrowUntilTheLevelEnds) {
  ProjectileScene s;
  GameObject& pane = s.Pane(Vec3(20, 1, 0));
  ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  s.Frames(1);
  arrow.OnTriggerEnter(ColliderOf(pane));
  EXPECT_EQ(s.Count("ShatteredPane"), 1);
  EXPECT_TRUE(pane.IsDestroyRequested());
  EXPECT_TRUE(arrow.hasBody());
  EXPECT_FALSE(arrow.gameObject().IsDestroyRequested());
  GameObject& later = s.Pane(Vec3(-20, 1, 0));
  // With the level over, the same kind of trigger destroys the arrow and leaves the pane whole.
  GameManager::GameIsEnd = true;
  arrow.OnTriggerEnter(ColliderOf(later));
  EXPECT_TRUE(arrow.gameObject().IsDestroyRequested());
  EXPECT_FALSE(later.IsDestroyRequested());
  EXPECT_EQ(s.Count("ShatteredPane"), 1);
}

TEST(ArrowBlock, AQualifiedArrowSticksIntoTheBlockAndGoesWithIt) {
  ProjectileScene s;
  GameObject& row = s.Row(Vec3(0, 0, 20));
  GameObject& block = s.Block(row, "x3");
  ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  platform::Handle<GameObject> handle(&arrow.gameObject());
  s.Frames(1);
  GameManager::RivalCoinInLevel = 400;
  arrow.CanX = true;
  // The payout is the level's rival coins times the block's multiplier: 400 × 3 = 1200.
  arrow.OnTriggerEnter(ColliderOf(block));
  EXPECT_EQ(arrow.transform().parent(), &block.transform());
  EXPECT_EQ(s.ClipsOf("Arrow"), std::vector<std::string>{"arrowHit"});
  EXPECT_EQ(GameManager::Coin, 1200);
  EXPECT_EQ(GameManager::XScore, 3);
  EXPECT_TRUE(arrow.gameObject().IsDestroyRequested());
  s.Frames(1);
  EXPECT_FALSE(handle);
}

TEST(ArrowBlock, AnUnqualifiedArrowIsDestroyedAndTheBlockStays) {
  ProjectileScene s;
  GameObject& row = s.Row(Vec3(0, 0, 20));
  GameObject& block = s.Block(row, "x1000");
  ArrowController& arrow = s.Arrow(Vec3(0, 1, 0), Vec3(0, 0, 1), 10);
  s.Frames(1);
  GameManager::RivalCoinInLevel = 400;
  // CanX was not set, so the 400 coins stay unpaid and the level goes on.
  arrow.OnTriggerEnter(ColliderOf(block));
  EXPECT_TRUE(arrow.gameObject().IsDestroyRequested());
  EXPECT_FALSE(block.IsDestroyRequested());
  EXPECT_FALSE(GameManager::GameIsEnd);
  EXPECT_EQ(GameManager::Coin, 0);
}

TEST(ArrowFlight, TheArrowPointsAlongItsFlight) {
  ProjectileScene s;
  const Vec3 v(3, 4, 10);
  ArrowController& arrow = s.Arrow(Vec3(0, 5, 0), Vec3(0, 0, 1), 0);
  // The arrow was spawned facing +z, but this velocity points along about (0.27, 0.36, 0.89). An
  // arrow that kept its spawn direction would be off by about 0.46, far over the tolerance.
  arrow.GetComponent<platform::Rigidbody>()->SetVelocity(v);
  s.Frames(2);
  EXPECT_NEAR(glm::distance(arrow.transform().forward(), glm::normalize(v)), 0, 1e-3f);
}

}  // namespace
}  // namespace trubelix::testing
