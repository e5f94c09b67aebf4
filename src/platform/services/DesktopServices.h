// The desktop implementations of the outside services: analytics as JSON-lines files in the data
// folder, reminders in the game's store file, a social SDK that completes on a later frame, and a
// device bridge whose vibrator rumbles an SDL haptic device when one is present.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
///    tables notification_channels and notifications; nothing is delivered while the game runs; at
///    quit the pending ones are handed to the user's systemd (ReminderHandOver).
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
/// Runs argv[0], looked up on PATH, with exactly these arguments (no shell) and waits for it.
/// Returns its exit status, or -1 when it could not be started or was ended by a signal.
using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;
int RunCommand(const std::vector<std::string>& argv);

/// Why no desktop notification service can show a reminder now, or "" when one can: the session
/// bus ($DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus; never an autolaunched one) has
/// org.freedesktop.Notifications running or activatable.
std::string NotificationServiceMissing();

/// How pending reminders reach the desktop once the game has quit (FinishServices): each becomes a
/// transient timer of the user's systemd,
///   systemd-run --user --quiet --collect --unit=trubelix-reminder-ID --on-calendar=FIRE_TIME
///     --timer-property=AccuracySec=1s --description=Trubelix reminder -- EXE --notify ID --prefs STORE
/// whose command shows it (DeliverStoredReminder); texts stay in the store, never on a command line.
/// CancelAllNotifications then also stops the timers handed over and not yet fired:
///   systemctl --user stop trubelix-reminder-ID.timer ...
/// Without a notification service, or when systemd-run fails (no user systemd), the reminders stay
/// in the store only (listed by --reminders) and the reason is logged once.
struct ReminderHandOver {
  CommandRunner run = RunCommand;
  std::function<std::string()> notificationServiceMissing = NotificationServiceMissing;
  /// The program the timers run; empty: this executable (/proc/self/exe).
  std::filesystem::path executable;
};

/// Reminders kept in the store file at `storePath`. When the file cannot be used this is reported
/// once and the reminders are kept in memory for the run (and are not handed over).
std::shared_ptr<NotificationService> MakeDesktopNotifications(const std::filesystem::path& storePath, Trace& trace,
                                                              ReminderHandOver handOver = {});

/// A service with work for the end of a desktop run. FinishServices drives it.
class QuitFinished {
 public:
  virtual ~QuitFinished() = default;
  /// Runs once the last frame (the one that delivered the quit) is over. Main thread.
  virtual void FinishAtQuit() = 0;
};

/// Runs every service's end-of-run work (see QuitFinished): the desktop notifications hand their
/// pending reminders over. RunDesktop calls it after its last frame.
void FinishServices(Services& services);

/// The --notify mode: shows reminder `id` of the store file through org.freedesktop.Notifications
/// (app name "Trubelix", icon and desktop entry "trubelix", its title and body as stored) and removes
/// it from the pending reminders. False with *error when the store or the reminder is not there, or
/// the service cannot be reached or refuses it.
bool DeliverStoredReminder(const std::filesystem::path& storePath, int64_t id, std::string* error);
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
