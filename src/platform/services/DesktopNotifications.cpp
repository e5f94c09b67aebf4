// Desktop local notifications: channels and pending reminders kept in the game's store file, handed
// to the user's systemd as timers when the game quits.
#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/prefs/SqliteDb.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/LocalTime.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// Keeps notification channels and reminders in SQLite tables and, at quit, turns reminders still
// to come into systemd user timers that start the game's executable with --notify. Sending inserts
// a row; FinishAtQuit reads the rows not yet handed over, runs systemd-run for them and records
// each unit name; cancelling deletes the rows and stops the recorded timers. An SQLite error drops
// the connection, and later calls go on without the file. ListPendingReminders reads the same
// table through a read-only connection of its own.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS notification_channels("
    "  id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL, importance INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS notifications("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL,"
    "  fire_time TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS notifications_by_fire_time ON notifications(fire_time, id);"
    "CREATE TABLE IF NOT EXISTS handed_reminders("
    "  notification INTEGER PRIMARY KEY NOT NULL, unit TEXT NOT NULL);";

// Id 7 gives trubelix-reminder-7, and StopHandedTimers adds ".timer" to reach its timer.
// AUTOINCREMENT does not reuse ids after a delete, so a new reminder does not take the name of an
// older unit.
std::string UnitName(int64_t id) { return "trubelix-reminder-" + std::to_string(id); }

// systemd expands $VAR, ${VAR} and % escapes in the command of a unit; a path holding one of
// these (or a control character) would not reach the timer's command as it is.
bool SafeInUnitCommand(const std::string& s) {
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
  // count as control characters.
  return std::none_of(s.begin(), s.end(), [](char c) { return c == '$' || c == '%' || (unsigned char)c < 0x20; });
}

// Keeps a reminder on one line of the listing.
std::string EscapeField(std::string_view s) {
  std::string o;
  o.reserve(s.size());
  // The backslash is doubled as well, so a typed backslash followed by t stays distinct from a
  // real tab.
  for (char c : s) {
    switch (c) {
      case '\\': o += "\\\\"; break;
      case '\t': o += "\\t"; break;
      case '\n': o += "\\n"; break;
      case '\r': o += "\\r"; break;
      default: o.push_back(c);
    }
  }
  return o;
}

// A null db_ marks the state without a file, so methods check it before they touch a statement.
// The same object serves the game's calls and the hook that runs at quit.
class DesktopNotifications final : public NotificationService, public QuitFinished {
 public:
  DesktopNotifications(const fs::path& storePath, Trace& trace, ReminderHandOver handOver)
      : path_(storePath), trace_(trace), handOver_(std::move(handOver)) {
    sqlite::OpenResult opened = sqlite::OpenStoreFile(storePath, kSchema, "store file");
    if (!opened.db) {
      // Report, not Fail: there is no connection to ask, and the error comes from the open result.
      // db_ stays null.
      Report(opened.error);
      return;
    }
    db_ = std::move(opened.db);
    upsertChannel_ = db_->Prepare(
        "INSERT INTO notification_channels(id, name, description, importance) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(id) DO UPDATE SET name = excluded.name, description = excluded.description, "
        "importance = excluded.importance");
    // RETURNING hands back the new key as a result row, so SendNotification gets its id from the
    // insert itself.
    insert_ =
        db_->Prepare("INSERT INTO notifications(channel, title, body, fire_time) VALUES(?1, ?2, ?3, ?4) RETURNING id");
    deleteAll_ = db_->Prepare("DELETE FROM notifications");
    handedUnits_ = db_->Prepare("SELECT unit FROM handed_reminders ORDER BY notification");
    deleteHanded_ = db_->Prepare("DELETE FROM handed_reminders");
    // One failed Prepare gives up the whole connection, so afterwards either all five statements
    // are usable or none is.
    if (!upsertChannel_.ok() || !insert_.ok() || !deleteAll_.ok() || !handedUnits_.ok() || !deleteHanded_.ok()) Fail();
  }

  void CancelAllNotifications() override {
    if (db_ && !deleteAll_.Run()) Fail();
    // Deleting the reminders leaves handed_reminders untouched, and its unit names are what this
    // step needs to find the timers.
    StopHandedTimers();
    trace_.Emit("notifications_cancel_all");
  }

