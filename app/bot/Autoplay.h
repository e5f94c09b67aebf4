// The autoplay bot: plays scene 0 through the pointer a person uses and reports one JSON line per
// level (through the level tracker).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/HumanBot.h"
#include "app/bot/LevelTracker.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
class World;
struct RuntimeOptions;
}  // namespace platform

namespace trubelix::bot {

class ReplayRecorder;

/// How the bot plays: "exact" reads the game's state (the barrel's true direction, ray casts);
/// "human" plays from the picture only, as HumanPlayer describes.
enum class BotProfile { Exact, Human };

struct AutoplayOptions {
  /// Levels to play (a retry after a loss counts as a level); the run ends after the last record.
  int levels = 1;
  /// Headless: fixed frame time 1/60, no window; else the desktop window at real time.
  bool headless = true;
  /// Frames a level may last before it is given up as lost and restarted.
  uint64_t levelFrameCap = kDefaultLevelFrameCap;
  /// Frames to wait on the win or lose screen before pressing continue.
  int endScreenFrames = 30;
  /// The bot flies over blocks worth less than this and shoots the first one worth as much, unless
  /// the gun gets low, passes that block, or half the level's frames are gone. 2 takes the first.
  int wantedMultiplier = 100;
  BotProfile profile = BotProfile::Exact;
  /// The human profile's reaction, misjudgment and press rate.
  HumanProfile human;
};

/// The bot. Before each frame it decides the pointer events of that frame and feeds them to
/// world.pointer(), as the desktop runtime does with the mouse: taps on the named start and
/// continue controls, and presses at a screen point that no control covers, timed on the gun's
/// barrel. It reads the game through its public headers; its only way into the game is the pointer
/// (and GameManager::Reset when a level runs out of frames, which a recorder notes as "reset").
/// Deterministic: it draws no random numbers and keeps no clock of its own.
class Autoplay {
 public:
  explicit Autoplay(AutoplayOptions options, FILE* out = nullptr);

  /// Records the run as a replay (the bot notes its forced restarts there). Not owned.
  void SetRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }

  void BeforeFrame(platform::World& world, uint64_t frame);
  void AfterFrame(platform::World& world, uint64_t framesRun);
  /// Every requested level has its record.
  bool finished() const;
  const std::vector<LevelRecord>& records() const { return tracker_.records(); }
  /// Presses during play, all levels.
  int presses() const { return totalPresses_; }
  /// With the human profile: the looks at the screen it keeps (the latest last).
  const std::deque<ScreenLook>& humanLooks() const { return human_.looks(); }

 private:
  enum class Phase { Menu, Play, EndScreen };
  void Play(platform::World& world);
  void PressAt(platform::World& world, platform::Vec2 pos);
  void Release(platform::World& world);
  bool TapControl(platform::World& world, const char* name);

  AutoplayOptions options_;
  FILE* out_;
  LevelTracker tracker_;
  ReplayRecorder* recorder_ = nullptr;
  Phase phase_ = Phase::Menu;
  int sceneLoads_ = -1;
  bool held_ = false;
  platform::Vec2 heldAt_{0, 0};
  double lastPress_ = -1e9;
  float settleZ_ = 0;  // past this z any block will do
  /// Shots taken at each rival of this level.
  std::vector<std::pair<platform::Handle<platform::GameObject>, int>> rivalShots_;
  int waitFrames_ = 0;
  int totalPresses_ = 0;
  HumanPlayer human_;
};

/// Adds `bot` to the hooks of `run` (hooks already there run first); the run stops after the bot's
/// last record.
void AttachAutoplay(platform::RuntimeOptions& run, Autoplay& bot);

/// The --autoplay run: plays options.levels levels of the world's scene 0 (already loaded) and
/// writes one JSON line per level to `out` (stdout in the app; the bot writes nothing else there).
/// Headless or in the window per options.headless. Returns the runtime's result (0, or 1 with
/// *error set). `recorder` (optional) records the run as a replay.
int RunAutoplay(platform::World& world, const AutoplayOptions& options, platform::RuntimeOptions run, FILE* out,
                std::string* error = nullptr, ReplayRecorder* recorder = nullptr) noexcept;

/// A screen point (pixels, origin top-left) where no on-screen control lies, near the middle of the
/// screen; nullopt when every candidate is covered.
std::optional<platform::Vec2> FreeScreenPoint(platform::World& world);

/// The centre of the named control when it is shown, else nullopt.
std::optional<platform::Vec2> ControlCentre(platform::World& world, const char* name);

}  // namespace trubelix::bot
