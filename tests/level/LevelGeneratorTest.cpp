// The level generator against its ranges, over many seeded builds, with stand-in templates.
#include <gtest/gtest.h>

#include <set>

#include "game/PrefKeys.h"
#include "level/CloudController.h"
#include "level/LevelGenerator.h"
#include "platform/prefs/PrefStore.h"
#include "platform/testing/Harness.h"

using namespace platform;
using namespace trubelix;

namespace {

// Loads a small scene under many seeds and checks where LevelGenerator puts things: ranges for the
// random draws, exact spots for what is fixed. Marked builds plain templates whose children carry
// the rivalPos tag, and Fixture hands them to the generator inside the scene builder. The course
// is in place once the Fixture constructor returns; rivals and the barrel are looked for after one
// more frame, when the markers have been used. The last test runs CloudController alone, without a
// generator.
Prefab Marked(std::string name, int markers, std::string tag = "Untagged") {
  return Prefab{name, [markers, tag](GameObject& o) {
                  o.SetTag(tag);
                  for (int i = 0; i < markers; ++i) {
                    // Marker i sits at local (i, 0.5, 2 + i), so markers of one template never
                    // share a spot. With one base marker and two per segment, the segments at z 4
                    // and 21 give world (x, z) pairs (0,2), (0,6), (1,7), (0,23) and (1,24), all
                    // different.
                    GameObject& m = o.world().CreateObject("marker", &o);
                    m.SetTag("rivalPos");
                    m.transform().SetLocalPosition(Vec3(float(i), 0.5f, 2.0f + float(i)));
                  }
                }};
}

/// Stand-in templates: course segments carry `segmentMarkers` markers each, the start base `baseMarkers`.
struct Fixture {
  // The vectors must be full before the scene loads, because the generator keeps pointers into
  // them and a later push_back could move the elements. The scene builder also captures this, so a
  // Fixture has to stay where it was built.
  explicit Fixture(uint64_t seed, int baseMarkers, int segmentMarkers, std::shared_ptr<PrefStore> store = nullptr)
      : h(HarnessOptions{seed, 1.0 / 60, store}) {
    building = Marked("Building", 0, "building");
    // Outside each range asserted for buildings, so one left at its template's position fails on
    // x, y and z.
    building.position = Vec3(5, 6, 7);
    startBase = Marked("StartBase", baseMarkers, "base");
    for (int i = 0; i < 6; ++i)
      clouds.push_back(Prefab{"cloud" + std::to_string(i), [](GameObject& o) {
                                o.SetTag("cloud");
                                o.AddComponent<CloudController>();
                              }});
    for (int i = 0; i < 20; ++i) segments.push_back(Marked("segment" + std::to_string(i), segmentMarkers, "segment"));
    for (int i = 0; i < 6; ++i) rivals.push_back(Marked("rival" + std::to_string(i), 0, "rivalStandIn"));
    // Templates 0 and 3 are given different rotations, so a rival that kept its own kind's
    // rotation can be told from one that took the first template's.
    rivals[0].rotation = Euler(0, 180, 0);
    rivals[3].rotation = Euler(0, 30, 0);
    barrel = Marked("Barrel", 0, "barrel");
    barrel.rotation = Euler(0, 45, 0);  // its own rotation is not the one it gets
    h.world().SetScene(0, [this](World& w) {
      GameObject& o = w.CreateObject("LevelGenerator");
      auto& g = o.AddComponent<LevelGenerator>();
      g.StartBase = &startBase;
      g.Building = &building;
      for (auto& c : clouds) g.Clouds.push_back(&c);
      for (auto& s : segments) g.BuildingLVL.push_back(&s);
      for (auto& r : rivals) g.Rivals.push_back(&r);
      g.Barrel = &barrel;
      gen = &g;
    });
    // Level is static and outlives a fixture, while the tests build many fixtures in one process.
    // The reset comes before the load, so whatever the load then sets is still there for the test
    // to read.
    LevelGenerator::ResetStatics();
    h.world().LoadSceneImmediately(0);
  }
  // Callers match the i-th result to the i-th placement step, so they depend on the list coming
  // back in creation order.
  std::vector<GameObject*> Tagged(const char* tag) { return h.world().FindGameObjectsWithTag(tag); }

