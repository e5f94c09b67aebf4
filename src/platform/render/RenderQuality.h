// RenderQuality: how much optional detail the renderer spends, one per world. Full unless the host
// lowers it (the web page's low-power setting does, through the web host): fewer shadow-map texels
// and fewer emitted particles. Nothing the game simulates depends on it.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace platform {

class RenderQuality : public Module {
 public:
  explicit RenderQuality(World&) {}
  static RenderQuality& Of(World& world) { return world.Get<RenderQuality>(); }
  /// The world's setting, or null while nobody set one (full quality).
  static RenderQuality* Find(World& world) { return world.Find<RenderQuality>(); }

  static constexpr float kMinShadowDetail = 0.25f;

  /// Texels of the sun's shadow map per metre, as a share of the full density (0.25..1): the map's
  /// side shrinks with it while it covers the same box.
  float shadowDetail() const { return shadowDetail_; }
  /// Share of the emitted particles that are kept (0..1): rates and bursts are scaled, a burst keeps
  /// at least one particle.
  float particleEmission() const { return particleEmission_; }

  /// Sets both shares (clamped to their ranges; not-a-number counts as full).
  void Set(float shadowDetail, float particleEmission) {
    shadowDetail_ = std::isnan(shadowDetail) ? 1.0f : std::clamp(shadowDetail, kMinShadowDetail, 1.0f);
    particleEmission_ = std::isnan(particleEmission) ? 1.0f : std::clamp(particleEmission, 0.0f, 1.0f);
  }

  /// The texels across the view's box for a renderer whose full density is `fullTexels`.
  int ShadowViewTexels(int fullTexels) const { return int(std::lround(float(fullTexels) * shadowDetail_)); }

  /// Side of the shadow map the renderer drew with in its last shadowed frame (0 before): what the
  /// host reports back to the page.
  int shadowMapSize = 0;

 private:
  float shadowDetail_ = 1.0f;
  float particleEmission_ = 1.0f;
};

}  // namespace platform
