// The pointer-over-control query: which on-screen elements lie under a screen point.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class World;
class GameObject;
class Graphic;

/// One element under the point. The pointers are valid for the current call only. A result made up
/// by SetPointerOverControlOverride(true) has both pointers null.
struct UIRaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  /// The point in the element's rectangle, reference pixels from its pivot (y up).
  Vec2 localPosition{0, 0};
};

/// Every active, enabled element whose raycast-target flag is on and whose rectangle contains
/// `screenPos` (screen pixels, origin top-left; edges count as inside), front-most first, in a new
/// list each call. Non-interactable buttons' images are included (they block); elements under a
/// disabled canvas or a CanvasGroup with blocksRaycasts off are not.
std::vector<UIRaycastResult> RaycastAll(World& world, Vec2 screenPos);

/// True when an element lies under the pointer's current position (World::pointer().state()).
bool IsPointerOverControl(World& world);
/// Same for the current world.
bool IsPointerOverControl();

/// Test harnesses force the query: true makes RaycastAll return one made-up result, false makes it
/// return none, nullopt restores the real answer. Buttons keep using the real hit test.
void SetPointerOverControlOverride(World& world, std::optional<bool> over);

}  // namespace platform