  Harness h;
  Prefab building, startBase, barrel;
  std::vector<Prefab> clouds, segments, rivals;
  LevelGenerator* gen = nullptr;
};

TEST(LevelGenerator, BuildingsCloudsAndSegmentsStayInTheirRanges) {
  std::set<int> buildingX, cloudKinds;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Fixture f(seed, 2, 3);
    auto buildings = f.Tagged("building");
    ASSERT_EQ(buildings.size(), 10u);
    for (size_t i = 0; i < buildings.size(); ++i) {
      const Vec3 p = buildings[i]->transform().position();
      const Vec3 s = buildings[i]->transform().localScale();
      // Steps count from 1: the third building (i = 2, k = 3) may stand at z 36, 39 or 42. These
      // small whole numbers are exact in a float, so comparing with == is sound.
      const int k = int(i) + 1;
      EXPECT_TRUE(p.x >= -35 && p.x <= -26) << p.x;
      EXPECT_TRUE(p.y >= -55 && p.y <= -41) << p.y;
      EXPECT_TRUE(p.z == 12.0f * k || p.z == 13.0f * k || p.z == 14.0f * k) << p.z;
      EXPECT_TRUE(s.x >= 5 && s.x <= 9 && s.z >= 5 && s.z <= 9 && s.y == 100);
      EXPECT_EQ(buildings[i]->parent(), &f.gen->gameObject());
      // Truncation leaves ten possible values between -35 and -26, so a set of ten at the end
      // proves that both ends of the range are reached.
      buildingX.insert(int(p.x));
    }
    auto clouds = f.Tagged("cloud");
    ASSERT_EQ(clouds.size(), 15u);
    for (size_t i = 0; i < clouds.size(); ++i) {
      const Vec3 p = clouds[i]->transform().position();
      // Dividing by the step number undoes the spacing, leaving one range for every cloud. The
      // third cloud, for example, may lie anywhere from z 45 to 102.
      const float z = p.z / float(i + 1);
      EXPECT_TRUE(p.x >= -65 && p.x <= -51);
      EXPECT_TRUE(p.y >= 30 && p.y <= 44);
      EXPECT_TRUE(z >= 15 && z <= 34) << p.z;
      // The cloud's right axis has to point toward -z, since that is the axis CloudController
      // moves it along.
      const Vec3 right = clouds[i]->transform().right();
      EXPECT_NEAR(right.z, -1.0f, 1e-5);
      // The last character of the name is the kind, "cloud4" giving 4. This works only while there
      // are at most ten kinds and a copy keeps its template's name.
      cloudKinds.insert(clouds[i]->name().back() - '0');
    }
    auto segments = f.Tagged("segment");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0]->transform().position(), Vec3(0, 0, 4));
    EXPECT_EQ(segments[1]->transform().position(), Vec3(0, 0, 21));
    EXPECT_EQ(segments[0]->parent(), nullptr) << "segments stay at the scene root";
    // The segments are 17 apart, and the meter ends one step beyond the last: 4 + 17 + 17 = 38.
    EXPECT_EQ(f.gen->lvlStuffMeter(), 38);
    EXPECT_EQ(f.Tagged("base")[0]->transform().position(), Vec3(0, 0, 0));
  }
  EXPECT_EQ(buildingX.size(), 10u) << "every x from -35 to -26 occurs";
  EXPECT_EQ(cloudKinds.size(), 6u) << "all six cloud kinds are drawn";
}

TEST(LevelGenerator, FourRivalsAndTheBarrelOnFiveDistinctMarkers) {
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    Fixture f(seed, 1, 2);  // 5 markers in all
    // Read before the frame runs, while the markers are still listed; placing the rivals and the
    // barrel then empties the list.
    EXPECT_EQ(f.gen->rivalPos().size(), 5u);
    f.h.Frames(1);
    auto rivals = f.Tagged("rivalStandIn");
    auto barrels = f.Tagged("barrel");
    ASSERT_EQ(rivals.size(), 4u);
    ASSERT_EQ(barrels.size(), 1u);
    EXPECT_TRUE(f.gen->rivalPos().empty()) << "exactly five markers: all used";
    std::set<std::pair<float, float>> spots;
    for (auto* r : rivals) {
      const Vec3 p = r->transform().position();
      spots.insert({p.x, p.z});
      // fmod drops the whole part, so only the fraction is compared: 0.5 + 0.05 gives 0.55, and
      // taking 0.05 off leaves 0.5.
      EXPECT_NEAR(std::fmod(p.y - 0.05f, 1.0f), 0.5f, 1e-4) << "marker height + 0.05";
      // A quaternion and its negative are the same rotation, so the absolute value of the dot
      // product is what must be 1.
      EXPECT_NEAR(std::abs(glm::dot(r->transform().rotation(), Euler(0, 180, 0))), 1.0f, 1e-5)
          << "every kind takes the first template's rotation";
      EXPECT_EQ(r->parent(), nullptr);
    }
    const Vec3 b = barrels[0]->transform().position();
    // The barrel goes into the same set as the rivals, so a count of five rules out two of them
    // sharing a marker.
    spots.insert({b.x, b.z});
    EXPECT_NEAR(b.y, 0.5f + 0.7f, 1e-4);
    EXPECT_NEAR(std::abs(glm::dot(barrels[0]->transform().rotation(), Euler(0, 180, 0))), 1.0f, 1e-5)
        << "the barrel too takes the first rival template's rotation";
    EXPECT_EQ(barrels[0]->parent(), nullptr);
    EXPECT_EQ(spots.size(), 5u);
  }
}

