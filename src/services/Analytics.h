// Analytics: starts the social SDK, reports app activations, and raises the frame rate on iOS.
#pragma once

#include "platform/core/Behaviour.h"

namespace trubelix {

class Analytics : public platform::Behaviour {
 public:
  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void SocialInitCallback();
};

}  // namespace trubelix
