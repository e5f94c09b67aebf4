// Virtual cameras and the brain: live rig by priority and activation, blends, follow damping, and the
// left-handed camera matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {
namespace {

constexpr double kDt = 0.02;

// Both pointers belong to the world and are valid only until the object is destroyed.
struct Rig {
  GameObject* object;
  VirtualCamera* cam;
};

class CameraBrainTest : public ::testing::Test {
 protected:
  World world;
  Camera* camera = nullptr;

  void SetUp() override {
    GameObject& c = world.CreateObject("Main Camera");
    c.SetTag("MainCamera");
    camera = &c.AddComponent<Camera>();
  }
  Rig AddRig(const char* name, Vec3 pos, int priority) {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(pos);
    auto& v = o.AddComponent<VirtualCamera>();
    // Set after the component already exists; the brain reads it on the next frame, so tests can
    // also change it later.
    v.priority = priority;
    return {&o, &v};
  }
  void Run(double seconds) {
    // Rounds because the quotient may fall just below a whole number; truncating 0.48 / 0.02 could
    // then run 23 frames instead of 24.
    const int n = int(std::lround(seconds / kDt));
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  Vec3 CamPos() const { return camera->transform().position(); }
};

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraBrainTest, HighestPriorityIsLiveAndTheFirstRigIsACut) {
  Rig low = AddRig("low", {0, 0, 0}, 5);
  Rig high = AddRig("high", {10, 0, 0}, 20);
  // One frame is enough to put the camera at x = 10: with no earlier live rig there is nothing to
  // blend from.
  world.Frame(kDt);
  EXPECT_EQ(world.Get<CameraBrain>().liveCamera(), high.cam);
  EXPECT_TRUE(high.cam->isLive());
  EXPECT_FALSE(low.cam->isLive());
  EXPECT_FALSE(world.Get<CameraBrain>().isBlending());
  ExpectNear(CamPos(), {10, 0, 0});
}

TEST_F(CameraBrainTest, TiesGoToTheMostRecentlyActivated) {
  Rig a = AddRig("a", {1, 0, 0}, 10);
  Rig b = AddRig("b", {2, 0, 0}, 10);
  world.Frame(kDt);
  EXPECT_EQ(world.Get<CameraBrain>().liveCamera(), b.cam) << "created later";
  // The frame between disabling and enabling leaves b live, so the switch back to a comes from its
  // new activation and not from the order of creation.
  a.cam->SetEnabled(false);
  world.Frame(kDt);
  a.cam->SetEnabled(true);
  world.Frame(kDt);
  EXPECT_EQ(world.Get<CameraBrain>().liveCamera(), a.cam) << "re-enabled later";
  // Switching off and on between two frames still counts as a new activation, although no frame
  // ever saw the object inactive.
  b.object->SetActive(false);
  b.object->SetActive(true);
  world.Frame(kDt);
  EXPECT_EQ(world.Get<CameraBrain>().liveCamera(), b.cam) << "reactivated later";
}

TEST_F(CameraBrainTest, ChangeOfLiveRigBlendsOverOneSecondWithEaseInOut) {
  Rig a = AddRig("a", {0, 0, 0}, 10);
  Rig b = AddRig("b", {10, 0, 0}, 5);
  world.Frame(kDt);
  ExpectNear(CamPos(), {0, 0, 0});
  // Raising the priority of a waiting rig is enough to make it live. The brain reports the new rig
  // from the first blended frame, while the camera is still close to the old one.
  b.cam->priority = 30;
  world.Frame(kDt);  // blend starts: one step of 0.02 s done
  auto& brain = world.Get<CameraBrain>();
  EXPECT_TRUE(brain.isBlending());
  EXPECT_EQ(brain.liveCamera(), b.cam);
  const float t1 = 0.02f;
  EXPECT_NEAR(CamPos().x, 10 * CameraBrain::EaseInOut(t1), 1e-3f);
  Run(0.48);  // 0.5 s into the blend: the ease curve is at its midpoint
  EXPECT_NEAR(CamPos().x, 5.0f, 1e-3f);
  // The blend time adds up over the runs: 0.02 + 0.48 + 0.24 = 0.74 s, and the last 0.26 s
  // completes the full second.
  Run(0.24);
  EXPECT_NEAR(CamPos().x, 10 * CameraBrain::EaseInOut(0.74f), 1e-3f);
  Run(0.26);
  EXPECT_FALSE(brain.isBlending());
  ExpectNear(CamPos(), {10, 0, 0});
  (void)a;
}

TEST_F(CameraBrainTest, EaseInOutIsFlatAtBothEnds) {
  EXPECT_FLOAT_EQ(CameraBrain::EaseInOut(0), 0);
  EXPECT_FLOAT_EQ(CameraBrain::EaseInOut(1), 1);
  EXPECT_FLOAT_EQ(CameraBrain::EaseInOut(0.5f), 0.5f);
  // Near the start the curve lies below the straight line and near the end above it, which is what
  // a slow start and a slow finish mean.
  EXPECT_LT(CameraBrain::EaseInOut(0.05f), 0.05f);
  EXPECT_GT(CameraBrain::EaseInOut(0.95f), 0.95f);
}

TEST_F(CameraBrainTest, FollowSnapsFirstThenDampsByTheFormula) {
  GameObject& target = world.CreateObject("target");
  Rig r = AddRig("rig", {0, 0, 0}, 10);
  r.cam->SetFollow(&target.transform());
  r.cam->followOffset = Vec3(0, 2, -5);
  r.cam->damping = Vec3(1, 0, 0.5f);
  // The first frame ignores the damping and puts the rig straight at target plus offset, (0, 2,
  // -5).
  world.Frame(kDt);
  ExpectNear(r.object->transform().position(), {0, 2, -5});
  // The goal becomes (4, 3, 3). On x the gap is 4 and about 91.2% of it is left after one frame,
  // so x is about 0.35.
  target.transform().SetPosition({4, 1, 8});
  world.Frame(kDt);
  const Vec3 p = r.object->transform().position();
  // Gap left after dt with damping D: exp(-ln(100) * dt / D).
  EXPECT_NEAR(p.x, 4 - 4 * std::exp(-std::log(100.0f) * 0.02f / 1.0f), 1e-4f);
  EXPECT_NEAR(p.y, 3, 1e-5f) << "damping 0 is rigid";
  // The gap on z is 3 - (-5) = 8. With damping 0.5 about 83.2% is left, so z is about -3.65.
  EXPECT_NEAR(p.z, 3 - 8 * std::exp(-std::log(100.0f) * 0.02f / 0.5f), 1e-4f);
  // After 1.02 s in all, slightly under 1% of the gap of 4 remains, about 0.04, which is within
  // the tolerance of 0.05.
  Run(1.0);
  EXPECT_NEAR(r.object->transform().position().x, 4, 0.05f) << "99% of the gap within the damping time";
  ExpectNear(CamPos(), r.object->transform().position());
}

TEST_F(CameraBrainTest, ClearingOrLosingTheFollowTargetLeavesTheCameraWhereItIs) {
  GameObject& target = world.CreateObject("target");
  Rig r = AddRig("rig", {0, 0, 0}, 10);
  // With no damping the rig reaches its goal in a single frame: (1, 2, 3) + (0, 0, -3) = (1, 2,
  // 0).
  r.cam->damping = Vec3(0);
  r.cam->followOffset = Vec3(0, 0, -3);
  r.cam->SetFollow(&target.transform());
  target.transform().SetPosition({1, 2, 3});
  world.Frame(kDt);
  ExpectNear(CamPos(), {1, 2, 0});
  r.cam->SetFollow(nullptr);
  target.transform().SetPosition({9, 9, 9});
  Run(0.2);
  ExpectNear(CamPos(), {1, 2, 0});
  r.cam->SetFollow(&target.transform());
  world.Frame(kDt);
  ExpectNear(CamPos(), {9, 9, 6});
  world.Destroy(target);
  // The target is freed at the end of this frame, so the reference to it must not be used
  // afterwards.
  world.Frame(kDt);
  EXPECT_EQ(r.cam->follow(), nullptr) << "a destroyed target reads as none";
  Run(0.1);
  ExpectNear(CamPos(), {9, 9, 6});
}

TEST_F(CameraBrainTest, LookAtTurnsTheRigTowardsTheTarget) {
  GameObject& target = world.CreateObject("target");
  target.transform().SetPosition({5, 0, 0});
  Rig r = AddRig("rig", {0, 0, 0}, 10);
  r.cam->SetLookAt(&target.transform());
  // An unrotated rig looks along +Z, so a forward of +X shows a full quarter turn within one
  // frame, with no damping.
  world.Frame(kDt);
  const Vec3 f = camera->transform().forward();
  ExpectNear(f, {1, 0, 0});
}

TEST_F(CameraBrainTest, DestroyingTheLiveRigBlendsToTheNextOne) {
  Rig a = AddRig("a", {0, 0, 0}, 10);
  Rig b = AddRig("b", {4, 0, 0}, 20);
  world.Frame(kDt);
  world.Destroy(*b.object);
  // The first frame frees b at its end; the second lets the brain choose a and start the blend.
  // Neither pointer in b may be used from here on.
  world.Frame(kDt);
  world.Frame(kDt);
  auto& brain = world.Get<CameraBrain>();
  EXPECT_EQ(brain.liveCamera(), a.cam);
  EXPECT_TRUE(brain.isBlending());
  Run(1.0);
  ExpectNear(CamPos(), {0, 0, 0});
}

TEST(CameraMatrices, LeftHandedProjectionDoesNotMirror) {
  World world;
  GameObject& o = world.CreateObject("cam");
  auto& cam = o.AddComponent<Camera>();
  const Vec2 screen(540, 960);
  // A point straight ahead lands at the middle of the 540 x 960 screen, and the z returned is its
  // distance in front of the camera, not a 0 to 1 depth.
  const Vec3 ahead = cam.WorldToScreenPoint({0, 0, 10}, screen);
  EXPECT_NEAR(ahead.x, 270, 1e-2f);
  EXPECT_NEAR(ahead.y, 480, 1e-2f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);
  EXPECT_GT(cam.WorldToScreenPoint({1, 0, 10}, screen).x, 270) << "+X is to the right";
  EXPECT_LT(cam.WorldToScreenPoint({0, 1, 10}, screen).y, 480) << "+Y is up (smaller row)";
  // Turned to look along +X, +Z is on the camera's left.
  o.transform().SetRotation(Euler(0, 90, 0));
  EXPECT_LT(cam.WorldToScreenPoint({10, 0, 1}, screen).x, 270);
  Vec3 origin, dir;
  o.transform().SetRotation(IdentityQuat());
  // The way back: the middle of the screen gives a ray that starts on the near plane and runs
  // along +Z.
  cam.ScreenPointToRay({270, 480}, screen, origin, dir);
  EXPECT_NEAR(dir.z, 1, 1e-4f);
  EXPECT_NEAR(origin.z, cam.nearClip, 1e-3f);
}

TEST(CameraMatrices, MainPrefersTheMainCameraTag) {
  World world;
  GameObject& a = world.CreateObject("a");
  a.AddComponent<Camera>();
  GameObject& b = world.CreateObject("b");
  auto& main = b.AddComponent<Camera>();
  // With no tagged camera the first one created is returned.
  EXPECT_EQ(Camera::main(world), a.GetComponent<Camera>());
  b.SetTag("MainCamera");
  EXPECT_EQ(Camera::main(world), &main);
  // A disabled camera is passed over even when it has the tag, and the choice falls back to the
  // untagged one.
  main.SetEnabled(false);
  EXPECT_EQ(Camera::main(world), a.GetComponent<Camera>());
}

}  // namespace
}  // namespace platform
