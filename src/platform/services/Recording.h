// Recording doubles of the outside services for tests: every call is logged in order across all
// five, breaches of the services' contracts are collected as they happen, and the asynchronous
// parts complete only when the test says so.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/services/Services.h"

namespace platform {

/// One call to a recording service.
struct RecordedCall {
  std::string service;            // "analytics1", "analytics2", "notifications", "social", "device"
  std::string method;             // the interface method, e.g. "LogEvent"
  std::vector<std::string> args;  // the arguments as text, in order
  std::thread::id thread;         // the calling thread
};

/// The ordered log shared by a set of recording services. Thread-safe.
class ServiceCallLog {
 public:
  void Add(std::string service, std::string method, std::vector<std::string> args);
  /// Records a breach of a service's contract (e.g. ActivateApp before Init completed).
  void Violation(std::string text);

  std::vector<RecordedCall> calls() const;
  /// "service.method" of every call, in order (compact for order assertions).
  std::vector<std::string> Names() const;
  /// The calls of one method of one service, in order.
  std::vector<RecordedCall> Of(std::string_view service, std::string_view method) const;
  /// Every breach seen, in order; empty when the game kept every contract.
  std::vector<std::string> violations() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
  std::vector<std::string> violations_;
};

/// Logs events; the dependency check completes only on CompleteDependencyCheck. Thread-safe.
/// Breach: LogEvent with an empty name.
class RecordingAnalytics1 final : public AnalyticsService1 {
 public:
  struct Event {
    std::string name;
    std::string parameterName;
    int32_t value = 0;
  };
  struct EnableCall {
    bool enabled;
    std::thread::id thread;
  };

  explicit RecordingAnalytics1(std::shared_ptr<ServiceCallLog> log = nullptr);
  void LogEvent(const std::string& name, const std::string& parameterName, int32_t value) override;
  void CheckAndFixDependenciesAsync(std::function<void(int status)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;

  /// Completes every pending check with `status`, running the callbacks on a new thread (as the
  /// real service may), and waits for them. Returns that thread's id.
  std::thread::id CompleteDependencyCheck(int status = 0);
  size_t pendingChecks() const;
  std::vector<Event> events() const;
  /// Every SetAnalyticsCollectionEnabled call with the thread it came from.
  std::vector<EnableCall> enableCalls() const;
  /// The flag as last set; nullopt before the first call.
  std::optional<bool> collectionEnabled() const;

 private:
  std::shared_ptr<ServiceCallLog> log_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::vector<std::function<void(int)>> pendingChecks_;
  std::vector<EnableCall> enableCalls_;
};

/// Buffers reported events; SendEventsBuffer moves the buffer into sent().
/// Breach: ReportEvent with an empty name.
class RecordingAnalytics2 final : public AnalyticsService2 {
 public:
  struct Event {
    std::string name;
    std::map<std::string, Value> values;
    bool operator==(const Event&) const = default;
  };

  explicit RecordingAnalytics2(std::shared_ptr<ServiceCallLog> log = nullptr);
  void ReportEvent(const std::string& name) override;
  void ReportEvent(const std::string& name, const std::map<std::string, Value>& values) override;
  void SendEventsBuffer() override;

  /// Every event reported, in order, sent or not.
  const std::vector<Event>& reported() const { return reported_; }
  /// Events reported since the last SendEventsBuffer.
  const std::vector<Event>& buffered() const { return buffered_; }
  /// One batch per SendEventsBuffer call (possibly empty batches).
  const std::vector<std::vector<Event>>& sent() const { return sent_; }

 private:
  std::shared_ptr<ServiceCallLog> log_;
  std::vector<Event> reported_;
  std::vector<Event> buffered_;
  std::vector<std::vector<Event>> sent_;
};

/// Keeps channels and pending notifications in memory. Breaches: a notification on a channel that
/// was never registered; a fire time not of the form "YYYY-MM-DD HH:MM:SS".
class RecordingNotifications final : public NotificationService {
 public:
  struct Pending {
    int id;
    std::string channel;
    Notification notification;
  };

  explicit RecordingNotifications(std::shared_ptr<ServiceCallLog> log = nullptr);
  void CancelAllNotifications() override;
  void RegisterNotificationChannel(const NotificationChannel& channel) override;
  void SubscribeReceived(std::function<void(const Notification&)> handler) override;
  int SendNotification(const Notification& n, const std::string& channelId) override;

  /// Scheduled and not cancelled, in the order sent.
  const std::vector<Pending>& pending() const { return pending_; }
  /// Registered channels in first-registration order (a re-registration replaces in place).
  const std::vector<NotificationChannel>& channels() const { return channels_; }
  int cancelCount() const { return cancelCount_; }
  size_t handlerCount() const { return handlers_.size(); }
  /// Delivers `n` to every subscribed handler as the device would while the game runs.
  void Deliver(const Notification& n);

 private:
  std::shared_ptr<ServiceCallLog> log_;
  std::vector<Pending> pending_;
  std::vector<NotificationChannel> channels_;
  std::vector<std::function<void(const Notification&)>> handlers_;
  int nextId_ = 1;
  int cancelCount_ = 0;
};

/// Init completes only on CompleteInit. Breaches: ActivateApp before initialisation completed.
class RecordingSocialSdk final : public SocialSdk {
 public:
  explicit RecordingSocialSdk(std::shared_ptr<ServiceCallLog> log = nullptr);
  void Init(std::function<void()> onInitComplete) override;
  bool IsInitialized() const override { return initialized_; }
  void ActivateApp() override;

  /// Completes initialisation: IsInitialized becomes true, then every pending Init callback runs
  /// on the calling thread. Returns how many callbacks ran.
  int CompleteInit();
  size_t pendingInits() const { return pending_.size(); }
  int activations() const { return activations_; }

 private:
  std::shared_ptr<ServiceCallLog> log_;
  std::vector<std::function<void()>> pending_;
  bool initialized_ = false;
  int activations_ = 0;
};

/// Any static object is the activity; getSystemService("vibrator") gives the vibrator, which
/// records vibrate(ms). Other methods are logged and return nothing. Breach: vibrate with ms <= 0.
class RecordingDeviceBridge final : public DeviceBridge {
 public:
  explicit RecordingDeviceBridge(std::shared_ptr<ServiceCallLog> log = nullptr);
  std::shared_ptr<DeviceObject> GetStaticObject(const std::string& className, const std::string& field) override;

  /// Every vibrate duration in milliseconds, in order.
  const std::vector<int64_t>& vibrations() const { return *vibrations_; }

 private:
  std::shared_ptr<ServiceCallLog> log_;
  std::shared_ptr<std::vector<int64_t>> vibrations_;
  std::shared_ptr<DeviceObject> activity_;
};

/// A full set of recording services sharing one call log, with typed access for assertions.
struct RecordingServices {
  Services services;  // what the world is given
  std::shared_ptr<ServiceCallLog> log;
  std::shared_ptr<RecordingAnalytics1> analytics1;
  std::shared_ptr<RecordingAnalytics2> analytics2;
  std::shared_ptr<RecordingNotifications> notifications;
  std::shared_ptr<RecordingSocialSdk> social;
  std::shared_ptr<RecordingDeviceBridge> device;
};

/// Recording versions of all five services (platform Desktop, default frame rate).
RecordingServices MakeRecordingServices();

}  // namespace platform
