// Waiting routines: C++20 coroutines that wait in game time (`co_await NextFrame()`,
// `co_await Seconds(t)`), started by Behaviour::StartRoutine.
#pragma once

#include "platform/core/Coroutine.h"
#include <exception>
#include <utility>

namespace platform {

class Behaviour;

/// The return type of a waiting routine. Created suspended; Behaviour::StartRoutine runs it at once,
/// synchronously up to its first suspension.
class Routine {
 public:
  struct promise_type {
    Behaviour* owner = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

/// Resumes in the next frame, after Update.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

/// Resumes in the first frame whose game time is at least the time of the wait plus `seconds`
/// (so Seconds(0) resumes next frame).
struct Seconds {
  explicit Seconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

}  // namespace platform
