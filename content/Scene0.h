// Scene 0, the game's one scene: cameras, the sun, the singletons, the interface and the course end.
#pragma once

#include "platform/core/World.h"

namespace trubelix::content {

/// Builds every object of scene 0 into `world` (register it with world.SetScene(0, BuildScene0)).
void BuildScene0(platform::World& world);

/// Names of scene objects other code looks up (harnesses, the bot).
inline constexpr const char* kVcamStartName = "VcamStart";
inline constexpr const char* kVcamName = "Vcam";

}  // namespace trubelix::content
