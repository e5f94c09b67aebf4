// Animator: trigger and exit-time transitions, clip time and pose application.
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimatorSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

namespace {
// Runs a controller's state machine and writes the resulting pose to the scene. Advance takes at
// most one trigger transition, moves time on, follows exit transitions and then applies the
// current clip; Play jumps straight to a state. A current state of -1 means not started, and
// applying a pose can bring that about when a track deactivates the animator's own object, so code
// that runs after ApplyPose must check before indexing states.
constexpr int kMaxExitTransitionsPerAdvance = 8;  // stops loops of clip-less states

void ApplyTrack(const AnimTrack& track, Vec4 v, GameObject& target) {
  Transform& t = target.transform();
  switch (track.property) {
    case AnimProperty::LocalPosition: t.SetLocalPosition(Vec3(v)); break;
    case AnimProperty::LocalScale: t.SetLocalScale(Vec3(v)); break;
    case AnimProperty::LocalRotation: t.SetLocalRotation(Euler(Vec3(v))); break;
    case AnimProperty::Active:
      // Calls SetActive only on a real change, as this runs every frame.
      if (target.activeSelf() != (v.x > 0.5f)) target.SetActive(v.x > 0.5f);
      break;
    case AnimProperty::Color:
      for (auto& c : target.components())  // not GetComponents: no list per frame
        if (auto* g = dynamic_cast<Graphic*>(c.get())) g->color = Color(v);
      break;
    case AnimProperty::Alpha:
      // A CanvasGroup takes the alpha alone; the colours of the graphics on the object then stay
      // untouched.
      if (auto* group = target.GetComponent<CanvasGroup>())
        group->alpha = v.x;
      else
        for (auto& c : target.components())
          if (auto* g = dynamic_cast<Graphic*>(c.get())) g->color.a = v.x;
      break;
  }
}
}  // namespace

void Animator::OnAttached() { world().Get<AnimatorSystem>().Register(*this); }

void Animator::SetController(ControllerPtr controller) {
  controller_ = std::move(controller);
  current_ = -1;
  time_ = 0;
  triggers_.clear();
  // The cache is keyed by track address, which means nothing once the old controller's clips are
  // gone.
  targets_.clear();
}

void Animator::SetTrigger(std::string_view name) {
  // Each name is held at most once, so setting a trigger twice before it is consumed causes one
  // transition, not two.
  if (!controller_ || !controller_->UsesTrigger(name) || IsTriggerSet(name)) return;
  triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
  std::erase_if(triggers_, [&](const std::string& t) { return t == name; });
}

bool Animator::IsTriggerSet(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::OnRunningMaybeChanged() {
  // Runs on enabling and disabling alike, but resets only when the animator has stopped running.
  // The next Advance sees -1 and enters the default state.
  if (isActiveAndEnabled() || keepStateOnDisable) return;
  triggers_.clear();
  current_ = -1;
  time_ = 0;
}

std::string Animator::currentState() const {
  if (!controller_) return {};
  const int i = current_ >= 0 ? current_ : controller_->DefaultStateIndex();
  return i >= 0 && size_t(i) < controller_->states.size() ? controller_->states[size_t(i)].name : std::string();
}

float Animator::normalizedTime() const {
  if (!controller_ || current_ < 0) return 0;
  const auto& clip = controller_->states[size_t(current_)].clip;
  const float len = clip ? clip->length() : 0;
  // Not limited to 1: 3 s into a 2 s clip gives 1.5.
  return len > 0 ? time_ / len : 0;
}

// Only sets state and time; the caller applies the pose.
void Animator::Enter(int state, float time) {
  current_ = state;
  time_ = time;
}

bool Animator::TakeTriggerTransition() {
  const auto& states = controller_->states;
  const std::string& here = states[size_t(current_)].name;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& t : controller_->transitions) {
      if (t.hasExitTime || t.trigger.empty()) continue;
      // Pass 0 looks only at any-state transitions, pass 1 only at those of the current state.
      if (pass == 0 ? t.from != kAnyState : t.from != here) continue;
      if (!IsTriggerSet(t.trigger)) continue;
      const int to = controller_->FindState(t.to);
      // An unknown target state is skipped before the trigger is reset, so the trigger stays set
      // for another transition.
      if (to < 0) continue;
      ResetTrigger(t.trigger);
      Enter(to, 0);
      return true;
    }
  return false;
}

