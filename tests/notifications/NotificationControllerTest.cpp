// NotificationController: channels at start, sixteen reminders per departure, their fire times and
// texts, cancellation on return, and the inert delivery handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "notifications/NotificationController.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Recording.h"
#include "platform/testing/Harness.h"

namespace trubelix {
namespace {

using Text = std::pair<std::string, std::string>;

// The reminder texts, with the pictographs spelt as UTF-8 bytes.
const std::map<int, std::vector<Text>> kTexts = {
    {8,
     {{"It's fun. \xF0\x9F\xA5\xB3", "Can you kill more enemy ?"},
      {"Enjoy life.", "kill many enemy now!"},
      {"Use your power! \xF0\x9F\x92\xAA", "Headshot the  enemy ."},
      {"Some one is here!", "New levels are waiting for you."},
      {"Fun is every where.", "Time to play!"},
      {"Make your choice! \xE2\x9C\x85", "Whitch level do you like more?"},
      {"Did you know? \xF0\x9F\xA4\x94", "It's time to challenge yourself."}}},
    {12,
     {{"Hi, are you free now? \xF0\x9F\x8C\xBA", "Come and play. New levels are waiting for you."},
      {"Love is every where. \xF0\x9F\x98\x8D", "Let's help with your stress."},
      {"Killing time! \xF0\x9F\x95\xA7", "Satisfy by a lots of guns!"},
      {"It's important! \xE2\x9D\x97\xEF\xB8\x8F", "Play and get relaxed."}}},
    {24,
     {{"Play time! \xF0\x9F\x8E\x81", "Kill the enemy and get more coin!"},
      {"Hi,are you free now? \xF0\x9F\x8C\xBA", "Lots of levels are prepared for you. Come and play!"},
      {"It's a pleasure. \xE2\x9D\xA4\xEF\xB8\x8F", "Enjoy play in Trubelix."},
      {"Time to go \xF0\x9F\x8E\x81", "Can you unlock new guns?"}}},
};

// Turns a channel id back into the hour key used by kTexts. Lookups use at(), so an unlisted
// channel throws and fails the test.
const std::map<std::string, int> kChannelKey = {
    {"Trubelix_channel_8", 8}, {"Trubelix_channel_12", 12}, {"Trubelix_channel_24", 24}};

// Seconds since the epoch of a "YYYY-MM-DD HH:MM:SS" fire time (the tests run in UTC).
std::time_t Parse(const std::string& text) {
  std::tm tm{};
  // Six is the number of fields sscanf must fill. EXPECT is used because ASSERT returns without a
  // value, which a function returning time_t can't do.
  EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                        &tm.tm_min, &tm.tm_sec),
            6)
      << text;
  // tm counts years from 1900 and months from 0, so "2030-01-01" becomes year 130, month 0.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // timegm reads the fields as UTC whatever the local zone, which matches the fire times only
  // because the fixture sets TZ to UTC.
  return timegm(&tm);
}

// Gives each test a freshly started controller whose service calls are recorded. By the time a
// test body runs, the start-up calls are already in the log and the cancel count is 1, so later
// counts build on that.
class Notifications : public ::testing::Test {
 protected:
  Notifications() {
    // tzset makes the C library pick up the new zone, and both calls come before the controller
    // can format a time. The setting belongs to the process and is not restored afterwards.
    setenv("TZ", "UTC", 1);
    tzset();
    // The services go in before the scene loads, so the controller finds the recording ones when
    // it starts.
    world().services() = recording.services;
    world().SetScene(
        0, [](platform::World& w) { w.CreateObject("Notifications").AddComponent<NotificationController>(); });
    world().LoadSceneImmediately(0);
    // This frame lets the controller do its start-up work.
    harness.Frames(1);
  }

  platform::World& world() { return harness.world(); }
  const std::vector<platform::RecordingNotifications::Pending>& pending() { return recording.notifications->pending(); }
  // Posting only queues the event; the frame that follows delivers it, so the reminders can be
  // checked as soon as this returns.
  void Pause(bool paused) {
    world().PostApplicationPause(paused);
    harness.Frames(1);
  }

  platform::Harness harness;
  platform::RecordingServices recording = platform::MakeRecordingServices();
};

