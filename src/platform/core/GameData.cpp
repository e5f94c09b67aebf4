// Lookup of the game's data folder.
#include "platform/core/GameData.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {

// Guards gFixed and gFound. CandidatesLocked reads gFixed without locking, so its caller must hold
// this mutex. It is not recursive, which is why GameDataDir calls CandidatesLocked and not
// GameDataCandidates.
std::mutex gMutex;
fs::path gFixed;                 // SetGameDataDir
// No value means not searched yet; an empty path means searched and nothing found.
std::optional<fs::path> gFound;  // cached lookup result

// Follows the link to the real executable; a failed read gives an empty path instead of an
// exception.
fs::path ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

std::vector<fs::path> CandidatesLocked() {
  if (!gFixed.empty()) return {gFixed};
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv(kGameDataEnv); env && *env) return {fs::path(env)};
#ifdef __EMSCRIPTEN__
  // The web build preloads the data at /game (/data is the store's IndexedDB mount).
  return {fs::path("/game")};
#endif
  const fs::path exeDir = ExecutableDir();
  if (exeDir.empty()) return {};
  // The ".." parts are folded as text, without touching the disk: /opt/game/bin gives
  // /opt/game/share/trubelix, then /opt/share/trubelix.
  return {(exeDir / ".." / "share" / "trubelix").lexically_normal(),
          (exeDir / ".." / ".." / "share" / "trubelix").lexically_normal()};
}

}  // namespace

std::vector<fs::path> GameDataCandidates() {
  std::lock_guard lock(gMutex);
  return CandidatesLocked();
}

bool IsGameDataDir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "sounds", ec) && fs::is_regular_file(dir / "fonts" / "DejaVuSans-Bold.ttf", ec);
}

fs::path GameDataDir() {
  std::lock_guard lock(gMutex);
  if (!gFound) {
    // Stored before the search so that a miss is cached too; later calls return it until
    // SetGameDataDir resets the cache.
    gFound = fs::path();
    for (const fs::path& c : CandidatesLocked())
      if (IsGameDataDir(c)) {
        gFound = c;
        break;
      }
  }
  return *gFound;
}

fs::path GameDataFile(const fs::path& relative) {
  const fs::path dir = GameDataDir();
  return dir.empty() ? relative : dir / relative;
}

void SetGameDataDir(const fs::path& dir) {
  std::lock_guard lock(gMutex);
  gFixed = dir;
  gFound.reset();
}

std::string GameDataMissingMessage() {
  std::string text = "the game's data (sounds/ and fonts/DejaVuSans-Bold.ttf) was not found; looked in:";
  const std::vector<fs::path> tried = GameDataCandidates();
  if (tried.empty()) text += " (no folder: the executable's own path is unknown)";
  for (const fs::path& p : tried) text += "\n  " + p.string();
  text += "\n  Set ";
  text += kGameDataEnv;
  text += " to the folder that holds them (e.g. <build>/share/trubelix or <prefix>/share/trubelix).";
  return text;
}

}  // namespace platform
