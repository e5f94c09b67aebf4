// Animation clips: keyframed tracks of transform, active flag and control colour/alpha values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;

/// Shape of the motion from one key to the next.
enum class Ease {
  Linear,
  Step,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  OutElastic
};

/// `t` (0..1) through the easing curve; Back and Elastic overshoot 1 on the way.
float EaseValue(Ease ease, float t);

/// What a track drives on its target object.
enum class AnimProperty {
  LocalPosition,  // xyz; on a control, an offset in reference pixels (see UIRect)
  LocalScale,     // xyz
  LocalRotation,  // Euler degrees xyz, interpolated per angle (so 0 -> 360 is a full turn)
  Active,         // x > 0.5 = active; always steps
  Color,          // rgba of the target's Image/Text (every Graphic on it)
  Alpha,          // x: the target's CanvasGroup alpha if it has one, else its Graphics' colour alpha
};

/// One key. `ease` shapes the segment that arrives at this key.
struct AnimKey {
  float time = 0;  // seconds from the clip's start
  Vec4 value{0, 0, 0, 0};
  Ease ease = Ease::Linear;
};

/// Keys of one property of one object. `path` names the target from the animator's object:
/// "" = the object itself, "A/B" = child A's child B; a segment that is not a direct child is
/// searched for among all descendants (so "Head" finds a bone at any depth).
struct AnimTrack {
  std::string path;
  AnimProperty property = AnimProperty::LocalPosition;
  std::vector<AnimKey> keys;  // sorted by time

  /// The value at `time`: the first key's value before it, the last one's after it.
  Vec4 Sample(float time) const;
};

/// A clip: tracks over `length()` seconds, played once (holding its last pose) or looped.
/// Built by content and shared, immutable, between animators.
struct AnimationClip {
  std::string name;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  /// > 0 overrides the length taken from the last key.
  float duration = 0;

  AnimationClip() = default;
  explicit AnimationClip(std::string clipName, bool looping = false) : name(std::move(clipName)), loop(looping) {}

  /// Adds a key (creating the track of that path and property if needed), keeping keys sorted.
  AnimationClip& Key(const std::string& path, AnimProperty property, float time, Vec4 value, Ease ease = Ease::Linear);
  AnimationClip& Key(const std::string& path, AnimProperty property, float time, Vec3 value, Ease ease = Ease::Linear) {
    return Key(path, property, time, Vec4(value, 0), ease);
  }
  AnimationClip& Key(const std::string& path, AnimProperty property, float time, float value,
                     Ease ease = Ease::Linear) {
    return Key(path, property, time, Vec4(value, 0, 0, 0), ease);
  }

  /// Seconds: `duration` when set, else the time of the latest key.
  float length() const;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

/// Finds a track's target under `root` by the path rules above (inactive objects included).
GameObject* ResolveAnimPath(GameObject& root, const std::string& path);

}  // namespace platform
