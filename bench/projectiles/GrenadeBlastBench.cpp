// The heaviest projectile moment: a grenade strikes a wall among four rivals, a barrel, three glass
// panes and thirty loose pieces. Measures the frame that handles the blast and the second after it
// (ragdolls falling, staves, shards and pieces flying), with the game's fixed step of 0.01 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "projectiles/ProjectileScenes.h"

namespace trubelix::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct BlastScene {
  ProjectileScene s;
  BulletController* grenade = nullptr;

  BlastScene() {
    platform::Time::SetFixedDeltaTime(0.01f);
    s.Floor();
    const Vec3 hit(0, 1, 6);
    s.Solid("wall", hit + Vec3(0, 0, 0.4f), Vec3(6, 2.6f, 0.4f));
    for (int i = 0; i < 4; ++i) s.Rival(i, hit + Vec3(-1.5f + float(i), -1, -1.1f + 0.2f * float(i % 2)));
    s.Barrel(hit + Vec3(1.6f, -0.3f, -0.6f));
    for (int i = 0; i < 3; ++i) s.Pane(hit + Vec3(-1.2f + 1.2f * float(i), 0.1f, -1.6f), Vec3(1.1f, 2, 1));
    for (int i = 0; i < 30; ++i)
      s.Loose("fragmentedBox",
              hit + Vec3(-1.4f + 0.4f * float(i % 8), -0.8f + 0.4f * float(i / 8 % 2), -0.25f - 0.4f * float(i / 16)),
              false, Vec3(0.35f));
    s.Frames(30);  // rivals settle into their idles, pieces come to rest
    grenade = &s.Bullet(4, Vec3(0, 1, 4.6f), Vec3(0, 0, 1), 10);
  }

  /// Runs frames until the grenade's impact; returns that frame's duration in seconds.
  double BlastFrame() {
    for (int i = 0; i < 120; ++i) {
      const auto t0 = Clock::now();
      s.Frames(1);
      const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
      if (grenade->collidedForTests()) return dt;
    }
    return -1;
  }
};

/// The same blast split in two: the game's handling of the contact (queries, kills, shattering,
/// the burst) and the physics frame that follows with everything it spawned.
void BM_BlastHandlerOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BlastScene scene;
    GameObject& wall = *scene.s.Named("wall").at(0);
    scene.s.Frames(1);
    auto c = ProjectileScene::ContactWith(wall, Vec3(0, 1, 6));
    state.ResumeTiming();
    const auto t0 = Clock::now();
    scene.grenade->OnCollisionEnter(c);
    const double a = std::chrono::duration<double>(Clock::now() - t0).count();
    scene.s.Frames(1);
    const double b = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["handler_ms"] = a * 1000;
    state.counters["frame_after_ms"] = (b - a) * 1000;
    state.SetIterationTime(b);
  }
}
BENCHMARK(BM_BlastHandlerOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GrenadeBlastFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BlastScene scene;
    state.ResumeTiming();
    const double dt = scene.BlastFrame();
    if (dt < 0) {
      state.SkipWithError("the grenade never struck");
      break;
    }
    state.SetIterationTime(dt);
  }
}
BENCHMARK(BM_GrenadeBlastFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SecondAfterGrenadeBlast(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BlastScene scene;
    if (scene.BlastFrame() < 0) {
      state.SkipWithError("the grenade never struck");
      break;
    }
    state.ResumeTiming();
    double total = 0;
    for (int i = 0; i < 60; ++i) {
      const auto t0 = Clock::now();
      scene.s.Frames(1);
      const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
      total += dt;
      worst = std::max(worst, dt);
    }
    state.SetIterationTime(total);
  }
  state.counters["worst_frame_ms"] = worst * 1000;
}
BENCHMARK(BM_SecondAfterGrenadeBlast)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trubelix::testing

namespace trubelix::testing {
namespace {

/// One breakage at a time in a quiet scene: 0 a shattered pane spawned, 1 a burst barrel spawned,
/// 2 a rival killed. build = the game's work, flush = physics taking in the new bodies, frame = the
/// next frame.
void BM_OneBreakage(benchmark::State& state) {
  const int which = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ProjectileScene s;
    s.Floor();
    GameObject& rival = s.Rival(0, Vec3(0, 0, 0));
    s.Frames(2);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    if (which == 0) s.world().Instantiate(content::ShatteredPanePrefab(), Vec3(5, 1, 0), platform::IdentityQuat());
    if (which == 1) s.world().Instantiate(content::FracturedBarrelPrefab(), Vec3(5, 1, 0), platform::IdentityQuat());
    if (which == 2) s.Controller(rival).killingRival();
    const double a = std::chrono::duration<double>(Clock::now() - t0).count();
    platform::Physics::OverlapSphere(Vec3(50, 0, 0), 1);
    const double b = std::chrono::duration<double>(Clock::now() - t0).count();
    s.Frames(1);
    const double c = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["build_ms"] = a * 1000;
    state.counters["flush_ms"] = (b - a) * 1000;
    state.counters["frame_ms"] = (c - b) * 1000;
    state.SetIterationTime(c);
  }
}
BENCHMARK(BM_OneBreakage)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
}  // namespace trubelix::testing
