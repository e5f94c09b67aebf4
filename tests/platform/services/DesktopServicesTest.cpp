// Tests of the desktop analytics, social SDK and device bridge, and of the desktop factory.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <thread>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/DesktopServices.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// `line` with the value of its leading "time" member replaced by "T" once it is checked to be a
// UTC time "YYYY-MM-DDTHH:MM:SS.mmmZ"; the line unchanged when it does not start so.
std::string WithoutTime(const std::string& line) {
  const std::string head = R"({"time":")";
  // A 'd' stands for one digit; the other characters must match as they are.
  const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
  // The length test covers the head, the 24 characters of the shape and the closing quote, so the
  // indexing in the loop stays inside the line.
  if (line.compare(0, head.size(), head) != 0 || line.size() < head.size() + shape.size() + 1) return line;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = line[head.size() + i];
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return line;
  }
  // The remainder starts with the quote that closes the time value, so the result is still
  // well-formed JSON that can be compared as a whole.
  return head + "T" + line.substr(head.size() + shape.size());
}

// A temporary data folder and a trace whose lines the test can read.
class DesktopServicesTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    trace_.AddListener([this](const std::string& line) { traced_.push_back(line); });
  }
  // Picks the traced lines of one type, in the order they were written. The tag includes both
  // quotes around the type, so asking for analytics2 does not also return analytics2_send.
  std::vector<std::string> Traced(std::string_view type) const {
    std::vector<std::string> out;
    const std::string tag = "\"type\":\"" + std::string(type) + "\"";
    for (const auto& l : traced_)
      if (l.find(tag) != std::string::npos) out.push_back(l);
    return out;
  }

  Trace trace_;
  std::vector<std::string> traced_;
};

TEST_F(DesktopServicesTest, FactoryGivesEveryServiceWritingIntoTheDataFolder) {
  Services s = MakeDesktopServices(dir_ / "data", trace_);
  ASSERT_TRUE(s.analytics1 && s.analytics2 && s.notifications && s.social && s.device);
  EXPECT_EQ(s.platform, RuntimePlatform::Desktop);
  s.analytics1->LogEvent("a", "p", 1);
  s.analytics2->ReportEvent("b");
  // The second service only buffers in ReportEvent; without this call its file would not yet hold
  // the line counted below. The first service needs no such step.
  s.analytics2->SendEventsBuffer();
  s.notifications->RegisterNotificationChannel({"ch", "Channel", "d", 3});
  s.notifications->SendNotification({"t", "b", "2030-01-01 10:00:00"}, "ch");
  EXPECT_EQ(ReadLines(dir_ / "data" / kAnalytics1FileName).size(), 1u);
  EXPECT_EQ(ReadLines(dir_ / "data" / kAnalytics2FileName).size(), 1u);
  // Reminders live in the preference store's file, not in one of their own, so the listing is
  // given that path.
  EXPECT_EQ(ListPendingReminders(PrefStorePath(dir_ / "data")).size(), 1u);
}

// ---- first analytics service ---------------------------------------------------------------

TEST_F(DesktopServicesTest, Analytics1WritesEachEventAtOnceAsEscapedJson) {
  const fs::path file = dir_ / "analytics1.jsonl";
  auto a = MakeDesktopAnalytics1(file, trace_);
  a->LogEvent("level_\"won\"", "coins", -5);
  ASSERT_EQ(ReadLines(file).size(), 1u) << "written before the call returns";
  // An empty parameter name means no parameter: params comes out as an empty object and the value
  // 0 is dropped.
  a->LogEvent("quit", "", 0);
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(WithoutTime(lines[0]), R"({"time":"T","event":"level_\"won\"","params":{"coins":-5}})");
  EXPECT_EQ(WithoutTime(lines[1]), R"({"time":"T","event":"quit","params":{}})");

  const auto traced = Traced("analytics1");
  ASSERT_EQ(traced.size(), 2u);
  // The trace has its own layout: name and value are separate members, and collected tells whether
  // the event also went to the file.
  EXPECT_NE(traced[0].find(R"("event":"level_\"won\"","param":"coins","value":-5,"collected":true)"), std::string::npos)
      << traced[0];
}

TEST_F(DesktopServicesTest, Analytics1AppendsAcrossRuns) {
  const fs::path file = dir_ / "analytics1.jsonl";
  // The service is a temporary, gone at the end of the statement. The next line therefore opens a
  // file that already has content and must add to it, not truncate it.
  MakeDesktopAnalytics1(file, trace_)->LogEvent("first", "n", 1);
  MakeDesktopAnalytics1(file, trace_)->LogEvent("second", "n", 2);
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("first"), std::string::npos);
  EXPECT_NE(lines[1].find("second"), std::string::npos);
}

