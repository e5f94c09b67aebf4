// The whole game, headless: the frame of the heaviest play, the reload that starts the next level,
// the start of the program to its first frame, the memory of a level in play and how much faster
// than real time a whole level simulates. Targets are in the names' comments; nothing is asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "app/bot/Autoplay.h"
#include "content/Scene0.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "game/ResetStatics.h"
#include "gun/GunController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Recording.h"
#include "rivals/RivalController.h"

namespace trubelix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

/// Peak resident memory of the process so far, in bytes (VmHWM).
double PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

/// A store in which gun `model` is bought and selected.
std::shared_ptr<platform::PrefStore> StoreWithGun(int model) {
  auto store = platform::MakeMemoryPrefStore();
  for (int m = 0; m < 10; ++m) {
    store->SetInt("boughtGun" + std::to_string(m), m == 0 || m == model ? 1 : 0);
    store->SetInt("selectedGun" + std::to_string(m), m == model ? 1 : 0);
  }
  return store;
}

// Start of the program to its first frame: a headless world, scene 0 built, one frame. The first
// run also builds every template (meshes, sounds); that cold start is the `cold_ms` counter.
// Target: < 300 ms.
void BM_StartToFirstFrame(benchmark::State& state) {
  static double coldMs = -1;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ResetAllGameStatics();
    platform::World world;
    world.SetPrefs(platform::MakeMemoryPrefStore());
    const auto services = platform::MakeRecordingServices();
    world.services() = services.services;
    world.SetScene(0, content::BuildScene0);
    world.LoadSceneImmediately(0);
    world.Frame(kFrame);
    const double s = Seconds(t0);
    if (coldMs < 0) coldMs = s * 1000;
    state.SetIterationTime(s);
    state.PauseTiming();
    ResetAllGameStatics();
    state.ResumeTiming();
  }
  state.counters["cold_ms"] = coldMs;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reload that starts the next level: the frame that carries out the reload (every object of the
// old level destroyed, scene 0 built anew) and the new level's first frame (its level start: the
// gun, the rivals and the barrel). Target: < 16 ms.
void BM_SceneReload(benchmark::State& state) {
  e2e::HeadlessGame game(3);
  game.harness().Frames(30);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    game.world().LoadScene(0);
    game.world().Frame(kFrame);
    const double reload = Seconds(t0);
    game.world().Frame(kFrame);
    const double both = Seconds(t0);
    state.SetIterationTime(both);
    state.counters["reload_frame_ms"] = reload * 1000;
    state.counters["first_frame_ms"] = (both - reload) * 1000;
  }
}
BENCHMARK(BM_SceneReload)->UseManualTime()->Unit(benchmark::kMillisecond);

// The heaviest play: four rivals already ragdolls, the barrel on the course, and the gun firing
// without pause — the SMG held down (a shot every 0.055 s), the MP50 and the grenade launcher pressed
// every fifth frame (grenades blasting on the course). The gun is put back in the air every second
// (not timed) so that it never lands or falls out. One iteration is one frame: game logic, physics
// and the bookkeeping of a headless frame. Target: < 1 ms.
void BM_HeaviestPlayFrame(benchmark::State& state) {
  const int model = int(state.range(0));
  e2e::HeadlessGame game(5, content::BuildScene0, StoreWithGun(model));
  platform::Harness& h = game.harness();
  h.Frames(2);
  const auto start = bot::ControlCentre(game.world(), "StartButton");
  if (!start) {
    state.SkipWithError("no start control");
    return;
  }
  h.Tap(*start);
  for (RivalController* rival : game.world().FindObjectsOfType<RivalController>()) rival->killingRival();
  const platform::Vec2 free = bot::FreeScreenPoint(game.world()).value_or(platform::Vec2(270, 480));
  const bool automatic = model == 2 || model == 3 || model == 8;
  auto placeGun = [&] {
    GunController* gun = game.world().FindObjectOfType<GunController>();
    if (!gun) return;
    gun->transform().SetPosition(platform::Vec3(-0.07f, 3.0f, 12.0f));
    if (auto* rb = gun->GetComponent<platform::Rigidbody>()) rb->SetVelocity(platform::Vec3(0));
  };
  placeGun();
  if (automatic) h.PointerDown(free);
  uint64_t frame = 0;
  for (auto _ : state) {
    if (++frame % 60 == 0) {
      state.PauseTiming();
      placeGun();
      state.ResumeTiming();
    }
    if (!automatic) {
      if (frame % 5 == 0) h.PointerDown(free);
      if (frame % 5 == 1) h.PointerUp();
    }
    h.Frames(1);
  }
  state.counters["scene_roots"] = double(game.world().roots().size());
  if (GameManager::GameIsEnd) state.counters["level_ended"] = 1;
}
BENCHMARK(BM_HeaviestPlayFrame)->Arg(2)->Arg(5)->Arg(4)->ArgName("model")->Unit(benchmark::kMicrosecond);

// A whole level played by the bot, headless at 1/60 s per frame: the `x_realtime` counter is game
// time over wall time (target: >= 50), `rss_mb` the memory in use at the level's end and `peak_mb`
// the process's peak so far (target: < 150 MB).
void BM_WholeLevel(benchmark::State& state) {
  uint64_t frames = 0;
  double wall = 0;
  uint64_t seed = 40;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<e2e::HeadlessGame>(++seed);
    bot::AutoplayOptions o;
    o.levels = 1;
    bot::Autoplay bot(o);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    frames += e2e::RunBot(game->world(), bot, bot::kDefaultLevelFrameCap + 100);
    wall += Seconds(t0);
    state.PauseTiming();
    state.counters["rss_mb"] = double(e2e::ResidentBytes()) / (1 << 20);
    game.reset();
    state.ResumeTiming();
  }
  state.counters["x_realtime"] = wall > 0 ? double(frames) * kFrame / wall : 0;
  state.counters["frames_per_level"] = double(frames) / double(state.iterations());
  state.counters["peak_mb"] = PeakResidentBytes() / (1 << 20);
}
BENCHMARK(BM_WholeLevel)->Unit(benchmark::kMillisecond);

// Twenty levels in a row played by the bot, as `--autoplay --headless --levels 20` does: the
// `x_realtime` counter is game time over wall time with every scene reload included (target: >= 150).
void BM_TwentyLevels(benchmark::State& state) {
  uint64_t frames = 0;
  double wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<e2e::HeadlessGame>(7);
    game->StopRecording();
    bot::AutoplayOptions o;
    o.levels = 20;
    bot::Autoplay bot(o);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    frames += e2e::RunBot(game->world(), bot, 20 * (bot::kDefaultLevelFrameCap + 100));
    wall += Seconds(t0);
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
  state.counters["x_realtime"] = wall > 0 ? double(frames) * kFrame / wall : 0;
  state.counters["frames"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_TwentyLevels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trubelix
