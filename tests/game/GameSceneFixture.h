// A small scene for the game-flow and shop tests: GameManager, UIManager with its screens and
// texts, the sound registry, the ten catalogue classes, a level generator on empty templates,
// two virtual cameras and ten stand-in gun templates, run headless with recording services.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "gun/GunModels.h"
#include "level/LevelGenerator.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Recording.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UIManager.h"

namespace trubelix::testing {

/// A store that remembers every SetInt in order (to see which keys an operation writes).
class RecordingPrefStore final : public platform::PrefStore {
 public:
  // Reads go straight to the inner store and leave no trace, so only writes can be inspected.
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  int32_t GetInt(std::string_view key, int32_t def = 0) const override { return inner_->GetInt(key, def); }
  void SetInt(std::string_view key, int32_t value) override {
    // Recorded before it is passed on and without looking at the old value, so writing the same
    // number again still adds an entry.
    writes.emplace_back(std::string(key), value);
    inner_->SetInt(key, value);
  }
  // Deletions are forwarded but not added to the write list.
  void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
  std::vector<std::pair<std::string, int32_t>> All() const override { return inner_->All(); }
  // Gives the contents as a sorted map, so comparisons do not depend on the order in which the
  // inner store lists its keys.
  std::map<std::string, int32_t> AsMap() const {
    auto all = All();
    return {all.begin(), all.end()};
  }

  // Also holds writes a test makes while preparing the store. Clear it before the operation under
  // test.
  std::vector<std::pair<std::string, int32_t>> writes;

 private:
  // Values are kept in memory, so each fixture starts with no stored progress and leaves none
  // behind.
  std::shared_ptr<platform::PrefStore> inner_ = platform::MakeMemoryPrefStore();
};

inline const platform::Vec3 kGunSpawn{-0.07f, 3.0f, 1.0f};

/// Names of the pictures the fixture's settings buttons can show.
inline const char* kScenePicture = "scene";

class GameSceneFixture : public ::testing::Test {
 protected:
  GameSceneFixture() {
    // The store is created here and not in Launch, so a test can fill it before the game reads it.
    store = std::make_shared<RecordingPrefStore>();
    for (int n = 0; n < 10; ++n)
      guns[size_t(n)] = platform::Prefab{"gun" + std::to_string(n), [](platform::GameObject&) {}};
    empty = platform::Prefab{"empty", [](platform::GameObject&) {}};
  }

  /// Starts the harness on the store as filled so far and loads the scene (Awake and Start run).
  void Launch() {
    platform::HarnessOptions options;
    // The harness shares this store with the fixture, so a test sees the game's writes at once and
    // can still read them after a reload.
    options.prefs = store;
    harness = std::make_unique<platform::Harness>(options);
    recording = platform::MakeRecordingServices();
    // The recorders must be in place before the scene loads, because the level start is reported
    // during loading and would otherwise be missed.
    world().services() = recording.services;
    // The builder is registered and not run once by hand, so a reload builds the same scene again.
    // It works only from fixture members, which outlive each scene.
    world().SetScene(0, [this](platform::World& w) { BuildScene(w); });
    world().LoadSceneImmediately(0);
    harness->Frames(1);
  }

  // Valid only after Launch, which creates the harness. The same holds for the helpers below that
  // look something up in the world.
  platform::World& world() { return harness->world(); }
  // Looked up on each call because a reload replaces the object. A reference kept from before a
  // reset would point into the old scene.
  GameManager& gm() { return *world().FindObjectOfType<GameManager>(); }
  UIManager& ui() { return *world().FindObjectOfType<UIManager>(); }
  std::string Text(platform::Handle<platform::Text> UIManager::*field) {
    auto* t = (ui().*field).get();
    return t ? t->text : "<none>";
  }
  bool Active(platform::Handle<platform::GameObject> UIManager::*field) {
    auto* o = (ui().*field).get();
    // A missing screen counts as inactive, so a false result alone does not prove that the screen
    // exists.
    return o && o->activeSelf();
  }
  std::string Picture(platform::Handle<platform::Image> UIManager::*field) {
    auto* i = (ui().*field).get();
    return i ? i->sprite().name : "<none>";
  }
  /// Every live spawned gun stand-in ("gun0" … "gun9"), not counting those already destroyed.
  std::vector<platform::GameObject*> LiveGuns() {
    std::vector<platform::GameObject*> out;
    // Spawned guns are expected among the root objects. The prefix is case-sensitive, so
    // "GunModels" is not taken for a gun. Guns already marked for destruction may still be listed
    // here and are skipped.
    for (auto& r : world().roots())
      if (r->name().rfind("gun", 0) == 0 && !r->IsDestroyRequested()) out.push_back(r.get());
    return out;
  }
  void SetStore(std::string_view key, int32_t value) { store->SetInt(key, value); }
  void ClearWrites() { store->writes.clear(); }
  /// Cues the fixture's registry holds; tests add to it before Launch.
  std::vector<Sound> cues;

