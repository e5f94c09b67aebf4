// The level tracker: the start and end of each level, read from the game's class-wide state, and
// the JSON line of its record.
#include "app/bot/LevelTracker.h"

#include "game/GameManager.h"
#include "level/LevelGenerator.h"
#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"

namespace trubelix::bot {

// ---- records ------------------------------------------------------------------------------------

std::string FormatRecord(const LevelRecord& r) {
  return "{\"level\":" + std::to_string(r.level) + ",\"result\":\"" + (r.win ? "win" : "lose") +
         "\",\"multiplier\":" + std::to_string(r.multiplier) + ",\"kills\":" + std::to_string(r.kills) +
         ",\"coins_paid\":" + std::to_string(r.coinsPaid) + ",\"presses\":" + std::to_string(r.presses) +
         ",\"frames\":" + std::to_string(r.frames) + "}";
}

// ---- the tracker --------------------------------------------------------------------------------

LevelTracker::LevelTracker(uint64_t levelFrameCap, Sink sink) : cap_(levelFrameCap), sink_(std::move(sink)) {}

void LevelTracker::BeginLevel(platform::World&) {
  over_ = false;
  capped_ = false;
  frames_ = 0;
  presses_ = 0;
  level_ = LevelGenerator::Level;
  coinAtStart_ = GameManager::Coin;
}

void LevelTracker::AfterFrame(platform::World& world) {
  const int loads = world.sceneLoads();
  if (!begun_) {
    // The scene was loaded before the run: the frame just run is the level's first.
    begun_ = true;
    sceneLoads_ = loads;
    BeginLevel(world);
  } else if (loads != sceneLoads_) {
    // The frame just run ended with a reload: the new level has not run a frame yet, and its
    // level start (which clears GameIsEnd) comes with the next one.
    sceneLoads_ = loads;
    BeginLevel(world);
    return;
  }
  ++frames_;
  if (over_) return;
  const platform::PointerState& pointer = world.pointer().state();
  if (pointer.pressed && GameManager::GameIsStart && !platform::IsPointerOverControl(world)) ++presses_;
  if (GameManager::GameIsEnd)
    Finish(false);
  else if (frames_ >= cap_)
    Finish(true);
}

void LevelTracker::Finish(bool capped) {
  over_ = true;
  capped_ = capped;
  LevelRecord r;
  r.level = level_;
  r.win = !capped && GameManager::XScore > 0;
  r.multiplier = r.win ? GameManager::XScore : 0;
  const int64_t perKill = int64_t(GameManager::KillReward) + 100;
  r.kills = perKill > 0 ? int(GameManager::RivalCoinInLevel / perKill) : 0;
  r.coinsPaid = r.win ? int64_t(GameManager::Coin) - coinAtStart_ : 0;
  r.presses = presses_;
  r.frames = frames_;
  records_.push_back(r);
  if (sink_) sink_(r);
}

}  // namespace trubelix::bot
