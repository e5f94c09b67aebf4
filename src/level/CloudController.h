// CloudController: a cloud drifting along its own right axis and wrapping back to z = 280.
#pragma once

#include "platform/core/Behaviour.h"

namespace trubelix {

class CloudController : public platform::Behaviour {
 public:
  void Update() override;
};

}  // namespace trubelix
