// The projectiles' effect templates: muzzle flashes per gun kind, impact sparks, the grenade blast,
// blood and the barrel explosion. Each carries its particle system on its own object or on its first
// child; that system's main duration is how long a spawned copy lives.
#pragma once

#include "platform/core/Prefab.h"

namespace trubelix::content {

/// Muzzle flashes: spawned at the bullet, turned along its flight (+Z).
const platform::Prefab& MuzzlePistolPrefab();
const platform::Prefab& MuzzleShotgunPrefab();
const platform::Prefab& MuzzleSMGPrefab();
const platform::Prefab& MuzzleM4Prefab();
const platform::Prefab& MuzzleGrenadeLauncherPrefab();
const platform::Prefab& MuzzleMP50Prefab();
/// Impacts: spawned with +Y along the surface normal.
const platform::Prefab& HitSparksPrefab();
const platform::Prefab& HitGrenadePrefab();
/// A short burst of dark-red droplets, spawned without rotation.
const platform::Prefab& BloodPrefab();
/// Flash, fireball and smoke of a bursting barrel, spawned without rotation.
const platform::Prefab& BarrelExplosionPrefab();

}  // namespace trubelix::content
