// Scene 0 fixture.
#include "support/GameFixture.h"

#include <stdexcept>

#include "content/Scene0.h"
#include "content/ui/Ui.h"
#include "game/ResetStatics.h"
#include "platform/ui/UISystem.h"

namespace trubelix::testing {

// Loads scene 0 into a new harness and turns control names into taps on the screen. Class-wide
// values are reset before the world is built and again in the destructor, while the harness still
// exists. StartPlay() goes through TapControl() and ControlCentre(), so the control must be shown.
GameFixture::GameFixture(GameOptions options) {
  ResetAllGameStatics();
  platform::HarnessOptions ho;
  ho.seed = options.seed;
  ho.prefs = options.prefs;
  harness_ = std::make_unique<platform::Harness>(ho);
  world().SetScene(0, content::BuildScene0);
  world().LoadSceneImmediately(0);
}

GameFixture::~GameFixture() { ResetAllGameStatics(); }

platform::Vec2 GameFixture::ControlCentre(const std::string& name) {
  platform::GameObject* found = nullptr;
  world().ForEachObject([&](platform::GameObject& o) {
    // Names may repeat: the first match in the world's order is kept, even if it is not shown.
    if (!found && o.name() == name) found = &o;
  });
  if (!found) throw std::runtime_error("no control named " + name);
  auto rect = world().Get<platform::UISystem>().ScreenRectOf(*found);
  if (!rect) throw std::runtime_error(name + " is not shown");
  return rect->center();
}

void GameFixture::TapControl(const std::string& name) { harness_->Tap(ControlCentre(name)); }

void GameFixture::StartPlay() { TapControl(std::string(content::names::kStartButton)); }

}  // namespace trubelix::testing
