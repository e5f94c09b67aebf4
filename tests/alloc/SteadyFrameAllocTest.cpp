// Steady frames of play allocate nothing: a counting global operator new (this binary's own) is
// switched on over a few hundred frames of a level in play in which nothing is spawned or destroyed,
// and must count zero. TRUBELIX_ALLOC_TRACE=1 prints the stack of each counted allocation.
#include <gtest/gtest.h>

#include "alloc/CountingNew.h"
#include "app/bot/Autoplay.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "platform/physics/Rigidbody.h"
#include "projectiles/BulletController.h"

namespace trubelix {
namespace {

class SteadyFrameAlloc : public ::testing::Test {
 protected:
  void SetUp() override { SetUpAllocationTrace(); }
};

// The gun hanging and turning over the course after the start button, the level's rivals, barrel
// and blocks in place, the play screen's texts showing: no shot, no spawn, nothing destroyed.
TEST_F(SteadyFrameAlloc, LevelInPlayAllocatesNothing) {
  e2e::HeadlessGame game(7);
  game.StopRecording();
  platform::Harness& h = game.harness();
  h.Frames(2);
  const auto start = bot::ControlCentre(game.world(), "StartButton");
  ASSERT_TRUE(start);
  h.Tap(*start);
  auto* gun = game.world().FindObjectOfType<GunController>();
  ASSERT_NE(gun, nullptr);
  auto* body = gun->GetComponent<platform::Rigidbody>();
  ASSERT_NE(body, nullptr);
  // The gun is held in the air so that it neither lands nor falls out (this allocates nothing).
  auto frame = [&] {
    gun->transform().SetPosition(platform::Vec3(0, 3.0f, 2.0f));
    body->SetVelocity(platform::Vec3(0));
    game.world().Frame(1.0 / 60.0);
  };
  // The opening shot's bullet would live 20 s: it goes now, not during the count.
  for (BulletController* b : game.world().FindObjectsOfType<BulletController>()) game.world().Destroy(b->gameObject());
  // Two seconds that warm caches (text layouts, reused lists reaching their sizes) and let the
  // start's own effects end are not counted.
  for (int f = 0; f < 120; ++f) frame();
  ASSERT_FALSE(GameManager::GameIsEnd);
  const int kFrames = 300;
  AllocationCount count;
  for (int f = 0; f < kFrames; ++f) frame();
  const long n = count.Stop();
  EXPECT_EQ(n, 0) << n << " allocations over " << kFrames << " steady frames (TRUBELIX_ALLOC_TRACE=1 shows where)";
  EXPECT_FALSE(GameManager::GameIsEnd);
}

}  // namespace
}  // namespace trubelix