// Which seed repeats a segment depends on the random draws, so the test searches for one and stops
// at the first hit. Running out of seeds is a failure, as the case would then not have been
// tested.
TEST(LevelGenerator, TheSameSegmentDrawnTwiceIsLaidTwice) {
  for (uint64_t seed = 1; seed <= 2000; ++seed) {
    Fixture f(seed, 0, 0);
    auto segments = f.Tagged("segment");
    ASSERT_EQ(segments.size(), 2u);
    if (segments[0]->name() != segments[1]->name()) continue;
    EXPECT_EQ(segments[0]->transform().position(), Vec3(0, 0, 4)) << "seed " << seed;
    EXPECT_EQ(segments[1]->transform().position(), Vec3(0, 0, 21)) << "seed " << seed;
    EXPECT_NE(segments[0], segments[1]);
    return;
  }
  FAIL() << "no seed drew the same segment twice";
}

// No base markers and two on each of two segments make four, one short of the five that four
// rivals and a barrel need. Nothing is placed in part, and the four markers stay in the list.
TEST(LevelGenerator, FourMarkersOrFewerPlaceNothing) {
  Fixture f(3, 0, 2);
  f.h.Frames(1);
  EXPECT_TRUE(f.Tagged("rivalStandIn").empty());
  EXPECT_TRUE(f.Tagged("barrel").empty());
  EXPECT_EQ(f.gen->rivalPos().size(), 4u);
}

TEST(LevelGenerator, LevelLoadsOrIsCreatedAndNeverShapesTheCourse) {
  auto store = MakeMemoryPrefStore();
  {
    // The inner scope ends this fixture before the stored value is changed; the store lives on
    // through the shared pointer.
    Fixture f(9, 2, 3, store);
    EXPECT_EQ(LevelGenerator::Level, 0);
    EXPECT_TRUE(store->HasKey("level"));
    EXPECT_EQ(store->GetInt("level"), 0);
  }
  store->SetInt("level", 41);
  // Building the fixture resets the statics first, so a Level of 41 can only have come from the
  // store.
  Fixture f(9, 2, 3, store);
  // Checked before g is built, because building another fixture resets and reloads the same
  // static.
  EXPECT_EQ(LevelGenerator::Level, 41);
  auto fresh = MakeMemoryPrefStore();
  Fixture g(9, 2, 3, fresh);
  // Same seed, different stored level: the same course.
  auto a = f.Tagged("segment"), b = g.Tagged("segment");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->name(), b[i]->name());
}

TEST(CloudController, DriftsAlongItsRightAxisAndWrapsBelowTwenty) {
  Harness h;
  GameObject& o = h.world().CreateObject("cloud");
  o.transform().SetPosition(Vec3(-60, 40, 100));
  // A quarter turn about y points the right axis along -z, so the drift shows up as a falling z
  // while x stays put.
  o.transform().Rotate(Vec3(0, 90, 0));
  o.AddComponent<CloudController>();
  h.Frames(1);
  EXPECT_NEAR(o.transform().position().z, 99.96f, 1e-4) << "0.04 a frame toward -z";
  EXPECT_NEAR(o.transform().position().x, -60.0f, 1e-4);
  // Fixed per frame, not scaled by the frame's length: ten frames of 1/60 s and ten of 1/10 s move
  // a cloud alike.
  for (double frame : {1.0 / 60, 1.0 / 10}) {
    Harness g(HarnessOptions{1, frame, nullptr});
    GameObject& c = g.world().CreateObject("cloud");
    c.transform().SetPosition(Vec3(-60, 40, 100));
    c.transform().Rotate(Vec3(0, 90, 0));
    c.AddComponent<CloudController>();
    g.Frames(10);
    EXPECT_NEAR(c.transform().position().z, 99.6f, 1e-4) << "frames of " << frame << " s";
  }

  // Unturned clouds drift along +x, so z stays exactly where it is put.
  struct Case {
    float z;
    float expected;
  };
  // The limit itself is not wrapped: 20 stays, while 19.99 and -5 both go to exactly 280, whatever
  // the distance below it.
  const Case cases[] = {{20.0f, 20.0f}, {19.99f, 280.0f}, {-5.0f, 280.0f}, {21.0f, 21.0f}};
  for (const Case& c : cases) {
    GameObject& u = h.world().CreateObject("flat");
    u.AddComponent<CloudController>();
    u.transform().SetPosition(Vec3(0, 33, c.z));
    h.Frames(1);
    EXPECT_EQ(u.transform().position().z, c.expected) << c.z;
    EXPECT_EQ(u.transform().position().y, 33.0f);
    h.world().Destroy(u);
  }
}

}  // namespace
