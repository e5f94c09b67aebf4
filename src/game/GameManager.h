// GameManager: the process-wide game state, progress, level flow, kill scoring, upgrades, settings
// toggles and the gun shop's operations.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"

namespace platform {
class VirtualCamera;
}

namespace trubelix {

/// GameManager's class-wide game state, each field with its value at process start.
struct GameManagerStatics {
  bool GameIsStart = false;
  bool GameIsEnd = false;
  int32_t SelectedGunID = 1;
  int32_t Coin = 0;
  int32_t RivalCoinInLevel = 0;
  int32_t Rated = 0;
  bool Sound = false;
  bool Vibrate = false;
  bool SettingBTN = false;
  bool IsBarrelExploid = false;
  int32_t XScore = 0;
  int32_t BulletSpeed = 0;
  int32_t BulletRate = 0;
  int32_t KillReward = 0;
  /// End of the current fast-kill window, in game seconds.
  float LastKill = 0;
};

class GameManager : public platform::Behaviour {
 public:
  // ---- class-wide game state (survives scene reloads) -------------------------------------
  using Statics = GameManagerStatics;
  static inline Statics statics;
  // Read and written by these names everywhere.
  static inline bool& GameIsStart = statics.GameIsStart;
  static inline bool& GameIsEnd = statics.GameIsEnd;
  static inline int32_t& SelectedGunID = statics.SelectedGunID;
  static inline int32_t& Coin = statics.Coin;
  static inline int32_t& RivalCoinInLevel = statics.RivalCoinInLevel;
  static inline int32_t& Rated = statics.Rated;
  static inline bool& Sound = statics.Sound;
  static inline bool& Vibrate = statics.Vibrate;
  static inline bool& SettingBTN = statics.SettingBTN;
  static inline bool& IsBarrelExploid = statics.IsBarrelExploid;
  static inline int32_t& XScore = statics.XScore;
  static inline int32_t& BulletSpeed = statics.BulletSpeed;
  static inline int32_t& BulletRate = statics.BulletRate;
  static inline int32_t& KillReward = statics.KillReward;
  static inline float& LastKill = statics.LastKill;

  /// Back to the values at process start (tests only).
  static void ResetStatics() { statics = Statics{}; }

  // ---- designers' values ------------------------------------------------------------------
  platform::Handle<platform::VirtualCamera> VcamStart;
  platform::Handle<platform::VirtualCamera> Vcam;
  /// The object carrying UIManager.
  platform::Handle<platform::GameObject> UI;
  /// The ten gun templates, by model number.
  std::vector<const platform::Prefab*> Guns;
  /// The gun spawned for this level (written by ChoseGun).
  platform::Handle<platform::GameObject> SelectedGun;
  int32_t killVoiceIndex = 0;
  int32_t comboVoiceIndex = 0;
  /// Banners with animators taking "run": 0 dominating, 1 crazy, 2 rampage, 3 head shot.
  std::vector<platform::Handle<platform::GameObject>> ComboVoiceOBJ;
  /// The reward pop-up template (an on-screen text).
  const platform::Prefab* KillScore = nullptr;
  platform::Handle<platform::GameObject> KillScoreParent;

  // ---- engine callbacks -------------------------------------------------------------------
  void Awake() override;  // load the progress
  void Start() override;  // start the level
  void OnApplicationQuit() override;

  // ---- level flow -------------------------------------------------------------------------
  void StartGameSetter();
  void NextLevel();
  static void CalculateCoin(int value);
  void DoLoseGame();
  void Reset();

  // ---- kill scoring -----------------------------------------------------------------------
  void CheckFastkill();
  void ShowKillScore();
  void KillVoice();
  void delayDominating();
  void delayCrazy();
  void delayRampage();
  void HeadShotVoiceCombo();

  // ---- upgrades ---------------------------------------------------------------------------
  void BulletSpeedUpgrade();
  void BulletRateUpgrade();
  void KillRewardUpgrade();

  // ---- settings toggles -------------------------------------------------------------------
  void SettingController();
  void VibrateController();
  void SoundController();

  // ---- gun shop ---------------------------------------------------------------------------
  void SelectOrBuyPistol();
  void SelectOrBuyShotgun();
  void SelectOrBuySMG();
  void SelectOrBuyM4();
  void SelectOrBuyGrenadeLuncher();
  void SelectOrBuyMP50();
  void SelectOrBuyCross1();
  void SelectOrBuyCross2();
  void SelectOrBuyCross3();
  void SelectOrBuyCross4();
  void ChoseGun();

 private:
  void FollowGun();
  void SelectOrBuy(int model);
  class UIManager* ui() const;
};

}  // namespace trubelix
