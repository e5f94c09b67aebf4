// Local date-and-time text for notification fire times.
#include "platform/services/LocalTime.h"

#include <cctype>
#include <ctime>

namespace platform {

// Formats a clock time as local date-and-time text and checks text for that same form. The offset
// variant shifts the absolute time first, then takes the same formatting path.
std::string LocalTimeText(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string LocalTimeAfterHours(double hours) {
  const auto offset = std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double, std::ratio<3600>>(hours));
  return LocalTimeText(std::chrono::system_clock::now() + offset);
}

bool IsLocalTimeText(std::string_view text) {
  static constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kPattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // A 'd' in the pattern accepts any digit; elsewhere the character must match exactly, so index
    // 10 must hold a space.
    if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return false;
  }
  auto field = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  // The loop has proved these positions to be digits, so no field can be negative and hour, minute
  // and second need only upper bounds.
  const int month = field(5), day = field(8), hour = field(11), minute = field(14), second = field(17);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60;
}

}  // namespace platform
