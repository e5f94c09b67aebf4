// Tests of the recording services: they log every call in order, complete asynchronous work only
// on demand (on the thread the real service would use), and collect contract breaches.
#include <gtest/gtest.h>

#include "platform/services/Recording.h"

namespace platform {
namespace {

using Strings = std::vector<std::string>;

// Drives the recording services by hand and reads back what they kept. One call to
// MakeRecordingServices gives a set whose `services` members and typed recorder members point at
// the same objects, so a test can act through one and inspect through the other, and the calls end
// up in one shared log. Work that finishes later stays pending until the test calls a Complete
// function, which lets it check the state before and after. A breach of contract is stored in the
// log as a violation rather than thrown or asserted, so tests of correct use can expect that list
// to be empty and the last test can provoke one breach per row.
class RecordingServicesTest : public ::testing::Test {
 protected:
  RecordingServices r_ = MakeRecordingServices();
};

TEST_F(RecordingServicesTest, TheSetIsWiredAndLogsEveryCallInOrderAcrossServices) {
  Services& s = r_.services;
  ASSERT_EQ(s.analytics1, r_.analytics1);
  ASSERT_EQ(s.analytics2, r_.analytics2);
  ASSERT_EQ(s.notifications, r_.notifications);
  ASSERT_EQ(s.social, r_.social);
  ASSERT_EQ(s.device, r_.device);

  // Init accepts a null callback and is logged at the call, although nothing here ever completes
  // it.
  s.social->Init(nullptr);
  s.analytics1->LogEvent("level", "n", 4);
  s.analytics2->ReportEvent("start", {{"mode", std::string("a")}, {"x", 1.5}});
  s.notifications->RegisterNotificationChannel({"c", "C", "d", 2});
  // Each link of the chain is logged under the object it ran on, so this one statement yields the
  // last three of the seven names: device, device.activity, device.vibrator.
  s.device->GetStaticObject("Cls", "currentActivity")->CallObject("getSystemService", "vibrator")->Call("vibrate", 30);

  EXPECT_EQ(r_.log->Names(), (Strings{"social.Init", "analytics1.LogEvent", "analytics2.ReportEvent",
                                      "notifications.RegisterNotificationChannel", "device.GetStaticObject",
                                      "device.activity.CallObject", "device.vibrator.Call"}));
  const auto calls = r_.log->calls();
  EXPECT_EQ(calls[1].args, (Strings{"level", "n", "4"}));
  // Parameters are logged as key=value with strings quoted and numbers bare, which keeps the text
  // "1.5" distinct from the number 1.5.
  EXPECT_EQ(calls[2].args, (Strings{"start", "mode=\"a\"", "x=1.5"}));
  EXPECT_EQ(calls[3].args, (Strings{"c", "C", "d", "2"}));
  EXPECT_EQ(calls[6].args, (Strings{"vibrate", "30"}));
  // Of takes the service and the rest of the name separately: "device" and "vibrator.Call" find
  // the entry "device.vibrator.Call".
  EXPECT_EQ(r_.log->Of("device", "vibrator.Call").size(), 1u);
  EXPECT_TRUE(r_.log->violations().empty());
}

TEST_F(RecordingServicesTest, DependencyCheckCompletesOnAnotherThreadOnDemand) {
  int status = -1;
  // Runs on the worker thread and calls back into the same recorder, so the recorder must not hold
  // a lock that SetAnalyticsCollectionEnabled needs while it runs callbacks.
  r_.analytics1->CheckAndFixDependenciesAsync([&](int s) {
    status = s;
    r_.analytics1->SetAnalyticsCollectionEnabled(true);
  });
  EXPECT_EQ(r_.analytics1->pendingChecks(), 1u);
  EXPECT_EQ(status, -1) << "not before the test completes it";
  // Empty means never set, which is different from having been set to false.
  EXPECT_FALSE(r_.analytics1->collectionEnabled().has_value());

  // The callback must have finished by the time this returns, because the plain int `status` is
  // read next without a lock.
  const std::thread::id worker = r_.analytics1->CompleteDependencyCheck(0);
  EXPECT_EQ(status, 0);
  EXPECT_NE(worker, std::this_thread::get_id());
  ASSERT_EQ(r_.analytics1->enableCalls().size(), 1u);
  EXPECT_EQ(r_.analytics1->enableCalls()[0].thread, worker);
  EXPECT_EQ(r_.analytics1->collectionEnabled(), true);
  EXPECT_EQ(r_.analytics1->pendingChecks(), 0u);

  r_.analytics1->SetAnalyticsCollectionEnabled(false);
  EXPECT_EQ(r_.analytics1->enableCalls()[1].thread, std::this_thread::get_id());
  EXPECT_EQ(r_.analytics1->collectionEnabled(), false);
}

TEST_F(RecordingServicesTest, Analytics2KeepsBatchesPerSend) {
  using Event = RecordingAnalytics2::Event;
  auto& a = *r_.analytics2;
  a.ReportEvent("a");
  a.ReportEvent("b", {{"n", int32_t(2)}});
  EXPECT_EQ(a.buffered().size(), 2u);
  a.SendEventsBuffer();
  // The buffer is already empty here, and the send still records a batch: two sends give {a, b}
  // and {}. Event c comes after both and stays buffered, while reported() counts all three whether
  // sent or not.
  a.SendEventsBuffer();
  a.ReportEvent("c");
  EXPECT_EQ(a.sent(), (std::vector<std::vector<Event>>{{Event{"a", {}}, Event{"b", {{"n", int32_t(2)}}}}, {}}));
  EXPECT_EQ(a.buffered(), (std::vector<Event>{Event{"c", {}}}));
  EXPECT_EQ(a.reported().size(), 3u);
}

TEST_F(RecordingServicesTest, NotificationsKeepPendingAndChannelsInMemory) {
  auto& n = *r_.notifications;
  n.RegisterNotificationChannel({"daily", "Daily", "v1", 3});
  n.RegisterNotificationChannel({"gifts", "Gifts", "", 2});
  n.RegisterNotificationChannel({"daily", "Daily", "v2", 4});
  ASSERT_EQ(n.channels().size(), 2u);
  EXPECT_EQ(n.channels()[0].description, "v2") << "re-registration replaces in place";
  EXPECT_EQ(n.channels()[0].importance, 4);

  const int a = n.SendNotification({"A", "a", "2030-01-01 10:00:00"}, "daily");
  const int b = n.SendNotification({"B", "b", "2030-01-01 09:00:00"}, "gifts");
  EXPECT_NE(a, b);
  ASSERT_EQ(n.pending().size(), 2u);
  // Pending entries keep the order of sending: b fires an hour before a but is still second.
  EXPECT_EQ(n.pending()[1].id, b);
  EXPECT_EQ(n.pending()[1].channel, "gifts");
  EXPECT_EQ(n.pending()[1].notification.title, "B");

  n.CancelAllNotifications();
  EXPECT_TRUE(n.pending().empty());
  // Counts calls, not notifications: one call that drops two pending entries gives 1.
  EXPECT_EQ(n.cancelCount(), 1);
  EXPECT_TRUE(r_.log->violations().empty());

  std::vector<std::string> received;
  n.SubscribeReceived([&](const Notification& x) { received.push_back(x.title); });
  n.Deliver({"Hello", "", "2030-01-01 00:00:00"});
  EXPECT_EQ(received, Strings{"Hello"});
}

TEST_F(RecordingServicesTest, SocialCompletesInitOnDemand) {
  auto& s = *r_.social;
  int done = 0;
  s.Init([&] {
    // The initialized state must be set before the callbacks run, since a callback may rely on it.
    EXPECT_TRUE(s.IsInitialized());
    ++done;
  });
  EXPECT_FALSE(s.IsInitialized());
  EXPECT_EQ(s.pendingInits(), 1u);
  EXPECT_EQ(s.CompleteInit(), 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(s.CompleteInit(), 0) << "each callback runs once";
  s.ActivateApp();
  EXPECT_EQ(s.activations(), 1);
  EXPECT_TRUE(r_.log->violations().empty());
}

TEST_F(RecordingServicesTest, DeviceRecordsVibrationsAndOffersOnlyTheVibrator) {
  auto activity = r_.device->GetStaticObject("any.Player", "currentActivity");
  ASSERT_NE(activity, nullptr);
  // An unsupported system service gives null and is not a violation, so callers have to check the
  // result before using it.
  EXPECT_EQ(activity->CallObject("getSystemService", "location"), nullptr);
  auto vibrator = activity->CallObject("getSystemService", "vibrator");
  ASSERT_NE(vibrator, nullptr);
  vibrator->Call("vibrate", 40);
  // Accepted, but it adds nothing to vibrations(), which lists durations only.
  vibrator->Call("cancel", 0);
  vibrator->Call("vibrate", 15);
  EXPECT_EQ(r_.device->vibrations(), (std::vector<int64_t>{40, 15}));
  EXPECT_TRUE(r_.log->violations().empty());
}

// Each row breaks one contract; the recorder must name it.
TEST_F(RecordingServicesTest, BreachesAreCollected) {
  struct Row {
    const char* what;
    std::function<void(RecordingServices&)> act;
    const char* fragment;
  };
  const Row rows[] = {
      {"activate before init", [](RecordingServices& r) { r.social->ActivateApp(); }, "ActivateApp before"},
      {"activate while init pending",
       [](RecordingServices& r) {
         r.social->Init(nullptr);
         r.social->ActivateApp();
       },
       "ActivateApp before"},
      {"unregistered channel",
       [](RecordingServices& r) {
         // The fire time is well formed, so the missing channel is the only breach; the next row
         // registers its channel for the same reason.
         r.notifications->SendNotification({"t", "b", "2030-01-01 00:00:00"}, "nope");
       },
       "unregistered channel \"nope\""},
      {"malformed fire time",
       [](RecordingServices& r) {
         r.notifications->RegisterNotificationChannel({"c", "C", "", 3});
         r.notifications->SendNotification({"t", "b", "01/01/2030 10:00"}, "c");
       },
       "not YYYY-MM-DD HH:MM:SS"},
      {"zero vibration",
       [](RecordingServices& r) {
         r.device->GetStaticObject("c", "f")->CallObject("getSystemService", "vibrator")->Call("vibrate", 0);
       },
       "positive duration"},
      {"nameless analytics1 event", [](RecordingServices& r) { r.analytics1->LogEvent("", "p", 1); },
       "empty event name"},
      {"nameless analytics2 event", [](RecordingServices& r) { r.analytics2->ReportEvent(""); }, "empty event name"},
  };
  for (const Row& row : rows) {
    // A fresh set for each row keeps the breaches of earlier rows out of the count.
    RecordingServices r = MakeRecordingServices();
    row.act(r);
    const auto v = r.log->violations();
    // Exactly one: an action that trips a second rule fails too, and v[0] below needs an entry to
    // read.
    ASSERT_EQ(v.size(), 1u) << row.what;
    EXPECT_NE(v[0].find(row.fragment), std::string::npos) << row.what << ": " << v[0];
  }
}

}  // namespace
}  // namespace platform
