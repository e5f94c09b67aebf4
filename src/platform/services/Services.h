// Outside services the game reports to or asks of: two analytics services, local notifications,
// the social SDK, the device bridge (vibrator) and facts about the running platform.
// The desktop runtime installs local implementations; the harness installs recording ones.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

enum class RuntimePlatform { Desktop, Android, IPhone };

/// The first analytics service: named events with one named integer parameter.
class AnalyticsService1 {
 public:
  virtual ~AnalyticsService1() = default;
  virtual void LogEvent(const std::string& name, const std::string& parameterName, int32_t value) = 0;
  /// Checks (and fixes) the service's dependencies; `done` is called with a status once the check
  /// completes, possibly on another thread.
  virtual void CheckAndFixDependenciesAsync(std::function<void(int status)> done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
};

/// The second analytics service: events by name alone or with a map of values; buffered until flushed.
class AnalyticsService2 {
 public:
  using Value = std::variant<int32_t, double, std::string>;
  virtual ~AnalyticsService2() = default;
  virtual void ReportEvent(const std::string& name) = 0;
  virtual void ReportEvent(const std::string& name, const std::map<std::string, Value>& values) = 0;
  /// Sends the buffered events.
  virtual void SendEventsBuffer() = 0;
};

/// One local notification. Fire time is the local date and time as "YYYY-MM-DD HH:MM:SS".
struct Notification {
  std::string title;
  std::string text;
  std::string fireTime;
};

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // the service's default
};

/// Local notifications with channels.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  /// Removes every notification of the game, pending or shown.
  virtual void CancelAllNotifications() = 0;
  virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
  /// Handlers get notifications delivered while the game runs.
  virtual void SubscribeReceived(std::function<void(const Notification&)> handler) = 0;
  /// Schedules one notification on a channel; returns its identifier.
  virtual int SendNotification(const Notification& n, const std::string& channelId) = 0;
};

/// The social SDK: initialisation with a completion callback and app-activation reports.
class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void ActivateApp() = 0;
};

/// An object of the device's application framework reached through the engine's bridge
/// (an activity, a system service). Calls by method name, as that bridge offers them.
class DeviceObject {
 public:
  virtual ~DeviceObject() = default;
  /// Calls a method taking one text argument and returning an object (or nullptr).
  virtual std::shared_ptr<DeviceObject> CallObject(const std::string& method, const std::string& arg) = 0;
  /// Calls a method taking one 64-bit integer argument and returning nothing.
  virtual void Call(const std::string& method, int64_t arg) = 0;
};

/// The engine's bridge to the device's application framework.
class DeviceBridge {
 public:
  virtual ~DeviceBridge() = default;
  /// A static object field of a framework class, e.g. the player class's "currentActivity".
  virtual std::shared_ptr<DeviceObject> GetStaticObject(const std::string& className, const std::string& field) = 0;
};

/// Everything the world offers of the outside. Any member may be null (the feature is absent).
struct Services {
  std::shared_ptr<AnalyticsService1> analytics1;
  std::shared_ptr<AnalyticsService2> analytics2;
  std::shared_ptr<NotificationService> notifications;
  std::shared_ptr<SocialSdk> social;
  std::shared_ptr<DeviceBridge> device;
  RuntimePlatform platform = RuntimePlatform::Desktop;
  /// -1 = the runtime's default (the display's refresh).
  int targetFrameRate = -1;
};

}  // namespace platform
