// Tests of the desktop notification service: reminders persist in the store file beside the
// preferences, cancelling removes them all, and the listing is ordered and one line each.
#include <gtest/gtest.h>

#include <set>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/DesktopServices.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// Exercises the notification service against a store file in a temporary folder and reads the
// results back with ListPendingReminders, which takes only the file's path. Tests register a
// channel before sending to it, and several drop the service and make or open another on the same
// file to show what persists. The remaining cases cover a preference store using the file at the
// same time, a path that cannot be used, and the lines written to the trace.
class DesktopNotificationsTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    store_ = PrefStorePath(dir_);
  }
  // Gives a new service on the same file with each call, so dropping one and making another stands
  // in for a restart of the game.
  std::shared_ptr<NotificationService> Make() { return MakeDesktopNotifications(store_, trace_); }

  Trace trace_;
  fs::path store_;
};

TEST_F(DesktopNotificationsTest, RemindersPersistAndAreListedByFireTimeThenOrderSent) {
  std::vector<int> ids;
  {
    // The service is gone at the end of this block, so the listing below can come only from the
    // file.
    auto n = Make();
    n->RegisterNotificationChannel({"daily", "Daily", "Daily reminders", 4});
    n->RegisterNotificationChannel({"gifts", "Gifts", "Free gifts", 3});
    ids.push_back(n->SendNotification({"Later", "comes last", "2030-05-02 09:00:00"}, "daily"));
    // Sent before Tie A with the same fire time. Ordering by title or by channel name would swap
    // the two, so only the order of sending explains the expected list.
    ids.push_back(n->SendNotification({"Tie B", "sent first of the tie", "2030-05-01 18:30:00"}, "gifts"));
    ids.push_back(n->SendNotification({"Tie A", "sent second of the tie", "2030-05-01 18:30:00"}, "daily"));
    // The body contains SQL and must come back unchanged, as stored text that was not run as part
    // of a statement.
    ids.push_back(n->SendNotification({"Soonest", "a'); DROP TABLE notifications;--", "2030-04-30 23:59:59"}, "daily"));
  }
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size()) << "ids are distinct";
  // is_sorted accepts equal neighbours; together with the distinctness check above it shows that
  // the ids strictly increase.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));

  EXPECT_EQ(ListPendingReminders(store_), (std::vector<std::string>{
                                              "daily\t2030-04-30 23:59:59\tSoonest\ta'); DROP TABLE notifications;--",
                                              "gifts\t2030-05-01 18:30:00\tTie B\tsent first of the tie",
                                              "daily\t2030-05-01 18:30:00\tTie A\tsent second of the tie",
                                              "daily\t2030-05-02 09:00:00\tLater\tcomes last",
                                          }));
}

TEST_F(DesktopNotificationsTest, CancelAllRemovesEveryReminderAndLaterOnesStillWork) {
  auto n = Make();
  n->RegisterNotificationChannel({"daily", "Daily", "", 3});
  const int first = n->SendNotification({"a", "b", "2030-01-01 00:00:00"}, "daily");
  n->SendNotification({"c", "d", "2030-01-02 00:00:00"}, "daily");
  n->CancelAllNotifications();
  EXPECT_TRUE(ListPendingReminders(store_).empty());
  n.reset();

  auto again = Make();
  EXPECT_TRUE(ListPendingReminders(store_).empty()) << "cancelled ones do not come back";
  // The table is empty at this point, so an id taken from the highest remaining row would start
  // over. The numbering has to survive both the cancel and the reopening.
  const int next = again->SendNotification({"e", "f", "2030-01-03 00:00:00"}, "daily");
  EXPECT_GT(next, first) << "ids are not reused";
  EXPECT_EQ(ListPendingReminders(store_), std::vector<std::string>{"daily\t2030-01-03 00:00:00\te\tf"});
}

