// Lifecycle and frame order: Awake/Start/Update/LateUpdate, spawning, destruction, reloads, finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace platform;

namespace {

// Shared log to which the test behaviours append a line for each callback. Most tests compare the
// whole list, so a missing, extra or misplaced callback fails alike. Together they pin down the
// order of a frame: application events, Start, Update, Start for objects spawned meanwhile,
// LateUpdate, destruction, and last a requested scene load. The fixture empties the log before
// each test, and tests clear it again to look at one frame alone.
std::vector<std::string> gLog;

struct Recorder : Behaviour {
  std::string id;
  void Awake() override { gLog.push_back(id + ".Awake"); }
  void Start() override { gLog.push_back(id + ".Start"); }
  void Update() override { gLog.push_back(id + ".Update"); }
  void LateUpdate() override { gLog.push_back(id + ".LateUpdate"); }
  void OnDestroy() override { gLog.push_back(id + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { gLog.push_back(id + (p ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { gLog.push_back(id + ".Quit"); }
};

Prefab RecorderPrefab(std::string id) {
  // The id is assigned after AddComponent returns, yet the Awake line already carries it:
  // Instantiate runs Awake only once this function has finished.
  return Prefab{"rec_" + id, [id](GameObject& o) { o.AddComponent<Recorder>().id = id; }};
}

// Spawns one child from inside Update. The begin and end lines enclose the Instantiate call, so
// the log shows which callbacks run within it.
struct Spawner : Behaviour {
  Prefab prefab = RecorderPrefab("child");
  bool spawned = false;
  void Update() override {
    if (spawned) return;
    // Set before spawning and never reset, so later frames add no more children.
    spawned = true;
    gLog.push_back("spawn.begin");
    World::Current().Instantiate(prefab, Vec3(0), IdentityQuat());
    gLog.push_back("spawn.end");
  }
  void LateUpdate() override { gLog.push_back("spawner.LateUpdate"); }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { gLog.clear(); }
  World w;
};

TEST_F(Lifecycle, SpawnedInUpdateAwakesAtOnceStartsBeforeLateUpdateUpdatesNextFrame) {
  w.CreateObject("spawner").AddComponent<Spawner>();
  w.Frame(1.0 / 60);
  // child.LateUpdate comes after spawner's in creation order.
  std::vector<std::string> expect1{"spawn.begin", "child.Awake",        "spawn.end",
                                   "child.Start", "spawner.LateUpdate", "child.LateUpdate"};
  EXPECT_EQ(gLog, expect1);
  gLog.clear();
  // The child missed Update in the frame that spawned it, although it got Start and LateUpdate
  // there; its first Update comes now.
  w.Frame(1.0 / 60);
  EXPECT_EQ(gLog, (std::vector<std::string>{"child.Update", "spawner.LateUpdate", "child.LateUpdate"}));
}

TEST_F(Lifecycle, SceneLoadAwakesAllThenStartsAllBeforeAnyUpdate) {
  w.SetScene(0, [](World& world) {
    world.Instantiate(RecorderPrefab("a"));
    world.Instantiate(RecorderPrefab("b"));
  });
  // Builds the scene and runs both Awakes inside the call; the Starts wait for the next frame.
  w.LoadSceneImmediately(0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake", "b.Awake"}));
  w.Frame(1.0 / 60);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake", "b.Awake", "a.Start", "b.Start", "a.Update", "b.Update",
                                            "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForAwakeUntilActivated) {
  auto& o = w.CreateObject("o");
  o.SetActive(false);
  o.AddComponent<Recorder>().id = "r";
  w.Frame(1.0 / 60);
  EXPECT_TRUE(gLog.empty());
  // Awake runs within this call, before any frame, and Start follows in the next frame.
  o.SetActive(true);
  EXPECT_EQ(gLog, (std::vector<std::string>{"r.Awake"}));
  w.Frame(1.0 / 60);
  EXPECT_EQ(gLog, (std::vector<std::string>{"r.Awake", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoStartOrUpdateUntilEnabled) {
  auto& o = w.Instantiate(Prefab{"o", [](GameObject& g) {
                                   auto& rec = g.AddComponent<Recorder>();
                                   rec.id = "r";
                                   // Disabled while the prefab is being built, so it is already
                                   // off when Awake is due. Awake runs all the same; only Start
                                   // and the updates are held back.
                                   rec.SetEnabled(false);
                                 }});
  auto& r = *o.GetComponent<Recorder>();
  w.Frame(1.0 / 60);
  EXPECT_EQ(gLog, (std::vector<std::string>{"r.Awake"}));
  r.SetEnabled(true);
  w.Frame(1.0 / 60);
  EXPECT_EQ(gLog, (std::vector<std::string>{"r.Awake", "r.Start", "r.Update", "r.LateUpdate"}));
}

// Destroys its victim from inside Update and notes whether a tag search and a handle still find it
// straight afterwards. Clearing victim makes this happen once.
struct Destroyer : Behaviour {
  GameObject* victim = nullptr;
  bool foundAfter = false;
  Handle<GameObject> handle;
  void Update() override {
    if (!victim) return;
    handle = victim;
    World::Current().Destroy(*victim);
    foundAfter = !World::Current().FindGameObjectsWithTag("victim").empty() && handle.get() != nullptr;
    victim = nullptr;
  }
};

TEST_F(Lifecycle, DestroyedObjectAnswersQueriesUntilFrameEnds) {
  auto& v = w.CreateObject("v");
  v.SetTag("victim");
  v.AddComponent<Recorder>().id = "v";
  // A child of v, never destroyed by name; its OnDestroy shows that destruction covers the whole
  // subtree, parent first.
  w.CreateObject("child", &v).AddComponent<Recorder>().id = "vchild";
  // Created last, so its Update runs after those of v and the child. Their LateUpdate lines
  // therefore come after the Destroy call.
  auto& d = w.CreateObject("d").AddComponent<Destroyer>();
  // With no victim set yet this frame only gets Awake and Start out of the way, before the log is
  // cleared.
  w.Frame(1.0 / 60);
  d.victim = &v;
  gLog.clear();
  w.Frame(1.0 / 60);
  EXPECT_TRUE(d.foundAfter);
  EXPECT_FALSE(d.handle) << "freed at the end of the frame";
  // It still got this frame's Update and LateUpdate, then OnDestroy for itself and its child.
  EXPECT_EQ(gLog, (std::vector<std::string>{"v.Update", "vchild.Update", "v.LateUpdate", "vchild.LateUpdate",
                                            "v.OnDestroy", "vchild.OnDestroy"}));
  EXPECT_TRUE(w.FindGameObjectsWithTag("victim").empty());
}

TEST_F(Lifecycle, DelayedDestroyAndDoubleDestroyAreHarmless) {
  auto& v = w.CreateObject("v");
  Handle<GameObject> h(v);
  w.Destroy(v, 0.5f);
  // The repeated request neither postpones the end nor frees the object twice.
  w.Destroy(v, 0.5f);
  // 29 frames are about 0.483 s, just short of the delay. Three more make about 0.533 s, which
  // leaves room for rounding around the 30th frame.
  for (int i = 0; i < 29; ++i) w.Frame(1.0 / 60);
  EXPECT_TRUE(h);
  for (int i = 0; i < 3; ++i) w.Frame(1.0 / 60);
  EXPECT_FALSE(h);
}

TEST_F(Lifecycle, ReloadKeepsOnlyMarkedRootsAndRebuilds) {
  int builds = 0;
  w.SetScene(0, [&](World& world) {
    ++builds;
    world.Instantiate(RecorderPrefab("scene"));
  });
  w.LoadSceneImmediately(0);
  auto& kept = w.CreateObject("kept");
  kept.AddComponent<Recorder>().id = "kept";
  // Marks the root as kept; without this the reload would destroy it together with the scene.
  w.KeepAcrossReloads(kept);
  w.Frame(1.0 / 60);
  gLog.clear();
  // Only requests the load, unlike LoadSceneImmediately. The old scene still gets the next frame's
  // Update and LateUpdate before it is replaced at the end.
  w.LoadScene(0);
  w.Frame(1.0 / 60);
  EXPECT_EQ(builds, 2);
  // Kept objects get no second Awake or Start; the old scene object is destroyed, the new one wakes.
  EXPECT_EQ(gLog, (std::vector<std::string>{"scene.Update", "kept.Update", "scene.LateUpdate", "kept.LateUpdate",
                                            "scene.OnDestroy", "scene.Awake"}));
  gLog.clear();
  // Callbacks follow creation order, so kept now comes before the rebuilt scene object, while in
  // the frame before it came second.
  w.Frame(1.0 / 60);
  EXPECT_EQ(gLog, (std::vector<std::string>{"scene.Start", "kept.Update", "scene.Update", "kept.LateUpdate",
                                            "scene.LateUpdate"}));
  EXPECT_EQ(w.roots().size(), 2u);
}

TEST_F(Lifecycle, ApplicationEventsArriveAtStartOfNextFrame) {
  auto& r = w.CreateObject("o").AddComponent<Recorder>();
  r.id = "r";
  w.Frame(1.0 / 60);
  gLog.clear();
  w.PostApplicationPause(true);
  w.PostApplicationPause(false);
  w.PostApplicationQuit();
  EXPECT_TRUE(gLog.empty());
  w.Frame(1.0 / 60);
  // Stops the test before the indexing below if lines are missing. More than three are fine, as
  // the frame's ordinary updates follow the events.
  ASSERT_GE(gLog.size(), 3u);
  EXPECT_EQ(gLog[0], "r.Pause");
  EXPECT_EQ(gLog[1], "r.Resume");
  EXPECT_EQ(gLog[2], "r.Quit");
}

// Empty types that differ only in their type, which is all the lookups by type go on.
struct Marker : Behaviour {};
struct Other : Behaviour {};

TEST_F(Lifecycle, FindByTypeReturnsFirstActiveInCreationOrder) {
  EXPECT_EQ(w.FindObjectOfType<Marker>(), nullptr);
  auto& a = w.CreateObject("a");
  auto& ma = a.AddComponent<Marker>();
  auto& mb = w.CreateObject("b").AddComponent<Marker>();
  w.CreateObject("c").AddComponent<Other>();
  EXPECT_EQ(w.FindObjectOfType<Marker>(), &ma);
  // An inactive object is skipped, so the search moves on to the next Marker in creation order.
  a.SetActive(false);
  EXPECT_EQ(w.FindObjectOfType<Marker>(), &mb);
}

TEST_F(Lifecycle, ComponentsInChildrenAreDepthFirstSelfFirstActiveOnly) {
  auto& root = w.CreateObject("root");
  auto& m0 = root.AddComponent<Marker>();
  auto& c1 = w.CreateObject("c1", &root);
  auto& m1 = c1.AddComponent<Marker>();
  auto& c11 = w.CreateObject("c11", &c1);
  auto& m11 = c11.AddComponent<Marker>();
  auto& c2 = w.CreateObject("c2", &root);
  c2.AddComponent<Marker>();
  // The tree is root with children c1 and c2, and c11 under c1. Depth first gives root, c1, c11;
  // the inactive c2 appears only when true is passed, which makes four.
  c2.SetActive(false);
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(), (std::vector<Marker*>{&m0, &m1, &m11}));
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 4u);
  // The search upwards starts at the object itself, so c11 finds its own Marker before that of c1.
  EXPECT_EQ(c11.GetComponentInParent<Marker>(), &m11);
  EXPECT_EQ(&c11.root(), &root);
}

}  // namespace
