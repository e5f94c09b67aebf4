// The camera brain: live rig selection and blends.
#include "platform/camera/CameraBrain.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/ParticleSystem.h"

namespace platform {

// Each late frame moves all active rigs, chooses one, and writes its pose and field of view to the
// main camera. A change of rig records the camera's current state as the start of a blend, and
// later frames mix from there to the rig. The start is fixed while the rig's side is read anew, so
// a blend lands on a moving rig.
float CameraBrain::EaseInOut(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float CameraBrain::blendProgress() const {
  if (!blending_) return 1.0f;
  // Avoids a division by zero; the blend then completes in its first frame.
  if (blendTime <= 0) return 1.0f;
  const float t = blendElapsed_ / blendTime;
  return t >= 0.99999f ? 1.0f : std::clamp(t, 0.0f, 1.0f);  // summed frame times fall a hair short
}

void CameraBrain::OnLateFrame(float dt) {
  const float step = useUnscaledTime ? world_.time().unscaledDeltaTime : dt;
  std::vector<VirtualCamera*>& rigs = rigs_;
  rigs.clear();
  CollectActive(world_, rigs);
  for (VirtualCamera* r : rigs) r->UpdateRig(step);

  VirtualCamera* best = nullptr;
  for (VirtualCamera* r : rigs)
    if (!best || r->priority > best->priority ||
        (r->priority == best->priority && r->activationStamp() > best->activationStamp()))
      best = r;

  Camera* cam = Camera::main(world_);
  const bool sameCamera = cam && lastCamera_.get() == cam;
  if (best != live_.get()) {
    // Blend from where the camera is now, unless this is the first rig this camera shows.
    if (best && cam && sameCamera && hadLive_) {
      blending_ = true;
      blendElapsed_ = 0;
      // Taken from the camera, not the old rig, so a change in mid-blend continues without a jump.
      fromPosition_ = cam->transform().position();
      fromRotation_ = cam->transform().rotation();
      fromFov_ = cam->fieldOfView;
    } else {
      blending_ = false;
    }
    live_ = best;
  }
  if (!cam || !best) return;
  // The recorded start belongs to another camera, so a new main camera cuts straight to the rig.
  if (!sameCamera) blending_ = false;
  lastCamera_ = cam;
  hadLive_ = true;

  Vec3 pos = best->transform().position();
  Quat rot = best->transform().rotation();
  float fov = best->fieldOfView;
  if (blending_) {
    blendElapsed_ += step;
    const float t = blendProgress();
    // A quarter through, the weight is 0.0625 * 2.5 = 0.156, so a field of view going from 60 to
    // 40 stands at about 56.9.
    const float w = EaseInOut(t);
    pos = glm::mix(fromPosition_, pos, w);
    rot = glm::slerp(fromRotation_, rot, w);
    fov = fromFov_ + (fov - fromFov_) * w;
    if (t >= 1.0f) blending_ = false;
  }
  cam->transform().SetPositionAndRotation(pos, rot);
  cam->fieldOfView = fov;
}

}  // namespace platform
