// Fixed-step scheduling, time scale, delayed calls and waiting routines in game time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"

using namespace platform;

namespace {

// Drives a World frame by frame with chosen real durations and checks what happens in game time.
// Small behaviours record their callbacks: counts of fixed steps and updates, delayed calls with
// the frame they ran in, and the times at which a coroutine resumes. Frame caps and scales the
// real duration before anything sees it, so expected values have to be worked out in game time.
// The logging behaviours start with a null pointer that a test must set before a callback or
// routine runs. A last test covers the world's seeded random numbers.
struct FixedCounter : Behaviour {
  int fixed = 0;
  int updates = 0;
  // Starts at a value no frame delta takes, so an Update that saw zero can be told from one that
  // never ran.
  float lastDt = -1;
  void FixedUpdate() override { ++fixed; }
  void Update() override {
    ++updates;
    lastDt = Time::deltaTime();
  }
};

struct StepCase {
  const char* name;
  // Real seconds for each frame, before cap and scale; expectedSteps needs one entry for each of
  // these.
  std::vector<double> frames;
  float timeScale;
  std::vector<int> expectedSteps;
};

class FixedStepTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedStepTable, StepsPerFrameFollowScaledTime) {
  const StepCase& c = GetParam();
  World w;
  w.time().timeScale = c.timeScale;
  auto& b = w.CreateObject("counter").AddComponent<FixedCounter>();
  // The first frame of a new behaviour runs its Start; count steps from the frames of the table.
  std::vector<int> steps;
  for (double f : c.frames) {
    const int before = b.fixed;
    w.Frame(f);
    steps.push_back(b.fixed - before);
  }
  EXPECT_EQ(steps, c.expectedSteps);
  EXPECT_EQ(b.updates, int(c.frames.size())) << "Update runs every frame";
}

// The counts fit a fixed step of 0.02 with the remainder carried over: frames of 0.016 add up to
// 0.016, 0.032 and 0.048, giving 0, 1 and 1 steps. At half scale, frames of 0.025 add 0.0125 each,
// so every second one completes a step. The capped frame counts as 1/3, which holds 16 whole steps
// (0.32).
INSTANTIATE_TEST_SUITE_P(Engine, FixedStepTable,
                         ::testing::Values(StepCase{"sixty", {0.016, 0.016, 0.016}, 1, {0, 1, 1}},
                                           StepCase{"slow_frames", {0.045, 0.045}, 1, {2, 2}},
                                           StepCase{"capped", {1.0}, 1, {16}},
                                           StepCase{"half_scale", {0.025, 0.025, 0.025, 0.025}, 0.5f, {0, 1, 0, 1}},
                                           StepCase{"frozen", {0.1, 0.1, 0.1}, 0, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Time, CappedFrameAdvancesExactlyAThird) {
  World w;
  w.Frame(1.0);
  EXPECT_NEAR(w.time().time, 1.0 / 3.0, 1e-9);
}

TEST(Time, FrozenTimeStillUpdatesWithZeroDelta) {
  World w;
  w.time().timeScale = 0;
  auto& b = w.CreateObject("c").AddComponent<FixedCounter>();
  w.Frame(0.1);
  EXPECT_EQ(b.updates, 1);
  EXPECT_EQ(b.lastDt, 0.0f);
}

TEST(Time, FixedStepChangeAppliesFromNextPass) {
  World w;
  auto& b = w.CreateObject("c").AddComponent<FixedCounter>();
  w.time().fixedDeltaTime = 0.01f;
  w.Frame(0.05);
  EXPECT_EQ(b.fixed, 5);
  w.time().fixedDeltaTime = 0.005f;
  w.Frame(0.05);
  // The count is cumulative: 5 steps of 0.01 in the first frame plus 10 of 0.005 in the second.
  EXPECT_EQ(b.fixed, 15);
}

struct Invoker : Behaviour {
  std::vector<std::string>* log = nullptr;
  void A() { log->push_back("A@" + std::to_string(World::Current().time().frameCount)); }
  void B() { log->push_back("B@" + std::to_string(World::Current().time().frameCount)); }
};

TEST(DelayedCalls, ZeroDelayRunsNextFrameNeverInside) {
  World w;
  std::vector<std::string> log;
  auto& b = w.CreateObject("i").AddComponent<Invoker>();
  b.log = &log;
  w.Frame(1.0 / 60);  // frame 1
  b.Invoke(&Invoker::A, 0);
  EXPECT_TRUE(log.empty());
  w.Frame(1.0 / 60);  // frame 2
  EXPECT_EQ(log, (std::vector<std::string>{"A@2"}));
}

TEST(DelayedCalls, SlowTimeStretchesRealWait) {
  World w;
  std::vector<std::string> log;
  auto& b = w.CreateObject("i").AddComponent<Invoker>();
  b.log = &log;
  w.time().timeScale = 0.2f;
  b.Invoke(&Invoker::A, 1.0f);
  // 1 game second at scale 0.2 is 5 real seconds: 299 frames of 1/60 are not enough.
  for (int i = 0; i < 299; ++i) w.Frame(1.0 / 60);
  EXPECT_TRUE(log.empty());
  // The call is due after 300 frames; the second extra frame leaves room for rounding in the
  // summed time.
  for (int i = 0; i < 2; ++i) w.Frame(1.0 / 60);
  EXPECT_EQ(log.size(), 1u);
}

TEST(DelayedCalls, OrderByDueTimeThenRequest) {
  World w;
  std::vector<std::string> log;
  auto& b = w.CreateObject("i").AddComponent<Invoker>();
  b.log = &log;
  b.Invoke(&Invoker::B, 0.05f);
  b.Invoke(&Invoker::A, 0.05f);
  b.Invoke(&Invoker::B, 0.01f);
  w.Frame(0.1);
  // The B due at 0.01 comes first, then the two calls due at 0.05 in the order requested, B before
  // A. One frame of 0.1 covers all three, hence the same frame number.
  EXPECT_EQ(log, (std::vector<std::string>{"B@1", "B@1", "A@1"}));
}

TEST(DelayedCalls, CancelDropsOnlyThatMethod) {
  World w;
  std::vector<std::string> log;
  auto& b = w.CreateObject("i").AddComponent<Invoker>();
  b.log = &log;
  b.Invoke(&Invoker::A, 0.1f);
  b.Invoke(&Invoker::A, 0.2f);
  b.Invoke(&Invoker::B, 0.1f);
  EXPECT_TRUE(b.IsInvoking(&Invoker::A));
  // One cancel drops both pending A calls. B was due at the same moment as the first of them and
  // must survive.
  b.CancelInvoke(&Invoker::A);
  EXPECT_FALSE(b.IsInvoking(&Invoker::A));
  for (int i = 0; i < 30; ++i) w.Frame(1.0 / 60);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0], 'B');
}

