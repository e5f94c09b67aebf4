// The gun catalogue: GunModel0 … GunModel9 hold each gun's bought and selected flags and its price.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace trubelix {

/// One row of the catalogue.
struct GunInfo {
  int model;
  std::string_view name;
  int32_t price;
};

inline constexpr std::array<GunInfo, 10> kGunCatalogue{{
    {0, "Pistol", 0},
    {1, "Shotgun", 500000},
    {2, "SMG", 150000},
    {3, "M4", 1500000},
    {4, "Grenade launcher", 1300000},
    {5, "MP50", 1000000},
    {6, "Crossbow 1", 300000},
    {7, "Crossbow 2", 50000},
    {8, "Crossbow 3", 700000},
    {9, "Crossbow 4", 2000000},
}};

/// GunModelN's class-wide flags, each with its value at process start.
struct GunModelStatics {
  bool Bought = false;
  bool Selected = false;
};

/// Shared body of the ten catalogue classes: class-wide flags per model N, loaded at creation of
/// the scene's one instance and persisted at every change.
template <int N>
class GunModelN : public platform::Behaviour {
 public:
  using Statics = GunModelStatics;
  static inline Statics statics;
  static inline bool& Bought = statics.Bought;
  static inline bool& Selected = statics.Selected;
  static inline const int32_t Price = kGunCatalogue[N].price;

  /// Loads the flags (model 0 always counts as bought).
  void Awake() override;
  static void DoBuy();
  static void DoSelect();
  static void UnSelect();
  /// Back to the values at process start (tests only).
  static void ResetStatics() { statics = Statics{}; }
};

class GunModel0 : public GunModelN<0> {};
class GunModel1 : public GunModelN<1> {};
class GunModel2 : public GunModelN<2> {};
class GunModel3 : public GunModelN<3> {};
class GunModel4 : public GunModelN<4> {};
class GunModel5 : public GunModelN<5> {};
class GunModel6 : public GunModelN<6> {};
class GunModel7 : public GunModelN<7> {};
class GunModel8 : public GunModelN<8> {};
class GunModel9 : public GunModelN<9> {};

/// Runtime access to the class-wide flags by model number (0..9).
bool GunBought(int model);
bool GunSelected(int model);
int32_t GunPrice(int model);
void GunDoBuy(int model);
void GunDoSelect(int model);
void GunUnSelect(int model);
void ResetGunModelStatics();
/// Adds the ten catalogue behaviours, GunModel0 … GunModel9, to one scene object.
void AddGunCatalogue(platform::GameObject& holder);

}  // namespace trubelix
