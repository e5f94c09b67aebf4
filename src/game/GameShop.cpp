// GameManager's gun shop: the ten shop operations, the spawn of the selected gun and the camera
// that follows it.
#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "gun/GunModels.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"
#include "ui/UIManager.h"

namespace trubelix {

namespace {

// Where every spawned gun starts, with no rotation.
const platform::Vec3 kGunSpawn{-0.07f, 3.0f, 1.0f};
constexpr int kPistol = 0;
constexpr int kFollowPriority = 2;

}  // namespace

void GameManager::SelectOrBuy(int model) {
  if (auto* audio = AudioManager::instance.get()) audio->Play("ding2");
  if (GunBought(model))
    GunDoSelect(model);
  else if (Coin >= GunPrice(model))
    GunDoBuy(model);
  ChoseGun();
}

void GameManager::SelectOrBuyPistol() { SelectOrBuy(0); }
void GameManager::SelectOrBuyShotgun() { SelectOrBuy(1); }
void GameManager::SelectOrBuySMG() { SelectOrBuy(2); }
void GameManager::SelectOrBuyM4() { SelectOrBuy(3); }
void GameManager::SelectOrBuyGrenadeLuncher() { SelectOrBuy(4); }
void GameManager::SelectOrBuyMP50() { SelectOrBuy(5); }
void GameManager::SelectOrBuyCross1() { SelectOrBuy(6); }
void GameManager::SelectOrBuyCross2() { SelectOrBuy(7); }
void GameManager::SelectOrBuyCross3() { SelectOrBuy(8); }
void GameManager::SelectOrBuyCross4() { SelectOrBuy(9); }

void GameManager::ChoseGun() {
  if (auto* old = SelectedGun.get()) world().Destroy(*old);
  SelectedGun.reset();
  // Exactly one gun is spawned. Normally exactly one model is selected; a store altered from outside
  // may select several (the highest wins) or none (the pistol is spawned). The flags stay as stored.
  int model = kPistol;
  for (int n = 0; n < int(kGunCatalogue.size()); ++n)
    if (GunSelected(n)) model = n;
  if (size_t(model) < Guns.size() && Guns[size_t(model)]) {
    SelectedGun = &world().Instantiate(*Guns[size_t(model)], kGunSpawn, platform::IdentityQuat());
    SelectedGunID = model;
  }
  if (auto* menus = ui()) menus->UISets();
}

void GameManager::FollowGun() {
  auto* cam = Vcam.get();
  if (!cam) return;
  auto* gun = SelectedGun.get();
  cam->SetFollow(gun ? &gun->transform() : nullptr);
  cam->priority = kFollowPriority;
}

}  // namespace trubelix
