// GunView: the play rig closes in when something hides the gun.
#include "content/camera/GunView.h"

#include <algorithm>
#include <cmath>

#include "content/guns/Guns.h"
#include "game/GameManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace trubelix::content {

using platform::Vec3;

std::optional<float> FirstOccluder(Vec3 from, Vec3 to, platform::GameObject* ignore) {
  const Vec3 line = to - from;
  const float length = glm::length(line);
  if (length <= 1e-4f) return std::nullopt;
  for (const platform::RaycastHit& hit : platform::Physics::RaycastAll(from, line / length, length)) {
    platform::GameObject* object = hit.gameObject();
    if (!object || !hit.collider || hit.collider->isTrigger()) continue;
    if (object->layer() == kProjectileLayer) continue;
    if (ignore && &object->root() == &ignore->root()) continue;
    return hit.distance;
  }
  return std::nullopt;
}

void ShakeOnSpawn::Start() { GunView::Shake(world(), strength, transform().position()); }

void GunView::Shake(platform::World& world, float strength, Vec3 where) {
  if (!GameManager::Vibrate) return;
  for (GunView* view : world.FindObjectsOfType<GunView>()) {
    float near = 1;
    if (view->rig && view->rig->follow())
      near = std::clamp(1.25f - glm::length(where - view->rig->follow()->position()) / 16.0f, 0.15f, 1.0f);
    view->trauma_ = std::min(1.0f, view->trauma_ + strength * near);
  }
}

void GunView::Start() {
  baseRotation_ = transform().rotation();
  if (!rig) rig = GetComponent<platform::VirtualCamera>();
  if (!rig) return;
  baseOffset_ = rig->followOffset;
  baseDamping_ = rig->damping;
}

void GunView::LateUpdate() {
  if (!rig) return;
  platform::Transform* target = rig->follow();
  if (!target) return;
  const Vec3 gun = target->position();
  const float full = glm::length(baseOffset_);
  float wanted = 1;
  // From the gun outwards: the obstacle nearest the gun decides how close the rig must come.
  if (const auto d = FirstOccluder(gun, gun + baseOffset_, &target->gameObject()))
    wanted = std::clamp((*d - clearance) / full, minShare, 1.0f);
  const float dt = world().time().unscaledDeltaTime;
  if (wanted < share_) {
    share_ = wanted;  // at once: the gun must not stay hidden
    rig->damping = Vec3(0.12f);
  } else {
    share_ = std::min(wanted, share_ + dt / easeOutSeconds);
    if (share_ >= 1) rig->damping = baseDamping_;
  }
  rig->followOffset = baseOffset_ * share_;

  // The shake: a small turn that follows smooth noise and dies away; its square keeps small
  // shakes gentle. Real time, so slow motion does not freeze it.
  trauma_ = std::max(0.0f, trauma_ - shakeDecay * dt);
  shakeTime_ += dt;
  const float amount = maxShakeDegrees * trauma_ * trauma_;
  const float t = shakeTime_ * 31.0f;
  const Vec3 turn(std::sin(t) * 0.7f + std::sin(t * 2.3f + 1.0f) * 0.3f, std::sin(t * 1.7f + 2.0f),
                  std::sin(t * 1.3f + 4.0f) * 0.5f);
  transform().SetRotation(baseRotation_ * platform::Euler(turn.x * amount, turn.y * amount, turn.z * amount));
}

}  // namespace trubelix::content
