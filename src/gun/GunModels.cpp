// The gun catalogue: loading, buying, selecting and unselecting each of the ten models.
#include "gun/GunModels.h"

#include "game/GameManager.h"
#include "game/PrefKeys.h"
#include "game/SaturatingMath.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "ui/UIManager.h"

namespace trubelix {

using platform::PlayerPrefs;

template <int N>
void GunModelN<N>::Awake() {
  const std::string boughtKey = keys::BoughtGun(N);
  const std::string selectedKey = keys::SelectedGun(N);
  if constexpr (N == 0) {
    // The pistol always counts as bought; its stored value is read for nothing.
    if (!PlayerPrefs::HasKey(boughtKey)) PlayerPrefs::SetInt(boughtKey, keys::BoughtDefault(0));
    Bought = true;
  } else {
    // Only a stored value of exactly 1 counts as bought.
    Bought = keys::LoadOrCreate(boughtKey, keys::BoughtDefault(N)) == 1;
  }
  Selected = keys::LoadOrCreate(selectedKey, keys::SelectedDefault(N)) == 1;
}

template <int N>
void GunModelN<N>::DoBuy() {
  Bought = true;
  PlayerPrefs::SetInt(keys::BoughtGun(N), 1);
  // Neither the coin total nor the Bought flag is tested, so the caller must check both first; a
  // second call charges the price again.
  GameManager::Coin = SaturatingAdd(GameManager::Coin, -int64_t(Price));
  PlayerPrefs::SetInt(keys::kCoin, GameManager::Coin);
  if (auto* ui = platform::FindObjectOfType<UIManager>()) ui->UISets();
  DoSelect();
}

template <int N>
void GunModelN<N>::DoSelect() {
  Selected = true;
  PlayerPrefs::SetInt(keys::SelectedGun(N), 1);
  // Unselecting the others keeps one gun selected at a time: choosing model 3 stores 1 for it and
  // 0 for models 0-2 and 4-9. The model number is a runtime value here, so the call goes through
  // the table below.
  for (int other = 0; other < int(kGunCatalogue.size()); ++other)
    if (other != N) GunUnSelect(other);
}

template <int N>
void GunModelN<N>::UnSelect() {
  Selected = false;
  PlayerPrefs::SetInt(keys::SelectedGun(N), 0);
}

// The member definitions live in this source file, so other files can link only to the models
// instantiated here. A new model needs its line here as well as a catalogue row, a class and an
// AddComponent call.
template class GunModelN<0>;
template class GunModelN<1>;
template class GunModelN<2>;
template class GunModelN<3>;
template class GunModelN<4>;
template class GunModelN<5>;
template class GunModelN<6>;
template class GunModelN<7>;
template class GunModelN<8>;
template class GunModelN<9>;

namespace {

// The class-wide members of each model, reached by model number.
struct ModelOps {
  // Pointers to the static flags, so a read through the table sees the current value, also after a
  // reset.
  bool* bought;
  bool* selected;
  int32_t price;
  void (*doBuy)();
  void (*doSelect)();
  void (*unSelect)();
  void (*reset)();
};

template <int N>
constexpr ModelOps OpsOf() {
  using M = GunModelN<N>;
  return {&M::Bought, &M::Selected, kGunCatalogue[N].price, &M::DoBuy, &M::DoSelect, &M::UnSelect, &M::ResetStatics};
}

// Expands in ascending order, so the entry at index k belongs to model k.
template <int... N>
std::array<ModelOps, sizeof...(N)> MakeOps(std::integer_sequence<int, N...>) {
  return {OpsOf<N>()...};
}

const std::array<ModelOps, kGunCatalogue.size()>& Ops() {
  // Built on the first call, so it does not depend on the order in which static objects are
  // initialised.
  static const auto ops = MakeOps(std::make_integer_sequence<int, int(kGunCatalogue.size())>{});
  return ops;
}

// Guards the accessors below: for -1 or 10 the queries return false or 0 and the actions do
// nothing.
bool ValidModel(int model) { return model >= 0 && model < int(kGunCatalogue.size()); }

}  // namespace

bool GunBought(int model) { return ValidModel(model) && *Ops()[size_t(model)].bought; }
bool GunSelected(int model) { return ValidModel(model) && *Ops()[size_t(model)].selected; }
int32_t GunPrice(int model) { return ValidModel(model) ? Ops()[size_t(model)].price : 0; }
void GunDoBuy(int model) {
  if (ValidModel(model)) Ops()[size_t(model)].doBuy();
}
void GunDoSelect(int model) {
  if (ValidModel(model)) Ops()[size_t(model)].doSelect();
}
void GunUnSelect(int model) {
  if (ValidModel(model)) Ops()[size_t(model)].unSelect();
}
void AddGunCatalogue(platform::GameObject& holder) {
  holder.AddComponent<GunModel0>();
  holder.AddComponent<GunModel1>();
  holder.AddComponent<GunModel2>();
  holder.AddComponent<GunModel3>();
  holder.AddComponent<GunModel4>();
  holder.AddComponent<GunModel5>();
  holder.AddComponent<GunModel6>();
  holder.AddComponent<GunModel7>();
  holder.AddComponent<GunModel8>();
  holder.AddComponent<GunModel9>();
}

// Clears the flags in memory and leaves the stored keys alone, so a later Awake loads them again.
void ResetGunModelStatics() {
  for (const auto& op : Ops()) op.reset();
}

}  // namespace trubelix
