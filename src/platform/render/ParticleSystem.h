// ParticleSystem: burst and continuous emitters simulated in game time, drawn as camera-facing quads.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Color.h"

namespace platform {

enum class EmitShape {
  Sphere,  // from a random point inside the sphere, outwards
  Cone,    // from a disc of `radius` around the object, along its +Z, spread by `coneAngle`
};

/// A number of particles emitted at once, `time` seconds into each cycle of the emitter.
struct ParticleBurst {
  float time = 0;
  int count = 10;
};

/// A key of the colour-over-life gradient: at life fraction t (0 born, 1 dead) the particle's colour
/// is multiplied by `color`; between keys it is interpolated.
struct ColorKey {
  float t = 0;
  Color color = colors::kWhite;
};

/// A live particle (positions in world space, or in the emitter's space with Space::Self).
struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color = colors::kWhite;
  float rotation = 0;  // radians, around the view axis
};

/// An emitter with the usual "main" settings. It plays by itself when its object first becomes
/// active (playOnAwake). A non-looping emitter emits for `duration` seconds and stops playing when
/// its last particle dies; `mainDuration()` is that duration (the lifetime given to a spawned effect
/// object). Simulated in game time (time scale applies; frozen at 0) by the ParticleSimulation
/// module, after Update, in headless runs too. The world's RenderQuality scales the rate and the
/// bursts (not Emit).
class ParticleSystem : public Component {
 public:
  // ---- main ----
  float duration = 1.0f;
  bool looping = false;
  bool playOnAwake = true;
  Vec2 startLifetime{1, 1};    // random in [x, y] seconds
  Vec2 startSpeed{5, 5};       // m/s
  Vec2 startSize{0.2f, 0.2f};  // metres
  Color startColor = colors::kWhite;
  /// When set, each particle's start colour is a random blend of startColor and this.
  std::optional<Color> startColorMax;
  /// Multiplier of standard gravity (9.81 m/s^2 downwards).
  float gravity = 0.0f;
  /// Velocity damping per second.
  float drag = 0.0f;
  int maxParticles = 1000;
  /// World: particles stay where they were born when the emitter moves. Self: they move with it.
  Space simulationSpace = Space::World;
  /// Added light (flashes, sparks) instead of blended (smoke, blood).
  bool additive = false;
  /// Random start rotation of the sprite.
  bool randomRotation = true;

  // ---- emission ----
  float rateOverTime = 10.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;

  // ---- shape ----
  EmitShape shape = EmitShape::Cone;
  float radius = 0.1f;
  float coneAngle = 25.0f;  // degrees from +Z

  // ---- over lifetime ----
  std::vector<ColorKey> colorOverLife;  // empty: constant
  Vec2 sizeOverLife{1, 1};              // size multiplier at birth and at death (linear)

  /// Starts (or restarts after Stop) emitting from the beginning of the duration.
  void Play();
  /// Stops emitting; live particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  /// Emits `count` particles now, whatever the playing state.
  void Emit(int count);
  /// Playing: emitting, or waiting for its last particles after a non-looping run.
  bool isPlaying() const;
  bool isEmitting() const { return playing_ && emitting_; }
  /// True while playing or while particles remain.
  bool IsAlive() const { return isPlaying() || !particles_.empty(); }
  float mainDuration() const { return duration; }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }

  /// Advances by dt game seconds (the module calls this; tests may too).
  void Simulate(float dt);
  /// The colour-over-life multiplier at life fraction t.
  Color ColorAtLife(float t) const;

 protected:
  /// Makes sure the simulation module exists.
  void OnAttached() override;

 private:
  void EmitOne();
  static int ScaledBurst(int count, float share);
  float Rand01();
  void Seed();

  std::vector<Particle> particles_;
  float time_ = 0;
  float emitAccumulator_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool started_ = false;  // Play/Stop called or playOnAwake handled
  bool startBurstsDone_ = false;
  uint64_t rng_ = 0;
};

/// Simulates every active, enabled particle system once per frame (after Update, with the frame's
/// game dt). Created by the first ParticleSystem that simulates, or by World::Get.
class ParticleSimulation : public Module {
 public:
  explicit ParticleSimulation(World& world) : world_(world) {}
  void OnAnimate(float dt) override;
  /// A fresh seed for an emitter's own random numbers (deterministic per world: the game's random
  /// sequence does not depend on how many particles were drawn).
  uint64_t NextSeed() { return 0x9E3779B97F4A7C15ull * ++seeds_ + 0x632BE59BD9B4E019ull; }

 private:
  World& world_;
  uint64_t seeds_ = 0;
  std::vector<ParticleSystem*> systems_;  // this frame's, reused
};

/// Every active, enabled component of type T in the world, in the order they were added (the
/// world's per-type list, no walk of the scene). Appends to `out`. Used by the render and camera
/// modules.
template <class T>
void CollectActive(World& world, std::vector<T*>& out) {
  for (Component* c : world.ComponentsOfType<T>())
    if (c->enabled()) out.push_back(World::As<T>(c));
}

}  // namespace platform
