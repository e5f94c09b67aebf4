// Scene 0: the look of the world, the camera rig, the sun, every singleton of the game with its
// designers' values, the interface and the end of the course with the multiplier blocks.
#include "content/Scene0.h"

#include "audio/AudioManager.h"
#include "content/Templates.h"
#include "content/audio/SoundCues.h"
#include "content/level/Course.h"
#include "content/ui/Ui.h"
#include "game/GameManager.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"
#include "notifications/NotificationController.h"
#include "content/audio/Music.h"
#include "content/camera/GunView.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "services/Analytics.h"
#include "services/AnalyticsInit.h"

namespace trubelix::content {

using platform::GameObject;
using platform::Rgb;
using platform::Vec3;

namespace {

void SetLook(platform::World& world) {
  auto& rs = platform::RenderSettings::Of(world);
  rs.skyTop = Rgb(0x2b7de0);
  rs.skyHorizon = Rgb(0xd9ecfa);
  rs.fogColor = Rgb(0xd9ecfa);
  rs.fogStart = 45.0f;
  rs.fogEnd = 170.0f;
  rs.ambientSky = Rgb(0xa9cdf2);
  rs.ambientGround = Rgb(0x8d857b);
  rs.ambientIntensity = 0.6f;
}

}  // namespace

void BuildScene0(platform::World& world) {
  const Templates& t = GameTemplates();
  SetLook(world);

  GameObject& camera = world.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.transform().SetPosition(Vec3(1.4f, 4.3f, -4.4f));
  camera.AddComponent<platform::Camera>().fieldOfView = 60.0f;

  GameObject& sun = world.CreateObject("Sun");
  sun.transform().SetRotation(platform::Euler(52, -35, 0));
  auto& light = sun.AddComponent<platform::Light>();
  light.shadowBias = 2.0f;  // large flat faces seen at a grazing angle stay free of shadow stripes

  // The start view looks down the course from beside the start base; the play rig follows the gun
  // from the right side and a little behind, looking ahead along +z.
  const Vec3 startEye(1.4f, 4.3f, -4.4f);
  GameObject& vcamStartObj = world.CreateObject(kVcamStartName);
  vcamStartObj.transform().SetPosition(startEye);
  vcamStartObj.transform().SetRotation(platform::LookRotation(Vec3(-0.1f, -0.8f, 9.0f) - startEye));
  auto& vcamStart = vcamStartObj.AddComponent<platform::VirtualCamera>();
  vcamStart.priority = 1;

  GameObject& vcamObj = world.CreateObject(kVcamName);
  // The play rig keeps a fixed heading and follows the gun's position. It sits low on the right,
  // about 50 degrees off the course: the gun turns in the course's upright plane, which a rig behind
  // the gun sees edge-on; from here its barrel reads at every angle of its turn (the "human" bot
  // profile, which plays from the barrel's on-screen direction, won 29 of 100 levels behind the
  // gun and 72 here), while the course ahead still runs up the right of the picture.
  const Vec3 playOffset(3.8f, 1.8f, -2.0f);
  vcamObj.transform().SetPosition(Vec3(-0.07f, 3, 1) + playOffset);
  vcamObj.transform().SetRotation(platform::LookRotation(Vec3(-3.8f, -1.7f, 2.5f)));
  auto& vcam = vcamObj.AddComponent<platform::VirtualCamera>();
  vcam.priority = 0;
  vcam.followOffset = playOffset;
  vcam.damping = Vec3(0.5f, 0.9f, 0.25f);
  vcam.fieldOfView = 66.0f;  // a little wider: more of the course ahead beside the gun
  vcamObj.AddComponent<GunView>().rig = &vcam;

  GameObject& audio = world.CreateObject("AudioManager");
  audio.AddComponent<AudioManager>().sounds = MakeSoundCues();
  audio.AddComponent<MusicPlayer>().clip = LoadMusicClip();

  GameObject& gmObj = world.CreateObject("GameManager");
  auto& gm = gmObj.AddComponent<GameManager>();
  gm.VcamStart = &vcamStart;
  gm.Vcam = &vcam;
  gm.Guns = t.guns;

  GameObject& catalogue = world.CreateObject("GunCatalogue");
  AddGunCatalogue(catalogue);

  BuildUi(world, gm);

  GameObject& genObj = world.CreateObject("LevelGenerator");
  auto& gen = genObj.AddComponent<LevelGenerator>();
  gen.StartBase = t.startBase;
  gen.Building = t.building;
  gen.Clouds = t.clouds;
  gen.BuildingLVL = t.segments;
  gen.Rivals = t.rivals;
  gen.Barrel = t.barrel;

  // The end of the course: a run-up, then the row of blocks from x2 (nearest) to x1000.
  GameObject& end = BuildCourseEnd(world);
  world.Instantiate(*t.multiplierRow, end.transform().position() + Vec3(0, 0, kCourseEndRunUp),
                    platform::IdentityQuat());

  world.CreateObject("NotificationController").AddComponent<NotificationController>();
  GameObject& analytics = world.CreateObject("Analytics");
  analytics.AddComponent<Analytics>();
  analytics.AddComponent<AnalyticsInit>();
}

}  // namespace trubelix::content
