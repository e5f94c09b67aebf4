// A small scene for the gun's tests and benchmark: GameManager spawning the real gun template of
// one model, a sound registry that records its cues (a shot is its shot cue), recording services
// and helpers to press, release, step and watch the gun.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "content/guns/GunHover.h"
#include "content/guns/Guns.h"
#include "game/GameManager.h"
#include "game/ResetStatics.h"
#include "gun/GunController.h"
#include "gun/GunModels.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Recording.h"
#include "platform/testing/Harness.h"
#include "platform/ui/EventSystem.h"

namespace trubelix::testing {

/// Where ChoseGun puts the gun.
inline const platform::Vec3 kGunSpawnPoint{-0.07f, 3.0f, 1.0f};

/// Every cue the gun may play.
inline const std::vector<std::string> kGunCues{"pistol",
                                               "shotgun",
                                               "smg",
                                               "m4",
                                               "grenadeLuncher",
                                               "mp50",
                                               "arrow",
                                               "arrow1",
                                               "arrow2",
                                               "shotgunReload",
                                               "grenadeLuncherReload",
                                               "fence",
                                               "gunCollision"};

struct GunScene {
  int model = 0;
  /// Pose given to the spawned gun before its first frame.
  platform::Vec3 position = kGunSpawnPoint;
  platform::Quat rotation = platform::IdentityQuat();
  /// Template: the gun hangs until play starts or it is pushed, then falls (GunHover). On and Off
  /// switch GunHover off and set the body's gravity from the first frame; Off with no damping makes
  /// one kick exact to read.
  enum class Gravity { Template, On, Off };
  Gravity gravity = Gravity::Template;
  bool damping = true;
  /// Freeze flags replacing the template's (e.g. hold it in place for the rate-gate tests).
  std::optional<platform::RigidbodyConstraints> constraints;
  /// Angular speed limit of the gun's body (the template's when 0).
  float maxAngularVelocity = 0;
  int rateLevel = 0;
  int speedLevel = 0;
  /// When set, GameManager.SelectedGunID is changed to this before the gun starts.
  std::optional<int> selectedIdAtStart;
  double frameTime = 1.0 / 60.0;
  uint64_t seed = 7;
  /// Adds objects to the scene (targets, walls, rivals) after the gun.
  std::function<void(platform::World&)> extra;
};

class GunFixture {
 public:
  GunFixture() { ResetAllGameStatics(); }
  ~GunFixture() {
    harness.reset();
    ResetAllGameStatics();
  }
  GunFixture(const GunFixture&) = delete;
  GunFixture& operator=(const GunFixture&) = delete;

  /// Builds the scene (Awake and Start wait for the first frame) without running a frame.
  void Launch(const GunScene& scene) {
    scene_ = scene;
    auto store = platform::MakeMemoryPrefStore();
    store->SetInt("bulletRate", scene.rateLevel);
    store->SetInt("bulletSpeed", scene.speedLevel);
    platform::HarnessOptions options;
    options.prefs = store;
    options.frameTime = scene.frameTime;
    options.seed = scene.seed;
    harness = std::make_unique<platform::Harness>(options);
    recording = platform::MakeRecordingServices();
    world().services() = recording.services;
    world().Get<platform::AudioSystem>().SetBackend(platform::AudioBackendKind::Recording);
    GunDoSelect(scene.model);
    world().SetScene(0, [this](platform::World& w) { Build(w); });
    world().LoadSceneImmediately(0);
  }

  platform::World& world() { return harness->world(); }
  GameManager& gm() { return *world().FindObjectOfType<GameManager>(); }
  platform::GameObject& gunObject() { return *gm().SelectedGun; }
  GunController& gun() { return *gunObject().GetComponent<GunController>(); }
  platform::Rigidbody& body() { return *gunObject().GetComponent<platform::Rigidbody>(); }
  platform::VirtualCamera& vcam() { return *gm().Vcam; }

  void Frames(int n = 1) { harness->Frames(n); }
  void Press() { harness->PointerDown(); }
  void Release() { harness->PointerUp(); }
  /// Down for one frame, up for one frame.
  void Tap() { harness->Tap(); }
  void OverControl(bool over) { platform::SetPointerOverControlOverride(world(), over); }
  double Now() { return world().time().time; }

