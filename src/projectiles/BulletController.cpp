// BulletController: muzzle effect, the three contact stages, glass entry, the level-ending hit and
// the bullet's explosion, glass and barrel operations.
#include "projectiles/BulletController.h"

#include "game/GameManager.h"
#include "game/Tags.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "projectiles/Breakage.h"
#include "projectiles/GlassController.h"
#include "rivals/RivalController.h"

namespace trubelix {

using platform::Collider;
using platform::GameObject;
using platform::Vec3;
namespace bk = breakage;

namespace {
// Carries a bullet from spawn to removal through the engine's start, collision and trigger
// callbacks. Start picks the impact template for the selected gun, and the contact handler spawns
// it. One contact passes through three stages in turn, so a single hit can make an impact, kill a
// rival and then act on the struck tag. Blasts run inside the breakage functions, which call back
// into this class for panes and barrels. The GameManager flags GameIsEnd and IsBarrelExploid are
// static, so one bullet's block hit or barrel burst changes how other bullets react.
constexpr int kGrenadeLauncher = 4;
// Has to stay below kHiddenLifetime, because the pending call belongs to the bullet: 0.4 s falls
// inside the 2 s it lingers.
constexpr float kHeadShotDelay = 0.4f;
constexpr float kKillRayLength = 8.0f;
constexpr float kHiddenLifetime = 2.0f;  // a hidden bullet lingers so its sound and head-shot call finish
constexpr size_t kOrdinaryHits = 6;      // Hits[0..5]
constexpr size_t kGrenadeHit = 6;
constexpr size_t kFenceHit = 7;
constexpr size_t kBarrelHit = 8;

}  // namespace

void BulletController::Start() {
  bk::Guard("BulletController start", [&] {
    audioSource = GetComponent<platform::AudioSource>();
    const platform::Prefab* muzzleTemplate = nullptr;
    // clang-format off
    switch (GameManager::SelectedGunID) {
      case 0: hitChoosen = hit; muzzleTemplate = muzzle; break;
      case 1: hitChoosen = hit; muzzleTemplate = muzzleShotgun; break;
      case 2: hitChoosen = hit; muzzleTemplate = muzzleSMG; break;
      case 3: hitChoosen = hit; muzzleTemplate = muzzleM4; break;
      // The one case with its own impact template, which lets stage 1 recognise a grenade by
      // comparing hitChoosen with it.
      case 4: hitChoosen = hitGrenadeLauncher; muzzleTemplate = muzzleGrenadeLauncher; break;
      case 5: hitChoosen = hit; muzzleTemplate = muzzleMP50; break;
      // An ID outside 0 to 5 spawns no flash and leaves hitChoosen null.
      default: return;
    }
    // clang-format on
    GameObject& flash = bk::SpawnEffect(muzzleTemplate, transform().position(), transform().rotation());
    flash.transform().SetForward(transform().forward());
    muzzleVFX = &flash;
  });
}

void BulletController::OnCollisionEnter(const platform::Collision& collision) {
  bk::Guard("BulletController contact", [&] {
    GameObject& struck = bk::Require(collision.collider, "contact without a collider").gameObject();
    const std::string tag = struck.tag();
    const bool onRival = struck.layer() == layers::kRivalBody;
    // Read at the moment of contact, while hitChoosen was fixed in Start.
    const bool grenade = GameManager::SelectedGunID == kGrenadeLauncher;
    // The first contact point places the impact, the blast and the blood, so a contact without one
    // is refused before any state changes.
    if (collision.contacts.empty()) throw bk::ContentFault("contact without contact points");
    const platform::ContactPoint& first = collision.contacts.front();

    // Stage 1, impact: a wall only the first time, the hard surfaces every time.
    const bool hardSurface = tag == tags::kLvlStuff || tag == tags::kRival || tag == tags::kFence ||
                             tag == tags::kShield || BeginsWithX(tag) || onRival;
    // Hard surfaces set the flag too: a wall hit after a fence gives no impact, while a fence hit
    // after a wall still does.
    if ((!collided && tag == tags::kWall) || hardSurface) {
      collided = true;
      const Vec3 p = first.point;
      // Turns the effect's up axis onto the surface normal, so it stands out from whatever was
      // struck.
      const platform::Quat r = platform::FromToRotation(platform::kUp, first.normal);
      if (grenade) GrenadeLuncherExplosionWork(p);
      // A plain bullet on a body part gets no clip or impact effect here; for a live rival, stage
      // 2 spawns blood instead.
      if (onRival && !grenade) {
        StartRoutine(DestroyParticle(0));
      } else {
        size_t clip;
        // Only a grenade can reach this line with onRival set. A grenade on a fence takes clip 7,
        // on a shield or a rival clip 6; a pistol bullet on a fence takes 7 and on a shield one of
        // the ordinary clips.
        if (onRival || hitChoosen == hitGrenadeLauncher)
          clip = tag == tags::kFence && !onRival ? kFenceHit : kGrenadeHit;
        else if (tag == tags::kFence)
          clip = kFenceHit;
        else
          clip = size_t(platform::Random::Range(0, int(kOrdinaryHits)));
        bk::PlayOwn(audioSource.get(), bk::Clip(Hits, clip));
        bk::SpawnEffect(hitChoosen, p, r);
        StartRoutine(DestroyParticle(0));
      }
    }

    // Stage 2, a live rival struck directly (a grenade blast may have killed it already).
    if (onRival) {
      RivalController& rival = bk::RivalOf(struck);
      // When the grenade blast of stage 1 has already killed this rival, the blood, the head-shot
      // call and the look ahead are all skipped.
      if (!rival.killed) {
        platform::Instantiate(bk::Require(Blood, "no blood template"), first.point, platform::IdentityQuat());
        if (tag == tags::kHead) Invoke(&BulletController::DelaySFXHeadShot, kHeadShotDelay);
        rival.killingRival();
        // Looks up to 8 units ahead of the bullet. A multiplier block or another rival there sets
        // CanX, which stage 3 demands before a block may end the level.
        if (platform::Physics::Raycast(transform().position(), transform().forward(), myHit, kKillRayLength)) {
          const std::string& ahead = myHit.collider->gameObject().tag();
          if (BeginsWithX(ahead) || ahead == tags::kRival) CanX = true;
        }
        DestroyBullet();
      }
    }

    // Stage 3, dispatch on the tag.
    if (const int multiplier = MultiplierOfTag(tag)) {
      // After the level has ended, or without CanX, the bullet goes at once, with no lingering and
      // no scoring.
      if (GameManager::GameIsEnd || !CanX)
        platform::Destroy(gameObject());
      else
        xBlockCollide(struck, multiplier);
    } else if (tag == tags::kBarrel) {
      // With the flag already set, this stage leaves both the barrel and the bullet as they are.
      if (!GameManager::IsBarrelExploid) {
        BarrelBurst(struck);
        DestroyBullet();
      }
    } else if (tag == tags::kFragmentedBox || tag == tags::kUntagged) {
      DestroyBullet();
    }
  });
}

// Entering a pane does not hide the bullet, so it flies on. The pane's own controller does the
// shattering and ignores a second entry.
void BulletController::OnTriggerEnter(Collider& other) {
  bk::Guard("BulletController trigger", [&] {
    if (!other.gameObject().CompareTag(tags::kGlass)) return;
    if (GameManager::GameIsEnd) {
      platform::Destroy(gameObject());
      return;
    }
    bk::Require(other.gameObject().GetComponent<GlassController>(), "the pane has no GlassController").galassCollide();
  });
}

void BulletController::DelaySFXHeadShot() {
  if (auto* manager = platform::FindObjectOfType<GameManager>()) manager->HeadShotVoiceCombo();
}

platform::Routine BulletController::DestroyParticle(float waitTime) {
  co_await platform::Seconds(waitTime);
  // The routine can resume after the contact handler's guard has returned, so it needs one of its
  // own.
  bk::Guard("BulletController hide", [&] { DestroyBullet(); });
}

// Hides the bullet now and queues its destruction, since destroying it at once would cut off its
// sound and its pending calls. One contact can lead here twice: a plain bullet on a live rival
// arrives from stage 2 and again from the routine started in stage 1.
void BulletController::DestroyBullet() {
  if (auto* renderer = GetComponent<platform::Renderer>()) renderer->SetEnabled(false);
  if (auto* collider = GetComponent<Collider>()) collider->SetEnabled(false);
  if (gameObject().childCount() > 0) platform::Destroy(gameObject().child(0));
  Invoke(&BulletController::DelayDestroyBullet, kHiddenLifetime);
}

void BulletController::DelayDestroyBullet() { platform::Destroy(gameObject()); }

void BulletController::xBlockCollide(GameObject& block, int multiplier) {
  bk::PlayCue("xCollision");
  // Set before the block breaks, so other bullets take the early exits in the contact and trigger
  // handlers from here on.
  GameManager::GameIsEnd = true;
  collided = true;
  if (auto* manager = platform::FindObjectOfType<GameManager>()) manager->NextLevel();
  fragmented = &bk::BreakBlock(block, FragmentedCapsul, [this](Vec3 at) { ExplosionWork(at); });
  platform::Destroy(gameObject());
  // Comes after the block's blast, so rivals killed by that blast have already added their coins
  // to RivalCoinInLevel.
  GameManager::CalculateCoin(multiplier);
}

void BulletController::BarrelBurst(GameObject& barrel) {
  // Set before the burst, so a grenade blast still working through its colliders finds it and
  // bursts no second barrel.
  GameManager::IsBarrelExploid = true;
  bk::BurstBarrel(
      barrel, FracturedBarrel, BarrelExplosion, [this] { bk::PlayOwn(audioSource.get(), bk::Clip(Hits, kBarrelHit)); },
      [this](Vec3 at) { ExplosionWork(at); });
}

// The bullet rules never burst barrels, hence the null barrel callback.
void BulletController::ExplosionWork(Vec3 explosionPoint) {
  bk::Explode(
      explosionPoint, bk::kBulletExplosion, [this](Collider& pane) { galassCollide(pane); }, nullptr);
}

// Reaches only 2.0 units but bursts barrels. A burst then runs its own 3.5-unit ExplosionWork
// inside this loop, so the damage can spread beyond the first radius.
void BulletController::GrenadeLuncherExplosionWork(Vec3 explosionPoint) {
  bk::Explode(
      explosionPoint, bk::kGrenadeExplosion, [this](Collider& pane) { galassCollide(pane); },
      [this](Collider& barrel) {
        if (GameManager::IsBarrelExploid) return;
        BarrelBurst(barrel.gameObject());
        DestroyBullet();
      });
}

void BulletController::GlassExplosionWork(Vec3 explosionPoint) {
  // The glass rules neither shatter nor burst, so both callbacks can be null and one pane's blast
  // cannot break the next pane.
  bk::Explode(explosionPoint, bk::kGlassExplosion, nullptr, nullptr);
}

// Serves panes reached by a blast and uses the bullet's own template; a pane the bullet enters
// goes through its GlassController instead.
void BulletController::galassCollide(Collider& col) {
  fragmented = &bk::ShatterPane(col.gameObject(), FrgmentedGlass, [this](Vec3 at) { GlassExplosionWork(at); });
}

}  // namespace trubelix