TEST_F(DesktopServicesTest, Analytics1DependencyCheckCompletesOnAnotherThreadAndMayDisableCollection) {
  const fs::path file = dir_ / "analytics1.jsonl";
  auto a = MakeDesktopAnalytics1(file, trace_);
  // Minus one means the callback has not run; the wait below ends as soon as the value is no
  // longer negative.
  std::atomic<int> status{-1};
  std::thread::id callbackThread;
  a->CheckAndFixDependenciesAsync([&](int s) {
    callbackThread = std::this_thread::get_id();
    a->SetAnalyticsCollectionEnabled(false);  // allowed from the service's thread
    // Stored last on purpose: once the test reads the new status, the write to callbackThread
    // before it is visible too, so that plain variable can be read without a lock.
    status = s;
  });
  // Gives up after 2000 sleeps of at least 1 ms, so a callback that never comes fails the test and
  // does not hang it.
  for (int i = 0; i < 2000 && status < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(status.load(), 0);
  EXPECT_NE(callbackThread, std::this_thread::get_id());

  a->LogEvent("while_disabled", "n", 1);
  EXPECT_TRUE(ReadLines(file).empty()) << "nothing is collected while disabled";
  // Disabling stops the file, not the trace: the event is still traced, marked as not collected.
  ASSERT_EQ(Traced("analytics1").size(), 1u);
  EXPECT_NE(Traced("analytics1")[0].find(R"("collected":false)"), std::string::npos);
  a->SetAnalyticsCollectionEnabled(true);
  a->LogEvent("enabled", "n", 2);
  EXPECT_EQ(ReadLines(file).size(), 1u);
}

TEST_F(DesktopServicesTest, Analytics1DestructionWaitsForPendingChecks) {
  // Declared outside the block so that the counter outlives the service and its callbacks.
  std::atomic<int> ran{0};
  {
    auto a = MakeDesktopAnalytics1(dir_ / "a.jsonl", trace_);
    for (int i = 0; i < 8; ++i)
      a->CheckAndFixDependenciesAsync([&ran](int) {
        // The delay makes it likely that checks are still pending when the block ends, so the
        // count reaches 8 only if destroying the service waits for them.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++ran;
      });
  }
  EXPECT_EQ(ran.load(), 8) << "no callback may outlive the service";
}

TEST_F(DesktopServicesTest, Analytics1MayBeReleasedByItsOwnCallback) {
  std::atomic<bool> finished{false};
  auto a = MakeDesktopAnalytics1(dir_ / "a.jsonl", trace_);
  // Kept because the move into the callback leaves a empty before the call is made.
  AnalyticsService1* raw = a.get();
  // The callback holds the last reference and drops it on the service's own thread.
  raw->CheckAndFixDependenciesAsync([keep = std::move(a), &finished](int) mutable {
    // Destroys the service from inside its own callback. A destructor that simply waited for this
    // thread would wait for itself, and finished would stay false. The next line still uses the
    // closure, so destroying the service must not destroy the running callback.
    keep.reset();
    finished = true;
  });
  for (int i = 0; i < 2000 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(finished.load());
}

// ---- second analytics service --------------------------------------------------------------

TEST_F(DesktopServicesTest, Analytics2BuffersUntilSentThenAppendsInOrder) {
  const fs::path file = dir_ / "analytics2.jsonl";
  auto a = MakeDesktopAnalytics2(file, trace_);
  a->ReportEvent("start");
  // One integer, one fraction and one text, the last with a tab and quotes that must be escaped in
  // the file.
  a->ReportEvent("level", {{"n", int32_t(3)}, {"ratio", 0.25}, {"who", std::string("tab\there \"q\"")}});
  // Passes whether the service creates its file early or not, as long as no line is in it.
  EXPECT_FALSE(fs::exists(file) && !ReadLines(file).empty()) << "nothing written before SendEventsBuffer";
  // Reports are traced at once, even though the file has to wait for the send.
  EXPECT_EQ(Traced("analytics2").size(), 2u);

  a->SendEventsBuffer();
  auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(WithoutTime(lines[0]), R"({"time":"T","event":"start","values":{}})");
  EXPECT_EQ(WithoutTime(lines[1]),
            R"({"time":"T","event":"level","values":{"n":3,"ratio":0.25,"who":"tab\there \"q\""}})");
  ASSERT_EQ(Traced("analytics2_send").size(), 1u);
  EXPECT_NE(Traced("analytics2_send")[0].find(R"("events":2)"), std::string::npos);

  a->SendEventsBuffer();
  EXPECT_EQ(ReadLines(file).size(), 2u) << "an empty buffer adds nothing";

  a->ReportEvent("unsent");
  // Destroying the service writes out what is still buffered; otherwise events reported after the
  // last send would be lost.
  a.reset();
  lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 3u) << "events still buffered are kept when the service goes";
  EXPECT_NE(lines[2].find(R"("event":"unsent")"), std::string::npos);
}

