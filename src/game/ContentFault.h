// Content that breaks what the code expects of it, and the guard every behaviour's event entry
// runs its handler under. Shared by all behaviours (projectiles, rivals, ...), so it lives here.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trubelix {

/// Content that breaks what the code expects of it (a missing component, a short list). Thrown by
/// Require and caught at the behaviour's event entry, which logs it and drops the rest of that one
/// event, as the engine does with a failing handler.
struct ContentFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class T>
T& Require(T* p, std::string_view what) {
  if (!p) throw ContentFault(std::string(what));
  return *p;
}

/// Runs `handler` and turns a ContentFault into one error line naming the event.
void Guard(std::string_view event, const std::function<void()>& handler);

}  // namespace trubelix