TEST_F(DesktopNotificationsTest, ListingKeepsEachReminderOnOneLine) {
  auto n = Make();
  n->RegisterNotificationChannel({"c", "C", "", 3});
  // Tabs separate the fields of a listed reminder, so a tab, line feed or carriage return inside a
  // text is written as a backslash and a letter. Backslashes are doubled to keep the two readings
  // apart.
  n->SendNotification({"two\nlines", "tab\there\\back\rcr", "2030-01-01 00:00:00"}, "c");
  EXPECT_EQ(ListPendingReminders(store_),
            std::vector<std::string>{"c\t2030-01-01 00:00:00\ttwo\\nlines\ttab\\there\\\\back\\rcr"});
}

TEST_F(DesktopNotificationsTest, SharesTheFileWithThePreferenceStore) {
  auto prefs = OpenSqlitePrefStore(store_);
  prefs->SetInt("coins", 10);
  auto n = Make();
  n->RegisterNotificationChannel({"c", "C", "", 3});
  n->SendNotification({"t", "b", "2030-01-01 00:00:00"}, "c");
  prefs->SetInt("coins", 11);  // both connections open at once
  ASSERT_TRUE(prefs->IsPersistent());
  // Both connections are closed before the file is opened again, so the value 11 and the reminder
  // are read from what was stored.
  n.reset();
  prefs.reset();

  EXPECT_EQ(OpenSqlitePrefStore(store_)->GetInt("coins"), 11);
  EXPECT_EQ(ListPendingReminders(store_).size(), 1u);
  EXPECT_EQ(CheckPrefStoreIntegrity(store_), "ok");
}

TEST_F(DesktopNotificationsTest, ListingReadsWithoutCreatingAnything) {
  LogCapture log;
  EXPECT_TRUE(ListPendingReminders(store_).empty());
  EXPECT_FALSE(fs::exists(store_)) << "a missing file is not created";
  // The file now exists but holds only preferences; the listing must treat that as no reminders
  // and log nothing.
  OpenSqlitePrefStore(store_)->SetInt("k", 1);  // a store that never had reminders
  EXPECT_TRUE(ListPendingReminders(store_).empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(DesktopNotificationsTest, UnusableFileIsReportedOnceAndIdsStayDistinct) {
  // A regular file is used as a folder in the path below, so the store cannot be opened or created
  // there.
  std::ofstream(dir_ / "file") << "x";
  // Capturing begins before the service is made, so an error from opening counts as well: one in
  // total for the opening, the channel, two reminders and the cancel.
  LogCapture log;
  auto n = MakeDesktopNotifications(dir_ / "file" / "prefs.db", trace_);
  n->RegisterNotificationChannel({"c", "C", "", 3});
  const int a = n->SendNotification({"t", "b", "2030-01-01 00:00:00"}, "c");
  const int b = n->SendNotification({"t", "b", "2030-01-01 00:00:00"}, "c");
  n->CancelAllNotifications();
  // Without a usable store the ids cannot come from the file, yet callers still need to tell two
  // reminders apart.
  EXPECT_NE(a, b);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(DesktopNotificationsTest, TracesChannelsRemindersAndCancels) {
  // Declared before the service, so it is destroyed after it and the listener's reference is still
  // valid if the service traces while it goes.
  std::vector<std::string> lines;
  trace_.AddListener([&](const std::string& l) { lines.push_back(l); });
  auto n = Make();
  n->RegisterNotificationChannel({"c", "C", "", 3});
  const int id = n->SendNotification({"Title", "b", "2030-01-01 00:00:00"}, "c");
  n->CancelAllNotifications();
  // Three calls give three lines, so making the service traces nothing by itself.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(R"("type":"notification_channel","id":"c")"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(R"("type":"notification","id":)" + std::to_string(id) +
                          R"(,"channel":"c","title":"Title","fire_time":"2030-01-01 00:00:00")"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find(R"("type":"notifications_cancel_all")"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace platform
