// On request (TRUBELIX_GUN_GALLERY=dir), renders the ten gun templates side by side, and each of
// them a few frames into a shot (smoke and kick), to PNGs for judging the look. Skipped otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "content/Scene0.h"
#include "content/guns/Guns.h"
#include "game/GameManager.h"
#include "game/ResetStatics.h"
#include "gun/GunController.h"
#include "platform/camera/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/EventSystem.h"
#include "platform/testing/Harness.h"

namespace trubelix::testing {
namespace {

using platform::Euler;
using platform::Vec3;

// Backdrop for the template renders: a tagged main camera, one light and a floor just below the
// origin. Both gallery scenes of held guns share it, so changing the field of view or the floor
// changes all eleven of their pictures; the play pictures use the real scene instead.
void Stage(platform::World& w, Vec3 cameraAt, Vec3 lookAt) {
  platform::GameObject& cam = w.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  // LookRotation takes a direction, not a point, hence the subtraction; the two points must
  // differ.
  cam.transform().SetPositionAndRotation(cameraAt, platform::LookRotation(lookAt - cameraAt));
  cam.AddComponent<platform::Camera>().fieldOfView = 50;
  platform::GameObject& sun = w.CreateObject("Sun");
  sun.transform().SetRotation(Euler(45, -60, 0));
  sun.AddComponent<platform::Light>();
  platform::GameObject& floor = w.CreateObject("Floor");
  floor.transform().SetPosition(Vec3(0, -0.6f, 0));
  floor.AddComponent<platform::MeshRenderer>(std::make_shared<platform::Mesh>(platform::primitives::Plane({20, 20})),
                                             platform::Material::Make("Concrete", platform::Rgb(0xeae6de)));
}

// Spawns a template that stays where it is put. SelectedGunID is static, so each call overwrites
// the last one: after the side by side scene is built it holds 9.
platform::GameObject& HeldGun(platform::World& w, int model, Vec3 at) {
  GameManager::SelectedGunID = model;
  platform::GameObject& g = w.Instantiate(*content::GunPrefabs()[size_t(model)], at, platform::IdentityQuat());
  // Gravity and forces do not move a kinematic body, so the gun stays where the camera is aimed
  // even while it fires.
  g.GetComponent<platform::Rigidbody>()->SetKinematic(true);
  return g;
}

TEST(GunGallery, RendersEveryGun) {
  const char* dir = std::getenv("TRUBELIX_GUN_GALLERY");
  if (!dir) GTEST_SKIP() << "set TRUBELIX_GUN_GALLERY to a folder to render the guns";
  ResetAllGameStatics();
  {
    // The enclosing block destroys this harness before the loop below resets the statics for its
    // own worlds.
    platform::Harness h;
    platform::World& w = h.world();
    w.SetScene(0, [](platform::World& world) {
      // Side and a little behind, as the game's camera sees the gun.
      Stage(world, Vec3(6.2f, 2.4f, -2.6f), Vec3(0, 1.9f, 0));
      // Two columns and five rows: the integer division m / 2 gives the row, the parity of m the
      // side. Model 5 is in row 2, at y = 3.6 - 1.7 = 1.9 and z = 0.75; that middle row is the
      // height the camera looks at.
      for (int m = 0; m < 10; ++m) HeldGun(world, m, Vec3(0, 3.6f - 0.85f * float(m / 2), m % 2 ? 0.75f : -0.75f));
    });
    w.LoadSceneImmediately(0);
    platform::RuntimeOptions run;
    run.maxFrames = 3;
    run.screenshotPath = std::string(dir) + "/guns.png";
    std::string error;
    EXPECT_EQ(platform::RunHeadless(w, run, &error), 0) << error;
  }
  for (int m = 0; m < 10; ++m) {
    ResetAllGameStatics();
    platform::Harness h;
    platform::World& w = h.world();
    w.SetScene(0, [m](platform::World& world) {
      Stage(world, Vec3(2.3f, 0.5f, -0.5f), Vec3(0, 0, 0.35f));
      HeldGun(world, m, Vec3(0, 0, 0));
    });
    w.LoadSceneImmediately(0);
    platform::RuntimeOptions run;
    // The press comes before frame 3 and the run stops after seven frames, which leaves the shot's
    // effects only a few frames old in the picture.
    run.maxFrames = 7;
    run.screenshotPath = std::string(dir) + "/shot" + std::to_string(m) + ".png";
    run.beforeFrame = [](platform::World& world, uint64_t frame) {
      if (frame == 3) world.pointer().Down({270, 600});
    };
    std::string error;
    EXPECT_EQ(platform::RunHeadless(w, run, &error), 0) << error;
  }
  // The statics outlive the harness, so without this the last model's id would leak into later
  // tests of the same process.
  ResetAllGameStatics();
}

}  // namespace
}  // namespace trubelix::testing

