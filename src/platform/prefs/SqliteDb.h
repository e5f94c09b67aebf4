// Internal to the platform library: a thin RAII layer over one SQLite connection to the game's store
// file, shared by the preference store and the desktop notification service. Game code never
// includes this header; sqlite3.h itself stays inside the .cpp files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

/// One prepared statement, kept for the life of its connection (prepared as persistent).
/// Parameters are always bound, never spliced into the SQL text.
class Statement {
 public:
  Statement() = default;
  /// Prepares `sql` on `db`; on failure ok() is false and the error stays on the connection.
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  /// Binds by 1-based index. Text is bound without copying: it must outlive the next Step/Run.
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  /// Steps once. True when a row is ready; false when done or on error (see rc()).
  bool Step();
  /// Steps to the end and resets. Returns true when the statement completed (SQLITE_DONE).
  bool Run();
  /// Resets the statement and clears its bindings, ready for the next use.
  void Reset();
  /// The result code of the last Step (SQLITE_ROW, SQLITE_DONE or an error code).
  int rc() const { return rc_; }
  /// True when the last Step finished the statement without error.
  bool done() const;

  std::string Text(int column) const;
  int64_t Int(int column) const;
  /// True when the column of the current row holds an integer.
  bool IsInteger(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = 0;
};

/// An open connection to one file. Closing happens in the destructor.
class Database {
 public:
  Database(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const { return db_; }
  const std::filesystem::path& path() const { return path_; }
  /// Prepares a statement on this connection.
  Statement Prepare(std::string_view sql) { return Statement(db_, sql); }
  /// Runs SQL without parameters (schema, pragmas). Returns the SQLite result code.
  int Exec(const std::string& sql);
  /// The connection's last error message, with the OS error when there is one.
  std::string ErrorMessage() const;

 private:
  sqlite3* db_;
  std::filesystem::path path_;
};

/// What opening the store file gave.
struct OpenResult {
  std::unique_ptr<Database> db;  // null when the file cannot be used
  std::string error;             // why, when db is null (no log line written for this)
};

/// Opens the store file read-write for the game: creates its folder and the file, sets WAL and
/// synchronous NORMAL, runs a quick integrity check, then `schema` (CREATE ... IF NOT EXISTS).
/// A file that is corrupt or not a database is renamed to "<name>.corrupt-<YYYYmmdd-HHMMSS>" (with
/// its -wal/-shm companions, never deleted), a clear error naming both files is logged with
/// `label`, and a fresh file is started. Only regular files are ever moved.
OpenResult OpenStoreFile(const std::filesystem::path& path, std::string_view schema, std::string_view label);

/// Opens an existing store file read-only (tools such as the reminder listing). Never creates or
/// moves anything.
OpenResult OpenStoreFileReadOnly(const std::filesystem::path& path);

/// True for result codes that mean the file is damaged or not a database.
bool IsCorruption(int rc);

}  // namespace platform::sqlite
