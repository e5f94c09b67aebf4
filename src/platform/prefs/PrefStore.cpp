// The preference store: an in-memory map, written through to an SQLite file when there is one, with
// failed writes kept and retried.
#include "platform/prefs/PrefStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/prefs/SqliteDb.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

// The first write after a failure-free run waits this long for another connection's lock; while
// values are unsaved, retries do not wait at all, so a locked file never stalls the game twice.
constexpr int kWriteBusyMs = 500;
// The last save before the program exits waits longer.
constexpr int kCloseBusyMs = 2000;
// While values are unsaved, the end of a frame retries at most this often.
constexpr auto kRetryInterval = std::chrono::seconds(1);

// Every value lives in `values_`, so reads never touch the disk. A change goes into `pending_` and
// is written at once (autocommit for one change, one transaction for several); it leaves `pending_`
// only when its commit succeeded. Save() then syncs the WAL: that is the durable point.
class PrefStoreImpl final : public PrefStore {
 public:
  PrefStoreImpl() = default;

  explicit PrefStoreImpl(const fs::path& path) : path_(path), fileBacked_(true) {
    sqlite::OpenResult opened = sqlite::OpenStoreFile(path, kSchema, "preference store");
    if (!opened.db) {
      LoadReadOnly();
      NotWritable(opened.error);
      return;
    }
    db_ = std::move(opened.db);
    // Loaded before the statements are prepared, so a table that cannot take them still plays.
    if (!Load(*db_)) {
      NotWritable("cannot read it: " + db_->ErrorMessage());
      return;
    }
    upsert_ = db_->Prepare(
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!upsert_.ok()) {
      NotWritable("its prefs table is not (key TEXT PRIMARY KEY, value INTEGER): " + db_->ErrorMessage());
      return;
    }
    erase_ = db_->Prepare("DELETE FROM prefs WHERE key = ?1");
    if (!erase_.ok()) {
      NotWritable("cannot prepare its statements: " + db_->ErrorMessage());
      return;
    }
    // SQLite opens a file it may not write read-only without saying so.
    if (sqlite3_db_readonly(db_->handle(), "main") == 1) {
      NotWritable("the file is read-only for this user");
      return;
    }
    writable_ = true;
  }

  ~PrefStoreImpl() override { Close(); }

  bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

  int32_t GetInt(std::string_view key, int32_t defaultValue) const override {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
  }

  void SetInt(std::string_view key, int32_t value) override {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // already committed, or already pending
    if (it == values_.end())
      values_.emplace(std::string(key), value);
    else
      it->second = value;
    Change(key, value);
  }

  void DeleteKey(std::string_view key) override {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Change(key, std::nullopt);
  }

  std::vector<std::pair<std::string, int32_t>> All() const override { return {values_.begin(), values_.end()}; }

  bool IsPersistent() const override { return writable_ && pending_.empty(); }

  bool Save() override {
    WritePending(kWriteBusyMs);
    Sync();
    return pending_.empty();
  }

  bool Close() override {
    if (writable_) {
      WritePending(kCloseBusyMs);
      Sync();
    }
    writable_ = false;
    if (pending_.empty()) reason_ = "changed after the store was closed";
    upsert_ = {};
    erase_ = {};
    db_.reset();
    return pending_.empty();
  }

  void EndFrame() override {
    if (!pending_.empty() && std::chrono::steady_clock::now() - lastTry_ >= kRetryInterval) WritePending(0);
    Sync();
  }

  size_t UnsavedCount() const override { return pending_.size(); }

  std::string UnsavedReason() const override {
    return pending_.empty() ? std::string()
                            : (path_.empty() ? std::string("(no path given)") : path_.string()) + " (" + reason_ + ")";
  }

 private:
  void Change(std::string_view key, std::optional<int32_t> value) {
    if (!fileBacked_) return;
    auto p = pending_.find(key);
    if (p == pending_.end())
      pending_.emplace(std::string(key), value);
    else
      p->second = value;
    WritePending(failing_ ? 0 : kWriteBusyMs);
  }

  // Writes every pending change, waiting up to `busyMs` for a lock. All or nothing: on failure the
  // changes stay pending and the failure is reported (once until saving works again).
  bool WritePending(int busyMs) {
    if (pending_.empty()) return true;
    if (!writable_) return false;
    lastTry_ = std::chrono::steady_clock::now();
    sqlite3* h = db_->handle();
    sqlite3_busy_timeout(h, busyMs);
    const bool grouped = pending_.size() > 1;
    std::string why;
    if (grouped && db_->Exec("BEGIN IMMEDIATE") != SQLITE_OK) why = db_->ErrorMessage();
    for (auto it = pending_.begin(); why.empty() && it != pending_.end(); ++it) {
      const bool ok =
          it->second ? upsert_.Bind(1, it->first).Bind(2, int64_t(*it->second)).Run() : erase_.Bind(1, it->first).Run();
      if (!ok) why = db_->ErrorMessage();
    }
    if (why.empty() && grouped && db_->Exec("COMMIT") != SQLITE_OK) why = db_->ErrorMessage();
    if (!why.empty()) {
      if (!sqlite3_get_autocommit(h)) db_->Exec("ROLLBACK");
      WriteFailed(why);
      return false;
    }
    const size_t written = pending_.size();
    pending_.clear();
    needsSync_ = true;
    if (failing_) {
      failing_ = false;
      reason_.clear();
      Log::Warning("preference store " + path_.string() + ": saving works again; wrote " + std::to_string(written) +
                   " unsaved value(s)");
    }
    return true;
  }