  void FinishAtQuit() override {
    if (!db_) return;
    // Rows already recorded as handed over are left out, so a second quit does not ask systemd for
    // the same unit again.
    sqlite::Statement pending = db_->Prepare(
        "SELECT id, fire_time FROM notifications WHERE id NOT IN (SELECT notification FROM handed_reminders) "
        "ORDER BY fire_time, id");
    // The rows are copied out first, so the query has finished before the loop below inserts into
    // the table it reads.
    std::vector<std::pair<int64_t, std::string>> due;
    while (pending.Step()) due.emplace_back(pending.Int(0), pending.Text(1));
    // Step returns false both at the end and on an error; done() tells them apart.
    if (!pending.done()) return Fail();
    if (due.empty()) return;

    // An empty answer, or no check supplied, means the hand-over may go ahead.
    if (std::string why = handOver_.notificationServiceMissing ? handOver_.notificationServiceMissing() : "";
        !why.empty())
      return KeepInStore(why);
    std::error_code ec;
    // A failed read_symlink gives an empty path instead of throwing, and the test below catches
    // it.
    fs::path exe = handOver_.executable.empty() ? fs::read_symlink("/proc/self/exe", ec) : handOver_.executable;
    // The timer's command does not run in the game's working directory, so a relative store path
    // would miss the file.
    const fs::path store = fs::absolute(path_, ec);
    if (exe.empty() || !exe.is_absolute()) return KeepInStore("the game's own path is unknown");
    if (!SafeInUnitCommand(exe.string()) || !SafeInUnitCommand(store.string()))
      return KeepInStore("the path " + (SafeInUnitCommand(exe.string()) ? store : exe).string() +
                         " holds $, % or a control character, which systemd would expand");

    sqlite::Statement record =
        db_->Prepare("INSERT OR REPLACE INTO handed_reminders(notification, unit) VALUES(?1, ?2)");
    // A timer needs a time to come: one gone by (a pause long before the quit) or one that is not a
    // date and time stays in the store only. The fixed-width text orders as the times do.
    const std::string now = LocalTimeText(std::chrono::system_clock::now());
    int handed = 0;
    for (const auto& [id, fireTime] : due) {
      // With now at 08:00:00, a reminder for 08:00:00 the same day is skipped and one for 08:00:01
      // is handed over. Skipped rows are not recorded, so the next quit looks at them again.
      if (!IsLocalTimeText(fireTime) || fireTime <= now) continue;
      const std::string unit = UnitName(id);
      // Everything after "--" is the command the timer starts. AccuracySec is set because
      // systemd's default lets a timer fire up to a minute late.
      const std::vector<std::string> argv = {"systemd-run",
                                             "--user",
                                             "--quiet",
                                             "--collect",
                                             "--unit=" + unit,
                                             "--on-calendar=" + fireTime,
                                             "--timer-property=AccuracySec=1s",
                                             "--description=Trubelix reminder",
                                             "--",
                                             exe.string(),
                                             "--notify",
                                             std::to_string(id),
                                             "--prefs",
                                             store.string()};
      const int rc = handOver_.run(argv);
      if (rc != 0) {
        KeepInStore(rc < 0
                        ? std::string("systemd-run could not be started")
                        : "systemd-run --user failed with exit status " + std::to_string(rc) + " (no user systemd?)");
        // The remaining reminders stay unrecorded and are tried at the next quit; those handed
        // over before this one keep their records.
        break;
      }
      // Recorded only after systemd-run has succeeded, so a failed one still counts as not handed
      // over.
      if (!record.Bind(1, id).Bind(2, unit).Run()) return Fail();
      ++handed;
    }
    // Here pending counts the skipped rows too: five read with two gone by gives count 3, pending
    // 5.
    trace_.Emit("reminders_handed", {{"count", int64_t(handed)}, {"pending", int64_t(due.size())}});
    if (handed > 0) Log::Info("reminders: " + std::to_string(handed) + " handed to the user's systemd as timers");
  }

  void RegisterNotificationChannel(const NotificationChannel& c) override {
    if (db_ &&
        !upsertChannel_.Bind(1, c.id).Bind(2, c.name).Bind(3, c.description).Bind(4, int64_t(c.importance)).Run())
      Fail();
    trace_.Emit("notification_channel", {{"id", c.id}, {"name", c.name}, {"importance", int64_t(c.importance)}});
  }

  void SubscribeReceived(std::function<void(const Notification&)> handler) override {
    handlers_.push_back(std::move(handler));  // kept; the desktop delivers nothing while running
  }

  int SendNotification(const Notification& n, const std::string& channelId) override {
    if (!IsLocalTimeText(n.fireTime))
      Log::Warning("notification \"" + n.title + "\" has fire time \"" + n.fireTime +
                   "\", not YYYY-MM-DD HH:MM:SS; stored as given");
    int id = 0;
    if (db_) {
      insert_.Bind(1, channelId).Bind(2, n.title).Bind(3, n.text).Bind(4, n.fireTime);
      const bool row = insert_.Step();
      if (row) id = int(insert_.Int(0));
      // The second Step runs the insert to its end; it counts as stored only if a row came back
      // and the statement then finished.
      const bool done = row && !insert_.Step() && insert_.done();
      // Reset comes after the id and the outcome are read, and readies the statement for the next
      // call.
      insert_.Reset();
      if (!done) Fail();
    }
    // Fail has cleared db_ by now if the insert went wrong, so the fallback covers that call too:
    // after id 7 it gives 8, and 1 if none was given before.
    id = db_ ? id : lastId_ + 1;  // without the file, ids go on from the last one given
    lastId_ = std::max(lastId_, id);
    trace_.Emit("notification",
                {{"id", int64_t(id)}, {"channel", channelId}, {"title", n.title}, {"fire_time", n.fireTime}});
    return id;
  }

