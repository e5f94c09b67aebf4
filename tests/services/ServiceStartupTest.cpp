// Analytics and AnalyticsInit: the social SDK's start and activations, the iOS frame rate, and the
// first analytics service's dependency check completing on another thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/World.h"
#include "platform/services/Recording.h"
#include "platform/testing/Harness.h"
#include "services/Analytics.h"
#include "services/AnalyticsInit.h"

namespace trubelix {
namespace {

// Puts Analytics and AnalyticsInit on one object in scene 0, gives the world recording services
// and checks which calls the two make. The answers do not arrive by themselves: a test calls
// CompleteInit() or CompleteDependencyCheck() when it wants one, which lets it place pauses or a
// scene reload before it. The log keeps the service, method and thread of a call, so a test can
// tell who was called and from where. Fixture tests begin with Launch(); the last test builds its
// own world without the recording services.
class ServiceStartup : public ::testing::Test {
 protected:
  void Launch(platform::RuntimePlatform runtime = platform::RuntimePlatform::Android) {
    // The platform has to be set before the services are handed to the world, and both before the
    // scene loads, so that the behaviours start with them in place.
    recording.services.platform = runtime;
    world().services() = recording.services;
    world().SetScene(0, [](platform::World& w) {
      platform::GameObject& o = w.CreateObject("Analytics");
      o.AddComponent<Analytics>();
      o.AddComponent<AnalyticsInit>();
    });
    world().LoadSceneImmediately(0);
    harness.Frames(1);
  }
  platform::World& world() { return harness.world(); }
  // The message is posted, so the frame gives it the chance to reach the behaviours before the
  // test looks.
  void Pause(bool paused) {
    world().PostApplicationPause(paused);
    harness.Frames(1);
  }
  int activations() const { return recording.social->activations(); }

  platform::Harness harness;
  platform::RecordingServices recording = platform::MakeRecordingServices();
};

// The name becomes the suffix of the generated test name, where GoogleTest accepts only letters,
// digits and underscores.
struct FrameRateCase {
  const char* name;
  platform::RuntimePlatform runtime;
  int expected;
};

class FrameRate : public ServiceStartup, public ::testing::WithParamInterface<FrameRateCase> {};

TEST_P(FrameRate, OnlyIosRaisesTheFrameRate) {
  Launch(GetParam().runtime);
  EXPECT_EQ(world().services().targetFrameRate, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Platforms, FrameRate,
                         ::testing::Values(FrameRateCase{"Android", platform::RuntimePlatform::Android, -1},
                                           FrameRateCase{"Desktop", platform::RuntimePlatform::Desktop, -1},
                                           FrameRateCase{"iOS", platform::RuntimePlatform::IPhone, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceStartup, ResumeBeforeTheSdkIsReadyReportsNothingAndTheCallbackReportsTheActivation) {
  Launch();
  EXPECT_EQ(recording.social->pendingInits(), 1u);
  Pause(true);
  Pause(false);
  EXPECT_EQ(activations(), 0);
  EXPECT_EQ(recording.social->CompleteInit(), 1);
  EXPECT_EQ(activations(), 1);
  // front() is evaluated only when the check fails, that is when the list has an entry, because
  // GoogleTest skips the streamed text on success.
  EXPECT_TRUE(recording.log->violations().empty()) << recording.log->violations().front();
}

TEST_F(ServiceStartup, APauseReportsNothingAndEveryReturnReportsOnce) {
  Launch();
  recording.social->CompleteInit();
  // The one activation so far comes from the init callback, so the totals below are 1 plus the
  // number of returns.
  ASSERT_EQ(activations(), 1);
  Pause(true);
  EXPECT_EQ(activations(), 1);
  Pause(false);
  EXPECT_EQ(activations(), 2);
  Pause(true);
  Pause(false);
  EXPECT_EQ(activations(), 3);
}

TEST_F(ServiceStartup, EveryLoadInitialisesAgainAndALateCallbackOfAFreedBehaviourStillReports) {
  Launch();
  world().LoadScene(0);
  harness.Frames(2);
  EXPECT_EQ(recording.log->Of("social", "Init").size(), 2u);
  // Both callbacks are still pending; the first belongs to a behaviour the reload has freed.
  EXPECT_EQ(recording.social->CompleteInit(), 2);
  // One activation per callback, so reporting cannot depend on the behaviour that asked still
  // being alive.
  EXPECT_EQ(activations(), 2);
  EXPECT_EQ(recording.log->Of("analytics1", "CheckAndFixDependenciesAsync").size(), 2u);
}

TEST_F(ServiceStartup, CollectionIsEnabledWhenTheCheckCompletesOnItsOwnThreadWhateverTheStatus) {
  Launch();
  EXPECT_EQ(recording.analytics1->pendingChecks(), 1u);
  EXPECT_FALSE(recording.analytics1->collectionEnabled().has_value());
  const auto callsBefore = recording.log->calls().size();
  const std::thread::id worker = recording.analytics1->CompleteDependencyCheck(/*status: failed*/ 3);
  // If the completion ran on this thread, the loop below would skip its call and check nothing.
  ASSERT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(recording.analytics1->collectionEnabled(), true);
  const auto enables = recording.analytics1->enableCalls();
  ASSERT_EQ(enables.size(), 1u);
  EXPECT_EQ(enables[0].thread, worker);
  // The completion does nothing but enable collection: no other service hears from that thread,
  // and nothing is left for the main thread to do.
  const auto calls = recording.log->calls();
  ASSERT_EQ(calls.size(), callsBefore + 1);
  for (const auto& c : calls) {
    if (c.thread != std::this_thread::get_id()) {
      EXPECT_EQ(c.service + "." + c.method, "analytics1.SetAnalyticsCollectionEnabled");
    }
  }
  // Work queued for the main thread would run in these frames and could raise the call count.
  harness.Frames(2);
  EXPECT_EQ(recording.log->calls().size(), callsBefore + 1);
}

TEST(ServiceStartupWithoutServices, NothingIsAskedAndNothingBreaks) {
  platform::Harness harness;
  harness.world().SetScene(0, [](platform::World& w) {
    platform::GameObject& o = w.CreateObject("Analytics");
    o.AddComponent<Analytics>();
    o.AddComponent<AnalyticsInit>();
  });
  harness.world().LoadSceneImmediately(0);
  harness.Frames(1);
  harness.world().PostApplicationPause(true);
  harness.Frames(1);
  harness.world().PostApplicationPause(false);
  harness.Frames(1);
  EXPECT_EQ(harness.world().services().targetFrameRate, -1);
}

}  // namespace
}  // namespace trubelix
