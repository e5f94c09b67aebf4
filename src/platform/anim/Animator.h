// Animator: plays an AnimatorController's clips on its object and descendants, driven by triggers.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

class GameObject;

enum class AnimatorUpdateMode {
  GameTime,      // scaled game seconds (slow motion slows it; time scale 0 freezes it)
  UnscaledTime,  // real seconds
};

/// Runs the controller's state machine. Advanced by the AnimatorSystem module every frame after
/// Update, routines and delayed calls (so a trigger set in Update acts in the same frame), in
/// creation order. Each advance: one trigger transition if a set trigger allows one (any-state
/// transitions first, then the current state's, in declaration order; the trigger is consumed),
/// then time moves on, then exit-time transitions (the outgoing clip is applied at its exit time,
/// and the time past the exit carries into the next state), then the current state's clip is
/// applied at its time (held at the end, or wrapped when looping). A disabled animator, or one on an inactive object,
/// neither advances nor applies; when it stops being active and enabled it forgets its triggers and restarts at the
/// default state the next time it runs (unless keepStateOnDisable).
class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(ControllerPtr controller) : controller_(std::move(controller)) {}

  const ControllerPtr& controller() const { return controller_; }
  /// Replaces the controller; it starts in its default state at the next advance.
  void SetController(ControllerPtr controller);

  /// Sets a trigger; it stays set until a transition consumes it. Names no transition of the
  /// controller uses are ignored.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  /// Jumps to a state now (at normalizedTime × its clip length) and applies its pose.
  void Play(std::string_view state, float normalizedTime = 0);

  /// Name of the current state (the default state before the first advance; "" without states).
  std::string currentState() const;
  bool IsInState(std::string_view name) const { return currentState() == name; }
  /// Seconds played in the current state (keeps growing past the end of a clip).
  float stateTime() const { return time_; }
  /// stateTime / clip length (0 for states without a clip).
  float normalizedTime() const;

  /// Multiplies every state's speed.
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::GameTime;
  bool keepStateOnDisable = false;

  /// One step of `dt` seconds (called by AnimatorSystem; dt already in the animator's time mode).
  void Advance(float dt);

 protected:
  void OnAttached() override;
  void OnEnabledChanged() override { OnRunningMaybeChanged(); }
  void OnActiveChanged() override { OnRunningMaybeChanged(); }

 private:
  void OnRunningMaybeChanged();
  void Enter(int state, float time);
  bool TakeTriggerTransition();
  bool TakeExitTransition();
  void ApplyPose();
  GameObject* Target(const AnimTrack& track);

  ControllerPtr controller_;
  int current_ = -1;  // -1: not started (enters the default state at the next advance)
  float time_ = 0;
  std::vector<std::string> triggers_;
  std::unordered_map<const AnimTrack*, Handle<GameObject>> targets_;
};

}  // namespace platform
