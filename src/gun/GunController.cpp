// GunController: the gun start, the per-frame firing control with its rate gates, the recoil of
// presses and of the opening shot, slow motion, wall hops, contact cues, the fall check, and the shot
// pattern of every model (read from GunTables.h).
#include "gun/GunController.h"

#include <string>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/Tags.h"
#include "game/Vibration.h"
#include "gun/GunTables.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/input/Pointer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/EventSystem.h"
#include "projectiles/ArrowController.h"
#include "projectiles/BulletController.h"
#include "rivals/RivalController.h"

namespace trubelix {

using platform::Vec3;

namespace {

void PlayCue(std::string_view name) {
  if (auto* audio = AudioManager::instance.get()) audio->Play(name);
}

// The fixed step shrinks with the time scale but not in proportion: 0.2 / 0.005 gives 40 physics
// steps per real second, against 1 / 0.01 = 100 at normal speed.
void EnterSlowMotion() {
  platform::Time::SetTimeScale(kSlowTimeScale);
  platform::Time::SetFixedDeltaTime(kSlowFixedStep);
}

}  // namespace

// ---- gun start ----------------------------------------------------------------------------------

void GunController::Start() {
  GunModel = GameManager::SelectedGunID;
  rb = GetComponent<platform::Rigidbody>();
  canShootEffect = true;
  if (IsGunModel(GunModel)) {
    const GunMotion& m = kGunMotion[size_t(GunModel)];
    shotsfx = std::string(m.shotsfx);
    if (rb) rb->AddTorque(m.spin * transform().right());
  }
  // Time settings are global rather than part of the gun, so a start after a level left in slow
  // motion has to restore them here.
  platform::Time::SetTimeScale(kNormalTimeScale);
  platform::Time::SetFixedDeltaTime(kNormalFixedStep);
  const int rate = GameManager::BulletRate;
  // With the SMG, level 10 gives 0.055 - 0.003 = 0.052 s; from level 34 on the result would drop
  // under 0.045, so the floor applies.
  SMGDoRateShoot = AutoInterval(kSmgRate, rate);
  M4DoRateShoot = AutoInterval(kM4Rate, rate);
  Bow3DoRateShoot = AutoInterval(kBow3Rate, rate);
  BulletSpeed = kBaseBulletSpeed + kBulletSpeedPerLevel * float(GameManager::BulletSpeed);
}

// ---- frame step ---------------------------------------------------------------------------------

void GunController::LateUpdate() {
  // shoot runs before ShootEffect because its rate gate samples the recoil power that the kick
  // then multiplies by.
  shoot();
  ShootEffect();
  if (transform().position().y < kFallHeight) {
    GameManager::GameIsEnd = true;
    if (auto* gm = platform::FindObjectOfType<GameManager>()) gm->DoLoseGame();
  }
  // A release re-arms the kick and opens the rate gate. A pistol shot at t = 12 sets CanShoot to
  // 72; letting go clears it, so a new press at 12.4 fires.
  if (platform::Pointer().released) {
    canShootEffect = true;
    CanShoot = 0;
  }
}

// Indexes the table unchecked, so call it only after RateGate has returned true. For single-shot
// models it returns the DoRateShoot that RateGate has just set.
float GunController::IntervalAfterShot() const {
  switch (kGunMotion[size_t(GunModel)].interval) {
    case FireInterval::Smg: return SMGDoRateShoot;
    case FireInterval::M4: return M4DoRateShoot;
    case FireInterval::Bow3: return Bow3DoRateShoot;
    case FireInterval::SingleShot: break;
  }
  return DoRateShoot;
}

bool GunController::RateGate() {
  // Force acts over one fixed step, and the slow step is half as long, so doubling the power keeps
  // the velocity change equal: 2 * 0.005 = 1 * 0.01. Sampled before Fire, so slow motion started
  // by this shot leaves its own recoil power alone.
  inTimeScaleChangePower = platform::Time::timeScale() == kNormalTimeScale ? 1.0f : kSlowRecoilPower;
  // This refusal keeps the table lookups in Fire and IntervalAfterShot within range.
  if (!IsGunModel(GunModel)) return false;
  if (kGunMotion[size_t(GunModel)].interval == FireInterval::SingleShot) DoRateShoot = kSingleShotInterval;
  return platform::Time::time() > CanShoot;
}

void GunController::shoot() {
  if (GameManager::GameIsEnd || !platform::Pointer().held || IsPointerOverUIObject()) return;
  if (!RateGate()) return;
  Fire(false);
  // Counted from the actual shot in game time: an M4 at level 0 firing at 5.00 waits until after
  // 5.14, which in slow motion lasts 0.7 real seconds.
  CanShoot = platform::Time::time() + IntervalAfterShot();
}

// Advances the same CanShoot as ordinary shots, so a pointer still held adds no second shot until
// the interval passes or the pointer is released.
void GunController::ShootInStart() {
  if (!RateGate()) return;
  Fire(true);
  CanShoot = platform::Time::time() + IntervalAfterShot();
}

// ---- recoil -------------------------------------------------------------------------------------

void GunController::FaceSign() { rotaion = glm::dot(transform().forward(), platform::kForward) < 0 ? -1 : 1; }

// canShootEffect falls on the first kick and rises again on release, so an automatic gun firing
// many shots in one press is kicked once. A press over the UI returns before using it up.
void GunController::ShootEffect() {
  if (GameManager::GameIsEnd || !platform::Pointer().held || !canShootEffect || IsPointerOverUIObject()) return;
  canShootEffect = false;
  FaceSign();
  if (!rb) return;
  // Earlier motion is dropped first, so the kick has the same strength however fast the gun was
  // moving.
  rb->SetVelocity(Vec3(0));
  if (!IsGunModel(GunModel)) return;
  const GunMotion& m = kGunMotion[size_t(GunModel)];
  const float h = transform().position().y;
  const float p = inTimeScaleChangePower;
  // The height term lifts below 2 and pushes down above it: +30 at height 1, -90 at height 5. A
  // pistol at normal speed facing straight along +z gets 100 - 450 = -350 on z.
  rb->AddForce(Vec3(0, kHeightPull * (kHoldHeight - h), kForwardPush) + p * m.kick * transform().forward());
  // rotaion is -1 when the gun faces back along the course, turning the pistol's -60 into +60.
  rb->AddTorque(p * float(rotaion) * m.twist * transform().right());
}

// Clearing canShootEffect stops ShootEffect from adding a second kick while the same press is
// held.
void GunController::ShootEffectInStart() {
  canShootEffect = false;
  FaceSign();
  if (!rb || !IsGunModel(GunModel)) return;
  const GunMotion& m = kGunMotion[size_t(GunModel)];
  const float p = inTimeScaleChangePower;
  // At height 10 or above the gun keeps its velocity and gets the torque alone. Below it, a fixed
  // lift replaces the height pull of ordinary presses.
  if (transform().position().y < kOpeningKickBelow) {
    rb->SetVelocity(Vec3(0));
    rb->AddForce(Vec3(0, m.openLift, kForwardPush) + p * m.openKick * transform().forward());
  }
  rb->AddTorque(p * float(rotaion) * m.openTwist * transform().right());
}

// ---- slow motion, cues --------------------------------------------------------------------------

void GunController::SpeedBack() {
  platform::Time::SetTimeScale(kNormalTimeScale);
  platform::Time::SetFixedDeltaTime(kNormalFixedStep);
}

void GunController::shotgunReload() { PlayCue("shotgunReload"); }
void GunController::grenadeLuncherReload() { PlayCue("grenadeLuncherReload"); }

bool GunController::IsPointerOverUIObject() { return platform::IsPointerOverControl(); }

// ---- contacts -----------------------------------------------------------------------------------

void GunController::OnCollisionEnter(const platform::Collision& collision) {
  // The struck collider's own object, as the projectiles read it (not the body's object): a tagged
  // child of a compound body answers for itself.
  const platform::GameObject* other = collision.collider ? &collision.collider->gameObject() : nullptr;
  const bool fence = other && other->CompareTag(tags::kFence);
  if (glm::length(collision.relativeVelocity) > kContactCueSpeed) PlayCue(fence ? "fence" : "gunCollision");
  if (other && other->CompareTag(tags::kWall) && platform::Time::time() > CanJumpInCollideWall) {
    // The hop keeps the speed along z, drops the sideways part and replaces the vertical one.
    // After a hop at t = 8.0 the next needs a contact later than 8.5.
    if (rb) rb->SetVelocity(Vec3(0, kWallHopUpSpeed, rb->velocity().z));
    CanJumpInCollideWall = platform::Time::time() + DoRateJumpInCollideWall;
  }
}

// ---- shot patterns ------------------------------------------------------------------------------

void GunController::Fire(bool opening) {
  // The index is unchecked here; both callers pass RateGate first.
  const ShotPattern& pattern = kShotPatterns[size_t(GunModel)];
  const bool arrows = GunModel > kLastBulletModel;

  // The shot signal: smoke, vibration, the kick animation, the cue, the reload cue.
  if (pattern.smoke)
    if (auto* smoke = GunSmoke.get()) smoke->Play();
  Vibration::Vibrate(kShotVibrationMs);
  if (auto* animator = GetComponent<platform::Animator>()) animator->SetTrigger("run");
  if (!arrows)
    PlayCue(shotsfx);
  else if (!opening)
    PlayCue(kArrowCue);
  else
    PlayCue(std::string(kArrowCue) + std::to_string(platform::Random::Range(1, 3)));
  switch (pattern.reload) {
    case ReloadCue::Shotgun:
      // Cancelling first restarts the delay: shots at 1.0 and 1.2 give one cue, at 1.5.
      CancelInvoke(&GunController::shotgunReload);
      Invoke(&GunController::shotgunReload, kReloadCueDelay);
      break;
    case ReloadCue::GrenadeLauncher:
      CancelInvoke(&GunController::grenadeLuncherReload);
      Invoke(&GunController::grenadeLuncherReload, kReloadCueDelay);
      break;
    case ReloadCue::None: break;
  }

  platform::GameObject* muzzle = ShootPoint.get();
  // The smoke, vibration and cues have already played by now, so a gun without a template or
  // muzzle still signals its shot.
  if (!Bullet || !muzzle) return;
  const Vec3 gunForward = transform().forward();
  for (int i = 0; i < pattern.count; ++i) {
    platform::GameObject& p = platform::Instantiate(
        *Bullet, muzzle->transform().position() + pattern.offsets[size_t(i)], muzzle->transform().rotation());
    bullet = &p;
    platform::Transform& t = p.transform();
    t.SetLocalScale(t.localScale() * pattern.scale);
    // The first pellet flies straight; the shotgun's other seven turn by -20 to 19 degrees on each
    // axis.
    if (pattern.spread && i > 0) {
      // Two separate statements fix the order of the draws, which function arguments would leave
      // unspecified.
      const int a = platform::Random::Range(kSpreadMin, kSpreadMaxExclusive);
      const int b = platform::Random::Range(kSpreadMin, kSpreadMaxExclusive);
      t.Rotate(Vec3(float(a), float(b), 0), platform::Space::Self);
    }
    if (auto* body = p.GetComponent<platform::Rigidbody>()) {
      if (pattern.gravityOnShot && !opening) body->SetUseGravity(true);
      if (!opening) {
        // Uses the projectile's own forward after the spread turn, so every pellet leaves in its
        // own direction.
        body->SetVelocity(t.forward() * BulletSpeed);
      } else {
        const Vec3 dir = pattern.openingPush == OpeningPush::GunForward ? gunForward : t.forward();
        body->AddForce(dir * pattern.openingForce);
      }
    }
    // Cast after the turn, so the ray follows this projectile's path; any single pellet can
    // trigger slow motion.
    ShootRay(p);
    platform::Destroy(p, pattern.lifetime);
  }
}

void GunController::ShootRay(platform::GameObject& projectile) {
  const platform::Transform& t = projectile.transform();
  myHit = platform::RaycastHit{};
  const bool found = platform::Physics::Raycast(t.position(), t.forward(), myHit, kAimRayLength);
  if (!found || IsPointerOverUIObject()) return;
  platform::GameObject* hit = myHit.gameObject();
  if (!hit) return;
  if (BeginsWithX(hit->tag())) {
    SlowMotion();
    if (GameManager::SelectedGunID > kLastBulletModel) {
      if (auto* arrow = projectile.GetComponent<ArrowController>()) arrow->CanX = true;
    } else if (auto* b = projectile.GetComponent<BulletController>()) {
      b->CanX = true;
    }
  }
  // Ragdoll parts carry the layer while the controller is looked up on their root. A rival already
  // killed triggers nothing.
  if (hit->layer() == layers::kRivalBody) {
    const auto* rival = hit->root().GetComponent<RivalController>();
    if (rival && !rival->killed) SlowMotion();
  }
}

// At scale 0.2 the 0.2 game seconds last about one real second. Pending calls are not cancelled,
// so triggers at 3.0 and 3.1 return to normal speed at 3.2, and the second call at 3.3 repeats the
// same values.
void GunController::SlowMotion() {
  EnterSlowMotion();
  Invoke(&GunController::SpeedBack, kSlowMotionLength);
}

}  // namespace trubelix
