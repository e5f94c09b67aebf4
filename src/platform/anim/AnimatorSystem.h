// AnimatorSystem: the world's module that advances every animator after Update.
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace platform {

class Animator;

/// Created by World::Get<AnimatorSystem>() (every Animator does so when added). It makes sure the
/// UISystem exists first, so button clicks are handled before animators advance in a frame.
class AnimatorSystem : public Module {
 public:
  explicit AnimatorSystem(World& world);
  /// Advances active, enabled animators in creation order (game dt or unscaled dt by their mode).
  void OnAnimate(float dt) override;
  /// Called by every Animator when added.
  void Register(Animator& animator);

 private:
  World& world_;
  std::vector<Handle<Animator>> animators_;
  std::vector<Handle<Animator>> snapshot_;
};

}  // namespace platform
