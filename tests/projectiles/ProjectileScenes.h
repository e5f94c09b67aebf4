// Small scenes of projectiles and breakables, shared by the projectile and rival tests and the
// projectile benchmark: a headless world with kill scoring, the sound registry and the real
// bullet, arrow, rival and breakable templates, plus helpers to spawn, strike and observe them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioManager.h"
#include "content/audio/SoundCues.h"
#include "content/guns/Guns.h"
#include "content/projectiles/Breakables.h"
#include "content/rivals/Rivals.h"
#include "game/GameManager.h"
#include "game/ResetStatics.h"
#include "platform/audio/AudioSource.h"  // AudioSystem.h needs AudioListener complete
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/testing/Harness.h"
#include "projectiles/ArrowController.h"
#include "projectiles/BulletController.h"
#include "projectiles/GlassController.h"
#include "rivals/RivalController.h"

namespace trubelix::testing {

using platform::GameObject;
using platform::Vec3;

/// A frame length that divides neither 0.4 s nor 0.05 s, so that a delay pinned "to the frame" has
/// one frame that first reaches it.
inline constexpr double kOddFrame = 1.0 / 64.0;

/// Rival kinds by index in RivalPrefabs(): 0-2 the agents, 3-5 the one-colour kinds.
inline constexpr int kAgentKind = 0;
inline constexpr int kPlainKind = 3;

class ProjectileScene {
 public:
  explicit ProjectileScene(uint64_t seed = 1, double frameTime = 1.0 / 60.0) : harness(Options(seed, frameTime)) {
    ResetAllGameStatics();
    platform::World& w = world();
    w.Get<platform::AudioSystem>().SetBackend(platform::AudioBackendKind::Recording);
    // Kill scoring lives on GameManager; it is kept from starting a level (no gun, no menus here).
    GameObject& gm = w.CreateObject("GameManager");
    manager = &gm.AddComponent<GameManager>();
    manager->SetEnabled(false);
    // Built as a template so that the registry wakes with its cues filled in.
    w.Instantiate(platform::Prefab{
        "AudioManager", [](GameObject& o) { o.AddComponent<AudioManager>().sounds = content::MakeSoundCues(); }});
    // Play has started on a fresh store: KillReward 100, the level running.
    GameManager::GameIsStart = true;
  }
  ~ProjectileScene() { ResetAllGameStatics(); }

  platform::World& world() { return harness.world(); }
  void Frames(int n = 1) { harness.Frames(n); }

  // ---- building ---------------------------------------------------------------------------
  /// A static box with a tag (and layer), centred at `at`.
  GameObject& Solid(std::string_view tag, Vec3 at, Vec3 size = {1, 1, 1}, int layer = 0) {
    GameObject& o = world().CreateObject(std::string(tag));
    o.SetTag(std::string(tag));
    o.SetLayer(layer);
    o.transform().SetPosition(at);
    o.AddComponent<platform::BoxCollider>(Vec3(0), size);
    return o;
  }
  /// A loose box with a body (kinematic or not), as the course's props and crates are.
  GameObject& Loose(std::string_view tag, Vec3 at, bool kinematic, Vec3 size = {0.5f, 0.5f, 0.5f}) {
    GameObject& o = Solid(tag, at, size);
    auto& body = o.AddComponent<platform::Rigidbody>();
    body.SetMass(0.4f);
    body.SetKinematic(kinematic);
    return o;
  }
  /// A floor tagged "ground" with its top at y = 0.
  GameObject& Floor(float halfSize = 30) {
    return Solid("ground", Vec3(0, -0.5f, 0), Vec3(2 * halfSize, 1, 2 * halfSize));
  }

  GameObject& Rival(int kind, Vec3 at) {
    const platform::Prefab& p = *content::RivalPrefabs()[size_t(kind)];
    return world().Instantiate(p, at, p.rotation);
  }
  RivalController& Controller(GameObject& rival) { return *rival.GetComponent<RivalController>(); }
  /// A body part of a rival by bone name ("Chest", "Head", ...).
  GameObject& Part(GameObject& rival, std::string_view bone) { return *rival.FindChild(bone); }