TEST_F(Notifications, StartCancelsAndRegistersTheThreeChannels) {
  EXPECT_EQ(recording.notifications->cancelCount(), 1);
  const auto& channels = recording.notifications->channels();
  ASSERT_EQ(channels.size(), 3u);
  const char* ids[] = {"Trubelix_channel_8", "Trubelix_channel_12", "Trubelix_channel_24"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(channels[i].id, ids[i]);
    EXPECT_EQ(channels[i].name, "Default Channel");
    EXPECT_EQ(channels[i].description, "For Generic notifications");
    EXPECT_EQ(channels[i].importance, 3);
  }
  // Cancel first, then each channel followed by the handler's subscription.
  EXPECT_EQ(recording.log->Names(),
            (std::vector<std::string>{"notifications.CancelAllNotifications",
                                      "notifications.RegisterNotificationChannel", "notifications.SubscribeReceived",
                                      "notifications.RegisterNotificationChannel", "notifications.SubscribeReceived",
                                      "notifications.RegisterNotificationChannel", "notifications.SubscribeReceived"}));
  EXPECT_TRUE(pending().empty());
}

// Sixteen is one reminder at 8 hours, one at 12, and one for each of 14 days, the daily ones all
// sharing the 24-hour channel.
TEST_F(Notifications, PauseSchedulesSixteenAndResumeCancelsThem) {
  Pause(true);
  ASSERT_EQ(pending().size(), 16u);
  std::map<std::string, int> perChannel;
  for (const auto& p : pending()) ++perChannel[p.channel];
  EXPECT_EQ(perChannel, (std::map<std::string, int>{
                            {"Trubelix_channel_8", 1}, {"Trubelix_channel_12", 1}, {"Trubelix_channel_24", 14}}));
  Pause(false);
  EXPECT_TRUE(pending().empty());
  // The first cancel came from start-up, the second from the resume.
  EXPECT_EQ(recording.notifications->cancelCount(), 2);
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(recording.log->violations().empty()) << recording.log->violations().front();
}

// Quitting schedules again without cancelling what the pause left behind, so both sets of 16 stay
// pending.
TEST_F(Notifications, PauseThenQuitSchedulesTwoFullSets) {
  Pause(true);
  world().PostApplicationQuit();
  harness.Frames(1);
  EXPECT_EQ(pending().size(), 32u);
}

TEST_F(Notifications, FireTimesAreNowPlusEightTwelveAndEveryDayToFourteen) {
  // The clock is read on both sides of the pause because the controller reads it somewhere
  // between. Each fire time must fall within those two readings plus its offset, so a second
  // ticking over in the middle does no harm.
  const std::time_t before = std::time(nullptr);
  Pause(true);
  const std::time_t after = std::time(nullptr);
  std::vector<int> expectedHours = {8, 12};
  // 24 to 336 in steps of 24 adds 14 entries to the two already there, making 16 in the order the
  // reminders are scheduled.
  for (int h = 24; h <= 336; h += 24) expectedHours.push_back(h);
  ASSERT_EQ(pending().size(), expectedHours.size());
  for (size_t i = 0; i < pending().size(); ++i) {
    const std::time_t t = Parse(pending()[i].notification.fireTime);
    // Hours to seconds: the 24-hour reminder is due 86400 s after the pause.
    const std::time_t offset = std::time_t(expectedHours[i]) * 3600;
    EXPECT_GE(t, before + offset) << "reminder " << i;
    EXPECT_LE(t, after + offset) << "reminder " << i;
  }
  // Nothing at 15 days.
  const std::time_t last = Parse(pending().back().notification.fireTime);
  // 360 hours is 15 days, and one hour is taken off as a margin. The last reminder, at 336 hours,
  // is 23 hours short of that limit.
  EXPECT_LT(last, before + 360 * 3600 - 3600);
}

// Sixty departures are needed because the 8-hour key gets a single draw each time and has seven
// texts to cover. The 24-hour key gets 14 draws per departure, 840 in all.
TEST_F(Notifications, EveryDrawnTextIsOneOfItsKeysListAndEveryEntryGetsDrawn) {
  std::map<int, std::set<Text>> seen;
  for (int departure = 0; departure < 60; ++departure) {
    Pause(true);
    for (const auto& p : pending()) {
      const int key = kChannelKey.at(p.channel);
      const Text text{p.notification.title, p.notification.text};
      const auto& list = kTexts.at(key);
      EXPECT_NE(std::find(list.begin(), list.end(), text), list.end()) << p.notification.title;
      seen[key].insert(text);
    }
    // Clears the pending list, so each round looks at its own sixteen reminders and the list
    // doesn't grow.
    Pause(false);
  }
  // The upper bound is excluded, but every entry, the last one included, can be drawn.
  for (const auto& [key, list] : kTexts) EXPECT_EQ(seen[key].size(), list.size()) << "key " << key;
}

