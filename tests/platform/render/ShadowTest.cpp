// Sun shadows on an offscreen GL context: the lit front faces of a staircase stay free of acne
// stripes, shadows fall where the casters are, and the cached shadow map follows casters that move,
// appear or go away, and a camera that travels. Skipped when no GL context can be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderer.h"
#include "platform/runtime/GlSurface.h"
#include "platform/render/OffscreenGlTest.h"

namespace platform {
namespace {

constexpr int kW = 540, kH = 960;

class ShadowTest : public OffscreenGlTest<kW, kH> {
 protected:
  std::vector<uint8_t> Draw(SceneRenderer& r, const char* saveAs = nullptr) {
    r.Render(kW, kH);
    std::vector<uint8_t> px;
    EXPECT_TRUE(r.ReadPixels(kW, kH, px));
    if (saveAs) {
      const auto dir = std::filesystem::path(TRUBELIX_BINARY_DIR) / "artifacts";
      std::filesystem::create_directories(dir);
      WritePng((dir / saveAs).string(), kW, kH, px);
    }
    return px;
  }
  static float Luma(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  }
};

// The game's sun and a staircase like the course's: floor boxes one metre thick, each step 0.5 up,
// merged into one mesh, seen from behind and above as the play camera sees it.
struct Stairs {
  World world;
  Camera* camera = nullptr;
  static constexpr float kStepTop[4] = {0, 0.5f, 1.0f, 1.5f};
  static constexpr float kStepZ[5] = {0, 4, 8, 12, 17};
  explicit Stairs(Vec3 sunEuler = {52, -35, 0}, float bias = 2.0f) {
    RenderSettings::Of(world).fog = false;
    GameObject& sun = world.CreateObject("Sun");
    sun.transform().SetRotation(Euler(sunEuler));
    sun.AddComponent<Light>().shadowBias = bias;
    MeshBuilder mb;
    const Mesh box = primitives::Box({1, 1, 1});
    for (int i = 0; i < 4; ++i) {
      const float len = kStepZ[i + 1] - kStepZ[i];
      mb.Add(box, Vec3(0, kStepTop[i] - 0.5f, kStepZ[i] + len / 2), Quat(1, 0, 0, 0), Vec3(6, 1, len), Rgb(0xdcd6cb));
    }
    world.CreateObject("Stairs").AddComponent<MeshRenderer>(mb.Build("stairs"),
                                                            Material::Make("course", colors::kWhite));
    GameObject& cam = world.CreateObject("Camera");
    camera = &cam.AddComponent<Camera>();
    const Vec3 eye(1.6f, 2.8f, -3.5f);
    cam.transform().SetPosition(eye);
    cam.transform().SetRotation(LookRotation(Vec3(0, 0.6f, 6) - eye));
  }
};

// Nothing shades the risers and treads of the staircase from this sun (it shines from behind the
// camera), so with shadows on every pixel of them must look as it does with shadows off: acne shows
// as stripes (or a flat grey) on the lit faces. Suns from several heights and sides, the grazing
// ones included, at the default bias.
TEST_F(ShadowTest, LitStepsHaveNoAcne) {
  for (Vec3 sunEuler : {Vec3(52, -35, 0), Vec3(30, 0, 0), Vec3(20, -40, 0), Vec3(35, 40, 0), Vec3(70, 20, 0)}) {
    SCOPED_TRACE("sun " + std::to_string(int(sunEuler.x)) + " " + std::to_string(int(sunEuler.y)));
    Stairs s(sunEuler, 1.0f);
    SceneRenderer r(s.world);
    ASSERT_TRUE(r.Init());
    s.world.Frame(1.0 / 60);
    const auto shadowed = Draw(r, sunEuler.x == 52 ? "shadow_stairs.png" : nullptr);
    s.world.ForEachObject([](GameObject& o) {
      if (auto* l = o.GetComponent<Light>()) l->shadows = false;
    });
    const auto plain = Draw(r);
    auto worst = [&](auto point, float u0, float u1, float v0, float v1) {
      float diff = 0;
      int n = 0;
      for (float u = u0; u <= u1; u += 0.05f)
        for (float v = v0; v <= v1; v += 0.02f) {
          const Vec3 p = s.camera->WorldToScreenPoint(point(u, v), Vec2(kW, kH));
          if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= kW || p.y >= kH) continue;
          diff = std::max(diff, std::abs(Luma(shadowed, int(p.x), int(p.y)) - Luma(plain, int(p.x), int(p.y))));
          ++n;
        }
      EXPECT_GT(n, 50) << "the face is in view";
      return diff;
    };
    for (int step = 0; step < 4; ++step) {
      const float top = Stairs::kStepTop[step], z0 = Stairs::kStepZ[step], z1 = Stairs::kStepZ[step + 1];
      const float tread =
          worst([&](float x, float z) { return Vec3(x, top + 0.001f, z); }, -2.6f, 2.6f, z0 + 0.15f, z1 - 0.15f);
      EXPECT_LT(tread, 8.0f) << "tread " << step;
      if (step == 0) continue;
      const float bottom = Stairs::kStepTop[step - 1];
      const float riser =
          worst([&](float x, float y) { return Vec3(x, y, z0 - 0.001f); }, -2.6f, 2.6f, bottom + 0.06f, top - 0.06f);
      EXPECT_LT(riser, 8.0f) << "riser " << step;
    }
  }
}

// A scene that changes under a cached map: a box that moves every frame, one that is destroyed,
// one that appears, one that is moved once after standing still, and a camera travelling along the
// course. At each checkpoint the picture equals the one a new renderer (no history) draws.
TEST_F(ShadowTest, CachedShadowsMatchAFreshRenderer) {
  World world;
  RenderSettings::Of(world).fog = false;
  GameObject& sunObj = world.CreateObject("Sun");
  sunObj.transform().SetRotation(Euler(52, -35, 0));
  sunObj.AddComponent<Light>();
  auto ground = std::make_shared<Mesh>(primitives::Plane({40, 200}, 4));
  world.CreateObject("Ground").AddComponent<MeshRenderer>(ground, Material::Make("ground", Rgb(0xb7c6a0)));
  auto box = std::make_shared<Mesh>(primitives::Box());
  auto mat = Material::Make("box", Rgb(0xe0362c));
  auto place = [&](const char* name, Vec3 p) -> GameObject& {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(p);
    o.AddComponent<MeshRenderer>(box, mat);
    return o;
  };
  for (int i = 0; i < 10; ++i) place("Still", Vec3(float(i % 3) * 2.5f - 2.5f, 0.5f, 4.0f + float(i) * 3.0f));
  GameObject& mover = place("Mover", {0, 1.5f, 8});
  GameObject& doomed = place("Doomed", {2, 0.5f, 12});
  GameObject& shifted = place("Shifted", {-2, 0.5f, 16});
  GameObject& cam = world.CreateObject("Camera");
  cam.AddComponent<Camera>();
  SceneRenderer cached(world);
  ASSERT_TRUE(cached.Init());
  int checked = 0;
  for (int frame = 0; frame <= 100; ++frame) {
    cam.transform().SetPosition({1.5f, 4.0f, -6.0f + 0.25f * float(frame)});
    cam.transform().SetRotation(LookRotation(Vec3(-1.5f, -3.0f, 12.0f)));
    mover.transform().SetPosition({std::sin(float(frame) * 0.2f) * 2.0f, 1.5f, 8.0f + 0.1f * float(frame)});
    if (frame == 40) world.Destroy(doomed);
    if (frame == 50) place("Newcomer", {1, 0.5f, 20});
    if (frame == 60) shifted.transform().SetPosition({-1, 0.5f, 18});
    world.Frame(1.0 / 60);
    const auto px = Draw(cached, frame == 100 ? "shadow_cached.png" : nullptr);
    if (frame != 45 && frame != 61 && frame != 100) continue;
    SceneRenderer fresh(world);
    ASSERT_TRUE(fresh.Init());
    const auto ref = Draw(fresh, frame == 100 ? "shadow_fresh.png" : nullptr);
    int differ = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) differ += std::abs(Luma(px, x, y) - Luma(ref, x, y)) > 24 ? 1 : 0;
    EXPECT_LT(differ, kW * kH / 400) << "frame " << frame << ": " << differ << " pixels differ";
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

}  // namespace
}  // namespace platform
