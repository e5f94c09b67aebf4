// Overlay passes, kept per world in a small module.
#include "platform/render/Overlay.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/core/World.h"

namespace platform {

namespace {
class OverlayRegistry : public Module {
 public:
  explicit OverlayRegistry(World&) {}
  // Shared, so that a pass replaced while it draws lives until it returns.
  std::map<int, std::shared_ptr<const OverlayPass>> passes;
  std::vector<std::shared_ptr<const OverlayPass>> drawing;  // this frame's snapshot, reused
  bool inDraw = false;
};
}  // namespace

void SetOverlayPass(World& world, int id, OverlayPass pass) {
  auto& passes = world.Get<OverlayRegistry>().passes;
  if (pass)
    passes[id] = std::make_shared<const OverlayPass>(std::move(pass));
  else
    passes.erase(id);
}

void DrawOverlayPasses(World& world, int width, int height) {
  OverlayRegistry* r = world.Find<OverlayRegistry>();
  if (!r) return;
  // A snapshot: a pass may register or replace passes while drawing. The reused list makes it cost
  // no allocation; a nested draw (a pass drawing the overlays again) takes a list of its own.
  std::vector<std::shared_ptr<const OverlayPass>> nested;
  std::vector<std::shared_ptr<const OverlayPass>>& passes = r->inDraw ? nested : r->drawing;
  const bool outer = !r->inDraw;
  passes.clear();
  for (auto& [id, pass] : r->passes) passes.push_back(pass);
  r->inDraw = true;
  for (size_t i = 0; i < passes.size(); ++i)
    if (passes[i] && *passes[i]) (*passes[i])(world, width, height);
  if (outer) {
    r->inDraw = false;
    passes.clear();
  }
}

}  // namespace platform
