// GunView: the play rig closes in when something hides the gun.
#include "content/camera/GunView.h"

#include <algorithm>

#include "content/guns/Guns.h"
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

void GunView::Start() {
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
}

}  // namespace trubelix::content
