// Virtual camera rigs: follow with damping, look-at, activation order.
#include "platform/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/core/World.h"

namespace platform {

// Moves a rig towards its follow target and turns it towards its look-at target, closing a
// fraction of the remaining gap per update. Attaching, enabling or activating a rig gives it a
// fresh stamp, which settles ties between equal priorities. Enabling and activating also request a
// snap, so the rig doesn't glide in from an old pose.
float DampFraction(float seconds, float dt) {
  // Tested before dt, so a rigid rig keeps up even when dt is 0.
  if (seconds <= 0) return 1.0f;
  if (dt <= 0) return 0.0f;
  constexpr float kLn100 = 4.605170186f;  // 99% of the gap is covered in `seconds`
  // The result doesn't depend on frame rate: with seconds = 1, one step of 0.5 covers 90%, and a
  // second leaves 10% of 10%, the same 1% as a single step of 1.
  return 1.0f - std::exp(-kLn100 * dt / seconds);
}

void VirtualCamera::SetFollow(Transform* t) {
  follow_ = t ? Handle<GameObject>(&t->gameObject()) : Handle<GameObject>();
}
Transform* VirtualCamera::follow() const {
  GameObject* o = follow_.get();
  return o ? &o->transform() : nullptr;
}
void VirtualCamera::SetLookAt(Transform* t) {
  lookAt_ = t ? Handle<GameObject>(&t->gameObject()) : Handle<GameObject>();
}
Transform* VirtualCamera::lookAt() const {
  GameObject* o = lookAt_.get();
  return o ? &o->transform() : nullptr;
}

void VirtualCamera::OnAttached() {
  activationStamp_ = world().NextStamp();
  world().Get<CameraBrain>();
}
void VirtualCamera::OnEnabledChanged() {
  if (isActiveAndEnabled()) {
    activationStamp_ = world().NextStamp();
    snap_ = true;
  }
}
void VirtualCamera::OnActiveChanged() {
  if (isActiveAndEnabled()) {
    activationStamp_ = world().NextStamp();
    snap_ = true;
  }
}

bool VirtualCamera::isLive() const {
  const CameraBrain* brain = world().Find<CameraBrain>();
  return brain && brain->liveCamera() == this;
}

void VirtualCamera::UpdateRig(float dt) {
  Transform& t = transform();
  if (Transform* f = follow()) {
    const Vec3 desired = f->position() + followOffset;
    Vec3 p = t.position();
    if (snap_) {
      p = desired;
    } else {
      for (int i = 0; i < 3; ++i) p[i] += (desired[i] - p[i]) * DampFraction(damping[i], dt);
    }
    t.SetPosition(p);
  }
  if (Transform* l = lookAt()) {
    // Uses the position just set above, so the rig aims from where it now stands.
    const Vec3 dir = l->position() + lookAtOffset - t.position();
    // A target at the rig's own position gives no direction, so the rotation stays.
    if (glm::length(dir) > 1e-6f) {
      const Quat want = LookRotation(dir);
      if (snap_ || lookAtDamping <= 0)
        t.SetRotation(want);
      else
        t.SetRotation(glm::slerp(t.rotation(), want, DampFraction(lookAtDamping, dt)));
    }
  }
  // Cleared even without targets, so one set later is approached with damping unless SnapToTargets
  // is called.
  snap_ = false;
}

}  // namespace platform
