// Local date-and-time text as the notification service takes it: "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

/// `when` in the local time zone as "YYYY-MM-DD HH:MM:SS" (seconds truncated).
std::string LocalTimeText(std::chrono::system_clock::time_point when);

/// The local date and time `hours` (may be fractional or negative) from now, as LocalTimeText.
/// The offset is added to the absolute time, so it stays right across a daylight-saving change.
std::string LocalTimeAfterHours(double hours);

/// True when `text` has the exact form "YYYY-MM-DD HH:MM:SS" with plausible field ranges.
bool IsLocalTimeText(std::string_view text);

}  // namespace platform
