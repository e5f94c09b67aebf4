// The start tap alone never loses a level: whatever moment of the start screen's first 5 s the
// player taps the start control (every frame is tried), the opening recoil leaves the gun on the
// course for the next 10 s without another press. Every seed draws its own course and uses its own
// gun model, whose opening push and twist differ.
#include <gtest/gtest.h>

#include <sstream>

#include "app/bot/Autoplay.h"
#include "content/ui/Ui.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "platform/prefs/PrefStore.h"

using namespace trubelix;

namespace {

constexpr int kStartWindowFrames = 5 * 60;
constexpr int kWatchFrames = 10 * 60;
// Below this the gun has left every floor of the course (the lowest floor top is 0).
constexpr float kOffCourseHeight = -1.0f;

struct Outcome {
  bool kept = true;
  float lowest = 1e9f;
  platform::Vec3 last{0};
};

std::shared_ptr<platform::PrefStore> StoreWithGun(int model) {
  auto store = platform::MakeMemoryPrefStore();
  for (int n = 0; n < 10; ++n) {
    store->SetInt("boughtGun" + std::to_string(n), n == 0 || n == model);
    store->SetInt("selectedGun" + std::to_string(n), n == model);
  }
  return store;
}

// One start moment on a fresh game.
Outcome TryStartAt(uint64_t seed, int model, int startFrame) {
  e2e::HeadlessGame game(seed, content::BuildScene0, StoreWithGun(model));
  game.StopRecording();
  platform::World& world = game.world();
  for (int f = 0; f < startFrame; ++f) world.Frame(1.0 / 60.0);
  const auto start = bot::ControlCentre(world, content::names::kStartButton.data());
  EXPECT_TRUE(start.has_value());
  if (!start) return {false};
  world.pointer().Down(*start);
  world.Frame(1.0 / 60.0);
  world.pointer().Up(*start);
  Outcome out;
  for (int f = 0; f < kWatchFrames; ++f) {
    world.Frame(1.0 / 60.0);
    const GunController* gun = world.FindObjectOfType<GunController>();
    if (!gun) return {false};
    out.last = gun->transform().position();
    out.lowest = std::min(out.lowest, out.last.y);
    if (out.last.y < kOffCourseHeight || GameManager::GameIsEnd) {
      out.kept = false;
      return out;
    }
  }
  EXPECT_TRUE(GameManager::GameIsStart) << "the tap at frame " << startFrame << " started play";
  return out;
}

struct Case {
  uint64_t seed;
  int model;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "seed " << c.seed << ", gun " << c.model; }

class StartMoment : public ::testing::TestWithParam<Case> {};

// Each case is its own test so that CTest runs the sweeps side by side.
TEST_P(StartMoment, NoStartTapLosesTheGunWithinTenSeconds) {
  const uint64_t seed = GetParam().seed;
  const int model = GetParam().model;
  // Under the sanitizers every tenth moment keeps the sweep's cost in bounds.
  const int step = e2e::kSanitized ? 10 : 1;
  std::ostringstream lost;
  int lostCount = 0;
  for (int frame = 1; frame <= kStartWindowFrames; frame += step) {
    const Outcome o = TryStartAt(seed, model, frame);
    if (!o.kept) {
      ++lostCount;
      if (lostCount <= 5)
        lost << " frame " << frame << " (gun at " << o.last.x << "," << o.last.y << "," << o.last.z << ")";
    }
  }
  EXPECT_EQ(lostCount, 0) << "model " << model << ", seed " << seed << ": " << lostCount
                          << " start moments lost the gun:" << lost.str();
}

// The five different opening recoils (models 0 to 3 each have their own, 4 to 9 share one) and a
// crossbow, each on its own course.
INSTANTIATE_TEST_SUITE_P(Seeds, StartMoment,
                         ::testing::Values(Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{5, 4}, Case{6, 9}),
                         [](const auto& info) {
                           return "seed" + std::to_string(info.param.seed) + "_gun" + std::to_string(info.param.model);
                         });

}  // namespace
