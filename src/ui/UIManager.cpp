// UIManager: screens, texts, shop cells, upgrade buttons and settings pictures.
#include "ui/UIManager.h"

#include <string>
#include <string_view>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/SaturatingMath.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"
#include "platform/anim/Animator.h"
#include "ui/SuffixFormat.h"

namespace trubelix {
namespace {

// Copies the game's static state into the widgets and never writes back to it. Start refreshes
// everything through UISets, while the single setters let a caller update one widget after a
// change. The helpers skip null widgets, so a scene may leave any of them unassigned. Shop cells
// share CellUISet and upgrade buttons share UpgradeUISet, which hold the rules on price and
// affordability.
void SetText(platform::Text* text, std::string value) {
  if (text) text->text = std::move(value);
}

void SetActive(platform::GameObject* object, bool on) {
  if (object) object->SetActive(on);
}

// An object without an Animator is left as it is.
void Trigger(platform::GameObject* object, std::string_view trigger) {
  if (!object) return;
  if (auto* animator = object->GetComponent<platform::Animator>()) animator->SetTrigger(trigger);
}

void ShowSprite(platform::Image* image, const platform::Sprite& sprite) {
  if (image) image->SetSprite(sprite);
}

// Silent when no AudioManager instance exists.
void PlayCue(std::string_view cue) {
  if (auto* audio = AudioManager::instance.get()) audio->Play(cue);
}

}  // namespace

void UIManager::Start() {
  UISets();
  SetCoinText();
  // Level counts from zero, so 0 reads "Level 1". Widening before the addition keeps the largest
  // value from overflowing.
  SetText(LevelText.get(), "Level " + std::to_string(int64_t(LevelGenerator::Level) + 1));
}

// Each setter reads the current state afresh, so the whole refresh can be repeated after any
// change to coins, purchases or upgrades.
void UIManager::UISets() {
  PistolUISet();
  ShotgunUISet();
  SMGUISet();
  M4UISet();
  GrenadeLuncherUISet();
  MP50UISet();
  Cross1UISet();
  Cross2UISet();
  Cross3UISet();
  Cross4UISet();
  SetCoinText();
  WinMenuScoreTextSetter();
  WinMenuXScoreTextSetter();
  WinMenuFinalScoreTextSetter();
  BulletSpeedUISet();
  BulletRateUISet();
  KillRewardUISet();
  LVLTextSetter();
}

// The format cuts rather than rounds, so 1999 coins read "1.9k" and the text never promises more
// than the player holds.
void UIManager::SetCoinText() { SetText(CoinText.get(), FormatSuffix(int64_t(GameManager::Coin))); }

void UIManager::ShopMenuOpen() {
  PlayCue("ding");
  Trigger(ShopMenu.get(), "open");
}

void UIManager::ShopMenuClose() { Trigger(ShopMenu.get(), "close"); }

// The win menu prints full digits: 1500 stays "1500" here, while the coin text would show "1.5k".
void UIManager::WinMenuScoreTextSetter() {
  SetText(WinMenuScoreText.get(), std::to_string(GameManager::RivalCoinInLevel));
}

void UIManager::WinMenuXScoreTextSetter() { SetText(WinMenuXScoreText.get(), std::to_string(GameManager::XScore)); }

void UIManager::WinMenuFinalScoreTextSetter() {
  // The payment saturates instead of wrapping; the text shows the very same product.
  SetText(WinMenuFinalScoreText.get(),
          std::to_string(SaturatingMul(GameManager::RivalCoinInLevel, GameManager::XScore)));
}

void UIManager::WinMenuOn() { SetActive(WinMenu.get(), true); }
void UIManager::LoseMenuOn() { SetActive(LoseMenu.get(), true); }
void UIManager::StartMenuOff() { SetActive(StartMenu.get(), false); }
void UIManager::InGameMenuOn() { SetActive(InGameMenu.get(), true); }
void UIManager::InGameMenuOff() { SetActive(InGameMenu.get(), false); }

void UIManager::SettingBTNOn() { Trigger(SettingBTN.get(), "on"); }
void UIManager::SettingBTNOff() { Trigger(SettingBTN.get(), "off"); }

void UIManager::VibrateBTNOn() { ShowSprite(VibrateBTN.get(), VibrateIMGOn); }
void UIManager::VibrateBTNOff() { ShowSprite(VibrateBTN.get(), VibrateIMGOff); }
void UIManager::SoundBTNOn() { ShowSprite(SoundBTN.get(), SoundIMGOn); }
void UIManager::SoundBTNOff() { ShowSprite(SoundBTN.get(), SoundIMGOff); }

void UIManager::BulletSpeedUISet() { UpgradeUISet(BulletSpeed.get()); }
void UIManager::BulletRateUISet() { UpgradeUISet(BulletRate.get()); }
void UIManager::KillRewardUISet() { UpgradeUISet(KillReward.get()); }

void UIManager::BulletSpeedLVLGlow() {
  // The handle is tested here because gameObject() is reached through it, before Trigger's own
  // null check could help.
  if (auto* back = BulletSpeedLVLBack.get()) Trigger(&back->gameObject(), "run");
}
void UIManager::BulletRateLVLGlow() {
  if (auto* back = BulletRateLVLBack.get()) Trigger(&back->gameObject(), "run");
}
void UIManager::KillRewardLVLGlow() {
  if (auto* back = KillRewardLVLBack.get()) Trigger(&back->gameObject(), "run");
}

// The number is the model index used for price, purchase and selection, and it must match the
// overlay and text passed beside it. The pistol passes no price text, since it never has to be
// bought.
void UIManager::PistolUISet() { CellUISet(0, PistolOverIMG.get(), nullptr); }
void UIManager::ShotgunUISet() { CellUISet(1, ShotgunOverIMG.get(), ShotgunText.get()); }
void UIManager::SMGUISet() { CellUISet(2, SMGOverIMG.get(), SMGText.get()); }
void UIManager::M4UISet() { CellUISet(3, M4OverIMG.get(), M4Text.get()); }
void UIManager::GrenadeLuncherUISet() { CellUISet(4, GrenadeLuncherOverIMG.get(), GrenadLuncherText.get()); }
void UIManager::MP50UISet() { CellUISet(5, MP50OverIMG.get(), MP50Text.get()); }
void UIManager::Cross1UISet() { CellUISet(6, Cross1OverIMG.get(), Cross1Text.get()); }
void UIManager::Cross2UISet() { CellUISet(7, Cross2OverIMG.get(), Cross2Text.get()); }
void UIManager::Cross3UISet() { CellUISet(8, Cross3OverIMG.get(), Cross3Text.get()); }
void UIManager::Cross4UISet() { CellUISet(9, Cross4OverIMG.get(), Cross4Text.get()); }

// Shows the three upgrade values as plain numbers, without the suffix format.
void UIManager::LVLTextSetter() {
  SetText(BulletSpeedLVLText.get(), std::to_string(GameManager::BulletSpeed));
  SetText(BulletRateLVLText.get(), std::to_string(GameManager::BulletRate));
  SetText(KillRewardLVLText.get(), std::to_string(GameManager::KillReward));
}

// Picks one of four pictures: selected or plain frame for a bought model, unlockable or locked for
// the rest. A bought model is never tested against the coins, so spending them cannot lock it
// again.
void UIManager::CellUISet(int model, platform::Image* overlay, platform::Text* priceText) {
  const int32_t price = GunPrice(model);
  // Written on every refresh, bought or not; only a purchase hides it.
  SetText(priceText, FormatSuffix(int64_t(price)));
  // The pistol counts as bought whatever its stored flag says.
  if (model == 0 || GunBought(model)) {
    // Nothing in this class shows the text again, so a price stays hidden once its model is
    // bought.
    if (priceText) priceText->gameObject().SetActive(false);
    ShowSprite(overlay, GunSelected(model) ? SelectedIMG : Frame);
  } else {
    // Having exactly the price is enough: at a price of 500, 499 coins show the lock and 500 the
    // unlock picture.
    ShowSprite(overlay, GameManager::Coin < price ? LockIMG : UnlockIMG);
  }
}

void UIManager::UpgradeUISet(platform::Button* button) {
  // All three upgrades compare against the same price, and a balance equal to it keeps the button
  // usable.
  if (button) button->interactable = GameManager::Coin >= kUpgradePrice;
}

}  // namespace trubelix
