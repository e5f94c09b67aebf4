// Test entry point: quiet logs on stderr unless TRUBELIX_TEST_LOG is set, and every test starts
// from the game's process-start class-wide state, however many tests one process runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/ResetStatics.h"
#include "platform/core/Log.h"

namespace {

class ResetGameStaticsBetweenTests : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { trubelix::ResetAllGameStatics(); }
  void OnTestEnd(const ::testing::TestInfo&) override { trubelix::ResetAllGameStatics(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("TRUBELIX_TEST_LOG")) platform::Log::SetEchoToStderr(false);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGameStaticsBetweenTests);
  return RUN_ALL_TESTS();
}
