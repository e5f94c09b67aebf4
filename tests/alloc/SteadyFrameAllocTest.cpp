// Steady frames of play allocate nothing, headless and drawn: a counting global operator new (this
// binary's own) is switched on over a few hundred frames of a level in play in which nothing is
// spawned or destroyed, and must count zero. TRUBELIX_ALLOC_TRACE=1 prints the stack of each counted allocation.
#include <gtest/gtest.h>

#include "alloc/CountingNew.h"
#include "app/bot/Autoplay.h"
#include "e2e/E2eSupport.h"
#include "game/GameManager.h"
#include "gun/GunController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/SceneRenderer.h"
#include "platform/runtime/GlSurface.h"
#include "projectiles/BulletController.h"

namespace trubelix {
namespace {

class SteadyFrameAlloc : public ::testing::Test {
 protected:
  void SetUp() override { SetUpAllocationTrace(); }
};

/// Scene 0 after the start button, the gun held in the air, the opening shot's bullet gone.
class SteadyLevel {
 public:
  SteadyLevel() : game_(7) {
    game_.StopRecording();
    platform::Harness& h = game_.harness();
    h.Frames(2);
    const auto start = bot::ControlCentre(game_.world(), "StartButton");
    if (!start) return;
    h.Tap(*start);
    gun_ = game_.world().FindObjectOfType<GunController>();
    if (!gun_) return;
    body_ = gun_->GetComponent<platform::Rigidbody>();
    // The opening shot's bullet would live 20 s: it goes now, not during the count.
    for (BulletController* b : game_.world().FindObjectsOfType<BulletController>())
      game_.world().Destroy(b->gameObject());
  }
  bool ready() const { return gun_ && body_; }
  platform::World& world() { return game_.world(); }

  /// One frame with the gun held in the air, so that it neither lands nor falls out (this
  /// allocates nothing).
  void Frame() {
    gun_->transform().SetPosition(platform::Vec3(0, 3.0f, 2.0f));
    body_->SetVelocity(platform::Vec3(0));
    game_.world().Frame(1.0 / 60.0);
  }

  /// Allocations over `frames` frames after `warmFrames` that warm caches (text layouts, reused
  /// lists reaching their sizes) and let the start's own effects end.
  long CountOver(int frames, int warmFrames = 120) {
    for (int f = 0; f < warmFrames; ++f) Frame();
    AllocationCount count;
    for (int f = 0; f < frames; ++f) Frame();
    return count.Stop();
  }

 private:
  e2e::HeadlessGame game_;
  GunController* gun_ = nullptr;
  platform::Rigidbody* body_ = nullptr;
};

constexpr int kFrames = 300;
// A small target keeps the software rasteriser quick; the engine does the same work at any size.
constexpr int kDrawW = 108, kDrawH = 192;

// The level's rivals, barrel and blocks in place, the gun turning, the play screen's texts showing:
// no shot, no spawn, nothing destroyed.
TEST_F(SteadyFrameAlloc, LevelInPlayAllocatesNothing) {
  SteadyLevel level;
  ASSERT_TRUE(level.ready());
  const long n = level.CountOver(kFrames);
  EXPECT_EQ(n, 0) << n << " allocations over " << kFrames << " steady frames (TRUBELIX_ALLOC_TRACE=1 shows where)";
  EXPECT_FALSE(GameManager::GameIsEnd);
}

// The same frames drawn, as the window draws them: the scene renderer and the UI overlay on an
// offscreen GL context (skipped without one). The GL driver's own allocations are C (malloc) and not
// counted; what counts is the engine's.
TEST_F(SteadyFrameAlloc, RenderedLevelInPlayAllocatesNothing) {
  std::string error;
  auto surface = platform::GlSurface::CreateOffscreen(kDrawW, kDrawH, &error);
  if (!surface) GTEST_SKIP() << "no OpenGL context: " << error;
  SteadyLevel level;
  ASSERT_TRUE(level.ready());
  // Without the shadow pass, which costs the software rasteriser most of the frame and collects
  // nothing of its own (it draws the frame's list of casters).
  for (platform::Light* light : level.world().FindObjectsOfType<platform::Light>()) light->shadows = false;
  platform::SceneRenderer renderer(level.world());
  ASSERT_TRUE(renderer.Init(&error)) << error;
  level.world().SetRenderHook([&] { renderer.Render(kDrawW, kDrawH); });
  // Longer warm-up: the draw lists grow to what the turning view needs at most.
  const long n = level.CountOver(kFrames, 300);
  level.world().SetRenderHook(nullptr);
  EXPECT_GT(renderer.stats().drawCalls, 0);
  EXPECT_EQ(n, 0) << n << " allocations over " << kFrames << " drawn frames (TRUBELIX_ALLOC_TRACE=1 shows where)";
}

}  // namespace
}  // namespace trubelix
