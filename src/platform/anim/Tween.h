// Tween builders: ready-made clips for controls and props (pop, slide, fade, punch) and pose loops.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace platform {

/// One bone's local rotation (Euler degrees) in a pose; `path` as in AnimTrack.
struct BonePose {
  std::string path;
  Vec3 euler{0, 0, 0};
};
using Pose = std::vector<BonePose>;

/// Clip builders. Every clip targets `path` under the animator ("" = its own object); durations
/// are in seconds.
struct Tween {
  /// Scale 0 -> 1 with a small overshoot.
  static ClipPtr PopIn(float duration = 0.3f, const std::string& path = "");
  /// Scale 1 -> 0.
  static ClipPtr PopOut(float duration = 0.2f, const std::string& path = "");
  /// Local position from -> to (on a control: reference pixels, added to its anchored position).
  static ClipPtr Slide(Vec3 from, Vec3 to, float duration = 0.35f, Ease ease = Ease::OutCubic,
                       const std::string& path = "");
  /// Alpha 0 -> 1.
  static ClipPtr FadeIn(float duration = 0.25f, const std::string& path = "");
  /// Alpha 1 -> 0; with deactivate, the target also turns inactive at the end.
  static ClipPtr FadeOut(float duration = 0.25f, const std::string& path = "", bool deactivate = false);
  /// A kick: `property` goes from rest to peak in the first fifth of the time, then eases back.
  static ClipPtr Punch(AnimProperty property, Vec3 rest, Vec3 peak, float duration = 0.15f,
                       const std::string& path = "");
  /// Scale punch: 1 -> 1 + amount -> 1.
  static ClipPtr PunchScale(float amount = 0.2f, float duration = 0.15f, const std::string& path = "");
  /// Reward pop-up: pops in, rises `height` (local y) and fades out over `duration`.
  static ClipPtr RiseAndFade(float height = 150, float duration = 1.0f, const std::string& path = "");
  /// A looping clip through the poses, evenly spaced over `period` and back to the first one.
  static ClipPtr PoseLoop(std::string name, const std::vector<Pose>& poses, float period, Ease ease = Ease::InOutQuad);
  /// A clip that holds one pose.
  static ClipPtr HoldPose(std::string name, const Pose& pose);
};

}  // namespace platform
