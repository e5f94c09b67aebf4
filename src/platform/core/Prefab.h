// Templates (prefabs): named builders of fresh object trees with their designers' values.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace platform {

class GameObject;

/// A template. `build` fills a fresh root object (named after the template) with components and
/// children; Instantiate then places it and runs Awake. The template's own transform is the default
/// pose of its copies (used when a copy is spawned "at the template's own position and rotation").
struct Prefab {
  std::string name;
  std::function<void(GameObject& root)> build;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
};

}  // namespace platform
