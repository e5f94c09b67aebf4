// Kill scoring: the fast-kill window and the combo timeline, the rotating kill voices and
// out-of-range stored counters, head shots, and the reward pop-up.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/prefs/PrefStore.h"
#include "ui/UiSceneFixture.h"

namespace trubelix {
namespace {

using platform::AudioEvent;

// Frames of a quarter second land exactly on the example's kill times.
constexpr double kFrame = 0.25;

class KillScoring : public testing::UiScene {
 protected:
  void RunTo(double time) {
    ASSERT_TRUE(harness->RunUntil([&] { return world().time().time >= time - 1e-9; }, 10000));
  }
  /// A rival's death as the rival code runs it, at the current game time.
  void Kill() {
    gm().CheckFastkill();
    gm().ShowKillScore();
    gm().KillVoice();
  }
  std::vector<AudioEvent> Starts(std::string_view cue) { return audio().Of(AudioEvent::Kind::Play, cue); }
  std::string Banner(size_t i) { return AnimState(*gm().ComboVoiceOBJ.at(i)); }
};

TEST_F(KillScoring, ComboExampleTimeline) {
  frameTime = kFrame;
  Launch();
  ClearAudio();
  struct Step {
    double time;
    int32_t indexAfter;
    float lastKillAfter;
  };
  const Step steps[] = {{10.0, 0, 14.0f}, {11.0, 1, 14.0f}, {13.5, 2, 14.0f}, {14.5, 2, 18.5f}, {15.0, 0, 18.5f}};
  for (const Step& s : steps) {
    RunTo(s.time);
    ASSERT_DOUBLE_EQ(world().time().time, s.time);
    Kill();
    EXPECT_EQ(gm().comboVoiceIndex, s.indexAfter) << "after the kill at " << s.time;
    EXPECT_EQ(store->GetInt("comboVoiceIndex"), s.indexAfter);
    EXPECT_FLOAT_EQ(GameManager::LastKill, s.lastKillAfter) << "after the kill at " << s.time;
  }
  harness->Seconds(3);

  struct Announcement {
    const char* cue;
    double due;
    size_t banner;
  };
  for (const Announcement& a : {Announcement{"dominating", 12.2, 0}, Announcement{"crazy", 14.7, 1},
                                Announcement{"rampage", 16.2, 2}}) {
    auto starts = Starts(a.cue);
    ASSERT_EQ(starts.size(), 1u) << a.cue;
    EXPECT_GE(starts[0].time, a.due - 1e-6) << a.cue;
    EXPECT_LT(starts[0].time, a.due + kFrame) << a.cue;
  }
  EXPECT_EQ(Heard("headShot"), 0u);
  // Each kill's own voice plays at once, in turn.
  std::vector<std::string> voices;
  for (const std::string& clip : HeardInOrder())
    if (clip[0] == 'd' && clip != "dominating") voices.push_back(clip);
  EXPECT_EQ(voices, (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4"}));
}

TEST_F(KillScoring, BannerRunsWithItsAnnouncement) {
  Launch();
  struct Row {
    const char* cue;
    void (GameManager::*announce)();
    size_t banner;
  };
  const std::vector<Row> rows{{"dominating", &GameManager::delayDominating, 0},
                              {"crazy", &GameManager::delayCrazy, 1},
                              {"rampage", &GameManager::delayRampage, 2}};
  for (const Row& row : rows) {
    ClearAudio();
    (gm().*row.announce)();
    harness->Frames(1);
    EXPECT_EQ(Heard(row.cue), 1u);
    EXPECT_EQ(Banner(row.banner), "run") << row.cue;
    for (size_t other = 0; other < 4; ++other) {
      if (other != row.banner) {
        EXPECT_EQ(Banner(other), "Idle") << row.cue << " moved banner " << other;
      }
    }
    harness->Seconds(2);
    EXPECT_EQ(Banner(row.banner), "Idle") << "the banner leaves again";
  }
}

TEST_F(KillScoring, FirstKillOfALaunchNeverAnnounces) {
  Launch();
  harness->Seconds(0.5);
  ClearAudio();
  const double now = world().time().time;
  Kill();
  harness->Seconds(2);
  EXPECT_EQ(Heard("dominating") + Heard("crazy") + Heard("rampage"), 0u);
  EXPECT_EQ(gm().comboVoiceIndex, 0);
  EXPECT_FLOAT_EQ(GameManager::LastKill, float(now) + 4);
}

TEST_F(KillScoring, KillExactlyAtTheWindowsEndStillCounts) {
  Launch();
  GameManager::LastKill = float(world().time().time);
  ClearAudio();
  Kill();  // t == LastKill: inside
  EXPECT_EQ(gm().comboVoiceIndex, 1);
  harness->Seconds(1.5);
  EXPECT_EQ(Heard("dominating"), 1u);
}

TEST_F(KillScoring, WindowIsNotExtendedByLaterKills) {
  Launch();
  Kill();
  const float end = GameManager::LastKill;
  harness->Seconds(1);
  Kill();
  harness->Seconds(1);
  Kill();
  EXPECT_FLOAT_EQ(GameManager::LastKill, end);
  EXPECT_EQ(gm().comboVoiceIndex, 2);
  harness->Seconds(2);
  EXPECT_EQ(Heard("dominating"), 1u);
  EXPECT_EQ(Heard("crazy"), 1u);
}

TEST_F(KillScoring, RotationContinuesAcrossLaunches) {
  store->SetInt("comboVoiceIndex", 2);
  store->SetInt("killVoiceIndex", 13);
  Launch();
  ClearAudio();
  GameManager::LastKill = float(world().time().time) + 4;
  Kill();
  harness->Seconds(1.5);
  EXPECT_EQ(Heard("rampage"), 1u);
  EXPECT_EQ(Heard("d13"), 1u);
  EXPECT_EQ(store->GetInt("comboVoiceIndex"), 0);
  EXPECT_EQ(store->GetInt("killVoiceIndex"), 0);
  ClearAudio();
  gm().KillVoice();
  EXPECT_EQ(Heard("d0"), 1u);
  EXPECT_EQ(store->GetInt("killVoiceIndex"), 1);
}

struct CounterCase {
  int32_t stored;
  int32_t after;      // the counter after one use
  const char* heard;  // cue played, or "" for none
};

std::string CaseName(const CounterCase& c) {
  if (c.stored == std::numeric_limits<int32_t>::max()) return std::string("Int32Max");
  if (c.stored == std::numeric_limits<int32_t>::min()) return std::string("Int32Min");
  return (c.stored < 0 ? "Minus" + std::to_string(-c.stored) : "Stored" + std::to_string(c.stored));
}

class KillVoiceCounter : public KillScoring, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(KillVoiceCounter, PlaysAndAdvances) {
  const CounterCase& c = GetParam();
  store->SetInt("killVoiceIndex", c.stored);
  Launch();
  ClearAudio();
  harness->log().Clear();
  gm().KillVoice();
  EXPECT_EQ(gm().killVoiceIndex, c.after);
  EXPECT_EQ(store->GetInt("killVoiceIndex"), c.after);
  if (*c.heard) {
    EXPECT_EQ(Heard(c.heard), 1u);
  } else {
    EXPECT_TRUE(HeardInOrder().empty());
    // A voice that does not exist is reported, not played.
    EXPECT_TRUE(harness->log().Contains("d" + std::to_string(c.stored)));
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, KillVoiceCounter,
                         ::testing::Values(CounterCase{0, 1, "d0"}, CounterCase{12, 13, "d12"},
                                           CounterCase{13, 0, "d13"}, CounterCase{14, 0, ""},
                                           CounterCase{99, 0, ""}, CounterCase{-3, -2, ""},
                                           CounterCase{-1, 0, ""},
                                           // The largest stored value wraps without overflowing.
                                           CounterCase{std::numeric_limits<int32_t>::max(), 0, ""},
                                           CounterCase{std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::min() + 1, ""}),
                         [](const auto& info) { return CaseName(info.param); });

class ComboCounter : public KillScoring, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(ComboCounter, FastKillAnnouncesAndAdvances) {
  const CounterCase& c = GetParam();
  store->SetInt("comboVoiceIndex", c.stored);
  Launch();
  GameManager::LastKill = float(world().time().time) + 4;
  ClearAudio();
  gm().CheckFastkill();
  EXPECT_EQ(gm().comboVoiceIndex, c.after);
  EXPECT_EQ(store->GetInt("comboVoiceIndex"), c.after);
  harness->Seconds(1.5);
  const size_t announced = Heard("dominating") + Heard("crazy") + Heard("rampage");
  if (*c.heard) {
    EXPECT_EQ(Heard(c.heard), 1u);
    EXPECT_EQ(announced, 1u);
  } else {
    EXPECT_EQ(announced, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, ComboCounter,
                         ::testing::Values(CounterCase{0, 1, "dominating"}, CounterCase{1, 2, "crazy"},
                                           CounterCase{2, 0, "rampage"}, CounterCase{3, 0, ""},
                                           CounterCase{7, 0, ""}, CounterCase{-2, -1, ""},
                                           CounterCase{-1, 0, ""},
                                           CounterCase{std::numeric_limits<int32_t>::max(), 0, ""},
                                           CounterCase{std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::min() + 1, ""}),
                         [](const auto& info) { return CaseName(info.param); });

TEST_F(KillScoring, HeadShotAnnouncesWithoutTouchingTheCombo) {
  Launch();
  GameManager::LastKill = 123;
  gm().comboVoiceIndex = 1;
  gm().killVoiceIndex = 5;
  ClearAudio();
  gm().HeadShotVoiceCombo();
  harness->Frames(1);
  EXPECT_EQ(Heard("headShot"), 1u);
  EXPECT_EQ(Banner(3), "run");
  EXPECT_EQ(Banner(0), "Idle");
  EXPECT_FLOAT_EQ(GameManager::LastKill, 123);
  EXPECT_EQ(gm().comboVoiceIndex, 1);
  EXPECT_EQ(gm().killVoiceIndex, 5);
}

TEST_F(KillScoring, PopupShowsTheRewardWithoutTheFixedHundredThenGoes) {
  Launch();
  platform::GameObject& parent = *gm().KillScoreParent;
  gm().ShowKillScore();
  ASSERT_EQ(parent.childCount(), 1u);
  platform::GameObject& popup = *parent.child(0);
  EXPECT_EQ(popup.GetComponent<platform::Text>()->text, "+100");
  EXPECT_EQ(popup.transform().localPosition(), platform::Vec3(0, 0, 0));
  GameManager::KillReward = 115;
  gm().ShowKillScore();
  EXPECT_EQ(parent.child(1)->GetComponent<platform::Text>()->text, "+115");

  // It rises while it fades...
  harness->Seconds(0.5);
  EXPECT_GT(popup.transform().localPosition().y, 50);
  // ...and removes itself once its animation is over.
  harness->Seconds(1.0);
  EXPECT_EQ(parent.childCount(), 0u);
}

}  // namespace
}  // namespace trubelix
