// Resets the class-wide state of every game class (tests start from a process-start state).
#include "game/ResetStatics.h"

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "game/Vibration.h"
#include "gun/GunController.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"

namespace trubelix {

void ResetAllGameStatics() {
  GameManager::ResetStatics();
  GunController::ResetStatics();
  ResetGunModelStatics();
  LevelGenerator::ResetStatics();
  AudioManager::ResetStatics();
  Vibration::ResetStatics();
}

}  // namespace trubelix
