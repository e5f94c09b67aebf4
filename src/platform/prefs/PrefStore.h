// The preference store: 32-bit integers under text keys, committed at every SetInt, synced to disk at
// every durable point (the end of each frame that changed a value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// Every SetInt is committed when it returns (SQLite, WAL, synchronous NORMAL): a killed process
/// loses nothing that was set. Save() is the durable point: it syncs every commit so far to disk (a
/// WAL checkpoint); the world calls it at the end of every frame that changed a value, so a power
/// cut loses at most the changes of the frame it strikes and never corrupts the file.
/// A write that fails (the file locked by another process beyond a short busy wait, a full disk)
/// never switches saving off: the value stays in memory as set, and every unsaved value is written
/// at the next SetInt or Save once the file can be written again. The log says once what failed and
/// once when saving works again. Used from the main thread only.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  /// Every key and value, sorted by key (tests, tools).
  virtual std::vector<std::pair<std::string, int32_t>> All() const = 0;
  /// True while every value set is in the file; false for a memory store, for a file store that
  /// cannot be written, and while values are unsaved (see UnsavedCount).
  virtual bool IsPersistent() const { return false; }
  /// The durable point: writes the unsaved values (waiting briefly for a lock), then syncs every
  /// commit to disk. Returns true when nothing is left unsaved. Cheap when nothing changed.
  virtual bool Save() { return true; }
  /// Called by the world after every frame: a Save when a value changed, and a retry of unsaved
  /// values (without waiting) at most once a second.
  virtual void EndFrame() {}
  /// The end of the store's run: a last Save that waits longer for a lock, then the file is closed
  /// (later changes stay in memory only). Returns true when nothing is left unsaved.
  virtual bool Close() { return Save(); }
  /// Values set (or deleted) that are not in the file: a write failed and has not been retried
  /// successfully yet, or the file could not be opened for writing at all. 0 for a memory store.
  virtual size_t UnsavedCount() const { return 0; }
  /// Why values are unsaved (the last failure), empty when none are.
  virtual std::string UnsavedReason() const { return {}; }
};

/// The store's file name inside the data folder. The desktop notification service keeps its
/// tables in the same file.
inline constexpr std::string_view kPrefStoreFileName = "prefs.sqlite3";

/// A store that lives in memory only (tests, and the fallback when the file cannot be used).
std::shared_ptr<PrefStore> MakeMemoryPrefStore();

/// Opens (or creates) the SQLite store at `path`, creating its folder. A file that is corrupt or not
/// a database is moved aside to "<name>.corrupt-<YYYYmmdd-HHMMSS>" (never deleted) with a clear
/// log line naming both files, and an empty store is started in its place. A store that cannot be
/// opened for writing (permissions, a read-only folder, a prefs table of another shape, not a
/// regular file) is reported once in the log and the game goes on from the file's values when they
/// can still be read, keeping changes in memory (see UnsavedCount). Never throws; never returns null.
std::shared_ptr<PrefStore> OpenSqlitePrefStore(const std::filesystem::path& path);

/// Closes the store at the end of a run: returns an empty text when every value is in the file, else what the
/// user is told ("N preference value(s) could not be saved to PATH (why)").
std::string SaveBeforeExit(PrefStore& store);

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
