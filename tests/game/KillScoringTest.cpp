// Kill scoring: the fast-kill window and the combo timeline, the rotating kill voices and
// out-of-range stored counters, head shots, and the reward pop-up.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "content/guns/Guns.h"
#include "content/rivals/Rivals.h"
#include "platform/prefs/PrefStore.h"
#include "projectiles/BulletController.h"
#include "rivals/RivalController.h"
#include "ui/UiSceneFixture.h"

namespace trubelix {
namespace {

using platform::AudioEvent;

// Frames of a quarter second land exactly on the example's kill times.
constexpr double kFrame = 0.25;

class KillScoring : public testing::UiScene {
 protected:
  void RunTo(double time) {
    // The small tolerance keeps rounding in the summed frame times from costing one extra frame. A
    // failed assertion leaves only this helper, so the caller checks the time reached for itself.
    ASSERT_TRUE(harness->RunUntil([&] { return world().time().time >= time - 1e-9; }, 10000));
  }
  /// A rival's death as the rival code runs it, at the current game time.
  void Kill() {
    // The fast-kill check comes first. It compares the current time with the window and schedules
    // the combo announcement, while the other two calls show the reward and play the voice.
    gm().CheckFastkill();
    gm().ShowKillScore();
    gm().KillVoice();
  }
  std::vector<AudioEvent> Starts(std::string_view cue) { return audio().Of(AudioEvent::Kind::Play, cue); }
  std::string Banner(size_t i) { return AnimState(*gm().ComboVoiceOBJ.at(i)); }
};

// Traces the 4 s window. The kill at 10 opens it until 14, the kills at 11 and 13.5 fall inside
// and advance the counter to 1 and 2, and the kill at 14.5 is too late, so it opens a new window
// until 18.5 without advancing. The kill at 15 is inside again and wraps the counter to 0.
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
    // The kill times are multiples of the quarter-second frame, so the clock must hit them
    // exactly. A late frame would move a kill across the edge of a window.
    ASSERT_DOUBLE_EQ(world().time().time, s.time);
    Kill();
    EXPECT_EQ(gm().comboVoiceIndex, s.indexAfter) << "after the kill at " << s.time;
    EXPECT_EQ(store->GetInt("comboVoiceIndex"), s.indexAfter);
    EXPECT_FLOAT_EQ(GameManager::LastKill, s.lastKillAfter) << "after the kill at " << s.time;
  }
  // The last announcement is due at 16.2, so running on to about 18 covers it.
  harness->Seconds(3);

  struct Announcement {
    const char* cue;
    double due;
    size_t banner;
  };
  // Each announcement comes 1.2 s after its fast kill: 11 + 1.2 = 12.2, 13.5 + 1.2 = 14.7 and 15 +
  // 1.2 = 16.2. It plays in the first frame at or after that time, for example 12.25 for the first
  // one.
  for (const Announcement& a :
       {Announcement{"dominating", 12.2, 0}, Announcement{"crazy", 14.7, 1}, Announcement{"rampage", 16.2, 2}}) {
    auto starts = Starts(a.cue);
    ASSERT_EQ(starts.size(), 1u) << a.cue;
    EXPECT_GE(starts[0].time, a.due - 1e-6) << a.cue;
    EXPECT_LT(starts[0].time, a.due + kFrame) << a.cue;
  }
  EXPECT_EQ(Heard("headShot"), 0u);
  // Each kill's own voice plays at once, in turn.
  std::vector<std::string> voices;
  // The kill voices are named "d" plus a number. "dominating" begins with the same letter and has
  // to be left out by name.
  for (const std::string& clip : HeardInOrder())
    if (clip[0] == 'd' && clip != "dominating") voices.push_back(clip);
  EXPECT_EQ(voices, (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4"}));
}

TEST_F(KillScoring, BannerRunsWithItsAnnouncement) {
  Launch();
  struct Row {
    const char* cue;
    // The delayed steps are called directly through member pointers, so the banner can be tested
    // without a kill or the waiting time.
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
    // Index 3 is the head-shot banner. It is checked with the other two so that an announcement
    // moves its own banner and nothing else.
    for (size_t other = 0; other < 4; ++other) {
      if (other != row.banner) { EXPECT_EQ(Banner(other), "Idle") << row.cue << " moved banner " << other; }
    }
    harness->Seconds(2);
    EXPECT_EQ(Banner(row.banner), "Idle") << "the banner leaves again";
  }
}

// With no window open, a kill only opens one that ends 4 s later. The 2 s wait is longer than the
// 1.2 s delay, so a wrongly scheduled announcement would have been heard.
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
  // Moves the window's end to the present moment, so the kill tests whether the comparison
  // includes the end itself.
  GameManager::LastKill = float(world().time().time);
  ClearAudio();
  Kill();  // t == LastKill: inside
  EXPECT_EQ(gm().comboVoiceIndex, 1);
  harness->Seconds(1.5);
  EXPECT_EQ(Heard("dominating"), 1u);
}

// With kills at t, t + 1 and t + 2 the window still ends at t + 4. Only a kill after that end sets
// a new one.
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
  // The last announcement is due at t + 3.2 and this wait runs to about t + 4, so both have been
  // played when they are counted.
  harness->Seconds(2);
  EXPECT_EQ(Heard("dominating"), 1u);
  EXPECT_EQ(Heard("crazy"), 1u);
}

