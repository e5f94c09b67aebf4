// AnimatorSystem: advances animators in creation order.
#include "platform/anim/AnimatorSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/ui/UISystem.h"

namespace platform {

AnimatorSystem::AnimatorSystem(World& world) : world_(world) { world.Get<UISystem>(); }

void AnimatorSystem::Register(Animator& animator) { animators_.emplace_back(&animator); }

void AnimatorSystem::OnAnimate(float dt) {
  std::erase_if(animators_, [](const Handle<Animator>& h) { return !h; });
  // A snapshot: applying poses may activate objects whose new animators register meanwhile.
  snapshot_.assign(animators_.begin(), animators_.end());  // keeps its capacity: no allocation per frame
  const float unscaled = world_.time().unscaledDeltaTime;
  for (const auto& h : snapshot_) {
    Animator* a = h.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt);
  }
  snapshot_.clear();
}

}  // namespace platform
