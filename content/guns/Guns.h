// The ten gun templates (index = model number) and the bullet and arrow templates they fire.
#pragma once

#include <vector>

#include "content/physics/Layers.h"
#include "platform/core/Prefab.h"

namespace trubelix::content {

/// GameManager.Guns: 0 pistol, 1 shotgun, 2 SMG, 3 M4, 4 grenade launcher, 5 MP50, 6-9 crossbows.
std::vector<const platform::Prefab*> GunPrefabs();

/// The bullet of models 0-5: a small glowing slug with a solid capsule collider along +z, swept
/// (continuous) collision, no gravity, mass 1, an audio source and a BulletController filled with
/// the projectiles' designer values (FillBulletValues).
const platform::Prefab& BulletPrefab();
/// The arrow of models 6-9: a long thin bolt with fletching, one trigger capsule, swept collision,
/// no gravity, mass 2, an audio source and an ArrowController (FillArrowValues).
const platform::Prefab& ArrowPrefab();

}  // namespace trubelix::content
