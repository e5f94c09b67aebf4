// NotificationMessage: the title and body of one reminder text.
#pragma once

#include <string>

namespace trubelix {

struct NotificationMessage {
  NotificationMessage(std::string t, std::string b) : title(std::move(t)), body(std::move(b)) {}
  std::string title;
  std::string body;
};

}  // namespace trubelix
