// The event guard: a ContentFault becomes one error line and the rest of the event is dropped.
#include "game/ContentFault.h"

#include "platform/core/Log.h"

namespace trubelix {

void Guard(std::string_view event, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const ContentFault& fault) {
    platform::Log::Error(std::string(event) + ": " + fault.what() + "; the rest of this event is dropped");
  }
}

}  // namespace trubelix
