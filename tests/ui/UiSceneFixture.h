// A scene with the real interface: GameManager, the built UI (canvas, UIManager, screens, shop,
// banners, pop-up template), the ten catalogue classes, a level generator on empty templates, and
// a sound registry of short quiet clips, run headless with recording audio and services.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioManager.h"
#include "content/ui/Ui.h"
#include "game/GameManager.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Recording.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "ui/UIManager.h"

namespace trubelix::testing {

/// Cues the interface and the scoring play.
inline std::vector<std::string> InterfaceCueNames() {
  std::vector<std::string> names{"ding", "ding2", "powerUp", "dominating", "crazy", "rampage", "headShot"};
  for (int i = 0; i <= 13; ++i) names.push_back("d" + std::to_string(i));
  return names;
}

class UiScene : public ::testing::Test {
 protected:
  UiScene() {
    store = platform::MakeMemoryPrefStore();
    for (int n = 0; n < 10; ++n)
      guns[size_t(n)] = platform::Prefab{"gun" + std::to_string(n), [](platform::GameObject&) {}};
    empty = platform::Prefab{"empty", [](platform::GameObject&) {}};
  }

  /// Starts a harness on `store` (as the test filled it) and loads the scene: creation, then the
  /// level start before the first frame, then one frame.
  void Launch() {
    platform::HarnessOptions options;
    options.prefs = store;
    options.frameTime = frameTime;
    harness = std::make_unique<platform::Harness>(options);
    recording = platform::MakeRecordingServices();
    world().services() = recording.services;
    world().SetScene(0, [this](platform::World& w) { BuildScene(w); });
    world().LoadSceneImmediately(0);
    harness->Frames(1);
  }

  platform::World& world() { return harness->world(); }
  GameManager& gm() { return *world().FindObjectOfType<GameManager>(); }
  UIManager& ui() { return *world().FindObjectOfType<UIManager>(); }
  platform::GameObject& uiRoot() { return ui().gameObject(); }

  std::string TextOf(platform::Handle<platform::Text> UIManager::*field) {
    auto* t = (ui().*field).get();
    return t ? t->text : "<none>";
  }
  /// The sprite an image of the UIManager shows now.
  const platform::Sprite& SpriteOf(platform::Handle<platform::Image> UIManager::*field) {
    return (ui().*field)->sprite();
  }
  platform::GameObject& Control(std::string_view name) {
    platform::GameObject* o = uiRoot().FindChild(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  /// Presses and releases the pointer over the centre of a control, as a player would.
  void Tap(std::string_view name) {
    auto rect = world().Get<platform::UISystem>().ScreenRectOf(Control(name));
    ASSERT_TRUE(rect.has_value()) << name << " is not on screen";
    harness->Tap(rect->center());
  }
  /// State name of the animator on an object.
  std::string AnimState(platform::GameObject& o) {
    auto* a = o.GetComponent<platform::Animator>();
    return a ? a->currentState() : "<no animator>";
  }

  platform::RecordingAudioBackend& audio() { return *world().Get<platform::AudioSystem>().recording(); }
  /// Times a cue's clip started since the last ClearAudio.
  size_t Heard(std::string_view cue) { return audio().CountPlays(cue); }
  /// Clip names of every start, in order.
  std::vector<std::string> HeardInOrder() {
    std::vector<std::string> out;
    for (const auto& e : audio().events())
      if (e.kind == platform::AudioEvent::Kind::Play || e.kind == platform::AudioEvent::Kind::OneShot)
        out.push_back(e.clip);
    return out;
  }
  void ClearAudio() { audio().Clear(); }

  /// Real seconds per frame; set before Launch.
  double frameTime = 1.0 / 60.0;
  std::shared_ptr<platform::PrefStore> store;
  std::unique_ptr<platform::Harness> harness;
  platform::RecordingServices recording;
  std::array<platform::Prefab, 10> guns;
  platform::Prefab empty;

 private:
  void BuildScene(platform::World& w) {
    platform::GameObject& gmObject = w.CreateObject("GameManager");
    auto& manager = gmObject.AddComponent<GameManager>();
    for (auto& g : guns) manager.Guns.push_back(&g);
    content::BuildUi(w, manager);

    platform::GameObject& catalogue = w.CreateObject("GunModels");
    AddGunCatalogue(catalogue);

    platform::GameObject& level = w.CreateObject("LevelGenerator");
    auto& generator = level.AddComponent<LevelGenerator>();
    generator.StartBase = &empty;
    generator.Building = &empty;
    generator.Clouds.assign(6, &empty);
    generator.BuildingLVL.assign(20, &empty);
    generator.Rivals.assign(6, &empty);
    generator.Barrel = &empty;

    std::vector<Sound> cues;
    for (const std::string& name : InterfaceCueNames()) {
      Sound s;
      s.name = name;
      s.clip = platform::AudioClip::FromSamples(name, std::vector<float>(2205, 0.01f), 1, 44100);
      cues.push_back(std::move(s));
    }
    w.CreateObject("AudioManager").AddComponent<AudioManager>().sounds = std::move(cues);
  }
};

}  // namespace trubelix::testing