  std::shared_ptr<RecordingPrefStore> store;
  std::unique_ptr<platform::Harness> harness;
  platform::RecordingServices recording;
  std::array<platform::Prefab, 10> guns;
  platform::Prefab empty;

 private:
  void BuildScene(platform::World& w) {
    // The screens, texts and settings buttons the flow talks to.
    platform::GameObject& uiObject = w.CreateObject("UI");
    auto& menus = uiObject.AddComponent<UIManager>();
    // Makes a named child of the UI object and returns a handle, so UIManager does not own the
    // screen.
    auto screen = [&](const char* name, bool active) {
      platform::GameObject& o = w.CreateObject(name, &uiObject);
      o.SetActive(active);
      return platform::Handle<platform::GameObject>(&o);
    };
    auto text = [&](const char* name) {
      platform::GameObject& o = w.CreateObject(name, &uiObject);
      // The starting text "<unset>" shows up in a comparison if the game never wrote to the field.
      return platform::Handle<platform::Text>(&o.AddComponent<platform::Text>("<unset>"));
    };
    auto image = [&](const char* name) {
      platform::GameObject& o = w.CreateObject(name, &uiObject);
      auto& picture = o.AddComponent<platform::Image>(platform::Sprite::Solid(kScenePicture));
      return platform::Handle<platform::Image>(&picture);
    };
    // Only the start menu begins visible, so a test can tell which screens the game itself opened.
    menus.StartMenu = screen("StartMenu", true);
    menus.InGameMenu = screen("InGameMenu", false);
    menus.WinMenu = screen("WinMenu", false);
    menus.LoseMenu = screen("LoseMenu", false);
    menus.LevelText = text("LevelText");
    menus.CoinText = text("CoinText");
    menus.WinMenuScoreText = text("WinMenuScoreText");
    menus.WinMenuXScoreText = text("WinMenuXScoreText");
    menus.WinMenuFinalScoreText = text("WinMenuFinalScoreText");
    menus.VibrateBTN = image("VibrateBTN");
    menus.SoundBTN = image("SoundBTN");
    // Each picture has its own name because the tests identify the shown state by sprite name. The
    // scene picture set above differs from all four.
    menus.VibrateIMGOn = platform::Sprite::Solid("vibrateOn");
    menus.VibrateIMGOff = platform::Sprite::Solid("vibrateOff");
    menus.SoundIMGOn = platform::Sprite::Solid("soundOn");
    menus.SoundIMGOff = platform::Sprite::Solid("soundOff");

    platform::GameObject& camStart = w.CreateObject("VcamStart");
    auto& vcamStart = camStart.AddComponent<platform::VirtualCamera>();
    // The start camera begins above the follow camera, 1 against 0, so the change of rank at the
    // start of play can be observed.
    vcamStart.priority = 1;
    platform::GameObject& cam = w.CreateObject("Vcam");
    auto& vcam = cam.AddComponent<platform::VirtualCamera>();
    vcam.priority = 0;

    platform::GameObject& gmObject = w.CreateObject("GameManager");
    auto& manager = gmObject.AddComponent<GameManager>();
    manager.UI = &uiObject;
    manager.VcamStart = &vcamStart;
    manager.Vcam = &vcam;
    // The manager receives pointers into the fixture's array, in index order, so entry n is the
    // template named "gun" plus n. The array must outlive each scene that is built.
    for (auto& g : guns) manager.Guns.push_back(&g);

    platform::GameObject& catalogue = w.CreateObject("GunModels");
    AddGunCatalogue(catalogue);

    platform::GameObject& level = w.CreateObject("LevelGenerator");
    auto& generator = level.AddComponent<LevelGenerator>();
    // The generator gets a template in each slot, with lists of 6, 20 and 6 entries, so it can run
    // without producing real level content.
    generator.StartBase = &empty;
    generator.Building = &empty;
    generator.Clouds.assign(6, &empty);
    generator.BuildingLVL.assign(20, &empty);
    generator.Rivals.assign(6, &empty);
    generator.Barrel = &empty;

    platform::GameObject& audio = w.CreateObject("AudioManager");
    // The list is copied, not moved, so the cues are still there when a reload builds the scene
    // again.
    audio.AddComponent<AudioManager>().sounds = cues;
  }
};

}  // namespace trubelix::testing
