// The bullets' and arrows' designer values.
#include "content/projectiles/ProjectileValues.h"

#include <vector>

#include "content/audio/SoundCues.h"
#include "content/projectiles/Breakables.h"
#include "content/projectiles/Effects.h"
#include "projectiles/ArrowController.h"
#include "projectiles/BulletController.h"

namespace trubelix::content {

namespace {

// Hands bullets and arrows the templates they spawn and the sounds of their hits. Both Fill
// functions assign over whatever the controller held. The clips are made on the first call and the
// same set serves every projectile of a kind; the templates are passed as addresses of statics
// that last to the end of the run.
const std::vector<platform::AudioClipPtr>& BulletHits() {
  static const auto clips = MakeBulletHitClips();
  return clips;
}

const std::vector<platform::AudioClipPtr>& ArrowHits() {
  static const auto clips = MakeArrowHitClips();
  return clips;
}

}  // namespace

void FillBulletValues(BulletController& b) {
  b.FragmentedCapsul = BlockFragmentPrefabs();
  b.FrgmentedGlass = &ShatteredPanePrefab();
  b.Blood = &BloodPrefab();
  b.muzzle = &MuzzlePistolPrefab();
  b.FracturedBarrel = &FracturedBarrelPrefab();
  b.BarrelExplosion = &BarrelExplosionPrefab();
  b.hit = &HitSparksPrefab();
  b.muzzleGrenadeLauncher = &MuzzleGrenadeLauncherPrefab();
  b.hitGrenadeLauncher = &HitGrenadePrefab();
  b.muzzleM4 = &MuzzleM4Prefab();
  b.muzzleMP50 = &MuzzleMP50Prefab();
  b.muzzleShotgun = &MuzzleShotgunPrefab();
  b.muzzleSMG = &MuzzleSMGPrefab();
  b.Hits = BulletHits();
}

// An arrow gets no muzzle flash and no hit effect; apart from its own sounds, the rest matches a
// bullet's values.
void FillArrowValues(ArrowController& a) {
  a.FragmentedCapsul = BlockFragmentPrefabs();
  a.FrgmentedGlass = &ShatteredPanePrefab();
  a.Blood = &BloodPrefab();
  a.FracturedBarrel = &FracturedBarrelPrefab();
  a.BarrelExplosion = &BarrelExplosionPrefab();
  a.Hits = ArrowHits();
}

}  // namespace trubelix::content
