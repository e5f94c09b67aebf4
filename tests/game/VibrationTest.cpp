// Vibration: the "vibrate" gate, the device bridge path and the silent skip without a bridge.
#include <gtest/gtest.h>

#include <memory>

#include "game/GameManager.h"
#include "game/Vibration.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/Recording.h"
#include "platform/testing/Harness.h"

namespace trubelix {
namespace {

// Gives the world recording services, so a vibration becomes an entry to read back. The
// constructor's body runs after both members below are built, so they are in place before a test's
// first request.
class VibrationTest : public ::testing::Test {
 protected:
  VibrationTest() { world().services() = recording.services; }
  platform::World& world() { return harness.world(); }

  platform::Harness harness;
  platform::RecordingServices recording = platform::MakeRecordingServices();
};

// One state of the stored key. When present is false nothing is written and stored goes unused.
struct GateCase {
  const char* name;
  bool present;
  int32_t stored;
  bool vibrates;
};

class VibrationGate : public VibrationTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(VibrationGate, OnlyAStoredOneVibrates) {
  const GateCase c = GetParam();
  if (c.present) platform::PlayerPrefs::SetInt("vibrate", c.stored);
  // The class-wide flag is not what counts; the stored key is.
  GameManager::Vibrate = !c.vibrates;
  Vibration::Vibrate(20);
  // Compares the whole list, so a wrong duration or a second vibration fails as well as a missing
  // one.
  EXPECT_EQ(recording.device->vibrations(), c.vibrates ? std::vector<int64_t>{20} : std::vector<int64_t>{});
  EXPECT_EQ(platform::PlayerPrefs::HasKey("vibrate"), c.present);  // the gate never writes the key
  EXPECT_TRUE(recording.log->violations().empty());
}

// The values 2 and -1 rule out a gate that tests for non-zero, and 2 also one that tests for
// positive. An absent key counts as off.
INSTANTIATE_TEST_SUITE_P(Values, VibrationGate,
                         ::testing::Values(GateCase{"on", true, 1, true}, GateCase{"off", true, 0, false},
                                           GateCase{"two", true, 2, false}, GateCase{"negative", true, -1, false},
                                           GateCase{"absent", false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three requests with the middle one gated off give 20 and 35. The single lookup needs both cached
// pointers to be null at the start: had they been filled already, the log would show none.
TEST_F(VibrationTest, ReachesTheVibratorThroughTheActivityOncePerProcess) {
  platform::PlayerPrefs::SetInt("vibrate", 1);
  Vibration::Vibrate(20);
  platform::PlayerPrefs::SetInt("vibrate", 0);
  Vibration::Vibrate(20);
  platform::PlayerPrefs::SetInt("vibrate", 1);
  Vibration::Vibrate(35);
  EXPECT_EQ(recording.device->vibrations(), (std::vector<int64_t>{20, 35}));
  // The activity and its vibrator service are asked for once, however often the device vibrates.
  const auto statics = recording.log->Of("device", "GetStaticObject");
  ASSERT_EQ(statics.size(), 1u);
  EXPECT_EQ(statics[0].args.back(), "currentActivity");
  const auto services = recording.log->Of("device", "activity.CallObject");
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].args, (std::vector<std::string>{"getSystemService", "vibrator"}));
  // The pointers stay in the class after the calls; keeping them is what spares the later requests
  // a lookup.
  EXPECT_NE(Vibration::currentActivity, nullptr);
  EXPECT_NE(Vibration::vibrator, nullptr);
}

// All durations are equal, so the length of the list tells the story: two entries, not three,
// means the request made while off was dropped and not held back for later.
TEST_F(VibrationTest, SwitchingOffAndOnAgainRestoresTheVibration) {
  platform::PlayerPrefs::SetInt("vibrate", 1);
  Vibration::Vibrate(20);
  platform::PlayerPrefs::SetInt("vibrate", 0);
  Vibration::Vibrate(20);
  platform::PlayerPrefs::SetInt("vibrate", 1);
  Vibration::Vibrate(20);
  EXPECT_EQ(recording.device->vibrations(), (std::vector<int64_t>{20, 20}));
}

TEST_F(VibrationTest, WithoutABridgeTheRequestIsSkippedSilently) {
  // The bridge is removed before the first request, so no vibrator has been cached that could
  // still serve it.
  world().services().device = nullptr;
  platform::PlayerPrefs::SetInt("vibrate", 1);
  // The key is set to 1 and the capture begins before the requests, so the silence below comes
  // from the lacking bridge and not from the gate.
  platform::LogCapture log;
  Vibration::Vibrate(20);
  // Asked twice because the first request leaves the vibrator null: the second has to cope with
  // that state again.
  Vibration::Vibrate(20);
  EXPECT_EQ(Vibration::vibrator, nullptr);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace trubelix
