// Tween clip builders.
#include "platform/anim/Tween.h"

#include <memory>

namespace platform {

// Builds ready-made clips by writing keys (path, property, time in seconds, value, ease) into a
// new AnimationClip. Most builders key a start value at time 0 and an end value at the full
// duration, with the ease given on the later key. PunchScale only fills in the arguments of Punch,
// while PoseLoop and HoldPose key the rotation of several bones, each under its own path.
ClipPtr Tween::PopIn(float duration, const std::string& path) {
  auto c = std::make_shared<AnimationClip>("PopIn");
  c->Key(path, AnimProperty::LocalScale, 0, Vec3(0))
      .Key(path, AnimProperty::LocalScale, duration, Vec3(1), Ease::OutBack);
  return c;
}

ClipPtr Tween::PopOut(float duration, const std::string& path) {
  auto c = std::make_shared<AnimationClip>("PopOut");
  c->Key(path, AnimProperty::LocalScale, 0, Vec3(1))
      .Key(path, AnimProperty::LocalScale, duration, Vec3(0), Ease::InBack);
  return c;
}

ClipPtr Tween::Slide(Vec3 from, Vec3 to, float duration, Ease ease, const std::string& path) {
  auto c = std::make_shared<AnimationClip>("Slide");
  c->Key(path, AnimProperty::LocalPosition, 0, from).Key(path, AnimProperty::LocalPosition, duration, to, ease);
  return c;
}

ClipPtr Tween::FadeIn(float duration, const std::string& path) {
  auto c = std::make_shared<AnimationClip>("FadeIn");
  c->Key(path, AnimProperty::Alpha, 0, 0.0f).Key(path, AnimProperty::Alpha, duration, 1.0f, Ease::OutQuad);
  return c;
}

ClipPtr Tween::FadeOut(float duration, const std::string& path, bool deactivate) {
  auto c = std::make_shared<AnimationClip>("FadeOut");
  c->Key(path, AnimProperty::Alpha, 0, 1.0f).Key(path, AnimProperty::Alpha, duration, 0.0f, Ease::InQuad);
  // The inactive key sits at the same time as the last alpha key, so the target stays active while
  // it fades.
  if (deactivate) c->Key(path, AnimProperty::Active, 0, 1.0f).Key(path, AnimProperty::Active, duration, 0.0f);
  return c;
}

ClipPtr Tween::Punch(AnimProperty property, Vec3 rest, Vec3 peak, float duration, const std::string& path) {
  auto c = std::make_shared<AnimationClip>("Punch");
  // With a duration of 0.15 the peak comes at 0.03 s and the other 0.12 s ease back to rest.
  c->Key(path, property, 0, rest)
      .Key(path, property, duration * 0.2f, peak, Ease::OutQuad)
      .Key(path, property, duration, rest, Ease::InOutQuad);
  return c;
}

ClipPtr Tween::PunchScale(float amount, float duration, const std::string& path) {
  // An amount of 0.2 peaks at 1.2 on each axis. The clip starts and ends at scale 1, whatever
  // scale the target had before.
  return Punch(AnimProperty::LocalScale, Vec3(1), Vec3(1 + amount), duration, path);
}

ClipPtr Tween::RiseAndFade(float height, float duration, const std::string& path) {
  auto c = std::make_shared<AnimationClip>("RiseAndFade");
  // For a duration of 1 s the scale grows from 0.3 to 1 by 0.2 s and the rise takes the whole
  // second. Alpha has a second key of 1 at 0.5 s to hold it opaque; without that key the fade
  // would begin at once.
  c->Key(path, AnimProperty::LocalScale, 0, Vec3(0.3f))
      .Key(path, AnimProperty::LocalScale, duration * 0.2f, Vec3(1), Ease::OutBack)
      .Key(path, AnimProperty::LocalPosition, 0, Vec3(0))
      .Key(path, AnimProperty::LocalPosition, duration, Vec3(0, height, 0), Ease::OutCubic)
      .Key(path, AnimProperty::Alpha, 0, 1.0f)
      .Key(path, AnimProperty::Alpha, duration * 0.5f, 1.0f)
      .Key(path, AnimProperty::Alpha, duration, 0.0f, Ease::InQuad);
  return c;
}

ClipPtr Tween::PoseLoop(std::string name, const std::vector<Pose>& poses, float period, Ease ease) {
  auto c = std::make_shared<AnimationClip>(std::move(name), true);
  // Returns before the division by the pose count; the clip has no keys.
  if (poses.empty()) return c;
  const float step = period / float(poses.size());
  // Runs one step past the last pose, and the modulo wraps that step to pose 0, so the loop closes
  // without a jump. Four poses over 2 s get keys at 0, 0.5, 1, 1.5 and 2 s, the last repeating the
  // first pose.
  for (size_t i = 0; i <= poses.size(); ++i)
    for (const BonePose& b : poses[i % poses.size()])
      c->Key(b.path, AnimProperty::LocalRotation, step * float(i), b.euler, i == 0 ? Ease::Linear : ease);
  // Sets the length to the exact period, even if rounding moves the last key slightly or the poses
  // list no bones and so add no keys.
  c->duration = period;
  return c;
}

ClipPtr Tween::HoldPose(std::string name, const Pose& pose) {
  auto c = std::make_shared<AnimationClip>(std::move(name));
  for (const BonePose& b : pose) c->Key(b.path, AnimProperty::LocalRotation, 0, b.euler);
  return c;
}

}  // namespace platform
