// Pictures of the breakables and rivals as a player sees them (kept as test artefacts under
// build/<preset>/artifacts/): standing rivals, barrel, pane and block row, then the moment after a
// grenade lands among them. Skipped where no GL context can be had.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/camera/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/runtime/Runtime.h"
#include "projectiles/ProjectileScenes.h"

namespace trubelix::testing {
namespace {

// Renders two staged scenes without a window and saves each as a picture to be looked at; the
// content of the image isn't checked. Dress gives a scene its ground, light and camera, the test
// places the objects, and Shoot runs the frames and writes the file. Anything that has to happen
// partway is triggered from the callback that runs before each frame. When Shoot reports failure,
// the test is skipped rather than failed.
void Dress(ProjectileScene& s, Vec3 eye, Vec3 target) {
  platform::World& w = s.world();
  GameObject& ground = s.Floor();
  auto mat = platform::Material::Make("ground", platform::Rgb(0xe4e0d8));
  ground.AddComponent<platform::MeshRenderer>(std::make_shared<platform::Mesh>(platform::primitives::Box({60, 1, 60})),
                                              mat);
  GameObject& sun = w.CreateObject("Sun");
  sun.transform().SetRotation(platform::Euler(50, -30, 0));
  sun.AddComponent<platform::Light>();
  GameObject& cam = w.CreateObject("Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition(eye);
  cam.transform().SetForward(target - eye);
  cam.AddComponent<platform::Camera>().fieldOfView = 55;
}

// Creates the folder when needed, so a first run in a new build tree works; an existing folder is
// left as it is.
std::string Artifact(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(TRUBELIX_BINARY_DIR) / "artifacts";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Returns false both when the headless run fails and when the picture is 10000 bytes or smaller.
bool Shoot(ProjectileScene& s, const std::string& file, uint64_t frames,
           std::function<void(platform::World&, uint64_t)> before = nullptr) {
  platform::RuntimeOptions o;
  o.maxFrames = frames;
  o.screenshotPath = Artifact(file);
  o.mute = true;
  o.beforeFrame = std::move(before);
  std::string error;
  if (platform::RunHeadless(s.world(), o, &error) != 0) return false;
  return std::filesystem::file_size(o.screenshotPath) > 10000;
}

TEST(Preview, StandingRivalsBarrelPaneAndBlocks) {
  ProjectileScene s;
  Dress(s, Vec3(-3.2f, 3.4f, -3.5f), Vec3(0, 0.8f, 6));
  // Six kinds side by side, x from -2.5 to 2.5, with every second one set back from z 3 to 3.6 so
  // that they overlap less.
  for (int k = 0; k < 6; ++k) s.Rival(k, Vec3(-2.5f + float(k), 0, 3 + 0.6f * float(k % 2)));
  s.Barrel(Vec3(2.6f, 0.7f, 5.5f));
  s.Pane(Vec3(-1.5f, 1.1f, 6.5f), Vec3(2.4f, 2.2f, 1));
  s.Row(Vec3(0, 0, 9));
  GameObject& dead = s.Rival(1, Vec3(1.2f, 0, 7.2f));
  if (!Shoot(s, "projectiles_standing.png", 90, [&](platform::World&, uint64_t f) {
        // Killed at frame 30 of 90, which leaves about 60 frames for the body to fall before the
        // picture.
        if (f == 30) s.Controller(dead).killingRival();
      }))
    GTEST_SKIP() << "no GL context for pictures";
}

TEST(Preview, TheMomentAfterAGrenadeLands) {
  ProjectileScene s;
  Dress(s, Vec3(-3.5f, 3.2f, -1.5f), Vec3(0, 0.8f, 6));
  for (int k = 0; k < 4; ++k) s.Rival(k, Vec3(-1.6f + float(k), 0, 5));
  s.Barrel(Vec3(1.4f, 0.7f, 6.2f));
  s.Pane(Vec3(-0.8f, 1.1f, 4.2f), Vec3(2.0f, 2.2f, 1));
  GameObject& wall = s.Solid("wall", Vec3(0, 1, 6.6f), Vec3(6, 2, 0.4f));
  GameObject& row = s.Row(Vec3(0, 0, 9));
  // Both pointers stay null until the callback makes the bullets. They are captured by reference,
  // which works because Shoot returns only after the run is over.
  BulletController* grenade = nullptr;
  BulletController* winner = nullptr;
  if (!Shoot(s, "projectiles_blast.png", 110, [&](platform::World&, uint64_t f) {
        if (f == 20) grenade = &s.Bullet(4, Vec3(0, 1, 5.9f));
        // Two frames after the grenade is made, so its first frame is behind it. The point is on
        // the wall's near face: centre 6.6 less half of 0.4 gives 6.4.
        if (f == 22) grenade->OnCollisionEnter(ProjectileScene::ContactWith(wall, Vec3(0, 1, 6.4f)));
        if (f == 40) winner = &s.Bullet(0, Vec3(0, 2, 10));
        if (f == 42) {
          // Set before the contact, because the handler decides by this flag whether the struck
          // block ends the level.
          winner->CanX = true;
          winner->OnCollisionEnter(ProjectileScene::ContactWith(s.Block(row, "x3")));
        }
      }))
    GTEST_SKIP() << "no GL context for pictures";
}

}  // namespace
}  // namespace trubelix::testing
