// The preference store: 32-bit integers under text keys, durable at every SetInt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// Every SetInt is committed when it returns (SQLite, WAL, synchronous NORMAL): a killed process
/// loses nothing that was set; a power cut may lose the last commits but never corrupts the file.
/// Used from the main thread only.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  /// Every key and value, sorted by key (tests, tools).
  virtual std::vector<std::pair<std::string, int32_t>> All() const = 0;
  /// True while every SetInt goes to a file; false for a memory store, and for a file store that
  /// could not be opened or stopped being writable (it then keeps its values in memory).
  virtual bool IsPersistent() const { return false; }
};

/// The store's file name inside the data folder. The desktop notification service keeps its
/// tables in the same file.
inline constexpr std::string_view kPrefStoreFileName = "prefs.sqlite3";

/// A store that lives in memory only (tests, and the fallback when the file cannot be used).
std::shared_ptr<PrefStore> MakeMemoryPrefStore();

/// Opens (or creates) the SQLite store at `path`, creating its folder. A file that is corrupt or not
/// a database is moved aside to "<name>.corrupt-<YYYYmmdd-HHMMSS>" (never deleted) with a clear
/// log line naming both files, and an empty store is started in its place. A store that cannot be
/// opened or written (permissions, full disk, not a regular file) is reported once in the log and
/// the game goes on with values kept in memory (starting from the file's values when it can still
/// be read). Never throws; never returns null.
std::shared_ptr<PrefStore> OpenSqlitePrefStore(const std::filesystem::path& path);

/// The user's data folder for the game: $XDG_DATA_HOME/trubelix (when set and absolute), else
/// $HOME/.local/share/trubelix (when set and absolute), else the same under the password
/// database's home folder, else ".trubelix" in the working folder.
std::filesystem::path DefaultDataDir();

/// `dataDir / kPrefStoreFileName`: where the game's store file lives.
std::filesystem::path PrefStorePath(const std::filesystem::path& dataDir);

/// Runs SQLite's full integrity check on a store file without changing it. Returns "ok" when the
/// file is sound, else the problems found (or why it could not be read). Tests and tools.
std::string CheckPrefStoreIntegrity(const std::filesystem::path& path);

/// The game's preference store of the current world, for game code (the engine's "PlayerPrefs").
struct PlayerPrefs {
  static bool HasKey(std::string_view key);
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
};

}  // namespace platform
