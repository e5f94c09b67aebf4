// Graphic: makes sure the world has a UISystem once an element exists.
#include "platform/ui/Graphic.h"

#include "platform/core/World.h"
#include "platform/ui/UISystem.h"

namespace platform {

void Graphic::OnAttached() { world().Get<UISystem>(); }

}  // namespace platform
