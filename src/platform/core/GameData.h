// The game's read-only data folder (sounds/, fonts/), found relative to the running executable so
// that an installed or moved game finds what it ships with.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// Name of the environment variable that points the game at a data folder (development).
inline constexpr const char* kGameDataEnv = "TRUBELIX_DATA_DIR";

/// The folders looked in, in order: the folder given to SetGameDataDir if any (alone); else
/// $TRUBELIX_DATA_DIR when set (alone); else, beside the executable, ../share/trubelix (an install
/// under a prefix, and the build tree, which stages its data at <build>/share/trubelix), then
/// ../../share/trubelix (executables one folder deeper in the build tree).
std::vector<std::filesystem::path> GameDataCandidates();

/// True when `dir` holds the game's data: a sounds/ folder and fonts/DejaVuSans-Bold.ttf.
bool IsGameDataDir(const std::filesystem::path& dir);

/// The first candidate that holds the data; empty when none does. Found once, then cached.
/// Any thread.
std::filesystem::path GameDataDir();

/// A file inside the data folder, e.g. GameDataFile("sounds/ding.wav"); a relative path (that will
/// not open) when there is no data folder.
std::filesystem::path GameDataFile(const std::filesystem::path& relative);

/// Fixes the data folder (the web build's virtual file system, tests); an empty path goes back to
/// the lookup. Clears the cached answer.
void SetGameDataDir(const std::filesystem::path& dir);

/// The text for a missing data folder, naming every folder looked in and how to point at one.
std::string GameDataMissingMessage();

}  // namespace platform
