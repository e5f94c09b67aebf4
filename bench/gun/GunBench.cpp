// Frame cost of the heaviest gun play: the SMG held down for 20 s at its fastest rate over a simple
// course (about a hundred bullets alive), against our physics module stepping the same bodies.
//
// "Raw" here is our own physics module (src/platform/physics, Bullet behind it) running the same
// frames with no game logic: the same static course, a plain spinning body where the gun is, and
// every bullet of the game run replayed as a plain body (same frame, pose, scale and velocity,
// destroyed after the same 5 s) with no controller, no effects and no sound. Bullet itself is
// private to the platform target, so game-side code cannot step it directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_set>
#include <vector>

#include "content/guns/Guns.h"
#include "content/level/Course.h"
#include "gun/GunFixture.h"
#include "platform/physics/Physics.h"

namespace {

using trubelix::testing::GunFixture;
using trubelix::testing::GunScene;
using platform::Vec3;
namespace content = trubelix::content;

constexpr int kFrames = 20 * 60;  // 20 s at 60 frames per second
constexpr int kFastestRateLevel = 34;
constexpr auto kHeldGun = platform::RigidbodyConstraints::FreezePosition |
                          platform::RigidbodyConstraints::FreezeRotationY |
                          platform::RigidbodyConstraints::FreezeRotationZ;

void SimpleCourse(platform::World& w) {
  w.Instantiate(content::StartBasePrefab(), Vec3(0), platform::IdentityQuat());
  content::SpawnSegment(w, 0, 4);   // flat run with a fence
  content::SpawnSegment(w, 2, 21);  // low wall
}

/// One bullet as the gun launched it.
struct Launch {
  int frame;
  Vec3 position;
  platform::Quat rotation;
  Vec3 scale;
  Vec3 velocity;
};

double RawFrames(const std::vector<Launch>& launches, Vec3 gunAt, float gunSpin) {
  platform::Harness h;
  platform::World& w = h.world();
  w.SetScene(0, SimpleCourse);
  w.LoadSceneImmediately(0);
  platform::Time::SetFixedDeltaTime(0.01f);
  platform::Physics::IgnoreLayerCollision(content::kGunLayer, content::kProjectileLayer);
  platform::Physics::IgnoreLayerCollision(content::kProjectileLayer, content::kProjectileLayer);
  platform::GameObject& gun = w.CreateObject("GunBody");
  gun.SetLayer(content::kGunLayer);
  gun.transform().SetPosition(gunAt);
  auto& gunBody = gun.AddComponent<platform::Rigidbody>();
  gunBody.SetUseGravity(false);
  gunBody.SetConstraints(kHeldGun);
  gun.AddComponent<platform::BoxCollider>(Vec3(0, 0, 0), Vec3(0.1f, 0.4f, 0.95f));
  gunBody.SetAngularVelocity(Vec3(gunSpin, 0, 0));

  size_t next = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    for (; next < launches.size() && launches[next].frame == frame; ++next) {
      const Launch& l = launches[next];
      platform::GameObject& b = w.CreateObject("RawBullet");
      b.SetLayer(content::kProjectileLayer);
      b.transform().SetPositionAndRotation(l.position, l.rotation);
      b.transform().SetLocalScale(l.scale);
      auto& body = b.AddComponent<platform::Rigidbody>();
      body.SetUseGravity(false);
      body.SetCollisionDetectionMode(platform::CollisionDetectionMode::Continuous);
      b.AddComponent<platform::CapsuleCollider>(Vec3(0), 0.035f, 0.1f, 2);
      body.SetVelocity(l.velocity);
      w.Destroy(b, 5.0f);
    }
    w.Frame(1.0 / 60.0);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

void BM_SmgHeldTwentySeconds(benchmark::State& state) {
  GunFixture f;
  GunScene scene;
  scene.model = 2;
  scene.rateLevel = kFastestRateLevel;
  scene.gravity = GunScene::Gravity::Off;
  scene.constraints = kHeldGun;
  scene.extra = SimpleCourse;
  f.Launch(scene);
  f.Frames(2);
  f.Press();

  std::vector<Launch> launches;
  std::unordered_set<const platform::GameObject*> seen;
  double aliveSum = 0;
  size_t aliveMax = 0;
  int frame = 0;
  double gameSeconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.Frames(1);
    gameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    const auto alive = f.Projectiles();
    for (auto* b : alive)
      if (seen.insert(b).second)
        launches.push_back({frame + 1, b->transform().position(), b->transform().rotation(),
                            b->transform().localScale(), b->GetComponent<platform::Rigidbody>()->velocity()});
    aliveSum += double(alive.size());
    aliveMax = std::max(aliveMax, alive.size());
    ++frame;
    state.ResumeTiming();
  }
  const Vec3 gunAt = f.gunObject().transform().position();
  const float spin = f.body().angularVelocity().x;
  f.Release();

  const double raw = RawFrames(launches, gunAt, spin);
  state.counters["shots"] = double(f.Shots());
  state.counters["bullets_alive_avg"] = aliveSum / frame;
  state.counters["bullets_alive_max"] = double(aliveMax);
  const double game = gameSeconds / frame;
  state.counters["game_us_per_frame"] = game * 1e6;  // logic plus physics; the target is below 1000
  state.counters["raw_physics_us_per_frame"] = raw * 1e6;
  // Game frame time over raw frame time: what the game logic (controllers, effects, sounds, rays)
  // costs on top of stepping the same bodies.
  state.counters["ratio_game_to_raw_physics"] = game / raw;
}
BENCHMARK(BM_SmgHeldTwentySeconds)->Iterations(kFrames)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
