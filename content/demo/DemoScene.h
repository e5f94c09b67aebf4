// The renderer's demo scene: a short course with a spinning gun, crates, a barrel, glass, a rival
// figure, smoke and sparks, background buildings in the fog and a row of labelled multiplier blocks.
// Scene 0 of `trubelix` until the game scene exists; also the scene of the render tests and benchmark.
#pragma once

namespace platform {
class World;
}

namespace trubelix::content {

/// Builds the demo scene into `world` (a scene builder: call through World::SetScene /
/// LoadSceneImmediately so Awake runs for all its objects). Clicking fires the gun: a kick forward,
/// a muzzle flash and a moment of slow motion. Every 6 s the camera blends to an overview and back.
void BuildDemoScene(platform::World& world);

}  // namespace trubelix::content

/// The spelling the app uses (the brief names it so).
void BuildDemoScene(platform::World& world);
