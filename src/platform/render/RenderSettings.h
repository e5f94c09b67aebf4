// RenderSettings: scene-wide look (hemisphere ambient, distance fog, sky gradient).
#pragma once

#include "platform/core/World.h"
#include "platform/render/Color.h"

namespace platform {

/// Scene-wide settings, one per world (`RenderSettings::Of(world)`). The scene builder sets them;
/// they are not reset by a reload (the builder sets them again).
class RenderSettings : public Module {
 public:
  explicit RenderSettings(World&) {}
  static RenderSettings& Of(World& world) { return world.Get<RenderSettings>(); }

  // Hemisphere ambient: normals pointing up get `ambientSky`, pointing down `ambientGround`.
  Color ambientSky = Rgb(0x9fc4ee);
  Color ambientGround = Rgb(0x8a8178);
  float ambientIntensity = 0.55f;

  // Linear distance fog from the camera (metres).
  bool fog = true;
  Color fogColor = Rgb(0xd6e8f7);
  float fogStart = 40.0f;
  float fogEnd = 160.0f;

  // Sky: vertical gradient behind everything (top of the sky to the horizon; below the horizon the
  // horizon colour). The sun adds a soft glow around its direction.
  Color skyTop = Rgb(0x2f7fdc);
  Color skyHorizon = Rgb(0xd6e8f7);
  float sunGlow = 0.35f;
};

}  // namespace platform
