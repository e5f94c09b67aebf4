// Button state and click.
#include "platform/ui/Button.h"

#include "platform/core/World.h"
#include "platform/ui/UISystem.h"

namespace platform {

void Button::OnAttached() { world().Get<UISystem>(); }

bool Button::isPressed() const {
  const UISystem* ui = world().Find<UISystem>();
  return ui && interactable && ui->pressedButton() == this && ui->pressedLookShown();
}

Color Button::CurrentTint() const {
  if (!interactable) return disabledTint;
  return isPressed() ? pressedTint : normalTint;
}

void Button::Click() {
  if (!interactable || !onClick) return;
  auto action = onClick;  // the action may rebind or destroy the button
  action();
}

}  // namespace platform
