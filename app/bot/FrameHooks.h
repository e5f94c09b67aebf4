// Chaining a run's frame hooks: each part of a run (the bot, a recorder, a player, a tracker, a
// test) adds its own hook after those already there, and a stop hook stops the run when any says so.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace trubelix::bot {

/// Puts `next` after `hook` (which may be empty). A hook that answers bool answers true when either
/// does, the earlier first (the later is not asked once the earlier says true).
template <class R, class... Args, class F>
void Chain(std::function<R(Args...)>& hook, F next) {
  hook = [first = std::move(hook), next = std::move(next)](Args... args) -> R {
    if constexpr (std::is_same_v<R, bool>) {
      return (first && first(args...)) || next(args...);
    } else {
      static_assert(std::is_void_v<R>, "frame hooks answer nothing or bool");
      if (first) first(args...);
      next(args...);
    }
  };
}

}  // namespace trubelix::bot
