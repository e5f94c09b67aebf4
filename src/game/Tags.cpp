// Scene vocabulary helpers.
#include "game/Tags.h"

namespace trubelix {

int MultiplierOfTag(std::string_view tag) {
  // Tags are compared whole, so "x100" gives 100 and cannot stop early at the "x10" row.
  for (const auto& b : kMultiplierBlocks)
    if (b.tag == tag) return b.multiplier;
  return 0;
}

bool IsAgentName(std::string_view name) {
  for (auto f : kAgentNameFragments)
    if (name.find(f) != std::string_view::npos) return true;
  return false;
}

}  // namespace trubelix
