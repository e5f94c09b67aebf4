// Chained frame hooks: each runs after those already there, with the same arguments, and a stop
// hook stops when any says so, the earlier asked first.
#include <gtest/gtest.h>

#include <string>

#include "app/bot/FrameHooks.h"
#include "platform/runtime/Runtime.h"
#include "platform/testing/Harness.h"

using namespace trubelix;

namespace {

TEST(FrameHooks, EachHookRunsAfterThoseAlreadyThere) {
  platform::RuntimeOptions run;
  std::string calls;
  bot::Chain(run.afterFrame, [&](platform::World&, uint64_t n) { calls += "a" + std::to_string(n); });
  bot::Chain(run.afterFrame, [&](platform::World&, uint64_t n) { calls += "b" + std::to_string(n); });
  bot::Chain(run.beforeFrame, [&](platform::World&, uint64_t n) { calls += "c" + std::to_string(n); });
  platform::Harness h;
  // The frame numbers differ, 4 before and 5 after, so one string checks both order and arguments:
  // beforeFrame adds "c4", then the chained afterFrame adds "a5" and "b5".
  run.beforeFrame(h.world(), 4);
  run.afterFrame(h.world(), 5);
  EXPECT_EQ(calls, "c4a5b5");
}

TEST(FrameHooks, AStopHookStopsWhenAnySaysSoAndTheEarlierIsAskedFirst) {
  // `asked` lists the hooks that ran: "12" when the first said no and the second had to be asked,
  // "1" when the first's yes settled it and the second was never called.
  struct Case {
    bool first, second;
    bool stops;
    const char* asked;
  };
  platform::Harness h;
  for (const Case c : {Case{false, false, false, "12"}, Case{false, true, true, "12"}, Case{true, false, true, "1"},
                       Case{true, true, true, "1"}}) {
    platform::RuntimeOptions run;
    std::string asked;
    // The comma operator logs the call first and then returns the case's answer, so a hook that is
    // skipped leaves no digit.
    bot::Chain(run.shouldStop, [&](platform::World&) { return asked += "1", c.first; });
    bot::Chain(run.shouldStop, [&](platform::World&) { return asked += "2", c.second; });
    EXPECT_EQ(run.shouldStop(h.world()), c.stops) << c.first << c.second;
    EXPECT_EQ(asked, c.asked) << c.first << c.second;
  }
}

}  // namespace