TEST(DelayedCalls, FireWhenDisabledOrInactiveButNotAfterDestroy) {
  World w;
  std::vector<std::string> log;
  auto& o1 = w.CreateObject("disabled");
  auto& b1 = o1.AddComponent<Invoker>();
  b1.log = &log;
  b1.SetEnabled(false);
  b1.Invoke(&Invoker::A, 0.01f);
  auto& o2 = w.CreateObject("inactive");
  auto& b2 = o2.AddComponent<Invoker>();
  b2.log = &log;
  b2.Invoke(&Invoker::B, 0.01f);
  o2.SetActive(false);
  auto& o3 = w.CreateObject("destroyed");
  auto& b3 = o3.AddComponent<Invoker>();
  b3.log = &log;
  b3.Invoke(&Invoker::A, 0.5f);
  // Destroyed while its call is still pending. The 60 frames below last a full second, so a call
  // due at 0.5 would have shown up as a third entry.
  w.Destroy(o3);
  for (int i = 0; i < 60; ++i) w.Frame(1.0 / 60);
  EXPECT_EQ(log.size(), 2u);
}

struct Waiter : Behaviour {
  std::vector<double>* resumes = nullptr;
  // Logs -1 at once, then the game time after the wait, then the time one frame later, so the
  // length of the log shows how far the routine has got.
  Routine WaitThenLog(float s) {
    resumes->push_back(-1);  // synchronous part
    co_await Seconds(s);
    resumes->push_back(World::Current().time().time);
    co_await NextFrame();
    resumes->push_back(World::Current().time().time);
  }
};

TEST(Routines, RunSynchronouslyThenResumeInGameTime) {
  World w;
  std::vector<double> resumes;
  auto& b = w.CreateObject("w").AddComponent<Waiter>();
  b.resumes = &resumes;
  w.Frame(0.1);
  // Game time stands at 0.1 here, so the wait of 0.25 ends at 0.35, between the frames at 0.3 and
  // 0.4.
  b.StartRoutine(b.WaitThenLog(0.25f));
  ASSERT_EQ(resumes.size(), 1u);
  w.Frame(0.1);  // 0.2
  w.Frame(0.1);  // 0.3
  EXPECT_EQ(resumes.size(), 1u);
  w.Frame(0.1);  // 0.4 >= 0.35
  ASSERT_EQ(resumes.size(), 2u);
  EXPECT_NEAR(resumes[1], 0.4, 1e-9);
  w.Frame(0.1);
  ASSERT_EQ(resumes.size(), 3u);
}

TEST(Routines, ZeroWaitResumesNextFrame) {
  World w;
  std::vector<double> resumes;
  auto& b = w.CreateObject("w").AddComponent<Waiter>();
  b.resumes = &resumes;
  b.StartRoutine(b.WaitThenLog(0));
  // Even a wait of zero suspends the routine, so only the synchronous entry is there until the
  // next frame.
  EXPECT_EQ(resumes.size(), 1u);
  w.Frame(1.0 / 60);
  EXPECT_EQ(resumes.size(), 2u);
}

TEST(Routines, StopWhenObjectDeactivatedOrDestroyed) {
  World w;
  std::vector<double> resumes;
  auto& a = w.CreateObject("a");
  auto& ba = a.AddComponent<Waiter>();
  ba.resumes = &resumes;
  auto& d = w.CreateObject("d");
  auto& bd = d.AddComponent<Waiter>();
  bd.resumes = &resumes;
  ba.StartRoutine(ba.WaitThenLog(0.1f));
  bd.StartRoutine(bd.WaitThenLog(0.1f));
  // Both routines are still waiting when their objects go. The 30 frames last 0.5, well past the
  // wait of 0.1, so a surviving routine would add entries.
  a.SetActive(false);
  w.Destroy(d);
  for (int i = 0; i < 30; ++i) w.Frame(1.0 / 60);
  EXPECT_EQ(resumes.size(), 2u) << "only the two synchronous parts ran";
}

TEST(Random, RangeExcludesUpperBoundAndIsSeeded) {
  // Draws alternate between the two worlds, so one generator shared by both would give differing
  // values here.
  World a(WorldOptions{42}), b(WorldOptions{42});
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const int x = a.random().Range(-20, 20);
    EXPECT_EQ(x, b.random().Range(-20, 20));
    EXPECT_GE(x, -20);
    EXPECT_LT(x, 20);
    // With 40 possible values, 2000 draws hit each end about 50 times on average, and the fixed
    // seed makes the outcome repeatable.
    sawLow |= x == -20;
    sawHigh |= x == 19;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives back its lower bound.
  EXPECT_EQ(a.random().Range(5, 5), 5);
}

}  // namespace
