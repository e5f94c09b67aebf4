// SQLite connection, statements and the careful opening of the game's store file.
#include "platform/prefs/SqliteDb.h"

#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace platform::sqlite {
namespace fs = std::filesystem;

namespace {

// A second process (or the notification service's own connection) may hold the write lock briefly.
constexpr int kBusyTimeoutMs = 2000;

// The journal the store asks for: the write-ahead log; in the browser a rollback journal, since
// the write-ahead log's index needs shared memory, which the browser's file system lacks.
#ifdef __EMSCRIPTEN__
constexpr const char* kJournalMode = "delete";
#else
// Spelled in lower case because Configure compares SQLite's reply with this text exactly.
constexpr const char* kJournalMode = "wal";
#endif

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  // Eight date digits, a hyphen and six time digits make 15 characters, which fit the buffer with
  // their terminator.
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames `file` (and its -wal / -shm companions, so the copy can still be opened as it was) to a
// free "<name>.corrupt-<stamp>[-n]" beside it. Returns the new name, or empty with `error` set.
fs::path MoveAside(const fs::path& file, std::string* error) {
  std::error_code ec;
  const std::string base = file.string() + ".corrupt-" + LocalStamp();
  fs::path target = base;
  // Two files moved within one second share a stamp, so a taken name gets -2, -3 and so on up to
  // -999. symlink_status does not follow links, so even a dangling link counts as taken.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  // The main file goes first: if this rename fails, nothing has moved and the companions still lie
  // beside their database.
  fs::rename(file, target, ec);
  if (ec) {
    *error = ec.message();
    return {};
  }
  // SQLite finds these files by adding the suffix to the database's name, so they take the whole
  // new name, including any -n.
  for (const char* companion : {"-wal", "-shm"}) {
    const fs::path from = file.string() + companion;
    if (fs::is_regular_file(fs::symlink_status(from, ec))) fs::rename(from, target.string() + companion, ec);
  }
  return target;
}

// Runs a statement without parameters and collects the first column of every row.
int QueryColumn(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
  Statement s(db, sql);
  if (!s.ok()) return sqlite3_errcode(db);
  while (s.Step()) rows->push_back(s.Text(0));
  // Step returns false both at the end and on an error, so only SQLITE_DONE counts as success.
  // Rows read before an error stay in `rows`.
  return s.rc() == SQLITE_DONE ? SQLITE_OK : s.rc();
}

// Pragmas, integrity check and schema on a freshly opened connection.
int Configure(Database& db, std::string_view schema, std::string* message) {
  sqlite3* h = db.handle();
  sqlite3_extended_result_codes(h, 1);
  sqlite3_busy_timeout(h, kBusyTimeoutMs);
  auto failed = [&](int rc) {
    // Read straight away, since the next call on the connection can replace its error text.
    if (rc != SQLITE_OK) *message = db.ErrorMessage();
    return rc != SQLITE_OK;
  };
  std::vector<std::string> mode;
  // Opening a connection does not yet read the file, so one that is not a database is first
  // noticed here.
  if (int rc = QueryColumn(h, (std::string("PRAGMA journal_mode=") + kJournalMode).c_str(), &mode); failed(rc))
    return rc;
  // SQLite answers a refused mode with a row naming the mode it kept, not with an error. The store
  // still works in that mode, so this only warns.
  if (mode.empty() || mode.front() != kJournalMode)
    Log::Warning("store file " + db.path().string() + ": write-ahead log unavailable, journal mode is " +
                 (mode.empty() ? std::string("unknown") : mode.front()));
  // Unlike write-ahead mode, this setting is not stored in the file, so every connection has to
  // set it again.
  if (int rc = db.Exec("PRAGMA synchronous=NORMAL"); failed(rc)) return rc;
  std::vector<std::string> check;
  if (int rc = QueryColumn(h, "PRAGMA quick_check", &check); failed(rc)) return rc;
  if (check.size() != 1 || check.front() != "ok") {
    *message = "integrity check failed: " + (check.empty() ? std::string("no result") : check.front());
    return SQLITE_CORRUPT;
  }
  // Runs after the check, so a damaged file gets no new tables. It also runs at every open, so the
  // schema must accept tables that already exist.
  if (int rc = db.Exec(std::string(schema)); failed(rc)) return rc;
  return SQLITE_OK;
}

}  // namespace

