// AnalyticsInit: checks the first analytics service's dependencies, then enables its collection.
#include "services/AnalyticsInit.h"

#include <memory>

#include "platform/core/World.h"
#include "platform/services/Services.h"

namespace trubelix {

void AnalyticsInit::Start() {
  const std::shared_ptr<platform::AnalyticsService1> service = world().services().analytics1;
  if (!service) return;
  // The check may complete on another thread: the completion only enables collection on the
  // service it was asked of and touches no game state. The status is not examined.
  std::weak_ptr<platform::AnalyticsService1> weak = service;
  service->CheckAndFixDependenciesAsync([weak](int /*status*/) {
    if (auto s = weak.lock()) s->SetAnalyticsCollectionEnabled(true);
  });
}

}  // namespace trubelix
