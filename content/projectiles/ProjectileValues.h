// The designers' values of bullets and arrows (effect templates, impact clips, fragment groups),
// handed to the gun content's projectile templates.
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
/// Installs both fills on the gun content's bullet and arrow templates (once, before play; the
/// scene builder calls it), and gives the course its glass pane template.
void InstallProjectileValues();

}  // namespace trubelix::content