// ---- Statement -------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, std::string_view sql) {
  // The length is passed because a string_view need not end in a null character.
  rc_ = sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc_ != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source gives up its pointer, so only one of the two destructors finalizes the statement.
Statement::Statement(Statement&& other) noexcept : stmt_(other.stmt_), rc_(other.rc_) { other.stmt_ = nullptr; }

Statement& Statement::operator=(Statement&& other) noexcept {
  // Without this test, a self-assignment would finalize the statement and then lose it.
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    rc_ = other.rc_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL rather than ''.
  sqlite3_bind_text64(stmt_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

bool Statement::Step() {
  // rc_ keeps the error from a failed prepare, so Run on such a statement returns false.
  if (!stmt_) return false;
  rc_ = sqlite3_step(stmt_);
  return rc_ == SQLITE_ROW;
}

bool Statement::done() const { return stmt_ && rc_ == SQLITE_DONE; }

bool Statement::Run() {
  while (Step()) {}
  const bool done = rc_ == SQLITE_DONE;
  // Reset drops the bindings, so bound text may be freed once Run returns. It leaves rc_ alone, so
  // rc() still tells why a Run failed.
  Reset();
  return done;
}

void Statement::Reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) const {
  // The text is fetched before its byte count, because the fetch may convert the value and change
  // its length. A NULL column gives an empty string.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

// SQLite converts other types and reads NULL as 0; IsInteger tells a stored 0 from those.
int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::IsInteger(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER; }

// ---- Database --------------------------------------------------------------------------------

Database::~Database() { sqlite3_close_v2(db_); }

int Database::Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

std::string Database::ErrorMessage() const {
  std::string m = db_ ? sqlite3_errmsg(db_) : "out of memory";
  // The OS error adds the cause that SQLite's own text leaves out, such as a permission problem. A
  // null handle means SQLite could not allocate the connection.
  const int sys = db_ ? sqlite3_system_errno(db_) : 0;
  if (sys != 0) m += std::string(" (") + std::strerror(sys) + ")";
  return m;
}

bool IsCorruption(int rc) {
  // Extended codes keep the primary code in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

OpenResult OpenStoreFile(const fs::path& path, std::string_view schema, std::string_view label) {
  OpenResult result;
  std::error_code ec;
  if (path.empty() || !path.has_filename()) {
    result.error = "no file name given";
    return result;
  }
  // Absolute so that SQLite never reads the name as ":memory:" or a "file:" URI.
  const fs::path file = fs::absolute(path, ec).lexically_normal();
  if (ec) {
    result.error = "cannot resolve the path: " + ec.message();
    return result;
  }
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    result.error = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
    return result;
  }
  // The first pass may move a corrupt file aside; the second then creates an empty one. A second
  // corruption is returned as an error, so one call moves at most one file.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      result.error = "it exists and is not a regular file";
      return result;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand back a connection even when opening fails. Wrapping it before looking at rc
    // lets ErrorMessage read it and the destructor close it.
    auto db = std::make_unique<Database>(raw, file);
    std::string message;
    if (rc == SQLITE_OK)
      rc = Configure(*db, schema, &message);
    else
      message = db->ErrorMessage();
    if (rc == SQLITE_OK) {
      result.db = std::move(db);
      return result;
    }
    // Only corruption leads to a move. A locked file, a full disk or missing permissions return
    // here with the file left in place.
    if (!IsCorruption(rc) || attempt > 0) {
      result.error = message;
      return result;
    }
    db.reset();  // close before renaming
    std::string moveError;
    const fs::path moved = MoveAside(file, &moveError);
    if (moved.empty()) {
      result.error = "it is corrupt or not a database (" + message + ") and could not be moved aside: " + moveError;
      return result;
    }
    Log::Error(std::string(label) + " " + file.string() + " is corrupt or not a database (" + message +
               "); moved it to " + moved.string() + " and started an empty one");
  }
  return result;
}

OpenResult OpenStoreFileReadOnly(const fs::path& path) {
  OpenResult result;
  std::error_code ec;
  const fs::path file = fs::absolute(path, ec).lexically_normal();
  // Checked first so that a missing file gets a plain message. No integrity check follows, so
  // damage shows only when a query meets it.
  if (ec || !fs::is_regular_file(file, ec)) {
    result.error = "no such file";
    return result;
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  auto db = std::make_unique<Database>(raw, file);
  if (rc != SQLITE_OK) {
    result.error = db->ErrorMessage();
    return result;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  result.db = std::move(db);
  return result;
}

}  // namespace platform::sqlite
