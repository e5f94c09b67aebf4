// Reminders in the browser: a page cannot schedule a local notification without a push server, so
// the reminders stay in the store (the game's bookkeeping) and are never handed over or shown.
#ifdef __EMSCRIPTEN__
#include "platform/services/DesktopServices.h"

namespace platform {

int RunCommand(const std::vector<std::string>&) { return -1; }

std::string NotificationServiceMissing() {
  return "the browser has no scheduler for local notifications; reminders are kept in the store only";
}

bool DeliverStoredReminder(const std::filesystem::path&, int64_t, std::string* error) {
  if (error) *error = NotificationServiceMissing();
  return false;
}

}  // namespace platform
#endif
