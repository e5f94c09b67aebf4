// trubelix: parses the command line, sets up the world (seed, store, trace), builds scene 0 and runs
// it in the desktop window or headless.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "AppOptions.h"
#include "app/bot/Autoplay.h"
#include "app/bot/Replay.h"
#include "content/Scene0.h"
#include "platform/core/GameData.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/Recording.h"

namespace {

std::filesystem::path StorePath(const trubelix::app::AppOptions& o) {
  return o.prefsPath.empty() ? platform::PrefStorePath(platform::DefaultDataDir()) : std::filesystem::path(o.prefsPath);
}

std::shared_ptr<platform::PrefStore> OpenStore(const trubelix::app::AppOptions& o) {
  if (!o.prefsPath.empty()) return platform::OpenSqlitePrefStore(o.prefsPath);
  if (o.headless || !o.replayPath.empty()) return platform::MakeMemoryPrefStore();
  return platform::OpenSqlitePrefStore(StorePath(o));
}

/// Outside services. Windowed: the desktop set writing under the data folder, with reminders kept in
/// the store file the run uses. Headless: recording services that keep everything in memory.
platform::Services MakeServices(const trubelix::app::AppOptions& o, platform::World& world) {
  if (o.headless || !o.replayPath.empty()) return platform::MakeRecordingServices().services;
  platform::Services s = platform::MakeDesktopServices(platform::DefaultDataDir(), world.trace());
  if (!o.prefsPath.empty()) s.notifications = platform::MakeDesktopNotifications(o.prefsPath, world.trace());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace trubelix::app;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParseResult parsed = ParseOptions(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "trubelix: %s\n\n%s", parsed.error.c_str(), Usage("trubelix").c_str());
    return 2;
  }
  const AppOptions& o = parsed.options;
  if (o.help) {
    std::fputs(Usage("trubelix").c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("trubelix %s\n", TRUBELIX_VERSION);
    return 0;
  }

  if (o.reminders) {
    for (const std::string& line : platform::ListPendingReminders(StorePath(o))) std::printf("%s\n", line.c_str());
    return 0;
  }

  if (o.notifyId > 0) {
    std::string error;
    if (platform::DeliverStoredReminder(StorePath(o), o.notifyId, &error)) return 0;
    std::fprintf(stderr, "trubelix: %s\n", error.c_str());
    return 1;
  }

  if (platform::GameDataDir().empty()) {
    std::fprintf(stderr, "trubelix: %s\n", platform::GameDataMissingMessage().c_str());
    return 1;
  }

  platform::RuntimeOptions run;
  run.width = o.width;
  run.height = o.height;
  run.fullscreen = o.fullscreen;
  run.maxFrames = o.frames;
  run.screenshotPath = o.screenshotPath;
  run.mute = o.mute || o.headless;  // headless: no device, and no recording kept either
  run.stats = o.stats;

  if (!o.replayPath.empty()) {
    // A replay runs headless on its own seeded world; progress is touched only through --prefs.
    if (o.autoplay || !o.recordPath.empty()) {
      std::fprintf(stderr, "trubelix: --replay cannot be combined with --autoplay or --record\n\n%s",
                   Usage("trubelix").c_str());
      return 2;
    }
    platform::Log::SetStderrLevel(platform::LogLevel::Warning);
    return trubelix::bot::PlayReplayFile(o.replayPath, o.prefsPath, run, stdout, stderr);
  }

  platform::WorldOptions worldOptions;
  if (o.seedSet) worldOptions.seed = o.seed;
  platform::World world(worldOptions);
  if (o.tracePath == "-") {
    // Live, a line at a time (the web page reads the trace from the game's standard output).
    world.trace().AddListener([](const std::string& line) {
      std::fputs((line + "\n").c_str(), stdout);
      std::fflush(stdout);
    });
  } else if (!o.tracePath.empty() && !world.trace().Open(o.tracePath)) {
    std::fprintf(stderr, "trubelix: cannot write the trace file %s: %s\n", o.tracePath.c_str(),
                 world.trace().error().c_str());
    return kExitFailed;
  }
  // Log warnings and errors go into the trace too.
  const int sink = platform::Log::AddSink([&world](const platform::LogLine& line) {
    if (line.level == platform::LogLevel::Info) return;
    world.trace().Emit(line.level == platform::LogLevel::Warning ? "warning" : "error", {{"text", line.text}});
  });
  auto store = OpenStore(o);
  world.SetPrefs(store);
  world.services() = MakeServices(o, world);
  world.SetScene(0, trubelix::content::BuildScene0);
  world.LoadSceneImmediately(0);

  // A recorded run keeps its seed: the replay rebuilds the same courses from it.
  std::unique_ptr<trubelix::bot::ReplayRecorder> recorder;
  if (!o.recordPath.empty()) {
    recorder = std::make_unique<trubelix::bot::ReplayRecorder>(worldOptions.seed);
    if (!o.autoplay) trubelix::bot::AttachRecorder(run, *recorder);
  }

  std::string error;
  int rc = 0;
  if (o.autoplay) {
    trubelix::bot::AutoplayOptions bot;
    bot.levels = o.levels > 0 ? o.levels : 1 << 30;
    bot.headless = o.headless;
    if (o.humanBot) bot.profile = trubelix::bot::BotProfile::Human;
    rc = trubelix::bot::RunAutoplay(world, bot, run, stdout, &error, recorder.get());
  } else {
    rc = o.headless ? platform::RunHeadless(world, run, &error) : platform::RunDesktop(world, run, &error);
  }
  if (recorder && rc == 0 && !recorder->Save(o.recordPath, &error)) {
    std::fprintf(stderr, "trubelix: cannot write the replay %s: %s\n", o.recordPath.c_str(), error.c_str());
    rc = 1;
  }
  if (rc != 0) {
    if (o.headless)
      std::fprintf(stderr, "trubelix: %s\n", error.c_str());
    else
      std::fprintf(stderr,
                   "trubelix: %s.\n"
                   "  To run without a window use --headless (add --screenshot PATH for a picture),\n"
                   "  or start it under a display server, e.g. xvfb-run -a trubelix\n",
                   error.c_str());
  }
  if (const std::string unsaved = platform::SaveBeforeExit(*store); !unsaved.empty()) {
    std::fprintf(stderr, "trubelix: %s\n", unsaved.c_str());
    if (rc == 0) rc = kExitUnsaved;
  }
  platform::Log::RemoveSink(sink);
  if (!world.trace().Close()) {
    std::fprintf(stderr, "trubelix: cannot write the trace file %s: %s\n", o.tracePath.c_str(),
                 world.trace().error().c_str());
    if (rc == 0) rc = kExitFailed;
  }
  return rc;
}
