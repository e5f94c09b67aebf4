// LevelGenerator: lays a fresh random course every scene load — buildings, clouds, the start base,
// two course segments, and four rivals and the barrel on rival markers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Prefab.h"

namespace trubelix {

/// LevelGenerator's class-wide state, with its value at process start.
struct LevelGeneratorStatics {
  /// The current level number, from 0; shown plus 1.
  int32_t Level = 0;
};

class LevelGenerator : public platform::Behaviour {
 public:
  using Statics = LevelGeneratorStatics;
  static inline Statics statics;
  static inline int32_t& Level = statics.Level;
  /// Back to the values at process start (tests only).
  static void ResetStatics() { statics = Statics{}; }

  const platform::Prefab* StartBase = nullptr;
  const platform::Prefab* Building = nullptr;
  std::vector<const platform::Prefab*> Clouds;       // at least 6
  std::vector<const platform::Prefab*> BuildingLVL;  // at least 20
  std::vector<const platform::Prefab*> Rivals;       // at least 6
  const platform::Prefab* Barrel = nullptr;

  void Awake() override;
  void Start() override;

  void EnvironmentGenerator();
  void CloudGenerator();
  void levelGenerator();
  void RivalAndBarelGenerator();

  const std::vector<platform::Handle<platform::GameObject>>& rivalPos() const { return RivalPos; }
  int32_t lvlStuffMeter() const { return LVLStuffMeter; }

 private:
  std::vector<platform::Handle<platform::GameObject>> RivalPos;
  int32_t LVLStuffMeter = 1;
};

}  // namespace trubelix
