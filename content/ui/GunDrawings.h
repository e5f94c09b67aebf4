// Flat drawings of the ten guns for the shop cells, built from rectangles, pills and circles.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace trubelix::content {

/// Adds the drawing of gun `model` (0..9) under `parent` as a child object named "Drawing", fitted
/// into a box of `box` reference pixels centred on the parent's rectangle. Firearms are drawn from
/// the side with the muzzle to the right, crossbows from above so their bows show. None of the
/// pieces is a raycast target.
platform::GameObject& BuildGunDrawing(platform::GameObject& parent, int model, platform::Vec2 box);

}  // namespace trubelix::content
