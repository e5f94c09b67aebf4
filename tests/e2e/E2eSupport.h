// Shared by the end-to-end tests: running the bot on a headless world, scene 0 with its two course
// segments forced, a temporary folder, and the process's resident memory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/bot/Autoplay.h"
#include "content/Scene0.h"
#include "content/level/Course.h"
#include "game/ResetStatics.h"
#include "level/LevelGenerator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/services/Services.h"
#include "platform/testing/Harness.h"

namespace trubelix::e2e {

/// Built with AddressSanitizer (the test command's second pass): everything runs several times
/// slower there, so the long runs shrink to samples that still walk the same code.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

/// Runs the bot on the world frame by frame, as the headless runtime would, until it has every
/// record or `maxFrames` ran. `afterEach(frames)` runs after each frame. Returns the frames run.
template <class AfterEach>
uint64_t RunBot(platform::World& world, bot::Autoplay& bot, uint64_t maxFrames, AfterEach afterEach) {
  uint64_t frames = 0;
  while (!bot.finished() && frames < maxFrames) {
    bot.BeforeFrame(world, frames);
    world.Frame(1.0 / 60.0);
    ++frames;
    bot.AfterFrame(world, frames);
    afterEach(frames);
  }
  return frames;
}
inline uint64_t RunBot(platform::World& world, bot::Autoplay& bot, uint64_t maxFrames) {
  return RunBot(world, bot, maxFrames, [](uint64_t) {});
}

/// Scene 0 with the level generator's two course draws forced: every load lays segment `first` at
/// z = 4 and `second` at z = 21. All twenty entries of BuildingLVL are one template whose builder
/// builds the two segments in turn, so the generator itself (and its random draws) runs unchanged.
inline platform::World::SceneBuilder PairScene(int first, int second) {
  struct Turn {
    int next = 0;
  };
  auto turn = std::make_shared<Turn>();
  auto pair = std::make_shared<platform::Prefab>();
  pair->name = "PairSegment";
  const std::vector<const platform::Prefab*> segments = content::SegmentPrefabs();
  pair->build = [turn, segments, first, second](platform::GameObject& root) {
    const platform::Prefab* segment = segments[size_t(turn->next++ % 2 == 0 ? first : second)];
    root.SetName(segment->name);
    segment->build(root);
  };
  return [turn, pair](platform::World& world) {
    turn->next = 0;
    content::BuildScene0(world);
    world.ForEachObject([&](platform::GameObject& o) {
      if (auto* gen = o.GetComponent<LevelGenerator>()) gen->BuildingLVL.assign(20, pair.get());
    });
  };
}

/// A headless world on scene 0 (or another builder of scene 0) with every class-wide value reset,
/// like tests/support's GameFixture but with the scene left to the caller.
class HeadlessGame {
 public:
  explicit HeadlessGame(uint64_t seed, platform::World::SceneBuilder scene = content::BuildScene0,
                        std::shared_ptr<platform::PrefStore> prefs = nullptr) {
    ResetAllGameStatics();
    platform::HarnessOptions ho;
    ho.seed = seed;
    ho.prefs = std::move(prefs);
    harness_ = std::make_unique<platform::Harness>(ho);
    world().SetScene(0, std::move(scene));
    world().LoadSceneImmediately(0);
  }
  ~HeadlessGame() {
    harness_.reset();
    ResetAllGameStatics();
  }
  platform::Harness& harness() { return *harness_; }
  platform::World& world() { return harness_->world(); }

  /// No recording of sounds and outside calls (they grow with every level by design): silent audio
  /// and no outside services, as the app's --headless runs have.
  void StopRecording() {
    world().Get<platform::AudioSystem>().SetBackend(platform::AudioBackendKind::Silent);
    world().services() = platform::Services{};
  }

 private:
  std::unique_ptr<platform::Harness> harness_;
};

/// Resident memory of this process in bytes (/proc/self/statm).
inline size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  statm >> total >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

/// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("trubelix-e2e-" + std::to_string(rd()) + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Text written to a FILE* (the bot's and the replay's JSON lines).
class CapturedFile {
 public:
  CapturedFile() : file_(std::tmpfile()) {}
  ~CapturedFile() {
    if (file_) std::fclose(file_);
  }
  FILE* get() { return file_; }
  std::vector<std::string> Lines() {
    std::fflush(file_);
    std::rewind(file_);
    std::vector<std::string> lines;
    std::string line;
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += char(c);
      }
    }
    if (!line.empty()) lines.push_back(line);
    std::fseek(file_, 0, SEEK_END);
    return lines;
  }

 private:
  FILE* file_;
};

}  // namespace trubelix::e2e
