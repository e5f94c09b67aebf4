// AudioListener: the pose from which 3D sources are heard.
#pragma once

#include "platform/core/Component.h"

namespace platform {

/// Marks the object whose pose hears 3D sources (usually the camera). The first active, enabled
/// one is used; without one the listener sits at the origin facing +Z.
class AudioListener : public Component {
 protected:
  void OnAttached() override;
};

}  // namespace platform
