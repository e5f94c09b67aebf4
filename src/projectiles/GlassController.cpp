// GlassController: a pane shatters once when a bullet enters it.
#include "projectiles/GlassController.h"

#include "platform/physics/Physics.h"
#include "projectiles/Breakage.h"

namespace trubelix {

namespace bk = breakage;

void GlassController::Start() { isBreak = false; }

void GlassController::galassCollide() {
  if (isBreak) return;
  isBreak = true;
  fragmented = &bk::ShatterPane(gameObject(), FragmentedGlass, [this](platform::Vec3 at) { GlassExplosionWork(at); });
}

void GlassController::GlassExplosionWork(platform::Vec3 explosionPoint) {
  bk::Explode(explosionPoint, bk::kGlassExplosion, nullptr, nullptr);
}

}  // namespace trubelix
