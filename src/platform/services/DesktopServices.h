// The desktop implementations of the outside services: analytics as JSON-lines files in the data
// folder, reminders in the game's store file, a social SDK that completes on a later frame, and a
// device bridge whose vibrator rumbles an SDL haptic device when one is present.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Services.h"

namespace platform {

class Trace;

/// The first analytics service's file inside the data folder.
inline constexpr std::string_view kAnalytics1FileName = "analytics1.jsonl";
/// The second analytics service's file inside the data folder.
inline constexpr std::string_view kAnalytics2FileName = "analytics2.jsonl";

/// A service with work that must run on the main thread at the start of a frame (completions of
/// asynchronous requests). PollServices drives it.
class FramePolled {
 public:
  virtual ~FramePolled() = default;
  /// Runs the work that became due. Main thread only; may call game callbacks.
  virtual void Poll() = 0;
};

/// The whole desktop set, writing under `dataDir`:
///  - analytics1: LogEvent appends {"time","event","params":{name:value}} to analytics1.jsonl at once
///    (dropped while collection is disabled; enabled by default) and emits trace "analytics1";
///    CheckAndFixDependenciesAsync completes with status 0 on its own thread, joined by the
///    destructor; SetAnalyticsCollectionEnabled may be called from any thread.
///  - analytics2: ReportEvent buffers (trace "analytics2"); SendEventsBuffer appends the buffered
///    events as {"time","event","values":{...}} lines to analytics2.jsonl (trace "analytics2_send");
///    events still buffered when the service is destroyed are appended then.
///  - notifications: channels and pending reminders in the store file (PrefStorePath(dataDir)),
///    tables notification_channels and notifications; desktop never delivers while running.
///  - social: Init's callback runs on the main thread in the next PollServices; ActivateApp emits
///    trace "social_activate".
///  - device: any GetStaticObject gives the activity; its getSystemService("vibrator") gives the
///    vibrator, whose vibrate(ms) rumbles the first SDL haptic device if any and emits trace "vibrate".
/// `trace` must outlive the services; they never emit from their destructors. Every call that
/// emits a trace event (all but SetAnalyticsCollectionEnabled) is for the main thread.
Services MakeDesktopServices(const std::filesystem::path& dataDir, Trace& trace);

/// Runs every service's main-thread work (see FramePolled). The runtime calls it at the start of
/// every frame, before the behaviours' updates.
void PollServices(Services& services);

/// The parts of MakeDesktopServices, one by one (tests, tools). Analytics write to `file`.
std::shared_ptr<AnalyticsService1> MakeDesktopAnalytics1(const std::filesystem::path& file, Trace& trace);
std::shared_ptr<AnalyticsService2> MakeDesktopAnalytics2(const std::filesystem::path& file, Trace& trace);
/// Reminders kept in the store file at `storePath`. When the file cannot be used this is reported
/// once and the reminders are kept in memory for the run.
std::shared_ptr<NotificationService> MakeDesktopNotifications(const std::filesystem::path& storePath, Trace& trace);
/// The returned object is also a FramePolled.
std::shared_ptr<SocialSdk> MakeDesktopSocialSdk(Trace& trace);
/// SDL's haptic subsystem is started on the first vibration, not before.
std::shared_ptr<DeviceBridge> MakeDesktopDeviceBridge(Trace& trace);

/// The reminders pending in the store file at `storePath`, one line each:
/// "<channel id>\t<fire time>\t<title>\t<body>", ordered by fire time, then by the order they were
/// scheduled. Backslash, tab, newline and carriage return inside a field are written as \\, \t, \n
/// and \r so each reminder stays one line. Reads only; a missing file or one without reminders
/// gives an empty list. (The app's --reminders option.)
std::vector<std::string> ListPendingReminders(const std::filesystem::path& storePath);

}  // namespace platform
