// Pointer sampling: one state per frame from queued events.
#include <gtest/gtest.h>

#include "platform/input/Pointer.h"

using namespace platform;

// Feeds a PointerInput queued events and checks the state that each Sample call produces, where
// pressed and released last for one sample and held spans the samples between them.
TEST(Pointer, PressHoldReleaseTransitions) {
  PointerInput p;
  p.Down({10, 20});
  p.Sample();
  EXPECT_TRUE(p.state().pressed && p.state().held && !p.state().released);
  p.Move({15, 25});
  p.Sample();
  EXPECT_TRUE(!p.state().pressed && p.state().held);
  EXPECT_EQ(p.state().position, Vec2(15, 25));
  p.Up({15, 25});
  p.Sample();
  EXPECT_TRUE(p.state().released && !p.state().held);
  p.Sample();
  EXPECT_FALSE(p.state().released);
}

TEST(Pointer, ClickWithinOneFrameCountsThePressThenTheRelease) {
  PointerInput p;
  p.Down({1, 1});
  p.Up({1, 1});
  p.Sample();
  EXPECT_TRUE(p.state().pressed && p.state().held);
  // Nothing is queued between the two samples, so the release seen here was held over from the
  // first one.
  p.Sample();
  EXPECT_TRUE(p.state().released && !p.state().held);
}

TEST(Pointer, UpWithoutDownIsIgnored) {
  PointerInput p;
  p.Up({1, 1});
  p.Sample();
  EXPECT_FALSE(p.state().released);
}