  GameObject& Barrel(Vec3 at) { return world().Instantiate(content::BarrelPrefab(), at, platform::IdentityQuat()); }
  GameObject& Pane(Vec3 at, Vec3 scale = {2.4f, 2.2f, 1}) {
    GameObject& pane = world().Instantiate(content::GlassPanePrefab(), at, platform::IdentityQuat());
    pane.transform().SetLocalScale(scale);
    return pane;
  }
  GameObject& Row(Vec3 at) { return world().Instantiate(content::MultiplierRowPrefab(), at, platform::IdentityQuat()); }
  /// The block of the row with that tag.
  GameObject& Block(GameObject& row, std::string_view tag) {
    for (const auto& c : row.children())
      if (c->CompareTag(tag)) return *c;
    throw std::runtime_error("no block " + std::string(tag));
  }

  /// A bullet of gun `gun` at `at` flying along `dir` at `speed` (0: at rest).
  BulletController& Bullet(int gun, Vec3 at, Vec3 dir = {0, 0, 1}, float speed = 0) {
    GameManager::SelectedGunID = gun;
    GameObject& b = world().Instantiate(content::BulletPrefab(), at, platform::LookRotation(dir));
    if (speed > 0) b.GetComponent<platform::Rigidbody>()->SetVelocity(glm::normalize(dir) * speed);
    return *b.GetComponent<BulletController>();
  }
  ArrowController& Arrow(Vec3 at, Vec3 dir = {0, 0, 1}, float speed = 0) {
    GameManager::SelectedGunID = 6;
    GameObject& a = world().Instantiate(content::ArrowPrefab(), at, platform::LookRotation(dir));
    if (speed > 0) a.GetComponent<platform::Rigidbody>()->SetVelocity(glm::normalize(dir) * speed);
    return *a.GetComponent<ArrowController>();
  }

  // ---- striking ---------------------------------------------------------------------------
  /// A contact with `struck` as the receiver sees it: one point on the struck surface.
  static platform::Collision ContactWith(GameObject& struck, Vec3 point, Vec3 normal = {0, 0, -1}) {
    platform::Collision c;
    c.collider = struck.GetComponent<platform::Collider>();
    c.gameObject = &struck;
    c.rigidbody = struck.GetComponent<platform::Rigidbody>();
    c.transform = &struck.transform();
    platform::ContactPoint p;
    p.point = point;
    p.normal = normal;
    p.otherCollider = c.collider;
    c.contacts.push_back(p);
    return c;
  }
  static platform::Collision ContactWith(GameObject& struck) {
    return ContactWith(struck, struck.transform().position());
  }

  // ---- observing --------------------------------------------------------------------------
  /// Live objects (not being destroyed) with that name.
  int Count(std::string_view name) {
    int n = 0;
    world().ForEachObject([&](GameObject& o) { n += o.name() == name && !o.IsDestroyRequested(); });
    return n;
  }
  std::vector<GameObject*> Named(std::string_view name) {
    std::vector<GameObject*> out;
    world().ForEachObject([&](GameObject& o) {
      if (o.name() == name && !o.IsDestroyRequested()) out.push_back(&o);
    });
    return out;
  }
  platform::RecordingAudioBackend& audio() { return *world().Get<platform::AudioSystem>().recording(); }
  /// Clips started on the audio source of objects with that name, in order.
  std::vector<std::string> ClipsOf(std::string_view objectName) {
    std::vector<std::string> out;
    for (const auto& e : audio().events())
      if ((e.kind == platform::AudioEvent::Kind::Play || e.kind == platform::AudioEvent::Kind::OneShot) &&
          e.object == objectName)
        out.push_back(e.clip);
    return out;
  }
  /// How often the registry played a cue.
  size_t Cue(std::string_view name) { return audio().CountPlays(name); }

  /// Runs frames until `pred` holds (at most `maxFrames`); the game time after that frame, or -1.
  double TimeWhen(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      Frames(1);
      if (pred()) return world().time().time;
    }
    return -1;
  }

  static bool Hidden(const platform::Behaviour& projectile) {
    auto* r = projectile.gameObject().GetComponent<platform::Renderer>();
    auto* c = projectile.gameObject().GetComponent<platform::Collider>();
    return r && c && !r->enabled() && !c->enabled();
  }
  static bool Gone(const platform::Handle<GameObject>& h) { return !h || h->IsDestroyRequested(); }

  platform::Harness harness;
  GameManager* manager = nullptr;

 private:
  static platform::HarnessOptions Options(uint64_t seed, double frameTime) {
    platform::HarnessOptions o;
    o.seed = seed;
    o.frameTime = frameTime;
    return o;
  }
};

}  // namespace trubelix::testing
