// CanvasGroup: fades and shields a whole subtree of on-screen controls.
#pragma once

#include "platform/core/Component.h"

namespace platform {

/// Fades and shields a whole subtree: alpha multiplies every element below; with blocksRaycasts
/// off, nothing below is seen by the pointer (buttons there cannot be pressed).
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool blocksRaycasts = true;
};

}  // namespace platform
