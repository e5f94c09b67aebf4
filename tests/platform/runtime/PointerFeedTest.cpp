// Mouse and touch events through PointerFeed into the pointer state of each frame, and the
// headless runtime's loop (frame count, hooks, pause and quit delivery).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/runtime/PointerFeed.h"
#include "platform/runtime/Runtime.h"

namespace platform {
namespace {

// Feeds mouse, touch and focus events to a PointerFeed, runs a world frame and compares the
// pointer state that frame sees. Events sent between two frames take effect in the next one, so
// the order of feed calls and Frame calls is what is being tested. The later tests leave the feed
// out: they drive the world's pointer from RunHeadless hooks and let a behaviour log what it sees
// in which frame.
struct Seen {
  bool held, pressed, released;
  Vec2 pos;
};

class PointerFeedTest : public ::testing::Test {
 protected:
  World world;
  // Bound to the world's pointer, so world has to be declared first: members are constructed in
  // declaration order.
  PointerFeed feed{world.pointer()};
  // The first size is the drawable in pixels, the second the window. Being equal here, they leave
  // mouse coordinates unscaled.
  void SetUp() override { feed.SetSizes({540, 960}, {540, 960}); }
  // Runs one frame and copies the state out, so a test can keep the result while later frames
  // change the pointer.
  Seen Frame() {
    world.Frame(1.0 / 60);
    const PointerState& s = world.pointer().state();
    return {s.held, s.pressed, s.released, s.position};
  }
};

TEST_F(PointerFeedTest, MouseClickOverSeveralFrames) {
  feed.MouseMotion({10, 20});
  Seen s = Frame();
  EXPECT_FALSE(s.held);
  EXPECT_EQ(s.pos, Vec2(10, 20));
  feed.MouseButton(true, 1, {100, 200});
  s = Frame();
  EXPECT_TRUE(s.pressed);
  EXPECT_TRUE(s.held);
  EXPECT_FALSE(s.released);
  EXPECT_EQ(s.pos, Vec2(100, 200));
  feed.MouseMotion({110, 210});
  s = Frame();
  EXPECT_FALSE(s.pressed);
  EXPECT_TRUE(s.held);
  EXPECT_EQ(s.pos, Vec2(110, 210));
  feed.MouseButton(false, 1, {120, 220});
  s = Frame();
  EXPECT_TRUE(s.released);
  EXPECT_FALSE(s.held);
  EXPECT_EQ(s.pos, Vec2(120, 220));
  // No event came in since the last frame: pressed and released last for a single frame, then
  // clear by themselves.
  s = Frame();
  EXPECT_FALSE(s.released);
  EXPECT_FALSE(s.pressed);
}

TEST_F(PointerFeedTest, DownAndUpInOneFrameCountTheDownNowAndTheUpNextFrame) {
  feed.MouseButton(true, 1, {5, 5});
  feed.MouseButton(false, 1, {6, 6});
  Seen s = Frame();
  EXPECT_TRUE(s.pressed);
  EXPECT_TRUE(s.held);
  EXPECT_FALSE(s.released);
  // Nothing new is fed before this frame. It delivers the up held back from the previous one,
  // together with its position, so a quick click is still seen as a press and then a release.
  s = Frame();
  EXPECT_TRUE(s.released);
  EXPECT_FALSE(s.held);
  EXPECT_FALSE(s.pressed);
  EXPECT_EQ(s.pos, Vec2(6, 6));
}

TEST_F(PointerFeedTest, OnlyTheLeftButtonPresses) {
  feed.MouseButton(true, 3, {5, 5});
  EXPECT_FALSE(Frame().pressed);
  feed.MouseButton(true, 1, {5, 5});
  EXPECT_TRUE(Frame().pressed);
}

TEST_F(PointerFeedTest, TouchIsFedAndItsSynthesisedMouseEventsAreIgnored) {
  // Finger positions are fractions of the screen: 0.5 * 540 = 270 and 0.25 * 960 = 240.
  feed.FingerDown(7, {0.5f, 0.25f});
  feed.MouseButton(true, 1, {270, 240}, /*synthesizedFromTouch=*/true);
  Seen s = Frame();
  EXPECT_TRUE(s.pressed);
  EXPECT_EQ(s.pos, Vec2(270, 240));
  feed.FingerDown(8, {0.9f, 0.9f});  // a second finger is ignored
  feed.FingerMotion(8, {0.1f, 0.1f});
  // Only finger 7, which went down first, moves the pointer: 0.5 * 960 gives y = 480, not the 96
  // that finger 8 would give.
  feed.FingerMotion(7, {0.5f, 0.5f});
  s = Frame();
  EXPECT_FALSE(s.pressed);
  EXPECT_TRUE(s.held);
  EXPECT_EQ(s.pos, Vec2(270, 480));
  feed.FingerUp(8, {0.9f, 0.9f});
  EXPECT_TRUE(Frame().held) << "lifting the ignored finger changes nothing";
  feed.MouseButton(false, 1, {270, 480}, true);
  feed.FingerUp(7, {0.5f, 0.5f});
  s = Frame();
  EXPECT_TRUE(s.released);
  EXPECT_FALSE(s.held);
}

TEST_F(PointerFeedTest, HighDpiScalesWindowCoordinatesToDrawablePixels) {
  feed.SetSizes({1080, 1920}, {540, 960});
  EXPECT_EQ(world.pointer().screenSize, Vec2(1080, 1920));
  feed.MouseButton(true, 1, {100, 50});
  // The drawable is twice as wide and high as the window, so (100, 50) becomes (200, 100).
  EXPECT_EQ(Frame().pos, Vec2(200, 100));
  // The mouse has to be released, and a frame run, before the finger can start a press of its own.
  feed.MouseButton(false, 1, {100, 50});
  Frame();
  feed.FingerDown(1, {0.25f, 0.5f});
  // Fractions scale by the drawable size directly, 0.25 * 1080 = 270 and 0.5 * 1920 = 960; the
  // window-to-drawable factor is not applied on top.
  EXPECT_EQ(Frame().pos, Vec2(270, 960));
}

TEST_F(PointerFeedTest, FocusLossReleasesAHeldPointer) {
  feed.MouseButton(true, 1, {1, 2});
  EXPECT_TRUE(Frame().held);
  feed.FocusLost();
  Seen s = Frame();
  EXPECT_TRUE(s.released);
  EXPECT_FALSE(s.held);
  feed.MouseButton(false, 1, {1, 2});  // the late button-up is harmless
  s = Frame();
  EXPECT_FALSE(s.released);
}

// ---- the headless loop ------------------------------------------------------------------------

class Recorder : public Behaviour {
 public:
  // Borrowed from the test, which sets it right after AddComponent; the callbacks use it without a
  // null check, so it must be set before the first frame runs.
  std::vector<std::string>* log = nullptr;
  void Update() override {
    if (Pointer().pressed) log->push_back("pressed@" + std::to_string(Time::frameCount()));
    if (Pointer().released) log->push_back("released@" + std::to_string(Time::frameCount()));
  }
  void OnApplicationPause(bool p) override { log->push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { log->push_back("quit@" + std::to_string(Time::frameCount())); }
};

TEST(HeadlessRuntime, RunsFixedFramesWithScriptedInputAndDeliversTheQuitInTheLastFrame) {
  World world;
  std::vector<std::string> log;
  world.CreateObject("r").AddComponent<Recorder>().log = &log;
  RuntimeOptions o;
  o.maxFrames = 10;
  o.fixedFrameTime = 0.05;
  uint64_t after = 0;
  // The hook receives the number of frames already done, while the behaviour sees the count
  // including the current one: a Down at 2 is logged as pressed@3, an Up at 4 as released@5.
  o.beforeFrame = [&](World& w, uint64_t frame) {
    if (frame == 2) w.pointer().Down({10, 10});
    if (frame == 4) w.pointer().Up({10, 10});
    if (frame == 6) w.PostApplicationPause(true);
  };
  o.afterFrame = [&](World&, uint64_t frames) { after = frames; };
  std::string error;
  ASSERT_EQ(RunHeadless(world, o, &error), 0) << error;
  EXPECT_EQ(after, 10u);
  EXPECT_EQ(world.time().frameCount, 10u);
  // Ten frames of the fixed 0.05 s make 0.5 s, whatever the real running time.
  EXPECT_NEAR(world.time().time, 0.5, 1e-9);
  const std::vector<std::string> want = {"pressed@3", "released@5", "pause", "quit@10"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(world.pointer().screenSize, Vec2(540, 960));
}

TEST(HeadlessRuntime, StopConditionEndsTheRunWithOneMoreFrame) {
  World world;
  std::vector<std::string> log;
  world.CreateObject("r").AddComponent<Recorder>().log = &log;
  RuntimeOptions o;
  // True once three frames are done. The loop then runs a fourth so that behaviours still get
  // their quit callback inside a frame, hence quit@4.
  o.shouldStop = [](World& w) { return w.time().frameCount >= 3; };
  ASSERT_EQ(RunHeadless(world, o), 0);
  EXPECT_EQ(world.time().frameCount, 4u);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "quit@4");
}

}  // namespace
}  // namespace platform
