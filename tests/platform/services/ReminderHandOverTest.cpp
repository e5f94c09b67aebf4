// Tests of the hand-over of pending reminders to the user's systemd at quit: the exact argument
// vectors of systemd-run and systemctl, what is stopped at the next start, and each reason the
// reminders stay in the store instead (logged once).
#include <gtest/gtest.h>

#include <cstdlib>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/DesktopServices.h"

namespace platform {
namespace {
namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

class ReminderHandOverTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    store_ = PrefStorePath(dir_);
  }

  // A service whose commands are recorded and answered by `answer_` (exit status 0 unless set).
  std::shared_ptr<NotificationService> Make(std::string serviceMissing = "", fs::path exe = "/opt/game/bin/trubelix") {
    ReminderHandOver h;
    h.run = [this](const Argv& argv) {
      calls_.push_back(argv);
      return answer_ ? answer_(argv) : 0;
    };
    h.notificationServiceMissing = [why = std::move(serviceMissing)] { return why; };
    h.executable = std::move(exe);
    return MakeDesktopNotifications(store_, trace_, std::move(h));
  }
  static void Quit(NotificationService& n) { dynamic_cast<QuitFinished&>(n).FinishAtQuit(); }

  Argv Timer(int id, const std::string& fire) const {
    return {"systemd-run",
            "--user",
            "--quiet",
            "--collect",
            "--unit=trubelix-reminder-" + std::to_string(id),
            "--on-calendar=" + fire,
            "--timer-property=AccuracySec=1s",
            "--description=Trubelix reminder",
            "--",
            "/opt/game/bin/trubelix",
            "--notify",
            std::to_string(id),
            "--prefs",
            store_.string()};
  }

  Trace trace_;
  fs::path store_;
  std::vector<Argv> calls_;
  std::function<int(const Argv&)> answer_;
};

TEST_F(ReminderHandOverTest, QuitHandsEachPendingReminderToATimerAndTheNextStartStopsThem) {
  int a = 0, b = 0;
  {
    auto n = Make();
    n->CancelAllNotifications();  // a first start: nothing handed over yet, nothing to stop
    EXPECT_TRUE(calls_.empty());
    b = n->SendNotification({"Later 🎁", "body with  two spaces", "2031-02-03 04:05:06"}, "Trubelix_channel_24");
    a = n->SendNotification({"It's \"fun\"; $(rm -rf ~) `x`", "a\nb", "2031-02-02 23:00:00"}, "Trubelix_channel_8");
    Quit(*n);
  }
  // Ordered by fire time; only the id travels on the command line, never a text.
  ASSERT_EQ(calls_, (std::vector<Argv>{Timer(a, "2031-02-02 23:00:00"), Timer(b, "2031-02-03 04:05:06")}));
  EXPECT_EQ(ListPendingReminders(store_).size(), 2u) << "handed reminders stay listed until they fire";

  calls_.clear();
  {
    auto n = Make();
    Quit(*n);  // a second quit with nothing new hands nothing twice
    EXPECT_TRUE(calls_.empty());
    n->CancelAllNotifications();
    ASSERT_EQ(calls_,
              (std::vector<Argv>{{"systemctl", "--user", "stop", "trubelix-reminder-" + std::to_string(b) + ".timer",
                                  "trubelix-reminder-" + std::to_string(a) + ".timer"}}));
    n->CancelAllNotifications();  // every later cancel (each level, each resume) runs nothing
    EXPECT_EQ(calls_.size(), 1u);
  }
  EXPECT_TRUE(ListPendingReminders(store_).empty());
}

TEST_F(ReminderHandOverTest, PauseThenQuitHandsBothSetsAndAFailedStopStillForgetsThem) {
  answer_ = [](const Argv& argv) { return argv[0] == "systemctl" ? 5 : 0; };  // some timers had fired already
  {
    auto n = Make();
    n->SendNotification({"t1", "b", "2031-01-01 08:00:00"}, "c");  // the pause's set
    n->SendNotification({"t2", "b", "2031-01-01 08:00:01"}, "c");  // the quit's set
    n->SendNotification({"t3", "b", "2031-01-01 08:00:02"}, "c");
    Quit(*n);
    EXPECT_EQ(calls_.size(), 3u);
  }
  LogCapture log;
  auto n = Make();
  n->CancelAllNotifications();
  EXPECT_EQ(calls_.size(), 4u);
  EXPECT_TRUE(log.Contains("systemctl --user stop exited with status 5"));
  n->CancelAllNotifications();
  EXPECT_EQ(calls_.size(), 4u) << "the failed stop is not repeated";
}