TEST_F(Notifications, FilledTextsMatchTheTable) {
  auto* controller = world().FindObjectOfType<NotificationController>();
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(controller->predefinedMessages.size(), kTexts.size());
  // Goes through the expected table, and the size check above it makes sure that the controller
  // has no further keys.
  for (const auto& [key, list] : kTexts) {
    const auto& filled = controller->predefinedMessages.at(key);
    ASSERT_EQ(filled.size(), list.size()) << key;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(filled[i].title, list[i].first) << key << "/" << i;
      EXPECT_EQ(filled[i].body, list[i].second) << key << "/" << i;
    }
  }
}

TEST_F(Notifications, ADeliveredNotificationChangesNothing) {
  Pause(true);
  // Sizes are taken as plain numbers before the delivery, so they can't change along with the
  // lists they came from.
  const auto names = recording.log->Names().size();
  const auto scheduled = pending().size();
  recording.notifications->Deliver({"It's fun.", "Can you kill more enemy ?", "2030-01-01 00:00:00"});
  EXPECT_EQ(pending().size(), scheduled);
  EXPECT_EQ(recording.log->Names().size(), names);
  EXPECT_TRUE(world().prefs().All().empty());
  // After a reload the old controller is gone; a delivery still reaches nothing and harms nothing.
  world().LoadScene(0);
  // LoadScene is deferred, unlike the immediate load in the fixture, so frames must run before the
  // new controller has started.
  harness.Frames(2);
  // One cancel for each controller's start. The second also removed the sixteen reminders left
  // from the pause, which is why nothing is pending at the end.
  EXPECT_EQ(recording.notifications->cancelCount(), 2);
  // Registering the same three ids again adds no entries, so the count is three and not six.
  EXPECT_EQ(recording.notifications->channels().size(), 3u);
  recording.notifications->Deliver({"t", "b", "2030-01-01 00:00:00"});
  EXPECT_TRUE(pending().empty());
}

TEST_F(Notifications, SameSeedDrawsTheSameTexts) {
  Pause(true);
  std::vector<std::string> first;
  for (const auto& p : pending()) first.push_back(p.notification.title);

  // Built with default options like the fixture's harness, so both start from the same seed. It
  // goes through the same steps, start, one frame, pause and one frame, because any extra draw
  // would shift the texts.
  platform::Harness other;
  auto rec = platform::MakeRecordingServices();
  other.world().services() = rec.services;
  other.world().SetScene(0, [](platform::World& w) { w.CreateObject("N").AddComponent<NotificationController>(); });
  other.world().LoadSceneImmediately(0);
  other.Frames(1);
  other.world().PostApplicationPause(true);
  other.Frames(1);
  std::vector<std::string> second;
  for (const auto& p : rec.notifications->pending()) second.push_back(p.notification.title);
  EXPECT_EQ(first, second);
  // The second world is about to be destroyed, so the fixture's world is made current again before
  // its own teardown.
  world().MakeCurrent();
}

// Stands outside the fixture so that no recording services are installed. The controller must get
// through start, pause, resume and quit with nothing to talk to, and still be in the scene
// afterwards.
TEST(NotificationsWithoutService, NothingHappensAndNothingBreaks) {
  platform::Harness harness;
  harness.world().SetScene(0, [](platform::World& w) { w.CreateObject("N").AddComponent<NotificationController>(); });
  harness.world().LoadSceneImmediately(0);
  harness.Frames(1);
  harness.world().PostApplicationPause(true);
  harness.Frames(1);
  harness.world().PostApplicationPause(false);
  // Posted without a frame after the resume, so both events are handled in the same one.
  harness.world().PostApplicationQuit();
  harness.Frames(1);
  EXPECT_NE(harness.world().FindObjectOfType<NotificationController>(), nullptr);
}

}  // namespace
}  // namespace trubelix
