// The pointer-over-control query, forwarded to the world's UISystem.
#include "platform/ui/EventSystem.h"

#include "platform/core/World.h"
#include "platform/ui/UISystem.h"

namespace platform {

// Passes pointer queries and the test override on to the UISystem; the pointer check only asks
// whether RaycastAll's list is empty, so an override that changes that list changes its answer
// too.
std::vector<UIRaycastResult> RaycastAll(World& world, Vec2 screenPos) {
  return world.Get<UISystem>().RaycastAll(screenPos);
}

bool IsPointerOverControl(World& world) { return !RaycastAll(world, world.pointer().state().position).empty(); }

bool IsPointerOverControl() { return IsPointerOverControl(World::Current()); }

void SetPointerOverControlOverride(World& world, std::optional<bool> over) {
  world.Get<UISystem>().SetPointerOverControlOverride(over);
}

}  // namespace platform
