// Overlay passes, kept per world in a small module.
#include "platform/render/Overlay.h"

#include <map>

#include "platform/core/World.h"

namespace platform {

namespace {
class OverlayRegistry : public Module {
 public:
  explicit OverlayRegistry(World&) {}
  std::map<int, OverlayPass> passes;
};
}  // namespace

void SetOverlayPass(World& world, int id, OverlayPass pass) {
  auto& passes = world.Get<OverlayRegistry>().passes;
  if (pass)
    passes[id] = std::move(pass);
  else
    passes.erase(id);
}

void DrawOverlayPasses(World& world, int width, int height) {
  OverlayRegistry* r = world.Find<OverlayRegistry>();
  if (!r) return;
  // Copy: a pass may register or replace passes while drawing.
  const auto passes = r->passes;
  for (auto& [id, pass] : passes)
    if (pass) pass(world, width, height);
}

}  // namespace platform
