// The scene vocabulary the game recognises objects by: tags, layers and name fragments.
#pragma once

#include <array>
#include <string_view>

namespace trubelix {

namespace tags {
inline constexpr std::string_view kWall = "wall";
inline constexpr std::string_view kFence = "fence";
inline constexpr std::string_view kLvlStuff = "LVLStuff";
inline constexpr std::string_view kRival = "rival";
inline constexpr std::string_view kRivalParts = "rivalParts";
inline constexpr std::string_view kShield = "shield";
inline constexpr std::string_view kHead = "head";
inline constexpr std::string_view kBarrel = "barrel";
inline constexpr std::string_view kFracturedBarrel = "fracturedBarrel";
inline constexpr std::string_view kFragmentedBox = "fragmentedBox";
inline constexpr std::string_view kGlass = "glass";
inline constexpr std::string_view kUntagged = "Untagged";
inline constexpr std::string_view kRivalPos = "rivalPos";
/// Any tag beginning with this letter is a hard surface that stops the aim and kill rays.
inline constexpr char kBlockPrefix = 'x';
}  // namespace tags

/// The eight multiplier blocks: tag and multiplier. Tags compare exactly.
struct MultiplierBlock {
  std::string_view tag;
  int multiplier;
};
inline constexpr std::array<MultiplierBlock, 8> kMultiplierBlocks{
    {{"x2", 2}, {"x3", 3}, {"x5", 5}, {"x10", 10}, {"x20", 20}, {"x50", 50}, {"x100", 100}, {"x1000", 1000}}};

/// The multiplier of a block tag, or 0 when the tag is no multiplier block ("x7", "X5", "x5 ").
int MultiplierOfTag(std::string_view tag);
/// True when the tag begins with "x" (a hard surface for the impact stages and the rays).
inline bool BeginsWithX(std::string_view tag) { return !tag.empty() && tag.front() == tags::kBlockPrefix; }

namespace layers {
/// Body parts of every rival's ragdoll.
inline constexpr int kRivalBody = 12;
/// The engine's ignore-ray layer: ray casts skip it; sphere overlaps include it.
inline constexpr int kIgnoreRaycast = 2;
}  // namespace layers

/// Fragments of a rival copy's name that make it an agent kind.
inline constexpr std::array<std::string_view, 3> kAgentNameFragments{"agent1", "agent2", "agent3"};
/// True when the name contains one of the agent fragments.
bool IsAgentName(std::string_view name);

}  // namespace trubelix