namespace trubelix::testing {
namespace {

/// The real scene with one gun model selected, played for a couple of seconds by a timing player,
/// seen through the game's own camera.
TEST(GunGallery, RendersEachGunInPlay) {
  const char* dir = std::getenv("TRUBELIX_GUN_GALLERY");
  if (!dir) GTEST_SKIP() << "set TRUBELIX_GUN_GALLERY to a folder to render the guns";
  for (int m : {0, 1, 4, 5, 8}) {
    ResetAllGameStatics();
    platform::Harness h;
    platform::World& w = h.world();
    // All ten keys are written because an absent pistol flag loads as selected. The flags have to
    // be in place before the scene loads, since loading reads them to decide which gun to spawn.
    for (int n = 0; n < 10; ++n) w.prefs().SetInt("selectedGun" + std::to_string(n), n == m ? 1 : 0);
    w.prefs().SetInt("boughtGun" + std::to_string(m), 1);
    w.SetScene(0, content::BuildScene0);
    w.LoadSceneImmediately(0);
    platform::RuntimeOptions run;
    run.maxFrames = 200;
    run.screenshotPath = std::string(dir) + "/play" + std::to_string(m) + ".png";
    // The callback captures these by reference to remember the last press between frames; they are
    // declared inside the loop so that each gun starts afresh.
    double lastPress = 0;
    bool down = false;
    run.beforeFrame = [&](platform::World& world, uint64_t frame) {
      auto* gun = world.FindObjectOfType<GunController>();
      if (!gun) return;
      // The start control: pressed and released over it; its release starts play.
      if (frame == 3) {
        platform::SetPointerOverControlOverride(world, true);
        world.pointer().Down({270, 300});
      }
      if (frame == 5) {
        // Play is started before the pointer goes up, so the release is already handled as part of
        // play.
        world.FindObjectOfType<GameManager>()->StartGameSetter();
        world.pointer().Up({270, 300});
      }
      // An empty value removes the override, where false would go on forcing an answer.
      if (frame == 6) platform::SetPointerOverControlOverride(world, std::nullopt);
      if (frame < 6) return;
      // A press lasts one frame. Returning here keeps the release and the next press in separate
      // frames.
      if (down) {
        world.pointer().Up({270, 300});
        down = false;
        return;
      }
      const platform::Vec3 barrel = gun->transform().forward();
      const float h = gun->transform().position().y;
      // Same rule as Aim() in GunFlight.h: 0.15 up to a height of 1.3, 1.2 from 3.4 upwards and
      // linear between, so a height of 2 gives 0.5.
      const float back = std::clamp((h - 1.0f) * 0.5f, 0.15f, 1.2f);
      const double now = world.time().time;
      // 0.866 is the cosine of 30 degrees. A barrel pointing straight down scores 0.894 at height
      // 2 and fires, but only 0.64 at height 3.4, where it must turn further back first.
      if (now - lastPress > 0.3 && barrel.z <= 0 &&
          glm::dot(barrel, glm::normalize(platform::Vec3(0, -1, -back))) > 0.866f) {
        world.pointer().Down({270, 300});
        down = true;
        lastPress = now;
      }
    };
    std::string error;
    EXPECT_EQ(platform::RunHeadless(w, run, &error), 0) << error;
  }
  ResetAllGameStatics();
}

}  // namespace
}  // namespace trubelix::testing
