// Recording doubles of the outside services.
#include "platform/services/Recording.h"

#include <algorithm>

#include "platform/services/JsonLines.h"
#include "platform/services/LocalTime.h"

namespace platform {

namespace {

// Keeps calls to the five outside services in memory instead of carrying them out. A call is first
// written to a ServiceCallLog, then a breach of contract is noted without stopping the call, then
// the double updates its own lists. MakeRecordingServices hands one log to all five, which gives a
// single order across services; a double built without a log gets a private one. Callbacks of the
// dependency check and of Init wait in queues until CompleteDependencyCheck or CompleteInit runs
// them.
std::shared_ptr<ServiceCallLog> OrNew(std::shared_ptr<ServiceCallLog> log) {
  return log ? std::move(log) : std::make_shared<ServiceCallLog>();
}

std::string ValueText(const AnalyticsService2::Value& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return json::Number(*d);
  // With int32_t and double ruled out, the string is the only alternative left, so this std::get
  // matches.
  return json::Quote(std::get<std::string>(v));
}

// The vibrator reached through the recording bridge.
class RecordingVibrator final : public DeviceObject {
 public:
  RecordingVibrator(std::shared_ptr<ServiceCallLog> log, std::shared_ptr<std::vector<int64_t>> vibrations)
      : log_(std::move(log)), vibrations_(std::move(vibrations)) {}
  std::shared_ptr<DeviceObject> CallObject(const std::string& method, const std::string& arg) override {
    log_->Add("device", "vibrator.CallObject", {method, arg});
    return nullptr;
  }
  void Call(const std::string& method, int64_t arg) override {
    log_->Add("device", "vibrator.Call", {method, std::to_string(arg)});
    if (method != "vibrate") return;
    if (arg <= 0) log_->Violation("device: vibrate(" + std::to_string(arg) + ") needs a positive duration");
    // A non-positive duration is stored as well, so vibrations() shows what was asked even when a
    // violation was noted.
    vibrations_->push_back(arg);
  }

 private:
  std::shared_ptr<ServiceCallLog> log_;
  // The same vector that RecordingDeviceBridge::vibrations() reads; shared ownership keeps it
  // alive for a caller that holds the vibrator longer than the bridge.
  std::shared_ptr<std::vector<int64_t>> vibrations_;
};

class RecordingActivity final : public DeviceObject {
 public:
  RecordingActivity(std::shared_ptr<ServiceCallLog> log, std::shared_ptr<DeviceObject> vibrator)
      : log_(std::move(log)), vibrator_(std::move(vibrator)) {}
  std::shared_ptr<DeviceObject> CallObject(const std::string& method, const std::string& arg) override {
    log_->Add("device", "activity.CallObject", {method, arg});
    // Any other method or argument gives nullptr, so callers must check the result before using
    // it.
    return method == "getSystemService" && arg == "vibrator" ? vibrator_ : nullptr;
  }
  void Call(const std::string& method, int64_t arg) override {
    log_->Add("device", "activity.Call", {method, std::to_string(arg)});
  }

 private:
  std::shared_ptr<ServiceCallLog> log_;
  std::shared_ptr<DeviceObject> vibrator_;
};

}  // namespace

// ---- ServiceCallLog --------------------------------------------------------------------------

void ServiceCallLog::Add(std::string service, std::string method, std::vector<std::string> args) {
  std::lock_guard lock(mutex_);
  // The thread id is read here, so Add must run on the thread that called the service; handing it
  // to another thread would record the wrong one.
  calls_.push_back({std::move(service), std::move(method), std::move(args), std::this_thread::get_id()});
}

void ServiceCallLog::Violation(std::string text) {
  std::lock_guard lock(mutex_);
  violations_.push_back(std::move(text));
}

std::vector<RecordedCall> ServiceCallLog::calls() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can walk it while other threads keep adding
  // calls.
  return calls_;
}

std::vector<std::string> ServiceCallLog::Names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const RecordedCall& c : calls_) out.push_back(c.service + "." + c.method);
  return out;
}

std::vector<RecordedCall> ServiceCallLog::Of(std::string_view service, std::string_view method) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : calls_)
    if (c.service == service && c.method == method) out.push_back(c);
  return out;
}

std::vector<std::string> ServiceCallLog::violations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

void ServiceCallLog::Clear() {
  std::lock_guard lock(mutex_);
  // Empties only the log. The doubles keep their own events, pending notifications and counters.
  calls_.clear();
  violations_.clear();
}

// ---- RecordingAnalytics1 ---------------------------------------------------------------------

RecordingAnalytics1::RecordingAnalytics1(std::shared_ptr<ServiceCallLog> log) : log_(OrNew(std::move(log))) {}

