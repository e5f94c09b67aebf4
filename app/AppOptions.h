// The command line of `trubelix`: one table of options, parsed into AppOptions. Later options
// (--autoplay, --levels, --record, --replay, --reminders) are rows added to the table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trubelix::app {

/// Exit codes: 0 done; 1 the run failed (no window, a file that could not be written); 2 a bad
/// command line, a bad replay or an output path that is not a regular file; 3 the run ended with
/// preference values that could not be saved (the message on standard error says why).
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnsaved = 3;

struct AppOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  uint64_t frames = 0;  // 0 = until quit
  bool seedSet = false;
  uint64_t seed = 0;
  std::string prefsPath;  // empty: the user's data folder (desktop) or memory (headless)
  std::string screenshotPath;
  std::string tracePath;
  bool fullscreen = false;
  int width = 540;
  int height = 960;
  bool mute = false;
  bool reminders = false;  // list pending reminders and exit
  int64_t notifyId = 0;    // > 0: show that stored reminder on the desktop and exit
  bool autoplay = false;   // the bot plays
  int levels = 0;          // with --autoplay: stop after N levels (0 = until quit)
  bool humanBot = false;   // with --autoplay: the "human" profile instead of "exact"
  std::string recordPath;  // write the seed and every pointer event by frame
  std::string replayPath;  // play a recorded run back
  bool stats = false;      // print frame-time percentiles at exit
};

/// One row of the option table. `apply` gets the value (empty for flags) and returns an error text,
/// or an empty string when the value is good.
struct OptionSpec {
  std::string name;       // "--frames"
  std::string valueName;  // "N"; empty for a flag
  std::string help;
  std::function<std::string(AppOptions&, std::string_view value)> apply;
};

/// The option table of the app.
const std::vector<OptionSpec>& OptionTable();

struct ParseResult {
  AppOptions options;
  bool ok = true;
  std::string error;  // what was wrong, when !ok
};

/// Parses argv[1..]. Accepts "--name value" and "--name=value".
ParseResult ParseOptions(const std::vector<std::string_view>& args);
/// The usage text: a line of synopsis and one line per option.
std::string Usage(std::string_view program);

}  // namespace trubelix::app
