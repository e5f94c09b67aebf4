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
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  /// Every key and value, sorted by key (tests, tools).
  virtual std::vector<std::pair<std::string, int32_t>> All() const = 0;
};

/// A store that lives in memory only (tests, and the fallback when the file cannot be used).
std::shared_ptr<PrefStore> MakeMemoryPrefStore();

/// Opens (or creates) the SQLite store at `path`, creating its folder. A file that is corrupt or not
/// a database is moved aside (never deleted) with a clear log line naming it, and an empty store is
/// started in its place. A store that cannot be opened or written is reported once in the log and
/// the game goes on with values kept in memory. Never throws.
std::shared_ptr<PrefStore> OpenSqlitePrefStore(const std::filesystem::path& path);

/// The user's data folder for the game: $XDG_DATA_HOME/trubelix, else ~/.local/share/trubelix.
std::filesystem::path DefaultDataDir();

/// The game's preference store of the current world, for game code (the engine's "PlayerPrefs").
struct PlayerPrefs {
  static bool HasKey(std::string_view key);
  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
};

}  // namespace platform
