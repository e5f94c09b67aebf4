// Particle emitters: bursts, rates, lifetimes, main duration, looping, Stop, time scale, gravity,
// all in game time through World::Frame with no GL.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQuality.h"

namespace platform {
namespace {

// Steps a world in fixed 0.01 s frames and checks what an emitter then holds: particle counts,
// ages, velocities and positions. The fixture hands out an emitter with no rate and no speed, so a
// test adds just the emission it measures, before the first frame. Particles born in a frame have
// age 0 at its end, so only later frames count towards lifetime and motion.
constexpr double kDt = 0.01;

class ParticleTest : public ::testing::Test {
 protected:
  World world;
  ParticleSystem& Make() {
    GameObject& o = world.CreateObject("fx");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.rateOverTime = 0;
    ps.startSpeed = {0, 0};
    return ps;
  }
  void Run(double seconds) {
    // Rounded, since a quotient such as 0.48 / 0.01 may land just under the integer and truncation
    // would lose a frame.
    const int n = int(std::lround(seconds / kDt));
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
};

TEST_F(ParticleTest, BurstLivesForItsLifetimeAndTheSystemStopsAfterIt) {
  auto& ps = Make();
  ps.duration = 0.3f;
  ps.bursts = {{0, 10}};
  ps.startLifetime = {0.5f, 0.5f};
  EXPECT_TRUE(ps.isPlaying()) << "plays on awake";
  EXPECT_FLOAT_EQ(ps.mainDuration(), 0.3f);
  world.Frame(kDt);
  EXPECT_EQ(ps.particleCount(), 10u);
  // The burst was born at age 0 in the frame above, so 48 more frames bring it to 0.48; the three
  // after these checks make 0.51, past the lifetime of 0.5.
  Run(0.48);
  EXPECT_EQ(ps.particleCount(), 10u) << "age 0.48 < lifetime 0.5";
  EXPECT_TRUE(ps.isPlaying()) << "duration over but particles alive";
  EXPECT_FALSE(ps.isEmitting());
  Run(0.03);
  EXPECT_EQ(ps.particleCount(), 0u);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, RateEmitsRateTimesDuration) {
  auto& ps = Make();
  ps.duration = 1.0f;
  ps.rateOverTime = 50;
  // Outlasts the 2 s run, so the count is the total emitted: 50 per second for 1 s, then nothing.
  ps.startLifetime = {10, 10};
  Run(2.0);
  EXPECT_NEAR(double(ps.particleCount()), 50.0, 1.0);
}

TEST_F(ParticleTest, BurstsAtLaterTimesFireOncePerCycle) {
  auto& ps = Make();
  ps.duration = 0.5f;
  ps.looping = true;
  ps.bursts = {{0, 3}, {0.25f, 2}};
  // Nothing dies here, so counts add up: 3 at 0.01 s, 5 at 0.31 s, 8 at 0.56 s with the second
  // cycle's first burst, 13 at 1.06 s after the bursts at 0.75 and 1.0.
  ps.startLifetime = {100, 100};
  world.Frame(kDt);
  EXPECT_EQ(ps.particleCount(), 3u);
  Run(0.3);
  EXPECT_EQ(ps.particleCount(), 5u);
  Run(0.25);  // into the second cycle
  EXPECT_EQ(ps.particleCount(), 8u);
  Run(0.5);
  EXPECT_EQ(ps.particleCount(), 13u);
  EXPECT_TRUE(ps.isPlaying());
}

TEST_F(ParticleTest, StopEndsEmissionAndLiveParticlesFinish) {
  auto& ps = Make();
  ps.looping = true;
  ps.rateOverTime = 100;
  ps.startLifetime = {0.2f, 0.2f};
  Run(0.1);
  const size_t n = ps.particleCount();
  EXPECT_GT(n, 5u);
  ps.Stop();
  // Stop ends the playing state at once although particles remain; an emitter that merely passes
  // its duration keeps playing until they are gone.
  EXPECT_FALSE(ps.isPlaying());
  world.Frame(kDt);
  EXPECT_LE(ps.particleCount(), n);
  Run(0.25);
  EXPECT_EQ(ps.particleCount(), 0u);
  ps.Play();
  world.Frame(kDt);
  EXPECT_GT(ps.particleCount(), 0u);
  ps.Stop(true);
  EXPECT_EQ(ps.particleCount(), 0u);
}

TEST_F(ParticleTest, PlayOnAwakeOffWaitsForPlay) {
  auto& ps = Make();
  ps.playOnAwake = false;
  ps.bursts = {{0, 4}};
  Run(0.1);
  EXPECT_EQ(ps.particleCount(), 0u);
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  // The burst at time 0 still fires after ten idle frames, so waiting for Play does not use it up.
  world.Frame(kDt);
  EXPECT_EQ(ps.particleCount(), 4u);
}

TEST_F(ParticleTest, GameTimeDrivesParticlesAndTimeScaleZeroFreezesThem) {
  auto& ps = Make();
  ps.bursts = {{0, 1}};
  ps.startLifetime = {1, 1};
  world.Frame(kDt);
  world.time().timeScale = 0;
  // On real time these 5 s would outlive the 1 s lifetime; later, 100 frames at half speed add 0.5
  // s of age.
  Run(5.0);
  ASSERT_EQ(ps.particleCount(), 1u);
  EXPECT_FLOAT_EQ(ps.particles()[0].age, 0.0f);
  world.time().timeScale = 0.5f;
  Run(1.0);
  EXPECT_NEAR(ps.particles()[0].age, 0.5f, 1e-4f);
}

TEST_F(ParticleTest, GravityAndSpeedFollowBallisticMotion) {
  auto& ps = Make();
  ps.bursts = {{0, 1}};
  ps.startLifetime = {10, 10};
  ps.startSpeed = {3, 3};
  // No cone and no radius leave no random direction or start point, so the path can be computed.
  ps.coneAngle = 0;
  ps.radius = 0;
  ps.gravity = 1;
  ps.transform().SetPosition({0, 5, 0});
  world.Frame(kDt);
  ASSERT_EQ(ps.particleCount(), 1u);
  Run(0.5);
  const Particle& p = ps.particles()[0];
  EXPECT_NEAR(p.velocity.z, 3, 1e-4f) << "cone along the emitter's +Z";
  EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
  EXPECT_NEAR(p.position.z, 1.5f, 1e-3f);
  // Semi-implicit Euler: y = y0 - g * dt^2 * n(n+1)/2 for n steps.
  const float n = 50;
  // For n = 50 the fall is 9.81 * 0.0001 * 1275 = 1.2508, against 1.2263 in continuous motion; the
  // tolerance tells them apart, so velocity must be updated before position.
  EXPECT_NEAR(p.position.y, 5 - 9.81f * 0.0001f * n * (n + 1) / 2, 1e-3f);
}

TEST_F(ParticleTest, InactiveObjectsDoNotSimulate) {
  auto& ps = Make();
  ps.bursts = {{0, 2}};
  ps.gameObject().SetActive(false);
  Run(0.2);
  EXPECT_EQ(ps.particleCount(), 0u);
  ps.gameObject().SetActive(true);
  world.Frame(kDt);
  EXPECT_EQ(ps.particleCount(), 2u);
}

TEST_F(ParticleTest, ColourOverLifeInterpolatesKeys) {
  auto& ps = Make();
  ps.colorOverLife = {{0, Color(1, 0, 0, 1)}, {0.5f, Color(0, 1, 0, 1)}, {1, Color(0, 0, 1, 0)}};
  EXPECT_EQ(ps.ColorAtLife(0), Color(1, 0, 0, 1));
  const Color q = ps.ColorAtLife(0.25f);
  EXPECT_NEAR(q.r, 0.5f, 1e-5f);
  EXPECT_NEAR(q.g, 0.5f, 1e-5f);
  EXPECT_NEAR(ps.ColorAtLife(1).a, 0.0f, 1e-6f);
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
  auto& ps = Make();
  ps.maxParticles = 7;
  ps.bursts = {{0, 100}};
  world.Frame(kDt);
  EXPECT_EQ(ps.particleCount(), 7u);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
  auto run = [] {
    World w;
    GameObject& o = w.CreateObject("fx");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.shape = EmitShape::Sphere;
    ps.bursts = {{0, 5}};
    w.Frame(0.01);
    // Returned by value, as w and its particles end with the lambda.
    return ps.particles()[4].velocity;
  };
  const Vec3 a = run(), b = run();
  EXPECT_EQ(a, b);
}

// The render quality's particle share scales rates and bursts (a burst keeps one particle), leaves
// an explicit Emit whole, and draws nothing from the world's random numbers the game uses.
TEST_F(ParticleTest, QualityShareScalesEmissionOnly) {
  struct Case {
    float share;
    int burst;
    size_t fromBurst, fromRate, fromEmit;  // after 1 s at 100 per second; Emit(10)
  };
  // Rates scale directly, 100 * 0.25 = 25, while bursts of 3 * 0.25 = 0.75 and 4 * 0 both come out
  // as 1.
  for (const Case& c : {Case{1.0f, 10, 10, 100, 10}, Case{0.5f, 10, 5, 50, 10}, Case{0.5f, 1, 1, 50, 10},
                        Case{0.25f, 3, 1, 25, 10}, Case{0.0f, 4, 1, 0, 10}}) {
    World w;
    RenderQuality::Of(w).Set(1.0f, c.share);
    auto make = [&w](const char* name) -> ParticleSystem& {
      auto& ps = w.CreateObject(name).AddComponent<ParticleSystem>();
      ps.rateOverTime = 0;
      ps.startSpeed = {0, 0};
      ps.startLifetime = {5, 5};
      // Duration and lifetime both exceed the 1 s run, so neither cuts the counts.
      ps.duration = 2;
      return ps;
    };
    ParticleSystem& burst = make("burst");
    burst.bursts = {{0, c.burst}};
    ParticleSystem& rate = make("rate");
    rate.rateOverTime = 100;
    ParticleSystem& emit = make("emit");
    emit.playOnAwake = false;
    emit.Emit(10);
    for (int i = 0; i < 100; ++i) w.Frame(kDt);
    EXPECT_EQ(burst.particleCount(), c.fromBurst) << c.share << " burst " << c.burst;
    EXPECT_NEAR(double(rate.particleCount()), double(c.fromRate), 1.0) << c.share;
    EXPECT_EQ(emit.particleCount(), c.fromEmit) << c.share;
    World plain;
    // Equal next values show that w's generator still stands where a fresh world's does after 100
    // frames of emission.
    EXPECT_EQ(w.random().Value(), plain.random().Value()) << "the game's random numbers were drawn from";
  }
}

}  // namespace
}  // namespace platform
