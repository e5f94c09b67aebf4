// Particle emitters and their simulation module.
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/RenderQuality.h"

namespace platform {

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::OnAttached() { world().Get<ParticleSimulation>(); }

void ParticleSystem::Seed() {
  if (rng_ == 0) rng_ = world().Get<ParticleSimulation>().NextSeed() | 1u;
}

float ParticleSystem::Rand01() {
  Seed();
  // xorshift64*
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  const uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
  return float(r >> 40) / float(1ull << 24);
}

void ParticleSystem::Play() {
  started_ = true;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  emitAccumulator_ = 0;
  startBurstsDone_ = false;
  world().Get<ParticleSimulation>();
}

void ParticleSystem::Stop(bool clear) {
  started_ = true;
  playing_ = false;
  emitting_ = false;
  if (clear) particles_.clear();
}

bool ParticleSystem::isPlaying() const { return playing_ || (!started_ && playOnAwake); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

int ParticleSystem::ScaledBurst(int count, float share) {
  if (share >= 1.0f || count <= 0) return count;
  // Rounded to the nearest, at least one: a single flash stays a flash.
  return std::max(1, int(std::lround(float(count) * share)));
}

void ParticleSystem::EmitOne() {
  if (int(particles_.size()) >= std::max(0, maxParticles)) return;
  Particle p;
  Vec3 pos(0), dir(0, 0, 1);
  if (shape == EmitShape::Sphere) {
    // Uniform direction, uniform volume.
    const float z = Rand01() * 2 - 1, a = Rand01() * 2 * kPi;
    const float s = std::sqrt(std::max(0.0f, 1 - z * z));
    dir = Vec3(s * std::cos(a), s * std::sin(a), z);
    pos = dir * (radius * std::cbrt(Rand01()));
  } else {
    const float a = Rand01() * 2 * kPi, r = radius * std::sqrt(Rand01());
    pos = Vec3(std::cos(a) * r, std::sin(a) * r, 0);
    // Direction inside the cone, uniform over the spherical cap.
    const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad);
    const float cz = 1 - Rand01() * (1 - cosMax);
    const float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    const float b = Rand01() * 2 * kPi;
    dir = Vec3(sz * std::cos(b), sz * std::sin(b), cz);
  }
  const float speed = startSpeed.x + (startSpeed.y - startSpeed.x) * Rand01();
  p.lifetime = std::max(1e-3f, startLifetime.x + (startLifetime.y - startLifetime.x) * Rand01());
  p.size = startSize.x + (startSize.y - startSize.x) * Rand01();
  p.color = startColorMax ? Color::Lerp(startColor, *startColorMax, Rand01()) : startColor;
  p.rotation = randomRotation ? Rand01() * 2 * kPi : 0.0f;
  if (simulationSpace == Space::World) {
    Transform& t = transform();
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (!started_) {
    started_ = true;
    if (playOnAwake) Play();
  }
  if (dt < 0) dt = 0;
  // Age and move the live particles first, so the ones born this frame start at their origin.
  const Vec3 g = Vec3(0, -kGravity * gravity, 0);
  const float damp = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.velocity *= damp;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (playing_ && emitting_) {
    // The render quality's share of particles (1 unless the host lowered it). Only this emitter's own
    // random numbers see the difference: nothing the game simulates reads particles.
    const RenderQuality* quality = RenderQuality::Find(world());
    const float share = quality ? quality->particleEmission() : 1.0f;
    const float dur = std::max(1e-4f, duration);
    float remaining = dt;
    // Walk the cycle(s) this frame spans. A burst at time b fires when b is in (t0, t1]; bursts at
    // time 0 fire at the start of each cycle (the first simulated frame after Play).
    for (int guard = 0; guard < 10000; ++guard) {
      const float t0 = time_;
      const float t1 = std::min(dur, t0 + remaining);
      for (const ParticleBurst& b : bursts)
        if ((b.time > t0 && b.time <= t1) || (b.time <= 0 && !startBurstsDone_)) Emit(ScaledBurst(b.count, share));
      startBurstsDone_ = true;
      emitAccumulator_ += rateOverTime * share * (t1 - t0);
      const int n = int(emitAccumulator_);
      emitAccumulator_ -= float(n);
      Emit(n);
      remaining -= (t1 - t0);
      time_ = t1;
      if (time_ < dur) break;
      if (!looping) {
        emitting_ = false;
        break;
      }
      time_ = 0;
      startBurstsDone_ = false;
      if (remaining <= 0) break;
    }
  }
  if (playing_ && !emitting_ && !looping && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorAtLife(float t) const {
  if (colorOverLife.empty()) return colors::kWhite;
  if (t <= colorOverLife.front().t) return colorOverLife.front().color;
  for (size_t i = 1; i < colorOverLife.size(); ++i)
    if (t <= colorOverLife[i].t) {
      const ColorKey& a = colorOverLife[i - 1];
      const ColorKey& b = colorOverLife[i];
      const float f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0f;
      return Color::Lerp(a.color, b.color, f);
    }
  return colorOverLife.back().color;
}

void ParticleSimulation::OnAnimate(float dt) {
  systems_.clear();
  CollectActive(world_, systems_);
  for (ParticleSystem* s : systems_) s->Simulate(dt);
}

}  // namespace platform
