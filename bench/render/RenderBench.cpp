// Frame time of the renderer at 540x960 on the machine's GL (Mesa llvmpipe here): a scene of about
// 20,000 triangles with sun shadows and 200 live particles, beside a clear-only frame in the same run.
// Counters: fps, clear_fps, triangles, draw_calls, and ratio_scene_over_clear (scene frame time /
// clear frame time). The target is >= 150 fps for the scene (>= 60 with LP_NUM_THREADS=4).
// BM_GameFrame renders the game itself (scene 0, the bot playing) and reports frame-time
// percentiles. Skips when no GL context can be had.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/bot/Autoplay.h"
#include "e2e/E2eSupport.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderer.h"
#include "platform/runtime/FrameStats.h"
#include "platform/runtime/GlSurface.h"

namespace {

using namespace platform;

/// CPU seconds used by the whole process so far, every thread (the GL driver's rasteriser threads
/// included): the work a frame costs, whatever else the machine runs.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

constexpr int kWidth = 540, kHeight = 960;

GlSurface* Surface(std::string* error) {
  static std::string err;
  static std::unique_ptr<GlSurface> s = GlSurface::CreateOffscreen(kWidth, kHeight, &err);
  if (error) *error = err;
  return s.get();
}

/// The benchmark scene: a course of primitives (spheres, capsules, boxes, cylinders) in front of the
/// camera, about 20k triangles in view, a sun with shadows and a looping emitter holding 200 particles.
int64_t BuildBenchScene(World& w) {
  RenderSettings& rs = RenderSettings::Of(w);
  rs.fogStart = 40;
  rs.fogEnd = 150;
  GameObject& sun = w.CreateObject("Sun");
  sun.transform().SetLocalRotation(Euler(48, -35, 0));
  sun.AddComponent<Light>();
  GameObject& cam = w.CreateObject("Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  cam.transform().SetPosition({2.5f, 4, -6});
  cam.transform().SetRotation(LookRotation(Vec3(-2.5f, -3, 20)));

  int64_t triangles = 0;
  auto add = [&](std::shared_ptr<Mesh> mesh, MaterialPtr mat, Vec3 pos, Vec3 scale = {1, 1, 1}) {
    GameObject& o = w.CreateObject("Prop");
    o.transform().SetPosition(pos);
    o.transform().SetLocalScale(scale);
    o.AddComponent<MeshRenderer>(mesh, mat);
    triangles += int64_t(mesh->triangleCount());
  };
  add(std::make_shared<Mesh>(primitives::Plane({200, 200}, 8)), Material::Make("Ground", Rgb(0xb7c6a0)), {0, 0, 40});
  add(std::make_shared<Mesh>(primitives::Box({7, 0.4f, 60})), Material::Make("Course", Rgb(0xeae7e0)), {0, 0.2f, 25});
  auto sphere = std::make_shared<Mesh>(primitives::Sphere(0.5f, 24, 16));  // 736 triangles
  auto capsule = std::make_shared<Mesh>(primitives::Capsule(0.3f, 1.6f, 20, 8));
  auto cylinder = std::make_shared<Mesh>(primitives::Cylinder(0.45f, 1.2f, 24));
  auto box = std::make_shared<Mesh>(primitives::Box());
  const MaterialPtr mats[4] = {Material::Make("Red", Rgb(0xe0362c)), Material::Make("Wood", Rgb(0xa8713d)),
                               Material::Make("Teal", Rgb(0x4aa3a0)), Material::Make("Purple", Rgb(0x8e44ad))};
  for (int i = 0; triangles < 20000; ++i) {
    const float x = float((i * 37) % 11) * 0.6f - 3.0f;
    const float z = 3.0f + float(i) * 0.9f;
    switch (i % 4) {
      case 0: add(sphere, mats[0], {x, 1.0f, z}); break;
      case 1: add(capsule, mats[3], {x, 1.2f, z}); break;
      case 2: add(cylinder, mats[2], {x, 1.0f, z}); break;
      default: add(box, mats[1], {x, 0.9f, z}); break;
    }
  }
  GameObject& fx = w.CreateObject("Smoke");
  fx.transform().SetPosition({0, 1, 12});
  fx.transform().SetRotation(Euler(-90, 0, 0));
  auto& ps = fx.AddComponent<ParticleSystem>();
  ps.looping = true;
  ps.rateOverTime = 400;
  ps.maxParticles = 200;
  ps.startLifetime = {2, 2};
  ps.startSpeed = {1, 3};
  ps.startSize = {0.3f, 0.6f};
  ps.coneAngle = 35;
  ps.startColor = Rgb(0x9aa0a8, 0.6f);
  return triangles;
}

struct Bench {
  World world;
  SceneRenderer renderer{world};
  int64_t triangles = 0;
  bool ok = false;
  std::string error;
  Bench() {
    if (!Surface(&error)) return;
    triangles = BuildBenchScene(world);
    ok = renderer.Init(&error);
    for (int i = 0; i < 120; ++i) world.Frame(1.0 / 60);  // fill the emitter
  }
};

double TimeClearFrames(Bench& b, int frames) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    b.renderer.RenderClearOnly(kWidth, kHeight);
    b.renderer.Finish();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_ClearOnlyFrame(benchmark::State& state) {
  std::string error;
  if (!Surface(&error)) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  Bench b;
  for (auto _ : state) {
    b.renderer.RenderClearOnly(kWidth, kHeight);
    b.renderer.Finish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneFrame(benchmark::State& state) {
  std::string error;
  if (!Surface(&error)) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  Bench b;
  if (!b.ok) {
    state.SkipWithError(("renderer: " + b.error).c_str());
    return;
  }
  double sceneSeconds = 0;
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    b.world.Frame(1.0 / 60);
    b.renderer.Render(kWidth, kHeight);
    b.renderer.Finish();
    sceneSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double scene = sceneSeconds / double(std::max<int64_t>(1, state.iterations()));
  state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / double(std::max<int64_t>(1, state.iterations()));
  const RenderStats s = b.renderer.stats();
  const double clear = TimeClearFrames(b, 30);
  state.counters["fps"] = 1.0 / scene;
  state.counters["clear_fps"] = 1.0 / clear;
  state.counters["ratio_scene_over_clear"] = scene / clear;
  state.counters["triangles"] = double(s.triangles);
  state.counters["scene_triangles"] = double(b.triangles);
  state.counters["draw_calls"] = double(s.drawCalls);
  state.counters["shadow_draw_calls"] = double(s.shadowDrawCalls);
  state.counters["particles"] = double(s.particles);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's own frames: scene 0 played by the bot (a fixed seed) for 10 s of game time, each frame
// simulated and rendered with the overlays at 540x960, then waited for. Counters: fps and the
// frame-time percentiles (ms) with the frames over a 60 Hz budget.
void BM_GameFrame(benchmark::State& state) {
  std::string error;
  if (!Surface(&error)) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  constexpr int kFrames = 600;
  FrameStats stats;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<trubelix::e2e::HeadlessGame>(7);
    game->StopRecording();
    World& world = game->world();
    world.pointer().screenSize = Vec2(kWidth, kHeight);
    SceneRenderer renderer(world);
    if (!renderer.Init(&error)) {
      state.SkipWithError(("renderer: " + error).c_str());
      return;
    }
    trubelix::bot::AutoplayOptions o;
    o.levels = 1000;
    trubelix::bot::Autoplay bot(o);
    state.ResumeTiming();
    const double cpu0 = ProcessCpuSeconds();
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      bot.BeforeFrame(world, uint64_t(i));
      world.Frame(1.0 / 60);
      bot.AfterFrame(world, uint64_t(i) + 1);
      renderer.Render(kWidth, kHeight);
      renderer.Finish();
      stats.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), -1);
    }
    cpu += ProcessCpuSeconds() - cpu0;
    state.PauseTiming();
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["shadow_draw_calls"] = renderer.stats().shadowDrawCalls;
    state.counters["triangles"] = double(renderer.stats().triangles);
    state.counters["culled"] = renderer.stats().culled;
    game.reset();
    state.ResumeTiming();
  }
  const FrameTimeSummary f = stats.FrameTimes();
  state.counters["frames"] = double(f.frames);
  state.counters["cpu_ms"] = f.frames ? cpu * 1000.0 / double(f.frames) : 0;
  state.counters["p50_ms"] = f.p50;
  state.counters["p90_ms"] = f.p90;
  state.counters["p99_ms"] = f.p99;
  state.counters["max_ms"] = f.max;
  state.counters["over_budget_pct"] = f.frames ? 100.0 * double(f.overBudget) / double(f.frames) : 0;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
