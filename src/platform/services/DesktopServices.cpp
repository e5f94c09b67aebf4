// Desktop analytics services, social SDK, the desktop factory and the per-frame poll.
#include "platform/services/DesktopServices.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/core/Trace.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/JsonLines.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// Writes each collected event to its file immediately. mutex_ guards only threads_; enabled_ is
// atomic, so the switch can be flipped from another thread without the lock.
class DesktopAnalytics1 final : public AnalyticsService1 {
 public:
  DesktopAnalytics1(const fs::path& file, Trace& trace) : file_(file, "analytics"), trace_(trace) {}

  // Waits for the dependency checks so that no callback runs after the service is gone. A check
  // whose callback drops the last reference is left to finish on its own thread.
  ~DesktopAnalytics1() override {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      // The handles move to a local list so that the joins below run without the lock; a callback
      // that needs mutex_ would otherwise block the thread waiting for it.
      threads.swap(threads_);
    }
    for (std::thread& t : threads) {
      // A thread that joins itself gets a std::system_error, and an exception leaving a destructor
      // ends the program.
      if (t.get_id() == std::this_thread::get_id())
        t.detach();
      else if (t.joinable())
        t.join();
    }
  }

  void LogEvent(const std::string& name, const std::string& parameterName, int32_t value) override {
    // Read once, so the "collected" flag in the trace and the decision to write agree even if the
    // switch changes meanwhile. The trace event is emitted in both cases.
    const bool collected = enabled_.load();
    trace_.Emit("analytics1",
                {{"event", name}, {"param", parameterName}, {"value", int64_t(value)}, {"collected", collected}});
    if (!collected) return;
    json::Object params;
    // With parameterName "level" and value 3 the line carries "params":{"level":3}; an empty name
    // gives "params":{}.
    if (!parameterName.empty()) params.Int(parameterName, value);
    file_.Append({json::Object().Str("time", json::UtcNow()).Str("event", name).Raw("params", params.Text()).Text()});
  }

  void CheckAndFixDependenciesAsync(std::function<void(int status)> done) override {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the check completes before the call returns.
    if (done) done(0);
    return;
#endif
    std::lock_guard lock(mutex_);
    // The callback runs on the new thread, not the caller's. The lambda captures only `done` and
    // not `this`, so a detached check never touches a destroyed service.
    threads_.emplace_back([done = std::move(done)] {
      if (done) done(0);  // nothing to fix on the desktop
    });
  }

  void SetAnalyticsCollectionEnabled(bool enabled) override { enabled_.store(enabled); }

 private:
  json::LineFile file_;
  Trace& trace_;
  std::atomic<bool> enabled_{true};
  std::mutex mutex_;
  // Finished checks also stay here until the destructor joins them, since destroying a joinable
  // std::thread terminates the program.
  std::vector<std::thread> threads_;
};

// Collects events in memory and touches the file only in SendEventsBuffer and the destructor. The
// buffer has no lock, so calls must not overlap.
class DesktopAnalytics2 final : public AnalyticsService2 {
 public:
  DesktopAnalytics2(const fs::path& file, Trace& trace) : file_(file, "analytics"), trace_(trace) {}
  ~DesktopAnalytics2() override { file_.Append(buffer_, /*report=*/false); }

  void ReportEvent(const std::string& name) override { ReportEvent(name, {}); }

  void ReportEvent(const std::string& name, const std::map<std::string, Value>& values) override {
    json::Object body;
    std::vector<std::pair<std::string, Trace::Value>> fields{{"event", name}};
    for (const auto& [key, value] : values) {
      // Keep the trace's own members ("t", "frame", "type") and the event name unambiguous.
      const bool reserved = key == "t" || key == "frame" || key == "type" || key == "event";
      // Only the trace key is renamed: a value called "type" is traced as "value_type" but keeps
      // the key "type" in the file.
      const std::string traceKey = reserved ? "value_" + key : key;
      if (auto* i = std::get_if<int32_t>(&value)) {
        body.Int(key, *i);
        fields.emplace_back(traceKey, int64_t(*i));
      } else if (auto* d = std::get_if<double>(&value)) {
        body.Num(key, *d);
        fields.emplace_back(traceKey, *d);
      } else {
        // The last branch assumes a string. If Value gains another kind, std::get throws here
        // until that kind has its own branch.
        body.Str(key, std::get<std::string>(value));
        fields.emplace_back(traceKey, std::get<std::string>(value));
      }
    }
    buffer_.push_back(json::Object().Str("time", json::UtcNow()).Str("event", name).Raw("values", body.Text()).Text());
    trace_.Emit("analytics2", fields);
  }