bool Animator::TakeExitTransition() {
  const auto& states = controller_->states;
  const AnimatorState& here = states[size_t(current_)];
  const float len = here.clip ? here.clip->length() : 0;
  for (const auto& t : controller_->transitions) {
    if (!t.hasExitTime || t.from != here.name) continue;
    if (!t.trigger.empty() && !IsTriggerSet(t.trigger)) continue;
    // exitTime is a fraction of the clip length: 0.75 of a 2 s clip exits at 1.5 s. A state
    // without a clip has length 0 and can leave at once.
    const float exitAt = std::max(0.0f, t.exitTime) * len;
    if (time_ < exitAt) continue;
    const int to = controller_->FindState(t.to);
    if (to < 0) continue;
    if (!t.trigger.empty()) ResetTrigger(t.trigger);
    // The time played past the exit carries over, converted between the two states' speeds.
    const float fromRate = here.speed * speed;
    const float toRate = states[size_t(to)].speed * speed;
    // With the exit at 1.5 s, time 1.7 s and speeds 1 and 2, the 0.2 s left over become 0.4 s in
    // the next state. A rate of 0 or less carries nothing.
    const float carry = fromRate > 0 ? (time_ - exitAt) / fromRate * toRate : 0.0f;
    // The outgoing clip lands on its pose at the exit time (its last pose for exit time 1).
    time_ = exitAt;
    // Must come before Enter, because ApplyPose reads the outgoing state and time from the
    // members.
    ApplyPose();
    if (current_ < 0) return false;  // the pose deactivated the animator: it starts over later
    Enter(to, carry);
    return true;
  }
  return false;
}

void Animator::Advance(float dt) {
  if (!controller_ || controller_->states.empty()) return;
  if (current_ < 0 || size_t(current_) >= controller_->states.size()) Enter(controller_->DefaultStateIndex(), 0);
  // Comes before the time step, so a state entered by a trigger already plays this frame's `dt`.
  TakeTriggerTransition();
  time_ += dt * speed * controller_->states[size_t(current_)].speed;
  // A long step can pass through several short states. The loop also ends when a pose resets the
  // animator, since TakeExitTransition then returns false.
  for (int i = 0; i < kMaxExitTransitionsPerAdvance && TakeExitTransition(); ++i) {}
  ApplyPose();
}

// Unknown state names leave the animator as it is, and set triggers are kept for the next advance.
void Animator::Play(std::string_view state, float normalizedTime) {
  if (!controller_) return;
  const int i = controller_->FindState(state);
  if (i < 0) return;
  const auto& clip = controller_->states[size_t(i)].clip;
  Enter(i, normalizedTime * (clip ? clip->length() : 0));
  ApplyPose();
}

GameObject* Animator::Target(const AnimTrack& track) {
  // A found object stays cached while it lives. If it is gone or was never found, the path is
  // searched again on each call.
  auto& h = targets_[&track];
  if (GameObject* o = h.get()) return o;
  GameObject* o = ResolveAnimPath(gameObject(), track.path);
  h = Handle<GameObject>(o);
  return o;
}

void Animator::ApplyPose() {
  if (current_ < 0) return;
  const ClipPtr clip = controller_->states[size_t(current_)].clip;  // kept alive while applying
  if (!clip) return;
  const float len = clip->length();
  // A looping 2 s clip at 5 s is sampled at 1 s, a non-looping one at 2 s. Negative time counts as
  // 0.
  const float t = clip->loop && len > 0 ? std::fmod(std::max(time_, 0.0f), len) : std::clamp(time_, 0.0f, len);
  for (const AnimTrack& track : clip->tracks)
    if (GameObject* target = Target(track)) ApplyTrack(track, track.Sample(t), *target);
}

}  // namespace platform
