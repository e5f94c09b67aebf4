// UIManager: the game's screens, the coin, level and win texts, the shop cells, the upgrade buttons
// and the pictures of the settings buttons. Every number it shows is read from the game state at
// the moment of the call; it keeps no state of its own.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace trubelix {

class UIManager : public platform::Behaviour {
 public:
  // ---- designers' values (none is written at run time) ------------------------------------
  /// The shop panel; its animator takes "open" and "close".
  platform::Handle<platform::GameObject> ShopMenu;
  platform::Handle<platform::GameObject> StartMenu;
  platform::Handle<platform::GameObject> InGameMenu;
  platform::Handle<platform::GameObject> LoseMenu;
  platform::Handle<platform::GameObject> WinMenu;
  platform::Handle<platform::Text> LevelText;
  /// Shop cell overlays, by model 0..9.
  platform::Handle<platform::Image> PistolOverIMG;
  platform::Handle<platform::Image> ShotgunOverIMG;
  platform::Handle<platform::Image> SMGOverIMG;
  platform::Handle<platform::Image> M4OverIMG;
  platform::Handle<platform::Image> GrenadeLuncherOverIMG;
  platform::Handle<platform::Image> MP50OverIMG;
  platform::Handle<platform::Image> Cross1OverIMG;
  platform::Handle<platform::Image> Cross2OverIMG;
  platform::Handle<platform::Image> Cross3OverIMG;
  platform::Handle<platform::Image> Cross4OverIMG;
  /// Shop prices, models 1..9 (the pistol has none).
  platform::Handle<platform::Text> ShotgunText;
  platform::Handle<platform::Text> SMGText;
  platform::Handle<platform::Text> M4Text;
  platform::Handle<platform::Text> GrenadLuncherText;
  platform::Handle<platform::Text> MP50Text;
  platform::Handle<platform::Text> Cross1Text;
  platform::Handle<platform::Text> Cross2Text;
  platform::Handle<platform::Text> Cross3Text;
  platform::Handle<platform::Text> Cross4Text;
  platform::Handle<platform::Text> CoinText;
  /// Cell looks: bought and selected, not bought and too dear, not bought and affordable, bought.
  platform::Sprite SelectedIMG;
  platform::Sprite LockIMG;
  platform::Sprite UnlockIMG;
  platform::Sprite Frame;
  platform::Handle<platform::Image> VibrateBTN;
  platform::Handle<platform::Image> SoundBTN;
  /// The settings panel; its animator takes "on" and "off".
  platform::Handle<platform::GameObject> SettingBTN;
  platform::Sprite VibrateIMGOn;
  platform::Sprite VibrateIMGOff;
  platform::Sprite SoundIMGOn;
  platform::Sprite SoundIMGOff;
  platform::Handle<platform::Text> WinMenuScoreText;
  platform::Handle<platform::Text> WinMenuXScoreText;
  platform::Handle<platform::Text> WinMenuFinalScoreText;
  /// Upgrade buttons, interactable exactly while the player can pay an upgrade.
  platform::Handle<platform::Button> BulletSpeed;
  platform::Handle<platform::Button> BulletRate;
  platform::Handle<platform::Button> KillReward;
  platform::Handle<platform::Text> BulletSpeedLVLText;
  platform::Handle<platform::Text> BulletRateLVLText;
  platform::Handle<platform::Text> KillRewardLVLText;
  /// Level pictures; the animator on each one's object takes "run" (the glow).
  platform::Handle<platform::Image> BulletSpeedLVLBack;
  platform::Handle<platform::Image> BulletRateLVLBack;
  platform::Handle<platform::Image> KillRewardLVLBack;

  /// Coins every upgrade costs; the upgrade buttons need at least this many.
  static constexpr int32_t kUpgradePrice = 25000;

  // ---- engine callbacks -------------------------------------------------------------------
  /// UISets, SetCoinText, then "Level " + (level number + 1). The level text is written only here.
  void Start() override;

  // ---- screens and texts ------------------------------------------------------------------
  /// Refreshes the ten cells (pistol first), the coin text, the three win texts, the three upgrade
  /// buttons and, last, the level texts.
  void UISets();
  /// The coin total in the suffix format.
  void SetCoinText();
  /// "ding", then "open" on the shop panel.
  void ShopMenuOpen();
  /// "close" on the shop panel; no sound.
  void ShopMenuClose();
  /// Coins earned by the level's kills, plain digits.
  void WinMenuScoreTextSetter();
  /// The multiplier, plain digits with no "x".
  void WinMenuXScoreTextSetter();
  /// Coins paid: the level's coins times the multiplier, saturated at the 32-bit limits exactly as
  /// the payment is, plain digits.
  void WinMenuFinalScoreTextSetter();
  void WinMenuOn();
  void LoseMenuOn();
  void StartMenuOff();
  void InGameMenuOn();
  void InGameMenuOff();
  /// "on" / "off" on the settings panel.
  void SettingBTNOn();
  void SettingBTNOff();
  void VibrateBTNOn();
  void VibrateBTNOff();
  void SoundBTNOn();
  void SoundBTNOff();

  // ---- upgrade panel ----------------------------------------------------------------------
  void BulletSpeedUISet();
  void BulletRateUISet();
  void KillRewardUISet();
  /// "run" on the animator of the matching level picture's object.
  void BulletSpeedLVLGlow();
  void BulletRateLVLGlow();
  void KillRewardLVLGlow();

 private:
  // One shop cell per model, in model order.
  void PistolUISet();
  void ShotgunUISet();
  void SMGUISet();
  void M4UISet();
  void GrenadeLuncherUISet();
  void MP50UISet();
  void Cross1UISet();
  void Cross2UISet();
  void Cross3UISet();
  void Cross4UISet();
  void LVLTextSetter();

  /// The cell of `model`: price text (when it has one) in the suffix format; then the overlay.
  void CellUISet(int model, platform::Image* overlay, platform::Text* priceText);
  static void UpgradeUISet(platform::Button* button);
};

}  // namespace trubelix
