// Breakable content: the explosive barrel and its burst, glass panes and their shards, the three
// fragment groups of a broken multiplier block, and the row of eight multiplier blocks.
#pragma once

#include <vector>

#include "content/physics/Layers.h"
#include "platform/core/Prefab.h"

namespace trubelix::content {

/// The explosive barrel: tagged "barrel", a static capsule collider, red with a yellow hazard band.
/// Its origin is its centre, 0.7 above the ground it stands on.
const platform::Prefab& BarrelPrefab();
/// The burst barrel: staves and lids tagged "fracturedBarrel" with kinematic bodies, thrown by the
/// explosion that follows.
const platform::Prefab& FracturedBarrelPrefab();

/// A glass pane one unit wide and high (scale it to size), 0.08 thick: tagged "glass", a trigger
/// box, GlassController and a translucent mesh renderer.
const platform::Prefab& GlassPanePrefab();
/// The shattered pane: shards laid over the unit pane, each with a mesh renderer, a collider (made a
/// trigger when it breaks) and a light body that falls to the ground.
const platform::Prefab& ShatteredPanePrefab();

/// The three fragment groups of a broken multiplier block (pieces tagged "fragmentedBox" with
/// rigid bodies), laid over a block of the row's size with the block's origin.
std::vector<const platform::Prefab*> BlockFragmentPrefabs();

/// Size of one multiplier block (x across the course, y up, z along it).
inline constexpr float kBlockWidth = 6.0f;
inline constexpr float kBlockHeight = 0.8f;
inline constexpr float kBlockDepth = 3.0f;
/// The row of eight multiplier blocks "x2" … "x1000", laid along +z from the row's origin (the
/// front edge, on the floor, centred across the course), x2 first. 8 × kBlockDepth long.
/// Each block's origin is the centre of its bottom face.
const platform::Prefab& MultiplierRowPrefab();

}  // namespace trubelix::content