  void SendEventsBuffer() override {
    // Emitted before the buffer is cleared so that the count is right; an empty buffer is still
    // traced, with 0.
    trace_.Emit("analytics2_send", {{"events", int64_t(buffer_.size())}});
    file_.Append(buffer_);
    // Cleared whatever Append returned, so a batch that could not be written is not tried again.
    buffer_.clear();
  }

 private:
  json::LineFile file_;
  Trace& trace_;
  std::vector<std::string> buffer_;  // finished JSON lines, stamped when reported
};

// Init only queues its callback and Poll completes it, so a callback never runs inside Init
// itself.
class DesktopSocialSdk final : public SocialSdk, public FramePolled {
 public:
  explicit DesktopSocialSdk(Trace& trace) : trace_(trace) {}

  void Init(std::function<void()> onInitComplete) override {
    trace_.Emit("social_init");
    // An empty callback is queued too, because Poll finishes the initialization only when
    // something is pending.
    pending_.push_back(std::move(onInitComplete));
  }

  bool IsInitialized() const override { return initialized_; }

  void ActivateApp() override { trace_.Emit("social_activate", {{"initialized", initialized_}}); }

  void Poll() override {
    if (pending_.empty()) return;
    std::vector<std::function<void()>> due;
    due.swap(pending_);  // an Init made by a callback completes on the next poll
    // The flag is set before the callbacks run, so they already see IsInitialized() as true. Later
    // Init calls get their callbacks but no second "social_init_complete".
    if (!initialized_) {
      initialized_ = true;
      trace_.Emit("social_init_complete");
    }
    for (auto& fn : due)
      if (fn) fn();
  }

 private:
  Trace& trace_;
  bool initialized_ = false;
  std::vector<std::function<void()>> pending_;
};

}  // namespace

std::shared_ptr<AnalyticsService1> MakeDesktopAnalytics1(const fs::path& file, Trace& trace) {
  return std::make_shared<DesktopAnalytics1>(file, trace);
}

std::shared_ptr<AnalyticsService2> MakeDesktopAnalytics2(const fs::path& file, Trace& trace) {
  return std::make_shared<DesktopAnalytics2>(file, trace);
}

std::shared_ptr<SocialSdk> MakeDesktopSocialSdk(Trace& trace) { return std::make_shared<DesktopSocialSdk>(trace); }

Services MakeDesktopServices(const fs::path& dataDir, Trace& trace) {
  Services s;
  s.analytics1 = MakeDesktopAnalytics1(dataDir / kAnalytics1FileName, trace);
  s.analytics2 = MakeDesktopAnalytics2(dataDir / kAnalytics2FileName, trace);
  s.notifications = MakeDesktopNotifications(PrefStorePath(dataDir), trace);
  s.social = MakeDesktopSocialSdk(trace);
  s.device = MakeDesktopDeviceBridge(trace);
  s.platform = RuntimePlatform::Desktop;
  return s;
}

// The services are visited in a fixed order. dynamic_cast yields null for an empty pointer as well
// as for a service that is not FramePolled, so both are skipped.
void PollServices(Services& services) {
  auto poll = [](auto& service) {
    if (auto* p = dynamic_cast<FramePolled*>(service.get())) p->Poll();
  };
  poll(services.analytics1);
  poll(services.analytics2);
  poll(services.notifications);
  poll(services.social);
  poll(services.device);
}

void FinishServices(Services& services) {
  // Only the notifications are asked; another service that implements QuitFinished needs its own
  // line here.
  if (auto* f = dynamic_cast<QuitFinished*>(services.notifications.get())) f->FinishAtQuit();
}

}  // namespace platform