  void WriteFailed(const std::string& why) {
    reason_ = why;
    if (failing_) return;
    failing_ = true;
    Log::Error("preference store " + path_.string() + " cannot be written (" + why + "); " +
               std::to_string(pending_.size()) +
               " value(s) are kept in memory and written as soon as the file takes them");
  }

  // The durable point: one fsync of the WAL makes every commit in it durable (what synchronous=FULL
  // does at each commit). Checkpoints (SQLite's automatic ones, and the one at close) sync the
  // WAL and the database file themselves. Without a WAL file (another journal mode), a passive
  // checkpoint does nothing and the journal's own syncs apply.
  void Sync() {
    if (!needsSync_ || !writable_) return;
    sqlite3_file* wal = nullptr;
    if (sqlite3_file_control(db_->handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) == SQLITE_OK && wal &&
        wal->pMethods) {
      if (wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL) == SQLITE_OK) needsSync_ = false;
      return;
    }
    int logFrames = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    if (rc == SQLITE_OK && copied >= logFrames) needsSync_ = false;
  }

  // Reads every row into the map. Rows whose value is not a 32-bit integer (hand-edited files)
  // are skipped with a warning.
  bool Load(sqlite::Database& db) {
    sqlite::Statement all = db.Prepare("SELECT key, value FROM prefs");
    if (!all.ok()) return false;
    int skipped = 0;
    while (all.Step()) {
      const int64_t v = all.Int(1);
      if (!all.IsInteger(1) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        ++skipped;
        continue;
      }
      values_[all.Text(0)] = int32_t(v);
    }
    if (skipped > 0)
      Log::Warning("preference store " + db.path().string() + ": ignored " + std::to_string(skipped) +
                   " value(s) that are not 32-bit integers");
    return all.rc() == SQLITE_DONE;
  }

  // A file we may not write may still be readable: start from its values. A WAL database in a
  // folder we cannot write cannot be opened even read-only (SQLite needs its -shm file there), so
  // then the file and its WAL are copied into a private temporary folder and read from there.
  void LoadReadOnly() {
    if (sqlite::OpenResult ro = sqlite::OpenStoreFileReadOnly(path_); ro.db && Load(*ro.db)) return;
    values_.clear();
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec)) return;
    std::string tmpl = (fs::temp_directory_path(ec) / "trubelix-prefs-read-XXXXXX").string();
    if (ec || !mkdtemp(tmpl.data())) return;
    const fs::path dir = tmpl;
    const fs::path copy = dir / "prefs.sqlite3";
    fs::copy_file(path_, copy, ec);
    const fs::path wal = path_.string() + "-wal";
    if (!ec && fs::is_regular_file(wal, ec)) fs::copy_file(wal, copy.string() + "-wal", ec);
    if (!ec) {
      if (sqlite::OpenResult ro = sqlite::OpenStoreFileReadOnly(copy); ro.db && !Load(*ro.db)) values_.clear();
    }
    fs::remove_all(dir, ec);
  }

  void NotWritable(const std::string& why) {
    reason_ = why;
    upsert_ = {};
    erase_ = {};
    const std::string name = path_.empty() ? std::string("(no path given)") : path_.string();
    Log::Error("preference store " + name + " cannot be used for saving (" + why + "); " +
               (values_.empty() ? std::string("starting empty")
                                : "loaded " + std::to_string(values_.size()) + " saved value(s)") +
               ", changes are kept in memory for this run only");
  }

  fs::path path_;
  bool fileBacked_ = false;  // false for a memory store: nothing is ever unsaved
  bool writable_ = false;
  bool failing_ = false;    // the last write failed and was reported
  bool needsSync_ = false;  // commits since the last completed checkpoint
  std::string reason_;
  std::chrono::steady_clock::time_point lastTry_{};
  std::map<std::string, int32_t, std::less<>> values_;
  std::map<std::string, std::optional<int32_t>, std::less<>> pending_;
  std::unique_ptr<sqlite::Database> db_;
  // Declared after db_ so they are finalized before the connection closes.
  sqlite::Statement upsert_;
  sqlite::Statement erase_;
};

}  // namespace

std::shared_ptr<PrefStore> MakeMemoryPrefStore() { return std::make_shared<PrefStoreImpl>(); }

std::shared_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& path) { return std::make_shared<PrefStoreImpl>(path); }

std::string SaveBeforeExit(PrefStore& store) {
  if (store.Close() || store.UnsavedCount() == 0) return {};
  return std::to_string(store.UnsavedCount()) + " preference value(s) could not be saved to " + store.UnsavedReason();
}

fs::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "trubelix";
  const char* home = std::getenv("HOME");
  if (home && *home && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "share" / "trubelix";
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir && *found->pw_dir)
    return fs::path(found->pw_dir) / ".local" / "share" / "trubelix";
  std::error_code ec;
  return fs::current_path(ec) / ".trubelix";
}

fs::path PrefStorePath(const fs::path& dataDir) { return dataDir / kPrefStoreFileName; }

std::string CheckPrefStoreIntegrity(const fs::path& path) {
  sqlite::OpenResult ro = sqlite::OpenStoreFileReadOnly(path);
  if (!ro.db) return "cannot open " + path.string() + ": " + ro.error;
  sqlite::Statement check = ro.db->Prepare("PRAGMA integrity_check");
  if (!check.ok()) return ro.db->ErrorMessage();
  std::vector<std::string> lines;
  while (check.Step()) lines.push_back(check.Text(0));
  if (check.rc() != SQLITE_DONE) lines.push_back(ro.db->ErrorMessage());
  std::string report;
  for (const std::string& line : lines) {
    if (!report.empty()) report.push_back('\n');
    report.append(line);
  }
  return report;
}

}  // namespace platform
