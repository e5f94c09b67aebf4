// The physics layers the content puts its objects on, in one place: the gun, its projectiles and the
// breakables' debris each name the others' layers to keep them apart.
#pragma once

namespace trubelix::content {

/// Layers of the player's gun and of its projectiles. The pairs gun–projectile and
/// projectile–projectile never touch (pellets spawn inside each other, and a bullet leaving the
/// muzzle must not strike the gun); ray casts still see both layers.
inline constexpr int kGunLayer = 8;
inline constexpr int kProjectileLayer = 9;

/// Layer of loose debris (glass shards' solid bodies): it never touches the gun or the projectiles,
/// so a projectile flies on through the pane it has just broken.
inline constexpr int kDebrisLayer = 13;

}  // namespace trubelix::content
