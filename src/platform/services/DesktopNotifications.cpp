// Desktop local notifications: channels and pending reminders kept in the game's store file.
#include <algorithm>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/prefs/SqliteDb.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/LocalTime.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS notification_channels("
    "  id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL, importance INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS notifications("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL,"
    "  fire_time TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS notifications_by_fire_time ON notifications(fire_time, id);";

// Keeps a reminder on one line of the listing.
std::string EscapeField(std::string_view s) {
  std::string o;
  o.reserve(s.size());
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

class DesktopNotifications final : public NotificationService {
 public:
  DesktopNotifications(const fs::path& storePath, Trace& trace) : path_(storePath), trace_(trace) {
    sqlite::OpenResult opened = sqlite::OpenStoreFile(storePath, kSchema, "store file");
    if (!opened.db) {
      Report(opened.error);
      return;
    }
    db_ = std::move(opened.db);
    upsertChannel_ = db_->Prepare(
        "INSERT INTO notification_channels(id, name, description, importance) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(id) DO UPDATE SET name = excluded.name, description = excluded.description, "
        "importance = excluded.importance");
    insert_ = db_->Prepare(
        "INSERT INTO notifications(channel, title, body, fire_time) VALUES(?1, ?2, ?3, ?4) RETURNING id");
    deleteAll_ = db_->Prepare("DELETE FROM notifications");
    if (!upsertChannel_.ok() || !insert_.ok() || !deleteAll_.ok()) Fail();
  }

  void CancelAllNotifications() override {
    if (db_ && !deleteAll_.Run()) Fail();
    trace_.Emit("notifications_cancel_all");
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
      const bool done = row && !insert_.Step() && insert_.done();
      insert_.Reset();
      if (!done) Fail();
    }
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
    Report(db_ ? db_->ErrorMessage() : std::string("closed"));
    upsertChannel_ = {};
    insert_ = {};
    deleteAll_ = {};
    db_.reset();
  }

  fs::path path_;
  Trace& trace_;
  std::unique_ptr<sqlite::Database> db_;
  sqlite::Statement upsertChannel_;
  sqlite::Statement insert_;
  sqlite::Statement deleteAll_;
  std::vector<std::function<void(const Notification&)>> handlers_;
  int lastId_ = 0;
};

}  // namespace

std::shared_ptr<NotificationService> MakeDesktopNotifications(const fs::path& storePath, Trace& trace) {
  return std::make_shared<DesktopNotifications>(storePath, trace);
}

std::vector<std::string> ListPendingReminders(const fs::path& storePath) {
  std::vector<std::string> lines;
  std::error_code ec;
  if (!fs::exists(storePath, ec)) return lines;
  sqlite::OpenResult ro = sqlite::OpenStoreFileReadOnly(storePath);
  if (!ro.db) {
    Log::Warning("reminders: cannot read " + storePath.string() + ": " + ro.error);
    return lines;
  }
  sqlite::Statement hasTable =
      ro.db->Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'notifications'");
  if (!hasTable.Step()) {
    if (!hasTable.done())
      Log::Warning("reminders: cannot read " + storePath.string() + ": " + ro.db->ErrorMessage());
    return lines;  // no reminder was ever scheduled
  }
  sqlite::Statement all =
      ro.db->Prepare("SELECT channel, fire_time, title, body FROM notifications ORDER BY fire_time, id");
  while (all.Step())
    lines.push_back(EscapeField(all.Text(0)) + '\t' + EscapeField(all.Text(1)) + '\t' + EscapeField(all.Text(2)) +
                    '\t' + EscapeField(all.Text(3)));
  if (!all.done())
    Log::Warning("reminders: cannot read " + storePath.string() + ": " + ro.db->ErrorMessage());
  return lines;
}

}  // namespace platform
