// The designers' values of bullets and arrows (effect templates, impact clips, fragment groups),
// filled in by the gun content's projectile templates each time one is built.
#pragma once

namespace trubelix {
class ArrowController;
class BulletController;
}  // namespace trubelix

namespace trubelix::content {

/// Fills a bullet's templates, its nine impact clips (hit0..hit5, hitGrenade, hitFence, hitBarrel)
/// and its three block fragment groups.
void FillBulletValues(BulletController& bullet);
/// Fills an arrow's templates, its two hit clips (arrowHit, arrowHitFence) and fragment groups.
void FillArrowValues(ArrowController& arrow);

}  // namespace trubelix::content