TEST_F(DesktopServicesTest, Analytics2TraceKeepsItsOwnMembersUnambiguous) {
  auto a = MakeDesktopAnalytics2(dir_ / "a2.jsonl", trace_);
  // A value called type would clash with the trace line's own type member, so it is traced as
  // value_type, while score keeps its name. Without the renaming, searches by type such as Traced
  // could match the wrong lines.
  a->ReportEvent("e", {{"type", std::string("x")}, {"score", int32_t(7)}});
  const auto traced = Traced("analytics2");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(R"("event":"e","score":7,"value_type":"x")"), std::string::npos) << traced[0];
}

TEST_F(DesktopServicesTest, UnwritableAnalyticsFileIsReportedOnceAndTheGameGoesOn) {
  // A regular file stands where the analytics folder should be, so nothing can be created beneath
  // it.
  std::ofstream(dir_ / "not-a-dir") << "x";
  auto a = MakeDesktopAnalytics1(dir_ / "not-a-dir" / "a.jsonl", trace_);
  // Capturing starts after the service is made, so the single error counted comes from the two
  // LogEvent calls: the first failure is logged, the repeat is not. Both events are still traced.
  LogCapture log;
  a->LogEvent("a", "p", 1);
  a->LogEvent("b", "p", 2);
  ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  EXPECT_EQ(Traced("analytics1").size(), 2u);
}

// ---- social SDK --------------------------------------------------------------------------------

TEST_F(DesktopServicesTest, SocialInitCompletesOnTheMainThreadAtTheNextPoll) {
  Services s;
  s.social = MakeDesktopSocialSdk(trace_);
  int calls = 0;
  std::thread::id thread;
  s.social->Init([&] {
    ++calls;
    thread = std::this_thread::get_id();
    EXPECT_TRUE(s.social->IsInitialized()) << "initialised before the callback runs";
  });
  EXPECT_EQ(calls, 0) << "never inside Init";
  EXPECT_FALSE(s.social->IsInitialized());

  // Init only queues the callback. PollServices runs it on the calling thread, which is why a
  // plain int is enough for calls here, unlike the atomics in the analytics tests.
  PollServices(s);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_TRUE(s.social->IsInitialized());
  PollServices(s);
  EXPECT_EQ(calls, 1) << "each callback runs once";

  s.social->ActivateApp();
  ASSERT_EQ(Traced("social_activate").size(), 1u);
  EXPECT_NE(Traced("social_activate")[0].find(R"("initialized":true)"), std::string::npos);
}

TEST_F(DesktopServicesTest, SocialInitFromACallbackCompletesOnALaterPoll) {
  Services s;
  s.social = MakeDesktopSocialSdk(trace_);
  std::vector<int> order;
  s.social->Init([&] {
    order.push_back(1);
    // Queued while a poll is in progress, so it waits for the next one. If a poll also ran what
    // its callbacks add, a callback that keeps calling Init would never let it return.
    s.social->Init([&] { order.push_back(2); });
  });
  PollServices(s);
  EXPECT_EQ(order, std::vector<int>{1});
  PollServices(s);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DesktopServicesTest, PollIgnoresMissingAndNonPolledServices) {
  Services empty;
  // All the pointers are empty here, so polling has to skip a service that is not set.
  PollServices(empty);
  Services s = MakeDesktopServices(dir_, trace_);
  PollServices(s);
  SUCCEED();
}

// ---- device bridge -------------------------------------------------------------------------

TEST_F(DesktopServicesTest, VibratorIsReachedThroughAnyActivityAndTracesEachVibration) {
  auto bridge = MakeDesktopDeviceBridge(trace_);
  auto activity = bridge->GetStaticObject("com.example.GameActivity", "currentActivity");
  ASSERT_NE(activity, nullptr);
  // Class and field names are not looked at: different names give the same activity object.
  EXPECT_EQ(bridge->GetStaticObject("other.Class", "field"), activity);
  // Only the service name decides: a name the bridge does not provide gives null, not a dummy
  // object.
  EXPECT_EQ(activity->CallObject("getSystemService", "audio"), nullptr);
  auto vibrator = activity->CallObject("getSystemService", "vibrator");
  ASSERT_NE(vibrator, nullptr);

  vibrator->Call("vibrate", 40);  // rumbles if this machine has a haptic device; silent otherwise
  vibrator->Call("vibrate", 250);
  // Leaves no vibrate line, so the count below stays at two.
  vibrator->Call("cancel", 0);
  const auto traced = Traced("vibrate");
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_NE(traced[0].find(R"("ms":40)"), std::string::npos) << traced[0];
  EXPECT_NE(traced[1].find(R"("ms":250)"), std::string::npos) << traced[1];
}

}  // namespace
}  // namespace platform
