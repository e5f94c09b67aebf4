// The preference store: an in-memory map, written through to an SQLite file when there is one.
#include "platform/prefs/PrefStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/prefs/SqliteDb.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

// Every value lives in `values_`, so reads never touch the disk and the store goes on working
// from memory when the file cannot be written. With a database, each change is committed
// (autocommit, one statement) before SetInt/DeleteKey return.
class PrefStoreImpl final : public PrefStore {
 public:
  PrefStoreImpl() = default;

  explicit PrefStoreImpl(const fs::path& path) : path_(path) {
    sqlite::OpenResult opened = sqlite::OpenStoreFile(path, kSchema, "preference store");
    if (!opened.db) {
      LoadReadOnly();
      ReportUnusable(opened.error);
      return;
    }
    db_ = std::move(opened.db);
    upsert_ = db_->Prepare(
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    erase_ = db_->Prepare("DELETE FROM prefs WHERE key = ?1");
    if (!upsert_.ok() || !erase_.ok())
      Fail("cannot prepare its statements: " + db_->ErrorMessage());
    else if (!Load(*db_))
      Fail("cannot read it: " + db_->ErrorMessage());
  }

  bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

  int32_t GetInt(std::string_view key, int32_t defaultValue) const override {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
  }

  void SetInt(std::string_view key, int32_t value) override {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;  // already committed
    if (it == values_.end())
      values_.emplace(std::string(key), value);
    else
      it->second = value;
    if (db_ && !upsert_.Bind(1, key).Bind(2, int64_t(value)).Run())
      Fail("cannot write to it: " + db_->ErrorMessage());
  }

  void DeleteKey(std::string_view key) override {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    if (db_ && !erase_.Bind(1, key).Run()) Fail("cannot write to it: " + db_->ErrorMessage());
  }

  std::vector<std::pair<std::string, int32_t>> All() const override { return {values_.begin(), values_.end()}; }

  bool IsPersistent() const override { return db_ != nullptr; }

 private:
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

  // A file we may not write may still be readable: start from its values.
  void LoadReadOnly() {
    sqlite::OpenResult ro = sqlite::OpenStoreFileReadOnly(path_);
    if (ro.db) Load(*ro.db);
  }

  void ReportUnusable(const std::string& why) {
    const std::string name = path_.empty() ? std::string("(no path given)") : path_.string();
    Log::Error("preference store " + name + " cannot be used (" + why +
               "); preferences are kept in memory for this run only");
  }

  // Drops the file for the rest of the run after reporting why, once; values stay in memory.
  void Fail(const std::string& why) {
    ReportUnusable(why);
    upsert_ = {};
    erase_ = {};
    db_.reset();
  }

  fs::path path_;
  std::map<std::string, int32_t, std::less<>> values_;
  std::unique_ptr<sqlite::Database> db_;
  // Declared after db_ so they are finalized before the connection closes.
  sqlite::Statement upsert_;
  sqlite::Statement erase_;
};

}  // namespace

std::shared_ptr<PrefStore> MakeMemoryPrefStore() { return std::make_shared<PrefStoreImpl>(); }

std::shared_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& path) { return std::make_shared<PrefStoreImpl>(path); }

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
