// The level generator: buildings, clouds, the course and the placement of rivals and the barrel.
#include "level/LevelGenerator.h"

#include "game/PrefKeys.h"
#include "game/Tags.h"
#include "platform/core/World.h"

namespace trubelix {

using platform::Random;
using platform::Vec3;
using platform::World;

namespace {
/// Spawns a copy and makes it a child of `parent`, keeping its world pose and scale.
platform::GameObject& SpawnAttached(const platform::Prefab& prefab, Vec3 pos, platform::Quat rot,
                                    platform::GameObject& parent) {
  platform::GameObject& copy = World::Current().Instantiate(prefab, pos, rot);
  copy.transform().SetParent(&parent.transform(), true);
  return copy;
}
}  // namespace

void LevelGenerator::Awake() {
  Level = keys::LoadOrCreate(keys::kLevel, keys::kLevelDefault);
  EnvironmentGenerator();
  CloudGenerator();
  levelGenerator();
  RivalPos.clear();
  for (platform::GameObject* marker : World::Current().FindGameObjectsWithTag(tags::kRivalPos))
    RivalPos.emplace_back(marker);
}

void LevelGenerator::Start() { RivalAndBarelGenerator(); }

void LevelGenerator::EnvironmentGenerator() {
  for (int i = 1; i <= 10; ++i) {
    platform::GameObject& b = SpawnAttached(*Building, Building->position, Building->rotation, gameObject());
    // Draws in this order: x, y, z; then the two widths, x first.
    const int x = Random::Range(-35, -25);
    const int y = Random::Range(-55, -40);
    const int z = Random::Range(12, 15) * i;
    b.transform().SetPosition(Vec3(float(x), float(y), float(z)));
    const int sx = Random::Range(5, 10);
    const int sz = Random::Range(5, 10);
    b.transform().SetLocalScale(Vec3(float(sx), 100.0f, float(sz)));
  }
}

void LevelGenerator::CloudGenerator() {
  for (int i = 1; i <= 15; ++i) {
    const platform::Prefab* kind = Clouds[size_t(Random::Range(0, 6))];
    const int x = Random::Range(-65, -50);
    const int y = Random::Range(30, 45);
    const int z = Random::Range(15, 35) * i;
    platform::GameObject& c =
        SpawnAttached(*kind, Vec3(float(x), float(y), float(z)), platform::IdentityQuat(), gameObject());
    // A quarter turn about its own vertical axis: its right axis then points along -z.
    c.transform().Rotate(Vec3(0, 90, 0), platform::Space::Self);
  }
}

void LevelGenerator::levelGenerator() {
  SpawnAttached(*StartBase, Vec3(0, 0, 0), platform::IdentityQuat(), gameObject());
  LVLStuffMeter += 3;
  for (int i = 0; i < 2; ++i) {
    const platform::Prefab* segment = BuildingLVL[size_t(Random::Range(0, 20))];
    World::Current().Instantiate(*segment, Vec3(0, 0, float(LVLStuffMeter)), platform::IdentityQuat());
    LVLStuffMeter += 17;
  }
}

void LevelGenerator::RivalAndBarelGenerator() {
  const int n = int(RivalPos.size());
  if (n < 5) return;
  const platform::Quat facing = Rivals[0]->rotation;
  int k = Random::Range(0, n);
  for (int i = 0; i < 4; ++i) {
    const platform::Prefab* kind = Rivals[size_t(Random::Range(0, 6))];
    const Vec3 p = RivalPos[size_t(k)]->transform().position();
    World::Current().Instantiate(*kind, Vec3(p.x, p.y + 0.05f, p.z), facing);
    RivalPos.erase(RivalPos.begin() + k);
    k = Random::Range(0, int(RivalPos.size()));
  }
  const Vec3 p = RivalPos[size_t(k)]->transform().position();
  World::Current().Instantiate(*Barrel, Vec3(p.x, p.y + 0.7f, p.z), facing);
  RivalPos.erase(RivalPos.begin() + k);
}

}  // namespace trubelix
