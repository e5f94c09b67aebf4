// CameraBrain: picks the live virtual camera and drives the real camera, blending between rigs.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace platform {

class Camera;
class VirtualCamera;

/// A module (World::Get<CameraBrain>(), created by the first VirtualCamera). After LateUpdate each
/// frame (Module::OnLateFrame) it updates every active rig, picks the live one (highest priority;
/// ties: most recently activated) and sets the main Camera's position, rotation and field of view
/// from it. When the live rig changes, the camera blends from where it was to the new rig over
/// `blendTime` seconds with an ease in-out curve (the first rig ever is a cut). With no live rig the
/// camera is left alone. Game dt drives rigs and blends unless `useUnscaledTime`.
class CameraBrain : public Module {
 public:
  explicit CameraBrain(World& world) : world_(world) {}
  void OnLateFrame(float dt) override;

  float blendTime = 1.0f;
  bool useUnscaledTime = false;

  /// The rig shown now (or being blended to), or nullptr.
  VirtualCamera* liveCamera() const { return live_.get(); }
  bool isBlending() const { return blending_; }
  /// 0..1 through the current blend (1 when not blending).
  float blendProgress() const;
  /// Ends any blend: the camera jumps to the live rig at the next update.
  void Cut() { blending_ = false; }

  /// The ease in-out curve used for blends (0 -> 0, 1 -> 1, flat at both ends).
  static float EaseInOut(float t);

 private:
  World& world_;
  std::vector<VirtualCamera*> rigs_;  // this frame's, reused
  Handle<VirtualCamera> live_;
  Handle<Camera> lastCamera_;
  bool hadLive_ = false;
  bool blending_ = false;
  float blendElapsed_ = 0;
  Vec3 fromPosition_{0};
  Quat fromRotation_{1, 0, 0, 0};
  float fromFov_ = 60;
};

}  // namespace platform