// Starts both counters on their last valid value, 2 of the three combo cues and 13 of the fourteen
// voices. The stored cue is played first and the counter then wraps to 0.
TEST_F(KillScoring, RotationContinuesAcrossLaunches) {
  store->SetInt("comboVoiceIndex", 2);
  store->SetInt("killVoiceIndex", 13);
  Launch();
  ClearAudio();
  // Opens a window by hand, so the very first kill of this launch already counts as fast.
  GameManager::LastKill = float(world().time().time) + 4;
  Kill();
  harness->Seconds(1.5);
  EXPECT_EQ(Heard("rampage"), 1u);
  EXPECT_EQ(Heard("d13"), 1u);
  EXPECT_EQ(store->GetInt("comboVoiceIndex"), 0);
  EXPECT_EQ(store->GetInt("killVoiceIndex"), 0);
  ClearAudio();
  gm().KillVoice();
  // One more call shows that the wrapped counter is really used: it plays d0 and stores 1.
  EXPECT_EQ(Heard("d0"), 1u);
  EXPECT_EQ(store->GetInt("killVoiceIndex"), 1);
}

struct CounterCase {
  int32_t stored;
  int32_t after;      // the counter after one use
  const char* heard;  // cue played, or "" for none
};

// Test names may not contain a minus sign, so negative values are spelled out. The smallest value
// has to be caught first because negating it would overflow.
std::string CaseName(const CounterCase& c) {
  if (c.stored == std::numeric_limits<int32_t>::max()) return std::string("Int32Max");
  if (c.stored == std::numeric_limits<int32_t>::min()) return std::string("Int32Min");
  return (c.stored < 0 ? "Minus" + std::to_string(-c.stored) : "Stored" + std::to_string(c.stored));
}

class KillVoiceCounter : public KillScoring, public ::testing::WithParamInterface<CounterCase> {};

// The cue is chosen from the stored value and the counter is stored back after the use. With 12
// the game plays d12 and stores 13, and with 14 it plays nothing and stores 0, so an out-of-range
// counter recovers.
TEST_P(KillVoiceCounter, PlaysAndAdvances) {
  const CounterCase& c = GetParam();
  store->SetInt("killVoiceIndex", c.stored);
  Launch();
  ClearAudio();
  // Clears messages from the launch, so a match below can come only from this one call.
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

// Values past the last voice return to 0 at once, while negative ones climb by one per use: -3
// becomes -2 and -1 becomes 0. The smallest value therefore moves up by just one.
INSTANTIATE_TEST_SUITE_P(
    Stored, KillVoiceCounter,
    ::testing::Values(CounterCase{0, 1, "d0"}, CounterCase{12, 13, "d12"}, CounterCase{13, 0, "d13"},
                      CounterCase{14, 0, ""}, CounterCase{99, 0, ""}, CounterCase{-3, -2, ""}, CounterCase{-1, 0, ""},
                      // The largest stored value wraps without overflowing.
                      CounterCase{std::numeric_limits<int32_t>::max(), 0, ""},
                      CounterCase{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1, ""}),
    [](const auto& info) { return CaseName(info.param); });

class ComboCounter : public KillScoring, public ::testing::WithParamInterface<CounterCase> {};

// Calls only the fast-kill check, with a window already open, so no kill voice or pop-up takes
// part. The counter moves at once, while the cue is heard only after the delay.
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
  // The sum catches a second announcement that the check on the expected cue alone would miss.
  const size_t announced = Heard("dominating") + Heard("crazy") + Heard("rampage");
  if (*c.heard) {
    EXPECT_EQ(Heard(c.heard), 1u);
    EXPECT_EQ(announced, 1u);
  } else {
    EXPECT_EQ(announced, 0u);
  }
}

// Follows the same rule as the voice counter, but with three cues: 2 wraps to 0 after "rampage", 3
// and 7 return to 0 in silence, and -2 steps up to -1.
INSTANTIATE_TEST_SUITE_P(
    Stored, ComboCounter,
    ::testing::Values(CounterCase{0, 1, "dominating"}, CounterCase{1, 2, "crazy"}, CounterCase{2, 0, "rampage"},
                      CounterCase{3, 0, ""}, CounterCase{7, 0, ""}, CounterCase{-2, -1, ""}, CounterCase{-1, 0, ""},
                      CounterCase{std::numeric_limits<int32_t>::max(), 0, ""},
                      CounterCase{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1, ""}),
    [](const auto& info) { return CaseName(info.param); });

