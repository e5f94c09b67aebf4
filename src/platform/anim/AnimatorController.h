// Animator controllers: small state machines of clips, switched by named triggers and clip ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace platform {

/// The `from` of a transition that may start in any state (also the target state itself, which
/// then restarts).
inline constexpr std::string_view kAnyState = "*";

/// A state plays one clip (or none: it leaves every property as it is) at `speed` × the
/// animator's speed.
struct AnimatorState {
  std::string name;
  ClipPtr clip;
  float speed = 1;
};

/// A change of state. With a trigger and no exit time it happens as soon as the trigger is set
/// (consuming it). With an exit time it happens once the state has played exitTime × its clip
/// length (1 = the clip's end; a state without a clip leaves at once), and, if it also names a
/// trigger, only while that trigger is set.
struct AnimatorTransition {
  std::string from;  // a state name or kAnyState
  std::string to;
  std::string trigger;  // may be empty for exit-time transitions
  bool hasExitTime = false;
  float exitTime = 1;
};

/// States and transitions, built by content and shared (immutable) between animators. The first
/// state is the default unless defaultState names another.
struct AnimatorController {
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;

  AnimatorController& AddState(std::string name, ClipPtr clip = nullptr, float speed = 1);
  /// from --trigger--> to; `from` may be kAnyState.
  AnimatorController& AddTransition(std::string from, std::string trigger, std::string to);
  /// from --(clip end)--> to.
  AnimatorController& AddExitTransition(std::string from, std::string to, float exitTime = 1);

  /// Index of the state, or -1.
  int FindState(std::string_view name) const;
  int DefaultStateIndex() const;
  /// True when some transition uses the trigger (other names are ignored by SetTrigger).
  bool UsesTrigger(std::string_view trigger) const;

  /// One entry of Triggered(): the trigger, the clip its state plays, and the state to go to when
  /// the clip ends (empty = stay, holding the clip's last pose).
  struct TriggeredClip {
    std::string trigger;
    ClipPtr clip;
    std::string then;
  };
  /// A controller with a default state "Idle" (playing `idle`, may be null) and one state per
  /// entry, named after its trigger, entered from any state when the trigger is set.
  /// E.g. Triggered({{"open", PopIn()}, {"close", PopOut()}}) or Triggered({{"run", kick, "Idle"}}).
  static std::shared_ptr<AnimatorController> Triggered(std::vector<TriggeredClip> entries, ClipPtr idle = nullptr);
  /// A controller of one state that plays `clip` (a looping idle pose, say).
  static std::shared_ptr<AnimatorController> Single(ClipPtr clip, std::string stateName = "Idle");
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace platform
