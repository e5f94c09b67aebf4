// The replay player and the --replay run.
#include "app/bot/Replay.h"

#include <algorithm>

#include "app/AppOptions.h"
#include "app/bot/FrameHooks.h"
#include "content/Scene0.h"
#include "game/GameManager.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/runtime/Runtime.h"
#include "platform/services/Recording.h"

namespace trubelix::bot {

// ---- playing back --------------------------------------------------------------------------------

void ReplayPlayer::BeforeFrame(platform::World& world, uint64_t frame) {
  world.MakeCurrent();
  // The cursor only moves forward, so an event is fed once, in file order. With events at frames
  // 3, 3 and 5, the call for frame 3 feeds the first two and leaves the third for frame 5. The
  // test is <= and not ==, so an event whose frame was passed over is still fed at the next call
  // and does not block those behind it.
  while (next_ < replay_.events.size() && replay_.events[next_].frame <= frame) {
    const ReplayEvent& e = replay_.events[next_++];
    switch (e.verb) {
      case ReplayVerb::Down: world.pointer().Down(e.position); break;
      case ReplayVerb::Up: world.pointer().Up(e.position); break;
      case ReplayVerb::Move: world.pointer().Move(e.position); break;
      case ReplayVerb::Reset:
        // With no GameManager in the world the reset does nothing, but it is spent all the same.
        if (auto* gm = world.FindObjectOfType<GameManager>()) gm->Reset();
        break;
    }
  }
}

int RunReplay(platform::World& world, const Replay& replay, platform::RuntimeOptions run, FILE* out, std::string* error,
              uint64_t levelFrameCap) {
  ReplayPlayer player(replay);
  LevelTracker tracker(levelFrameCap, [out](const LevelRecord& r) {
    if (!out) return;
    // Flushed level by level, so a reader of the output gets each record as its level ends, not
    // when the run does.
    std::fputs((FormatRecord(r) + "\n").c_str(), out);
    std::fflush(out);
  });
  run.fixedFrameTime = kReplayFrameLength;
  // The closure keeps its place in the lengths and the length in force between calls, so frames
  // must be asked for in rising order. With one entry {10, 0.02}, frames 0 to 9 last 1/60 s and
  // frame 10 and later 0.02 s.
  run.frameLength = [&replay, next = size_t(0), length = kReplayFrameLength](uint64_t frame) mutable {
    for (; next < replay.lengths.size() && replay.lengths[next].frame <= frame; ++next)
      length = replay.lengths[next].seconds;
    return length;
  };
  run.width = int(replay.screen.x);
  run.height = int(replay.screen.y);
  uint64_t framesRun = 0;
  Chain(run.beforeFrame, [&player](platform::World& w, uint64_t frame) { player.BeforeFrame(w, frame); });
  Chain(run.afterFrame, [&tracker, &framesRun](platform::World& w, uint64_t frames) {
    tracker.AfterFrame(w);
    framesRun = frames;
  });
  // The parser accepts "end 0" when no F or T line came before it; such a replay runs with a limit
  // of one frame.
  if (replay.endFrame) {
    // The recorded run's last frame delivered the quit; so does this one's.
    run.maxFrames = std::max<uint64_t>(*replay.endFrame, 1);
  } else {
    // Both conditions are needed: a level's record alone would stop the run with events still to
    // feed, and spent events alone would cut off the level in play before its record. The
    // tracker's frame cap gives that level a record even when it never ends.
    Chain(run.shouldStop, [&player, &tracker](platform::World&) { return player.exhausted() && tracker.levelOver(); });
  }
  return platform::RunHeadless(world, run, error);
}

int PlayReplayFile(const std::filesystem::path& file, const std::filesystem::path& prefsPath,
                   platform::RuntimeOptions run, FILE* out, FILE* err) {
  const ReplayParse parsed = LoadReplayFile(file);
  if (!parsed.ok) {
    if (err) std::fprintf(err, "trubelix: bad replay: %s\n", parsed.error.c_str());
    return 2;
  }
  platform::WorldOptions worldOptions;
  worldOptions.seed = parsed.replay.seed;
  platform::World world(worldOptions);
  auto store = prefsPath.empty() ? platform::MakeMemoryPrefStore() : platform::OpenSqlitePrefStore(prefsPath);
  // Store and services are in place before scene 0 loads, so that whatever the scene reads or
  // calls as it starts meets these.
  world.SetPrefs(store);
  const platform::RecordingServices services = platform::MakeRecordingServices();
  world.services() = services.services;
  world.SetScene(0, content::BuildScene0);
  world.LoadSceneImmediately(0);
  std::string error;
  int rc = RunReplay(world, parsed.replay, std::move(run), out, &error);
  if (rc != 0 && err) std::fprintf(err, "trubelix: %s\n", error.c_str());
  // The store is saved even after a failed run. A failed save sets the exit code only when the run
  // itself returned 0, so the earlier failure is the one reported.
  if (const std::string unsaved = platform::SaveBeforeExit(*store); !unsaved.empty()) {
    if (err) std::fprintf(err, "trubelix: %s\n", unsaved.c_str());
    if (rc == 0) rc = app::kExitUnsaved;
  }
  return rc;
}

}  // namespace trubelix::bot
