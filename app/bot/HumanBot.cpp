// The "human" bot profile: decisions from the screen picture, late and with misjudged angles.
#include "app/bot/HumanBot.h"

#include <algorithm>
#include <cmath>

#include "game/Tags.h"
#include "gun/GunController.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "rivals/RivalController.h"

namespace trubelix::bot {

using platform::Vec2;
using platform::Vec3;

namespace {

constexpr float kPi = 3.14159265f;
// A person aims a travel press this close to "back and down", and a shot this close to a target.
constexpr float kTravelWindow = 30 * kPi / 180;
constexpr float kTargetWindow = 7 * kPi / 180;
// Reaches, heights and gaps as the exact profile has them: a rival only close by and from above
// its head height, a block from close enough to qualify, travel presses not closer than 0.3 s.
constexpr float kRivalReach = 9.0f;
constexpr float kRivalShotMinHeight = 1.2f;
constexpr float kBlockReach = 9.0f;
constexpr float kBlockHeight = 0.8f;
constexpr float kBlockHalfDepth = 1.5f;
constexpr float kBlockEdgeMargin = 3 * kPi / 180;
constexpr double kTravelGap = 0.3;
constexpr float kLowHeight = 0.3f;
// A gun slower than this (units/s, rad/s) lies still on the course: any press kicks it up.
constexpr float kRestingSpeed = 0.3f;
constexpr float kRestingSpin = 0.5f;
constexpr int kMaxShotsPerRival = 2;
// How long one judgment of the angle lasts before the person looks again.
constexpr double kJudgmentSeconds = 0.4;

float AngleOf(Vec2 v) { return std::atan2(v.y, v.x); }
float AngleGap(float a, float b) {
  float d = std::fmod(a - b, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d < -kPi) d += 2 * kPi;
  return std::fabs(d);
}

Vec3 TravelAim(float height) {
  const float back = std::clamp((height - 1.0f) * 0.5f, 0.15f, 1.2f);
  return glm::normalize(Vec3(0, -1.0f, -back));
}

}  // namespace

HumanPlayer::HumanPlayer(HumanProfile profile) : profile_(profile), rng_(profile.seed) {}

void HumanPlayer::Reset() {
  looks_.clear();
  lastPress_ = -1e9;
  rivalShots_.clear();
}

ScreenLook HumanPlayer::Look(platform::World& world, double now) const {
  ScreenLook look;
  look.time = now;
  GunController* gun = world.FindObjectOfType<GunController>();
  platform::Camera* camera = platform::Camera::main(world);
  if (!gun || !camera) return look;
  const Vec2 size = world.pointer().screenSize;
  const platform::Transform& body = gun->transform();
  const Vec3 pivot = body.position();
  const Vec3 eye = camera->WorldToScreenPoint(pivot, size);
  if (eye.z <= 0 || eye.x < 0 || eye.y < 0 || eye.x > size.x || eye.y > size.y) return look;
  look.seen = true;
  look.gun = Vec2(eye);
  look.height = pivot.y;
  // The barrel as drawn: from the pivot to a point a barrel's length along it.
  const Vec3 tip = camera->WorldToScreenPoint(pivot + body.forward() * 0.6f, size);
  const Vec2 barrel = Vec2(tip) - look.gun;
  look.readable = tip.z > 0 && glm::length(barrel) >= profile_.unreadablePixels;
  if (look.readable) look.barrelAngle = AngleOf(barrel);
  const Vec3 aim = camera->WorldToScreenPoint(pivot + TravelAim(pivot.y) * 0.6f, size);
  look.travelAim = Vec2(aim) - look.gun;
  for (RivalController* rival : world.FindObjectsOfType<RivalController>()) {
    if (rival->killed) continue;
    const Vec3 chest = rival->transform().position() + Vec3(0, 1.0f, 0);
    if (glm::length(chest - pivot) > kRivalReach) continue;
    const Vec3 p = camera->WorldToScreenPoint(chest, size);
    if (p.z <= 0) continue;
    look.rivals.push_back(Vec2(p));
    look.rivalObjects.push_back(platform::Handle<platform::GameObject>(&rival->gameObject()));
  }
  for (const MultiplierBlock& b : kMultiplierBlocks) {
    for (platform::GameObject* block : world.FindGameObjectsWithTag(b.tag)) {
      const Vec3 base = block->transform().position();
      const Vec3 middle(pivot.x, base.y + kBlockHeight / 2, base.z);
      if (base.z + kBlockHalfDepth < pivot.z || glm::length(middle - pivot) > kBlockReach) continue;
      const Vec3 m = camera->WorldToScreenPoint(middle, size);
      if (m.z <= 0) continue;
      const float mid = AngleOf(Vec2(m) - look.gun);
      float span = 0;
      for (float dy : {-kBlockHeight / 2, kBlockHeight / 2})
        for (float dz : {-kBlockHalfDepth, kBlockHalfDepth}) {
          const Vec3 c = camera->WorldToScreenPoint(middle + Vec3(0, dy, dz), size);
          if (c.z > 0) span = std::max(span, AngleGap(AngleOf(Vec2(c) - look.gun), mid));
        }
      // A person aims inside the edges, not at them.
      look.blocks.push_back({mid, std::max(span - kBlockEdgeMargin, kBlockEdgeMargin)});
    }
  }
  if (const auto* rb = gun->GetComponent<platform::Rigidbody>())
    look.resting = glm::length(rb->velocity()) < kRestingSpeed && glm::length(rb->angularVelocity()) < kRestingSpin;
  return look;
}

bool HumanPlayer::Frame(platform::World& world, double now) {
  ScreenLook look = Look(world, now);
  if (!looks_.empty()) {
    const ScreenLook& prev = looks_.back();
    const double dt = now - prev.time;
    if (dt > 0 && look.readable && prev.readable) {
      float d = std::fmod(look.barrelAngle - prev.barrelAngle, 2 * kPi);
      if (d > kPi) d -= 2 * kPi;
      if (d < -kPi) d += 2 * kPi;
      look.spin = float(d / dt);
    }
  }
  looks_.push_back(look);
  // The picture the person acts on is the one of `reactionSeconds` ago.
  while (looks_.size() > 2 && looks_[1].time <= now - profile_.reactionSeconds) looks_.pop_front();
  const ScreenLook& seen = looks_.front();
  if (seen.time > now - profile_.reactionSeconds) return false;
  return Decide(seen, now);
}

bool HumanPlayer::Decide(const ScreenLook& seen, double now) {
  if (!seen.seen || now - lastPress_ < profile_.minPressGap) return false;
  if (now - errorDrawn_ >= kJudgmentSeconds) {
    std::uniform_real_distribution<float> err(-profile_.angleErrorDegrees, profile_.angleErrorDegrees);
    error_ = err(rng_) * kPi / 180;
    errorDrawn_ = now;
  }
  bool press = false;
  if (seen.readable) {
    // The person leads the spin seen: where the barrel will be when the press lands.
    const float lead = seen.spin * float(now - seen.time);
    const float judged = seen.barrelAngle + lead + error_;
    // Blocks are shot from above: from below their front the shot kicks the gun into the floor.
    if (seen.height > kBlockHeight + 0.3f)
      for (const auto& [mid, half] : seen.blocks) press = press || AngleGap(judged, mid) < half;
    if (!press && seen.height > kRivalShotMinHeight)
      for (size_t i = 0; i < seen.rivals.size() && !press; ++i) {
        if (AngleGap(judged, AngleOf(seen.rivals[i] - seen.gun)) >= kTargetWindow) continue;
        const auto& who = seen.rivalObjects[i];
        auto it = std::find_if(rivalShots_.begin(), rivalShots_.end(), [&](const auto& e) { return e.first == who; });
        if (it == rivalShots_.end()) it = rivalShots_.insert(rivalShots_.end(), {who, 0});
        press = it->second < kMaxShotsPerRival;
        if (press) ++it->second;
      }
    if (!press && now - lastPress_ >= kTravelGap && glm::length(seen.travelAim) > 0)
      press = AngleGap(judged, AngleOf(seen.travelAim)) < kTravelWindow;
    // Low over the course: any barrel pointing down the screen will do.
    if (!press && seen.height < kLowHeight) press = std::sin(judged) > 0.5f;
  }
  if (!press && now - lastPress_ >= kTravelGap) press = seen.resting;
  if (press) {
    lastPress_ = now;
    errorDrawn_ = -1e9;  // the next press is judged afresh
  }
  return press;
}

}  // namespace trubelix::bot
