// Camera: the real camera the renderer draws from (driven by the CameraBrain when virtual cameras exist).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace platform {

class World;

enum class CameraClear {
  Sky,         // the RenderSettings sky gradient
  SolidColor,  // backgroundColor
};

/// A perspective camera at its object's transform, looking along its +Z (left-handed view).
class Camera : public Component {
 public:
  /// Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 500.0f;
  CameraClear clear = CameraClear::Sky;
  Color backgroundColor = Rgb(0x3a6ea5);

  /// World to view (left-handed: +Z into the screen).
  Mat4 ViewMatrix() const;
  /// View to clip for a width/height aspect (left-handed, GL depth range -1..1).
  Mat4 ProjectionMatrix(float aspect) const;
  /// Screen pixels (origin top-left, z = distance along the view axis) of a world point.
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;
  /// The world-space ray through a screen pixel (origin top-left): origin on the near plane, unit direction.
  void ScreenPointToRay(Vec2 screen, Vec2 screenSize, Vec3& origin, Vec3& direction) const;

  /// The camera the game draws from: the first active, enabled camera on an object tagged
  /// "MainCamera", else the first active, enabled camera (creation order). nullptr when none.
  static Camera* main(World& world);
  static Camera* main();
};

}  // namespace platform
