// The one table of templates: every prefab the game spawns, by name, gathered from the content
// modules. Scene 0 is built from it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Prefab.h"

namespace trubelix::content {

struct Templates {
  std::vector<const platform::Prefab*> guns;  // index = model number
  const platform::Prefab* bullet = nullptr;
  const platform::Prefab* arrow = nullptr;
  std::vector<const platform::Prefab*> rivals;  // six kinds
  const platform::Prefab* barrel = nullptr;
  const platform::Prefab* glassPane = nullptr;
  const platform::Prefab* multiplierRow = nullptr;
  const platform::Prefab* startBase = nullptr;
  std::vector<const platform::Prefab*> segments;  // twenty
  const platform::Prefab* building = nullptr;
  std::vector<const platform::Prefab*> clouds;  // six
  const platform::Prefab* killScore = nullptr;

  /// Every template with its name (tools, tests).
  std::vector<const platform::Prefab*> All() const;
  const platform::Prefab* Find(const std::string& name) const;
};

/// The game's templates, built on first use.
const Templates& GameTemplates();

}  // namespace trubelix::content