 private:
  void Report(const std::string& why) {
    Log::Error("notifications: store file " + path_.string() + " cannot be used (" + why +
               "); reminders are kept in memory for this run only");
  }

  // Reports the connection's error once and goes on in memory.
  void Fail() {
    // The message is read first because the connection that holds it is closed below.
    Report(db_ ? db_->ErrorMessage() : std::string("closed"));
    // The statements belong to the connection, so they are released before it closes.
    upsertChannel_ = {};
    insert_ = {};
    deleteAll_ = {};
    handedUnits_ = {};
    deleteHanded_ = {};
    db_.reset();
  }

  // The reminders stay where --reminders lists them; said once per run.
  void KeepInStore(const std::string& why) {
    if (keptLogged_) return;
    keptLogged_ = true;
    Log::Info("reminders: kept in the store only, not handed to the desktop: " + why);
  }

  // Stops the timers of an earlier quit that have not fired yet (a fired one has removed itself).
  void StopHandedTimers() {
    if (!db_) return;
    std::vector<std::string> argv = {"systemctl", "--user", "stop"};
    while (handedUnits_.Step()) argv.push_back(handedUnits_.Text(0) + ".timer");
    // Taken before Reset, which ends the read so that the table can be emptied below.
    const bool read = handedUnits_.done();
    handedUnits_.Reset();
    if (!read) return Fail();
    // Only the three fixed words are there, so no timer is recorded and systemctl need not run.
    if (argv.size() == 3) return;
    if (const int rc = handOver_.run(argv); rc != 0)
      Log::Info("reminders: systemctl --user stop exited with status " + std::to_string(rc) +
                "; timers that already fired or were removed are gone anyway");
    if (!deleteHanded_.Run()) Fail();
  }

  fs::path path_;
  Trace& trace_;
  // Declared before the statements, so it is destroyed after them.
  std::unique_ptr<sqlite::Database> db_;
  sqlite::Statement upsertChannel_;
  sqlite::Statement insert_;
  sqlite::Statement deleteAll_;
  sqlite::Statement handedUnits_;
  sqlite::Statement deleteHanded_;
  // The run function is called without a check and must be set; the executable and the service
  // check may be left empty.
  ReminderHandOver handOver_;
  bool keptLogged_ = false;
  std::vector<std::function<void(const Notification&)>> handlers_;
  int lastId_ = 0;
};

}  // namespace

std::shared_ptr<NotificationService> MakeDesktopNotifications(const fs::path& storePath, Trace& trace,
                                                              ReminderHandOver handOver) {
  return std::make_shared<DesktopNotifications>(storePath, trace, std::move(handOver));
}

std::vector<std::string> ListPendingReminders(const fs::path& storePath) {
  std::vector<std::string> lines;
  std::error_code ec;
  // A missing store means an empty list, not a warning.
  if (!fs::exists(storePath, ec)) return lines;
  sqlite::OpenResult ro = sqlite::OpenStoreFileReadOnly(storePath);
  if (!ro.db) {
    Log::Warning("reminders: cannot read " + storePath.string() + ": " + ro.error);
    return lines;
  }
  // A store without this table is a normal case, and asking first keeps it apart from a read
  // error.
  sqlite::Statement hasTable =
      ro.db->Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'notifications'");
  if (!hasTable.Step()) {
    if (!hasTable.done()) Log::Warning("reminders: cannot read " + storePath.string() + ": " + ro.db->ErrorMessage());
    return lines;  // no reminder was ever scheduled
  }
  sqlite::Statement all =
      ro.db->Prepare("SELECT channel, fire_time, title, body FROM notifications ORDER BY fire_time, id");
  // Escaping removes raw tabs and line breaks from the fields, so a line has exactly three tabs
  // and splits into channel, time, title and body.
  while (all.Step())
    lines.push_back(EscapeField(all.Text(0)) + '\t' + EscapeField(all.Text(1)) + '\t' + EscapeField(all.Text(2)) +
                    '\t' + EscapeField(all.Text(3)));
  // After a read error the lines collected so far are still returned.
  if (!all.done()) Log::Warning("reminders: cannot read " + storePath.string() + ": " + ro.db->ErrorMessage());
  return lines;
}

}  // namespace platform
