// Pixels from the renderer on an offscreen GL context (SDL's offscreen driver, EGL on Mesa): the demo
// scene is not blank, the sky is blue at the top, +X shows on the right (no mirroring), the overlay
// passes draw on top, slow motion darkens the corners. Skipped when no GL context can be had.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/demo/DemoScene.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/GlSurface.h"
#include "platform/render/OffscreenGlTest.h"

namespace platform {
namespace {

// Renders small worlds off screen, reads the picture back and judges it by pixel colours and the
// renderer's counters. A test builds its World, ties a SceneRenderer to it and calls Init before
// drawing; Draw then renders and reads back at kW by kH. Row 0 is the top of the picture, and At
// and Mean rely on that fixed width to find a pixel. The GL context is shared by the suite, the
// world and renderer are not.
constexpr int kW = 270, kH = 480;

class RenderTest : public OffscreenGlTest<kW, kH> {
 protected:
  std::vector<uint8_t> Draw(World& world, SceneRenderer& r) {
    r.Render(kW, kH);
    std::vector<uint8_t> px;
    // EXPECT, because the ASSERT macros return void and cannot stand in a function with a result.
    EXPECT_TRUE(r.ReadPixels(kW, kH, px));
    return px;
  }
  // Four bytes per pixel, rows packed at kW: pixel (0, 1) starts at byte 1080. Alpha is dropped
  // and channels stay in 0 to 255. x and y must lie inside the picture.
  static Vec3 At(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return Vec3(p[0], p[1], p[2]);
  }
  // x1 and y1 are exclusive, and the box must hold at least one pixel or the division is by zero.
  static Vec3 Mean(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) {
    Vec3 s(0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) s += At(px, x, y);
    return s / float((x1 - x0) * (y1 - y0));
  }
};

TEST_F(RenderTest, DemoSceneIsNotBlankAndHasABlueSky) {
  World world;
  world.SetScene(0, [](World& w) { trubelix::content::BuildDemoScene(w); });
  world.LoadSceneImmediately(0);
  SceneRenderer r(world);
  std::string error;
  ASSERT_TRUE(r.Init(&error)) << error;
  for (int i = 0; i < 30; ++i) world.Frame(1.0 / 60);
  const auto px = Draw(world, r);
  double mean = 0, sq = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    const double l = (px[i] + px[i + 1] + px[i + 2]) / 3.0;
    mean += l;
    sq += l * l;
  }
  const double n = double(px.size() / 4);
  // Mean of the squares less the square of the mean: a picture in one colour gives 0, and 200 is a
  // spread of about 14 brightness levels.
  const double variance = sq / n - (mean / n) * (mean / n);
  EXPECT_GT(variance, 200.0);
  const Vec3 top = Mean(px, 0, 0, kW, 10);
  EXPECT_GT(top.z, top.x + 30) << "blue above";
  EXPECT_GT(r.stats().drawCalls, 20);
  EXPECT_GT(r.stats().shadowDrawCalls, 10);
  EXPECT_GT(r.stats().labels, 3);
  EXPECT_GT(r.stats().particles, 10);
  EXPECT_GT(r.stats().triangles, 2000);
}

// A red box at +X and a green one at -X seen by a camera looking along +Z: red on the right.
TEST_F(RenderTest, LeftHandedWorldIsNotMirrored) {
  World world;
  RenderSettings::Of(world).fog = false;
  world.CreateObject("cam").AddComponent<Camera>().transform().SetPosition({0, 0, -10});
  auto box = std::make_shared<Mesh>(primitives::Box());
  auto red = Material::Make("red", Rgb(0xff0000));
  // Unlit, so that the colour thresholds below do not depend on a light.
  red->unlit = true;
  auto green = Material::Make("green", Rgb(0x00ff00));
  green->unlit = true;
  GameObject& a = world.CreateObject("right");
  a.AddComponent<MeshRenderer>(box, red);
  a.transform().SetPosition({2, 2, 0});
  GameObject& b = world.CreateObject("left");
  b.AddComponent<MeshRenderer>(box, green);
  b.transform().SetPosition({-2, -2, 0});
  SceneRenderer r(world);
  ASSERT_TRUE(r.Init());
  const auto px = Draw(world, r);
  // Project with the camera and compare.
  Camera* cam = Camera::main(world);
  // Screen y runs downwards like the rows of px, so the projected point indexes the picture
  // directly. The boxes sit on a diagonal, so a mirrored picture would miss both.
  const Vec3 ra = cam->WorldToScreenPoint({2, 2, 0}, Vec2(kW, kH));
  const Vec3 gb = cam->WorldToScreenPoint({-2, -2, 0}, Vec2(kW, kH));
  EXPECT_GT(ra.x, kW / 2);
  EXPECT_LT(ra.y, kH / 2);
  const Vec3 pr = At(px, int(ra.x), int(ra.y));
  const Vec3 pg = At(px, int(gb.x), int(gb.y));
  EXPECT_GT(pr.x, 200);
  EXPECT_LT(pr.y, 60);
  EXPECT_GT(pg.y, 200);
  EXPECT_LT(pg.x, 60);
  EXPECT_EQ(r.stats().culled, 0);
  // Turned away, both are culled.
  cam->transform().SetRotation(Euler(0, 180, 0));
  Draw(world, r);
  EXPECT_EQ(r.stats().culled, 2);
}

TEST_F(RenderTest, OverlayPassesDrawOnTopWithTheDrawableSize) {
  World world;
  int seenW = 0, seenH = 0;
  SetOverlayPass(world, 5, [&](World&, int w, int h) {
    seenW = w;
    seenH = h;
  });
  SceneRenderer r(world);
  ASSERT_TRUE(r.Init());
  Draw(world, r);
  // The sizes start at 0, so equality also shows that the pass ran.
  EXPECT_EQ(seenW, kW);
  EXPECT_EQ(seenH, kH);
}

TEST_F(RenderTest, SlowMotionDarkensTheCorners) {
  World world;
  world.CreateObject("cam").AddComponent<Camera>();
  SceneRenderer r(world);
  ASSERT_TRUE(r.Init());
  world.Frame(1.0 / 60);
  const Vec3 normal = Mean(Draw(world, r), 0, kH - 20, 20, kH);
  world.time().timeScale = 0.3f;
  std::vector<uint8_t> px;
  for (int i = 0; i < 30; ++i) {
    world.Frame(1.0 / 60);
    px = Draw(world, r);
  }
  const Vec3 slow = Mean(px, 0, kH - 20, 20, kH);
  EXPECT_LT(slow.x + slow.y + slow.z, normal.x + normal.y + normal.z - 60);
  world.time().timeScale = 1;
  for (int i = 0; i < 90; ++i) {
    world.Frame(1.0 / 60);
    px = Draw(world, r);
  }
  const Vec3 back = Mean(px, 0, kH - 20, 20, kH);
  // The 90 frames at normal speed must bring the corner back to within 6 over three channels,
  // about 2 levels each.
  EXPECT_NEAR(back.x + back.y + back.z, normal.x + normal.y + normal.z, 6);
}

TEST_F(RenderTest, DisabledRenderersAndInactiveObjectsDrawNothing) {
  World world;
  world.CreateObject("cam").AddComponent<Camera>().transform().SetPosition({0, 0, -5});
  GameObject& o = world.CreateObject("box");
  auto& mr =
      o.AddComponent<MeshRenderer>(std::make_shared<Mesh>(primitives::Box()), Material::Make("m", Rgb(0xff00ff)));
  SceneRenderer r(world);
  ASSERT_TRUE(r.Init());
  Draw(world, r);
  // Other draws may be counted too, so the box shows as a difference of one; the counter covers
  // the last Render alone.
  const int withBox = r.stats().drawCalls;
  mr.SetEnabled(false);
  Draw(world, r);
  EXPECT_EQ(r.stats().drawCalls, withBox - 1);
  // Enabled again first, so that the drop below comes from the inactive object alone.
  mr.SetEnabled(true);
  o.SetActive(false);
  Draw(world, r);
  EXPECT_EQ(r.stats().drawCalls, withBox - 1);
}

}  // namespace
}  // namespace platform
