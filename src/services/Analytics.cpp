// Analytics: starts the social SDK, reports app activations, and raises the frame rate on iOS.
#include "services/Analytics.h"

#include "platform/core/World.h"
#include "platform/services/Services.h"

namespace trubelix {

namespace {

constexpr int kIosFrameRate = 60;

// Reports an activation when the social SDK says it is ready; nothing without the SDK.
void ActivateIfInitialised() {
  auto* world = platform::World::TryCurrent();
  if (!world) return;
  auto& social = world->services().social;
  if (social && social->IsInitialized()) social->ActivateApp();
}

}  // namespace

void Analytics::Awake() {
  auto& services = world().services();
  if (services.platform == platform::RuntimePlatform::IPhone) services.targetFrameRate = kIosFrameRate;
  if (!services.social) return;
  // The SDK may complete after a scene reload has freed this behaviour: the callback then still
  // reports the activation, without touching the freed object.
  platform::Handle<Analytics> self(this);
  services.social->Init([self] {
    if (auto* analytics = self.get())
      analytics->SocialInitCallback();
    else
      ActivateIfInitialised();
  });
}

void Analytics::SocialInitCallback() { ActivateIfInitialised(); }

void Analytics::OnApplicationPause(bool paused) {
  if (!paused) ActivateIfInitialised();
}

}  // namespace trubelix
