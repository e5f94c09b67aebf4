// Test entry point: quiet logs on stderr unless TRUBELIX_TEST_LOG is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("TRUBELIX_TEST_LOG")) platform::Log::SetEchoToStderr(false);
  return RUN_ALL_TESTS();
}