void RecordingAnalytics1::LogEvent(const std::string& name, const std::string& parameterName, int32_t value) {
  log_->Add("analytics1", "LogEvent", {name, parameterName, std::to_string(value)});
  if (name.empty()) log_->Violation("analytics1: LogEvent with an empty event name");
  // The log has already released its own mutex here, so the two locks are never held together and
  // no lock order is needed.
  std::lock_guard lock(mutex_);
  events_.push_back({name, parameterName, value});
}

void RecordingAnalytics1::CheckAndFixDependenciesAsync(std::function<void(int status)> done) {
  log_->Add("analytics1", "CheckAndFixDependenciesAsync", {});
  std::lock_guard lock(mutex_);
  // The callback is only queued; it runs when CompleteDependencyCheck is called.
  pendingChecks_.push_back(std::move(done));
}

void RecordingAnalytics1::SetAnalyticsCollectionEnabled(bool enabled) {
  log_->Add("analytics1", "SetAnalyticsCollectionEnabled", {enabled ? "true" : "false"});
  std::lock_guard lock(mutex_);
  enableCalls_.push_back({enabled, std::this_thread::get_id()});
}

std::thread::id RecordingAnalytics1::CompleteDependencyCheck(int status) {
  std::vector<std::function<void(int)>> due;
  {
    std::lock_guard lock(mutex_);
    // Taking the queue out under the lock lets the callbacks run without it. They can then call
    // LogEvent or SetAnalyticsCollectionEnabled without deadlocking, and a check requested from
    // inside a callback waits for the next completion.
    due.swap(pendingChecks_);
  }
  // The worker borrows `due` by reference, which holds because join() below returns before `due`
  // is destroyed. A callback must not throw: an exception leaving the thread function ends the
  // program.
  std::thread worker([&due, status] {
    for (auto& fn : due)
      if (fn) fn(status);
  });
  // Read before join(), since a joined thread object reports only the default id.
  const std::thread::id id = worker.get_id();
  worker.join();
  return id;
}

size_t RecordingAnalytics1::pendingChecks() const {
  std::lock_guard lock(mutex_);
  return pendingChecks_.size();
}

std::vector<RecordingAnalytics1::Event> RecordingAnalytics1::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<RecordingAnalytics1::EnableCall> RecordingAnalytics1::enableCalls() const {
  std::lock_guard lock(mutex_);
  return enableCalls_;
}

std::optional<bool> RecordingAnalytics1::collectionEnabled() const {
  std::lock_guard lock(mutex_);
  // Keeps "never set" apart from "set to false".
  if (enableCalls_.empty()) return std::nullopt;
  return enableCalls_.back().enabled;
}

// ---- RecordingAnalytics2 ---------------------------------------------------------------------

RecordingAnalytics2::RecordingAnalytics2(std::shared_ptr<ServiceCallLog> log) : log_(OrNew(std::move(log))) {}

void RecordingAnalytics2::ReportEvent(const std::string& name) {
  log_->Add("analytics2", "ReportEvent", {name});
  if (name.empty()) log_->Violation("analytics2: ReportEvent with an empty event name");
  reported_.push_back({name, {}});
  // Each event goes into both lists: flushing empties buffered_, while reported_ keeps the full
  // history.
  buffered_.push_back(reported_.back());
}

void RecordingAnalytics2::ReportEvent(const std::string& name, const std::map<std::string, Value>& values) {
  std::vector<std::string> args{name};
  // std::map iterates in key order, not insertion order: level=3 and coins=5 are logged as
  // "coins=5", "level=3" after the event name.
  for (const auto& [k, v] : values) args.push_back(k + "=" + ValueText(v));
  log_->Add("analytics2", "ReportEvent", std::move(args));
  if (name.empty()) log_->Violation("analytics2: ReportEvent with an empty event name");
  reported_.push_back({name, values});
  buffered_.push_back(reported_.back());
}

void RecordingAnalytics2::SendEventsBuffer() {
  // The size must be taken before the move below, which gives the buffer's contents away.
  log_->Add("analytics2", "SendEventsBuffer", {std::to_string(buffered_.size())});
  sent_.push_back(std::move(buffered_));
  buffered_.clear();
}

// ---- RecordingNotifications ------------------------------------------------------------------

RecordingNotifications::RecordingNotifications(std::shared_ptr<ServiceCallLog> log) : log_(OrNew(std::move(log))) {}

void RecordingNotifications::CancelAllNotifications() {
  log_->Add("notifications", "CancelAllNotifications", {});
  // Channels, handlers and nextId_ survive a cancel, so channels need no second registration.
  pending_.clear();
  ++cancelCount_;
}

void RecordingNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
  log_->Add("notifications", "RegisterNotificationChannel",
            {channel.id, channel.name, channel.description, std::to_string(channel.importance)});
  auto it = std::find_if(channels_.begin(), channels_.end(), [&](auto& c) { return c.id == channel.id; });
  if (it == channels_.end())
    channels_.push_back(channel);
  else
    *it = channel;
}

void RecordingNotifications::SubscribeReceived(std::function<void(const Notification&)> handler) {
  log_->Add("notifications", "SubscribeReceived", {});
  handlers_.push_back(std::move(handler));
}

int RecordingNotifications::SendNotification(const Notification& n, const std::string& channelId) {
  log_->Add("notifications", "SendNotification", {channelId, n.title, n.text, n.fireTime});
  // The channel must be registered before the send. A breach is only noted: the notification still
  // gets an id and becomes pending.
  if (std::none_of(channels_.begin(), channels_.end(), [&](auto& c) { return c.id == channelId; }))
    log_->Violation("notifications: \"" + n.title + "\" sent on unregistered channel \"" + channelId + "\"");
  if (!IsLocalTimeText(n.fireTime))
    log_->Violation("notifications: \"" + n.title + "\" has fire time \"" + n.fireTime + "\", not YYYY-MM-DD HH:MM:SS");
  // Ids start at 1 and are not reused after a cancel: two sends give 1 and 2, and the first send
  // after CancelAllNotifications gives 3.
  const int id = nextId_++;
  pending_.push_back({id, channelId, n});
  return id;
}

void RecordingNotifications::Deliver(const Notification& n) {
  // Leaves pending_ untouched, so a delivered notification still counts as pending. Handlers must
  // not subscribe others from here, because growing handlers_ would invalidate this loop.
  for (auto& h : handlers_)
    if (h) h(n);
}

// ---- RecordingSocialSdk ----------------------------------------------------------------------

RecordingSocialSdk::RecordingSocialSdk(std::shared_ptr<ServiceCallLog> log) : log_(OrNew(std::move(log))) {}

void RecordingSocialSdk::Init(std::function<void()> onInitComplete) {
  log_->Add("social", "Init", {});
  pending_.push_back(std::move(onInitComplete));
}

void RecordingSocialSdk::ActivateApp() {
  log_->Add("social", "ActivateApp", {});
  // initialized_ turns true in CompleteInit, not in Init, so calling Init alone does not prevent
  // this violation.
  if (!initialized_) log_->Violation("social: ActivateApp before initialisation completed");
  ++activations_;
}

int RecordingSocialSdk::CompleteInit() {
  // Set before the callbacks run, so one that checks IsInitialized or calls ActivateApp sees a
  // finished initialisation and causes no violation.
  initialized_ = true;
  std::vector<std::function<void()>> due;
  // Swapping first lets a callback call Init again without disturbing the loop; that new callback
  // waits for the next CompleteInit.
  due.swap(pending_);
  for (auto& fn : due)
    if (fn) fn();
  return int(due.size());
}

// ---- RecordingDeviceBridge -------------------------------------------------------------------

RecordingDeviceBridge::RecordingDeviceBridge(std::shared_ptr<ServiceCallLog> log)
    : log_(OrNew(std::move(log))), vibrations_(std::make_shared<std::vector<int64_t>>()) {
  // Built once, with the bridge's own log and vector, so every lookup returns the same activity
  // and its vibrator's durations reach vibrations().
  activity_ = std::make_shared<RecordingActivity>(log_, std::make_shared<RecordingVibrator>(log_, vibrations_));
}

std::shared_ptr<DeviceObject> RecordingDeviceBridge::GetStaticObject(const std::string& className,
                                                                     const std::string& field) {
  log_->Add("device", "GetStaticObject", {className, field});
  return activity_;
}

// ---- the set ---------------------------------------------------------------------------------

RecordingServices MakeRecordingServices() {
  RecordingServices r;
  r.log = std::make_shared<ServiceCallLog>();
  r.analytics1 = std::make_shared<RecordingAnalytics1>(r.log);
  r.analytics2 = std::make_shared<RecordingAnalytics2>(r.log);
  r.notifications = std::make_shared<RecordingNotifications>(r.log);
  r.social = std::make_shared<RecordingSocialSdk>(r.log);
  r.device = std::make_shared<RecordingDeviceBridge>(r.log);
  // The interface pointers share ownership with the typed ones, so what the world does through
  // `services` can be read from the typed members.
  r.services.analytics1 = r.analytics1;
  r.services.analytics2 = r.analytics2;
  r.services.notifications = r.notifications;
  r.services.social = r.social;
  r.services.device = r.device;
  return r;
}

}  // namespace platform
