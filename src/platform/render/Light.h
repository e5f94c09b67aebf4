// Light: the sun. One directional light with a soft shadow map lights the scene.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace platform {

enum class LightType { Directional };

/// A directional light shining along its object's forward axis. The renderer uses the first active,
/// enabled one (creation order); without any, a default sun from above is used.
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Rgb(0xfff1dc);  // warm sun
  float intensity = 1.0f;
  bool shadows = true;
  /// 0 = no darkening in shadow, 1 = only ambient light in shadow.
  float shadowStrength = 0.75f;
  /// Shadows are drawn up to this distance from the camera (metres).
  float shadowDistance = 45.0f;
  /// Width of the soft edge, in shadow-map texels.
  float shadowSoftness = 1.5f;
  /// Depth bias against self-shadowing, in shadow-map texels.
  float shadowBias = 1.0f;
};

}  // namespace platform
