// The game's interface built in code: the canvas with UIManager and every screen, panel, banner
// and the reward pop-up template.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/World.h"

namespace trubelix {
class GameManager;
}

namespace trubelix::content {

/// Builds the interface under a new root object "UI" carrying the Canvas and a UIManager whose
/// fields are all filled, binds every control to `game` (start, continue, shop cells, upgrades,
/// settings) and to the UIManager (shop open and close), and fills the game's interface fields:
/// `UI`, `ComboVoiceOBJ` (the four banners), `KillScore` and `KillScoreParent`. Returns the root.
/// The screens start as the level flow expects: start screen shown, in-game overlay, win and lose
/// screens hidden, shop and settings panels closed.
platform::GameObject& BuildUi(platform::World& world, GameManager& game);

/// The reward pop-up: a "+N" text that pops, rises and fades, then removes itself.
const platform::Prefab& KillScorePrefab();

/// Names of the controls under the root (harnesses tap them; each is unique in the tree).
namespace names {
inline constexpr std::string_view kStartButton = "StartButton";
inline constexpr std::string_view kProgressBar = "ProgressBar";
inline constexpr std::string_view kShopButton = "ShopButton";
inline constexpr std::string_view kShopClose = "ShopClose";
inline constexpr std::string_view kSettingsButton = "SettingsButton";
inline constexpr std::string_view kSoundSwitch = "SoundSwitch";
inline constexpr std::string_view kVibrateSwitch = "VibrateSwitch";
inline constexpr std::string_view kWinContinue = "WinContinue";
inline constexpr std::string_view kLoseRetry = "LoseRetry";
inline constexpr std::string_view kUpgradeSpeed = "UpgradeSpeed";
inline constexpr std::string_view kUpgradeRate = "UpgradeRate";
inline constexpr std::string_view kUpgradeReward = "UpgradeReward";
/// "Cell0" … "Cell9", the shop cell of each gun model.
inline std::string Cell(int model) { return "Cell" + std::to_string(model); }
}  // namespace names

}  // namespace trubelix::content