  /// Shots fired so far: every shot plays exactly one shot cue (the vibrations are counted on their
  /// own, since the vibrate setting can switch them off).
  size_t Shots() { return shotsCleared_ + ShotCuesNow(); }
  /// Vibrations requested of the device so far, in milliseconds.
  const std::vector<int64_t>& Vibrations() const { return recording.device->vibrations(); }
  /// Cues played so far, in order.
  std::vector<std::string> Cues() {
    std::vector<std::string> out;
    for (const auto& e : Events()) out.push_back(e.clip);
    return out;
  }
  /// Plays of the cue, with the game time of each.
  std::vector<double> CueTimes(const std::string& name) {
    std::vector<double> out;
    for (const auto& e : Events())
      if (e.clip == name) out.push_back(e.time);
    return out;
  }
  void ClearCues() {
    shotsCleared_ += ShotCuesNow();
    world().Get<platform::AudioSystem>().recording()->Clear();
  }

  /// Live projectiles (bullets or arrows) in creation order.
  std::vector<platform::GameObject*> Projectiles() {
    std::vector<platform::GameObject*> out;
    for (auto& r : world().roots())
      if ((r->name() == "Bullet" || r->name() == "Arrow") && !r->IsDestroyRequested()) out.push_back(r.get());
    return out;
  }

  std::unique_ptr<platform::Harness> harness;
  platform::RecordingServices recording;

 private:
  size_t ShotCuesNow() {
    static const std::vector<std::string> kShotCues{"pistol", "shotgun", "smg",    "m4",    "grenadeLuncher",
                                                    "mp50",   "arrow",   "arrow1", "arrow2"};
    size_t n = 0;
    for (const auto& e : Events())
      for (const auto& cue : kShotCues) n += e.clip == cue;
    return n;
  }
  size_t shotsCleared_ = 0;

  std::vector<platform::AudioEvent> Events() {
    std::vector<platform::AudioEvent> out;
    if (auto* rec = world().Get<platform::AudioSystem>().recording())
      for (const auto& e : rec->events())
        if (e.kind == platform::AudioEvent::Kind::Play) out.push_back(e);
    return out;
  }

  void Build(platform::World& w) {
    platform::GameObject& cam = w.CreateObject("Vcam");
    auto& vcam = cam.AddComponent<platform::VirtualCamera>();
    platform::GameObject& audio = w.CreateObject("AudioManager");
    auto& registry = audio.AddComponent<AudioManager>();
    for (const auto& name : kGunCues) {
      Sound s;
      s.name = name;
      s.clip = platform::AudioClip::FromSamples(name, std::vector<float>(441, 0.0f), 1, 44100);
      registry.sounds.push_back(s);
    }
    platform::GameObject& gmObject = w.CreateObject("GameManager");
    auto& manager = gmObject.AddComponent<GameManager>();
    manager.Vcam = &vcam;
    manager.Guns = content::GunPrefabs();
    // GameManager's Start spawns the gun; place it and adjust its body right after.
    platform::GameObject& hook = w.CreateObject("GunPlacer");
    hook.AddComponent<Placer>().fixture = this;
    if (scene_.extra) scene_.extra(w);
  }

  /// Runs after GameManager's Start (creation order) and before the gun's own Start.
  struct Placer : platform::Behaviour {
    GunFixture* fixture = nullptr;
    void Start() override { fixture->Place(); }
  };
  void Place() {
    platform::GameObject& g = gunObject();
    g.transform().SetPositionAndRotation(scene_.position, scene_.rotation);
    auto& b = body();
    if (scene_.gravity != GunScene::Gravity::Template) {
      g.GetComponent<content::GunHover>()->SetEnabled(false);
      b.SetUseGravity(scene_.gravity == GunScene::Gravity::On);
    }
    if (!scene_.damping) {
      b.SetDrag(0);
      b.SetAngularDrag(0);
    }
    if (scene_.constraints) b.SetConstraints(*scene_.constraints);
    if (scene_.selectedIdAtStart) GameManager::SelectedGunID = *scene_.selectedIdAtStart;
    if (scene_.maxAngularVelocity > 0) b.SetMaxAngularVelocity(scene_.maxAngularVelocity);
  }

  GunScene scene_;
};

/// A static box with a tag, on the default layer (aim-ray targets, walls, fences).
inline platform::GameObject& StaticBox(platform::World& w, const std::string& tag, platform::Vec3 center,
                                       platform::Vec3 size, int layer = 0) {
  platform::GameObject& o = w.CreateObject(tag);
  o.SetTag(tag);
  o.SetLayer(layer);
  o.transform().SetPosition(center);
  o.AddComponent<platform::BoxCollider>(platform::Vec3(0), size);
  return o;
}

}  // namespace trubelix::testing
