// AnalyticsInit: prepares the first analytics service and switches its data collection on.
#pragma once

#include "platform/core/Behaviour.h"

namespace trubelix {

class AnalyticsInit : public platform::Behaviour {
 public:
  void Start() override;
};

}  // namespace trubelix
