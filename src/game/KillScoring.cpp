// GameManager's kill scoring: the fast-kill window, the combo and head-shot announcements with
// their banners, the reward pop-up and the rotating kill voices.
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/PrefKeys.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Text.h"

namespace trubelix {
namespace {

/// Length of a fast-kill window, opened by a kill outside any window (game seconds).
constexpr float kFastKillWindow = 4.0f;
/// Delay between the kill inside a window and its spoken combo announcement (game seconds).
constexpr float kComboDelay = 1.2f;
constexpr int32_t kComboVoices = 3;     // dominating, crazy, rampage
constexpr int32_t kLastKillVoice = 13;  // "d0" … "d13"
constexpr size_t kHeadShotBanner = 3;

void PlayCue(std::string_view cue) {
  if (auto* audio = AudioManager::instance.get()) audio->Play(cue);
}

}  // namespace

void GameManager::CheckFastkill() {
  const float now = platform::Time::time();
  if (now > LastKill) {
    LastKill = now + kFastKillWindow;
    return;
  }
  // Inside the window: schedule the next announcement; the window itself is not extended.
  switch (comboVoiceIndex) {
    case 0: Invoke(&GameManager::delayDominating, kComboDelay); break;
    case 1: Invoke(&GameManager::delayCrazy, kComboDelay); break;
    case 2: Invoke(&GameManager::delayRampage, kComboDelay); break;
    default: break;  // a stored value out of range announces nothing
  }
  // 3 or more wraps to 0; a negative stored value climbs back by one per fast kill.
  // Compared before adding, so a stored INT32_MAX does not overflow.
  comboVoiceIndex = comboVoiceIndex >= kComboVoices - 1 ? 0 : comboVoiceIndex + 1;
  platform::PlayerPrefs::SetInt(keys::kComboVoiceIndex, comboVoiceIndex);
}

void GameManager::ShowKillScore() {
  platform::GameObject* parent = KillScoreParent.get();
  if (!KillScore || !parent) return;
  platform::GameObject& popup =
      world().Instantiate(*KillScore, parent->transform().position(), platform::Quat(1, 0, 0, 0));
  popup.transform().SetParent(&parent->transform(), true);
  // The template moves, fades and removes the copy itself.
  if (auto* text = popup.GetComponentInChildren<platform::Text>()) text->text = "+" + std::to_string(KillReward);
}

void GameManager::KillVoice() {
  // An index outside 0..13 names no cue: the registry warns and plays nothing.
  PlayCue("d" + std::to_string(killVoiceIndex));
  killVoiceIndex = killVoiceIndex >= kLastKillVoice ? 0 : killVoiceIndex + 1;
  platform::PlayerPrefs::SetInt(keys::kKillVoiceIndex, killVoiceIndex);
}

namespace {

void Announce(const std::vector<platform::Handle<platform::GameObject>>& banners, size_t index, std::string_view cue) {
  PlayCue(cue);
  if (index >= banners.size()) return;
  if (auto* banner = banners[index].get())
    if (auto* animator = banner->GetComponent<platform::Animator>()) animator->SetTrigger("run");
}

}  // namespace

void GameManager::delayDominating() { Announce(ComboVoiceOBJ, 0, "dominating"); }
void GameManager::delayCrazy() { Announce(ComboVoiceOBJ, 1, "crazy"); }
void GameManager::delayRampage() { Announce(ComboVoiceOBJ, 2, "rampage"); }
void GameManager::HeadShotVoiceCombo() { Announce(ComboVoiceOBJ, kHeadShotBanner, "headShot"); }

}  // namespace trubelix