// A head shot that kills, as one sequence: the kill voice at once, "headShot" in the first frame
// 0.4 s after the hit, and (a second kill inside the window) the combo 1.2 s after it.
TEST_F(KillScoring, AHeadShotKillSpeaksItsVoiceThenHeadShotThenTheCombo) {
  frameTime = 1.0 / 64;  // divides neither 0.4 nor 1.2
  Launch();
  GameManager::GameIsStart = true;
  GameManager::SelectedGunID = 0;
  const platform::Prefab& kind = *content::RivalPrefabs()[3];
  platform::GameObject& rival = world().Instantiate(kind, platform::Vec3(20, 0, 40), kind.rotation);
  platform::GameObject& shot =
      world().Instantiate(content::BulletPrefab(), platform::Vec3(0, 1, 0), platform::IdentityQuat());
  harness->Frames(1);
  GameManager::LastKill = float(world().time().time) + 4;  // a window is open
  ClearAudio();
  const double hit = world().time().time;
  platform::GameObject& head = *rival.FindChild("Head");
  // The collision is assembled by hand and passed straight to the bullet, so the hit lands on the
  // head at a known time without depending on flight or physics.
  platform::Collision c;
  c.collider = head.GetComponent<platform::Collider>();
  c.gameObject = &head;
  c.transform = &head.transform();
  platform::ContactPoint point;
  point.point = head.transform().position();
  point.otherCollider = c.collider;
  c.contacts.push_back(point);
  shot.GetComponent<BulletController>()->OnCollisionEnter(c);
  // The timing below means nothing unless the hit killed the rival, so the test stops here if it
  // did not.
  ASSERT_TRUE(rival.GetComponent<RivalController>()->killed);
  harness->Seconds(1.5);

  std::vector<std::pair<std::string, double>> sequence;
  // Keeps only the three cues of interest, so other sounds from the hit cannot shift the sequence.
  for (const auto& e : audio().events())
    if (e.kind == AudioEvent::Kind::Play && (e.clip == "d0" || e.clip == "headShot" || e.clip == "dominating"))
      sequence.emplace_back(e.clip, e.time);
  ASSERT_EQ(sequence.size(), 3u);
  EXPECT_EQ(sequence[0].first, "d0");
  EXPECT_NEAR(sequence[0].second, hit, 1e-9) << "the kill voice at once";
  EXPECT_EQ(sequence[1].first, "headShot");
  // With frames of 1/64 s, 0.4 s is 25.6 frames, so the cue is expected in frame 26, about 0.406 s
  // after the hit. For the combo, 1.2 s is 76.8 frames, which gives frame 77.
  EXPECT_GE(sequence[1].second, hit + 0.4 - 1e-6);
  EXPECT_LT(sequence[1].second, hit + 0.4 + frameTime);
  EXPECT_EQ(sequence[2].first, "dominating");
  EXPECT_GE(sequence[2].second, hit + 1.2 - 1e-6);
  EXPECT_LT(sequence[2].second, hit + 1.2 + frameTime);
  EXPECT_EQ(Banner(3), "run");
}

// Announcements scheduled when the scene reloads go with the old GameManager; the window itself
// lives on, so a kill after the reload still announces, with the counter as stored.
TEST_F(KillScoring, AReloadDropsScheduledAnnouncementsButKeepsTheWindow) {
  Launch();
  Kill();
  // Both kills happen at the same game time, so the second is certainly inside the window that the
  // first one opened.
  Kill();  // inside the window: "dominating" due 1.2 s later
  ASSERT_EQ(store->GetInt("comboVoiceIndex"), 1);
  // Reloads well before the 1.2 s are up, while the announcement is still waiting.
  harness->Seconds(0.5);
  gm().Reset();
  harness->Frames(2);
  ASSERT_EQ(world().sceneLoads(), 2);
  harness->Seconds(1.5);
  EXPECT_EQ(Heard("dominating"), 0u) << "dropped with the old scene";
  // Roughly 2 s have passed since the window opened. The new GameManager reads the stored 1, so
  // this kill announces "crazy" and does not start over at the first cue.
  Kill();  // still inside the 4 s window
  harness->Seconds(1.5);
  EXPECT_EQ(Heard("crazy"), 1u);
  EXPECT_EQ(Heard("dominating"), 0u);
}

TEST_F(KillScoring, HeadShotAnnouncesWithoutTouchingTheCombo) {
  Launch();
  // The window and both counters get values that are easy to recognise, so any change made by the
  // head-shot call is noticed.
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
  // The text is taken from the reward at the moment of the kill. The first pop-up still exists, so
  // the new one is the second child.
  GameManager::KillReward = 115;
  gm().ShowKillScore();
  EXPECT_EQ(parent.child(1)->GetComponent<platform::Text>()->text, "+115");

  // It rises while it fades...
  harness->Seconds(0.5);
  EXPECT_GT(popup.transform().localPosition().y, 50);
  // ...and removes itself once its animation is over.
  harness->Seconds(1.0);
  // By now 1.5 s have passed and both pop-ups are gone. The reference to the first one must not be
  // used any more, so only the parent is asked.
  EXPECT_EQ(parent.childCount(), 0u);
}

}  // namespace
}  // namespace trubelix
