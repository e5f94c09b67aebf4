// Animator controller building and lookups.
#include "platform/anim/AnimatorController.h"

namespace platform {

// Builds animator controllers by appending to two vectors and answers lookups by scanning them.
// The builders return *this so that calls chain, and they don't check that a named state exists,
// so a transition may be added before its states. Triggered and Single use the same builders on a
// fresh shared controller and leave defaultState empty, which makes their first state the default.
AnimatorController& AnimatorController::AddState(std::string name, ClipPtr clip, float speed) {
  states.push_back(AnimatorState{std::move(name), std::move(clip), speed});
  return *this;
}

AnimatorController& AnimatorController::AddTransition(std::string from, std::string trigger, std::string to) {
  transitions.push_back(AnimatorTransition{std::move(from), std::move(to), std::move(trigger), false, 1});
  return *this;
}

AnimatorController& AnimatorController::AddExitTransition(std::string from, std::string to, float exitTime) {
  transitions.push_back(AnimatorTransition{std::move(from), std::move(to), {}, true, exitTime});
  return *this;
}

// With duplicate names the first one added wins.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

int AnimatorController::DefaultStateIndex() const {
  if (states.empty()) return -1;
  // A defaultState that matches nothing falls back to index 0, so -1 comes back only when there
  // are no states.
  const int named = defaultState.empty() ? -1 : FindState(defaultState);
  return named >= 0 ? named : 0;
}

bool AnimatorController::UsesTrigger(std::string_view trigger) const {
  // Exit transitions store an empty trigger, so without this check an empty name would match them.
  if (trigger.empty()) return false;
  for (const auto& t : transitions)
    if (t.trigger == trigger) return true;
  return false;
}

std::shared_ptr<AnimatorController> AnimatorController::Triggered(std::vector<TriggeredClip> entries, ClipPtr idle) {
  auto c = std::make_shared<AnimatorController>();
  // Must be added first: index 0 is the default state here.
  c->AddState("Idle", std::move(idle));
  for (auto& e : entries) {
    // The trigger doubles as the state name and is copied because it is used again below. {"run",
    // kick, "Idle"} gives a state "run", a transition from any state to it, and an exit transition
    // back to "Idle".
    c->AddState(e.trigger, e.clip);
    c->AddTransition(std::string(kAnyState), e.trigger, e.trigger);
    if (!e.then.empty()) c->AddExitTransition(e.trigger, e.then);
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Single(ClipPtr clip, std::string stateName) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState(std::move(stateName), std::move(clip));
  return c;
}

}  // namespace platform
