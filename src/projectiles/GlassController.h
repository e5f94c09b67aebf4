// GlassController: a glass pane that shatters once when a bullet enters it.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"

namespace trubelix {

class GlassController : public platform::Behaviour {
 public:
  /// The shattered pane.
  const platform::Prefab* FragmentedGlass = nullptr;

  void Start() override;
  void galassCollide();
  void GlassExplosionWork(platform::Vec3 explosionPoint);
  bool isBroken() const { return isBreak; }

 private:
  platform::Handle<platform::GameObject> fragmented;
  bool isBreak = false;
};

}  // namespace trubelix