// Each reason the reminders stay in the store: logged once, the listing unchanged.
TEST_F(ReminderHandOverTest, WithoutServiceOrSystemdOrSafePathsRemindersStayInTheStore) {
  struct Case {
    const char* name;
    std::string serviceMissing;
    int exit;
    fs::path exe;
    size_t calls;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"no notification service", "no notification service (org.freedesktop.Notifications) on the session bus", 0,
       "/opt/game/bin/trubelix", 0, "no notification service"},
      {"no user systemd", "", 1, "/opt/game/bin/trubelix", 1, "systemd-run --user failed with exit status 1"},
      {"systemd-run missing", "", -1, "/opt/game/bin/trubelix", 1, "systemd-run could not be started"},
      {"dollar in the path", "", 0, "/opt/$HOME/trubelix", 0, "which systemd would expand"},
      {"percent in the path", "", 0, "/opt/100%h/trubelix", 0, "which systemd would expand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(store_);
    calls_.clear();
    answer_ = [exit = c.exit](const Argv&) { return exit; };
    LogCapture log;
    auto n = Make(c.serviceMissing, c.exe);
    n->SendNotification({"a", "b", "2031-01-01 08:00:00"}, "c");
    n->SendNotification({"a", "b", "2031-01-01 09:00:00"}, "c");
    Quit(*n);
    Quit(*n);
    EXPECT_EQ(calls_.size(), c.calls * 2) << "a failure stops the hand-over at once, at each quit";
    size_t said = 0;
    for (const auto& line : log.lines()) said += line.text.find(c.logged) != std::string::npos;
    EXPECT_EQ(said, 1u) << "the reason is logged once";
    EXPECT_EQ(ListPendingReminders(store_).size(), 2u);
    calls_.clear();
    n->CancelAllNotifications();
    EXPECT_TRUE(calls_.empty()) << "nothing was handed over, so nothing is stopped";
  }
}

TEST_F(ReminderHandOverTest, OnlyRemindersStillToComeBecomeTimers) {
  auto n = Make();
  n->SendNotification({"past", "b", "2001-01-01 00:00:00"}, "c");
  n->SendNotification({"bad", "b", "tomorrow"}, "c");
  const int future = n->SendNotification({"future", "b", "2099-01-01 00:00:00"}, "c");
  Quit(*n);
  EXPECT_EQ(calls_, std::vector<Argv>{Timer(future, "2099-01-01 00:00:00")});
  EXPECT_EQ(ListPendingReminders(store_).size(), 3u);
}

TEST_F(ReminderHandOverTest, ARunWithoutItsStoreFileHandsNothingOver) {
  std::ofstream(dir_ / "file") << "x";
  store_ = dir_ / "file" / "prefs.db";
  LogCapture log;
  auto n = Make();
  n->SendNotification({"a", "b", "2031-01-01 08:00:00"}, "c");
  Quit(*n);
  EXPECT_TRUE(calls_.empty()) << "a timer could not find a reminder kept in memory";
}

// Arguments reach the program exactly as given (no shell); the exit status comes back; a program
// that cannot start gives -1.
TEST(RunCommandTest, PassesTheVectorVerbatimAndReturnsTheExitStatus) {
  const std::string tricky = "a  b $HOME `id` \"q\" 'r'; exit 9";
  EXPECT_EQ(RunCommand({"sh", "-c", "[ \"$1\" = \"$2\" ] && [ $# -eq 2 ]", "sh", tricky, tricky}), 0);
  EXPECT_EQ(RunCommand({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(RunCommand({"trubelix-no-such-program"}), -1);
  EXPECT_EQ(RunCommand({}), -1);
}

// The --notify mode's errors; each leaves the reminder pending. (Delivery itself is tested against
// a mock notification service on a private bus in tests/desktop/reminders_desktop.py.)
TEST_F(ReminderHandOverTest, DeliveryReportsAMissingStoreReminderOrBus) {
  std::string error;
  EXPECT_FALSE(DeliverStoredReminder(dir_ / "none.db", 1, &error));
  EXPECT_NE(error.find("no store file"), std::string::npos) << error;
  int id = 0;
  {
    auto n = Make();
    id = n->SendNotification({"a", "b", "2031-01-01 08:00:00"}, "c");
  }
  EXPECT_FALSE(DeliverStoredReminder(store_, id + 100, &error));
  EXPECT_NE(error.find("reminder " + std::to_string(id + 100) + " is not pending"), std::string::npos) << error;

  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const std::string busValue = bus ? bus : "", runValue = run ? run : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_FALSE(DeliverStoredReminder(store_, id, &error));
  EXPECT_NE(error.find("no session bus"), std::string::npos) << error;
  EXPECT_NE(NotificationServiceMissing().find("no session bus"), std::string::npos);
  if (bus) setenv("DBUS_SESSION_BUS_ADDRESS", busValue.c_str(), 1);
  if (run)
    setenv("XDG_RUNTIME_DIR", runValue.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(ListPendingReminders(store_).size(), 1u);
}

}  // namespace
}  // namespace platform
