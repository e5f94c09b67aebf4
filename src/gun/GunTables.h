// Per-model data of the ten guns: cue, spin, firing class, recoil kicks and twists, opening recoil,
// automatic fire rates and shot patterns. GunController reads each table in one place.
#pragma once

#include <array>
#include <string_view>

#include "platform/core/Math.h"

namespace trubelix {

/// Model numbers: 0 pistol, 1 shotgun, 2 SMG, 3 M4, 4 grenade launcher, 5 MP50, 6-9 crossbows 1-4.
inline constexpr int kGunModelCount = 10;
inline constexpr bool IsGunModel(int model) { return model >= 0 && model < kGunModelCount; }
/// Models above this one fire arrows; the others bullets.
inline constexpr int kLastBulletModel = 5;

/// Which interval gates the next shot after one was fired.
enum class FireInterval {
  SingleShot,  // DoRateShoot = 60: only the release lets the next press fire
  Smg,         // SMGDoRateShoot
  M4,          // M4DoRateShoot
  Bow3,        // Bow3DoRateShoot
};

/// Everything about a model that moves the gun. Forces and torques are in force mode (over one fixed
/// step), so with the 0.01 s step a value F changes the velocity by F / 100 / mass.
struct GunMotion {
  std::string_view shotsfx;  // shot cue (crossbows never play it)
  float spin;                // torque along the gun's right axis at the gun start
  FireInterval interval;
  float kick;       // K: backward push along the gun's forward axis, per press
  float twist;      // T: torque along the right axis, per press
  float openKick;   // K0: backward push of the opening shot
  float openLift;   // U: upward push of the opening shot
  float openTwist;  // T0: torque of the opening shot
};

// clang-format off
inline constexpr std::array<GunMotion, kGunModelCount> kGunMotion{{
    // shotsfx           spin interval                 kick  twist  K0    U   T0
    {"pistol",           8,  FireInterval::SingleShot, -450, -60,  -420, 20, -40},
    {"shotgun",          40, FireInterval::SingleShot, -500, -160, -470, 30, -120},
    {"smg",              30, FireInterval::Smg,        -450, -140, -480, 10, -100},
    {"m4",               40, FireInterval::M4,         -490, -160, -490, 40, -130},
    {"grenadeLuncher",   40, FireInterval::SingleShot, -520, -180, -490, 40, -210},
    {"mp50",             40, FireInterval::SingleShot, -490, -210, -490, 40, -210},
    {"mp50",             40, FireInterval::SingleShot, -490, -120, -490, 40, -210},
    {"mp50",             40, FireInterval::SingleShot, -490, -160, -490, 40, -210},
    {"mp50",             40, FireInterval::Bow3,       -490, -200, -490, 40, -210},
    {"mp50",             40, FireInterval::SingleShot, -500, -210, -490, 40, -210},
}};
// clang-format on

/// Interval of a single-shot model, set before each of its shots.
inline constexpr float kSingleShotInterval = 60.0f;

/// An automatic model's interval at rate-of-fire level R: max(base - 0.0003 * R, floor), in floats.
struct AutoRate {
  float base;
  float floor;
};
inline constexpr float kRatePerUpgradeLevel = 0.0003f;
inline constexpr AutoRate kSmgRate{0.055f, 0.045f};
inline constexpr AutoRate kM4Rate{0.14f, 0.06f};
inline constexpr AutoRate kBow3Rate{0.13f, 0.08f};
inline float AutoInterval(AutoRate rate, int level) {
  const float v = rate.base - kRatePerUpgradeLevel * float(level);
  return v > rate.floor ? v : rate.floor;
}

/// Launch speed of ordinary shots at bullet-speed level S: 10 + 0.05 * S (no upper limit).
inline constexpr float kBaseBulletSpeed = 10.0f;
inline constexpr float kBulletSpeedPerLevel = 0.05f;

// ---- the recoil of an ordinary press ------------------------------------------------------------
/// Force (0, kHeightPull * (kHoldHeight - h), kForwardPush) + p * K * forward.
inline constexpr float kHeightPull = 30.0f;
inline constexpr float kHoldHeight = 2.0f;
inline constexpr float kForwardPush = 100.0f;
/// The opening recoil zeroes the velocity and pushes only below this height.
inline constexpr float kOpeningKickBelow = 10.0f;
/// Below this height the level is lost (checked every frame).
inline constexpr float kFallHeight = -10.0f;

// ---- wall hops ----------------------------------------------------------------------------------
inline constexpr float kWallHopUpSpeed = 3.0f;
inline constexpr float kWallHopInterval = 0.5f;
/// Contacts faster than this (relative speed, strictly above) play a cue.
inline constexpr float kContactCueSpeed = 1.0f;

// ---- time scale ---------------------------------------------------------------------------------
inline constexpr float kNormalTimeScale = 1.0f;
inline constexpr float kNormalFixedStep = 0.01f;
inline constexpr float kSlowTimeScale = 0.2f;
inline constexpr float kSlowFixedStep = 0.005f;
/// Game seconds after a slow-motion trigger until its SpeedBack call.
inline constexpr float kSlowMotionLength = 0.2f;
/// Recoil multiplier while the time scale is not exactly 1.
inline constexpr float kSlowRecoilPower = 2.0f;

// ---- shot patterns ------------------------------------------------------------------------------
enum class ReloadCue { None, Shotgun, GrenadeLauncher };
/// Direction of the opening shot's push.
enum class OpeningPush { GunForward, ProjectileForward };

inline constexpr int kMaxProjectilesPerShot = 8;

struct ShotPattern {
  int count;
  /// Added to the muzzle position along the world axes, in spawn order (the rest stay zero).
  std::array<platform::Vec3, kMaxProjectilesPerShot> offsets;
  /// Multiplies the spawned projectile's local scale per axis.
  platform::Vec3 scale;
  bool smoke;          // play GunSmoke
  bool spread;         // projectiles after the first are turned by random whole degrees
  bool gravityOnShot;  // the ordinary shot switches the projectile's gravity on
  ReloadCue reload;    // cue 0.3 s after the last of quick shots
  float lifetime;      // game seconds until the projectile is destroyed
  OpeningPush openingPush;
  float openingForce;  // force-mode push of the opening shot
};

namespace detail {
inline constexpr std::array<platform::Vec3, kMaxProjectilesPerShot> kNoOffsets{};
inline constexpr std::array<platform::Vec3, kMaxProjectilesPerShot> kMp50Offsets{
    platform::Vec3(0, 0.1f, 0), platform::Vec3(0, -0.1f, 0), platform::Vec3(0.1f, 0, 0), platform::Vec3(-0.1f, 0, 0)};
}  // namespace detail

// clang-format off
inline const std::array<ShotPattern, kGunModelCount> kShotPatterns{{
    // count offsets                  scale             smoke spread grav   reload                     life opening                  force
    {1, detail::kNoOffsets,   {1, 1, 2},         true,  false, false, ReloadCue::None,            5,  OpeningPush::GunForward,        1000},
    {8, detail::kNoOffsets,   {2, 2, 2},         true,  true,  false, ReloadCue::Shotgun,         5,  OpeningPush::ProjectileForward, 1000},
    {1, detail::kNoOffsets,   {1, 1, 2},         true,  false, false, ReloadCue::None,            5,  OpeningPush::ProjectileForward, 1000},
    {1, detail::kNoOffsets,   {1, 1, 2.5f},      true,  false, false, ReloadCue::None,            5,  OpeningPush::ProjectileForward, 1000},
    {1, detail::kNoOffsets,   {2, 2, 4},         true,  false, true,  ReloadCue::GrenadeLauncher, 5,  OpeningPush::ProjectileForward, 1000},
    {4, detail::kMp50Offsets, {1, 1, 2},         true,  false, false, ReloadCue::None,            5,  OpeningPush::ProjectileForward, 1000},
    {1, detail::kNoOffsets,   {0.8f, 0.8f, 0.8f}, false, false, false, ReloadCue::None,           20, OpeningPush::GunForward,        2000},
    {1, detail::kNoOffsets,   {0.9f, 0.9f, 0.9f}, false, false, false, ReloadCue::None,           20, OpeningPush::GunForward,        2000},
    {1, detail::kNoOffsets,   {0.7f, 0.7f, 0.7f}, false, false, false, ReloadCue::None,           20, OpeningPush::ProjectileForward, 2000},
    {1, detail::kNoOffsets,   {1, 1, 1},         false, false, false, ReloadCue::None,            20, OpeningPush::GunForward,        2000},
}};
// clang-format on

/// Shotgun spread: whole degrees drawn from [kSpreadMin, kSpreadMaxExclusive) about the pellet's own
/// right axis, then its own up axis (Euler (a, b, 0) applied in the pellet's space).
inline constexpr int kSpreadMin = -20;
inline constexpr int kSpreadMaxExclusive = 20;

/// Shot signal and aim ray.
inline constexpr int kShotVibrationMs = 20;
inline constexpr float kReloadCueDelay = 0.3f;
inline constexpr float kAimRayLength = 10.0f;
/// The arrows' ordinary cue; the opening shot appends 1 or 2.
inline constexpr std::string_view kArrowCue = "arrow";

}  // namespace trubelix
