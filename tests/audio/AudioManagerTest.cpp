// The sound cue registry: creation of its sources, lookup, the "sound" gate, the missing-cue
// warning, survival across scene reloads and the registry-wide operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "content/audio/SoundCues.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/testing/Harness.h"

namespace trubelix {
namespace {

using Kind = platform::AudioEvent::Kind;

// Launch leaves the "sound" key out of the store.
constexpr int kAbsent = -1000;

// One second of quiet samples, named as a clip asset would be.
platform::AudioClipPtr Clip(const std::string& name) {
  // The third and fourth arguments give one channel at 44100 Hz, so 44100 samples last 44100 /
  // 44100 = 1 second.
  return platform::AudioClip::FromSamples(name, std::vector<float>(44100, 0.01f), 1, 44100);
}

// Sets only the fields most tests vary; volume, Priority and source keep the defaults of Sound,
// and a test that needs others writes them on the returned value.
Sound Cue(std::string name, platform::AudioClipPtr clip, float pitch = 1, bool loop = false) {
  Sound s;
  s.name = std::move(name);
  s.clip = std::move(clip);
  s.pitch = pitch;
  s.loop = loop;
  return s;
}

// Base of the parameterised fixtures below as well. The accessors dereference without a check, so
// Launch must have run before a test calls registry() or Source().
class Registry : public ::testing::Test {
 protected:
  /// Loads a scene holding one registry with `cues` (every load builds a fresh registry object).
  void Launch(std::vector<Sound> cues, int soundKey = 1) {
    // Kept in a member because the scene builder runs again on each later load, after Launch has
    // returned. The builder copies the list instead of moving it, so a reload gets the same cues
    // as the first load.
    cues_ = std::move(cues);
    // kAbsent only skips the write and removes nothing, so the absent case relies on a store that
    // has no "sound" key yet.
    if (soundKey != kAbsent) platform::PlayerPrefs::SetInt("sound", soundKey);
    // The list is assigned after AddComponent has returned, so the registry can build its sources
    // from these cues only at a later point than that.
    world().SetScene(
        0, [this](platform::World& w) { w.CreateObject("AudioManager").AddComponent<AudioManager>().sounds = cues_; });
    world().LoadSceneImmediately(0);
    harness.Frames(1);
  }
  platform::World& world() { return harness.world(); }
  AudioManager& registry() { return *AudioManager::instance.get(); }
  platform::RecordingAudioBackend& backend() { return *world().Get<platform::AudioSystem>().recording(); }
  // The index is the cue's position in the list given to Launch; at() throws on one past the end.
  platform::AudioSource& Source(size_t i) { return *registry().sounds.at(i).source; }
  // Walks every object of the world, not just the registry's, so that sources left behind by a
  // discarded copy would be counted too.
  size_t SourceCount() {
    size_t n = 0;
    world().ForEachObject([&](platform::GameObject& o) { n += o.GetComponents<platform::AudioSource>().size(); });
    return n;
  }

  platform::Harness harness;
  std::vector<Sound> cues_;
};

TEST_F(Registry, CreationGivesEveryCueItsOwnQuietSource) {
  Sound a = Cue("a", Clip("clipA"), 1.5f, true);
  a.volume = 0.25f;
  a.Priority = 7;
  Launch({a, Cue("b", Clip("clipB"))});
  // An assertion that ends the test, since the lines below dereference both sources.
  ASSERT_EQ(SourceCount(), 2u);
  const platform::AudioSource& s = Source(0);
  // Compares addresses: the source has to sit on the registry's own object, not on one made for
  // the cue.
  EXPECT_EQ(&s.gameObject(), &registry().gameObject());
  EXPECT_EQ(s.clip->name(), "clipA");
  EXPECT_FLOAT_EQ(s.volume, 0.25f);
  EXPECT_FLOAT_EQ(s.pitch, 1.5f);
  EXPECT_EQ(s.priority, 7);
  EXPECT_TRUE(s.loop);
  EXPECT_EQ(s.spatialBlend, 0.0f);
  // Two cues sharing a source would cut each other off, as Play restarts the source it uses.
  EXPECT_NE(&Source(1), &Source(0));
  // Nothing plays on its own.
  EXPECT_FALSE(Source(0).isPlaying());
  EXPECT_FALSE(Source(1).isPlaying());
  EXPECT_TRUE(backend().events().empty());
}

// Each by-name operation logs the same warning for an unknown cue and does nothing else.
struct MissingCase {
  const char* name;
  std::function<void(AudioManager&, std::string_view)> op;
};

// Takes WithParamInterface rather than TestWithParam, because Registry already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class MissingCue : public Registry, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingCue, WarnsWithTheNameRunIntoNotFound) {
  Launch({Cue("pistol", Clip("pistol"))});
  // Made after Launch, so that it holds only what the operation itself logs.
  platform::LogCapture log;
  GetParam().op(registry(), "Pistol");  // names compare exactly
  // The text is "Sound : ", the name, then "Not Found!!!" with no space between them. Comparing
  // the whole list also proves that there is exactly one warning.
  EXPECT_EQ(log.Texts(platform::LogLevel::Warning), std::vector<std::string>{"Sound : PistolNot Found!!!"});
  EXPECT_TRUE(backend().events().empty());
}

INSTANTIATE_TEST_SUITE_P(Operations, MissingCue,
                         ::testing::Values(MissingCase{"Play", [](AudioManager& a, std::string_view n) { a.Play(n); }},
                                           MissingCase{"PlayOneShut",
                                                       [](AudioManager& a, std::string_view n) { a.PlayOneShut(n); }},
                                           MissingCase{"Stop", [](AudioManager& a, std::string_view n) { a.Stop(n); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Registry, MissingCueWithSoundOffStillWarns) {
  // An empty list with the key at 0: the lookup has to report the miss even though the gate would
  // have kept a found cue silent.
  Launch({}, 0);
  platform::LogCapture log;
  registry().Play("d14");
  EXPECT_EQ(log.Texts(platform::LogLevel::Warning), std::vector<std::string>{"Sound : d14Not Found!!!"});
}

// Only a stored 1 lets Play and PlayOneShut sound; they are silent and say nothing otherwise.
struct GateCase {
  const char* name;
  int stored;
  bool plays;
};

class SoundGate : public Registry, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SoundGate, PlayAndPlayOneShutObeyTheStoredKey) {
  Launch({Cue("ding", Clip("ding"))}, GetParam().stored);
  platform::LogCapture log;
  registry().Play("ding");
  registry().PlayOneShut("ding");
  EXPECT_EQ(backend().Of(Kind::Play, "ding").size(), GetParam().plays ? 1u : 0u);
  EXPECT_EQ(backend().Of(Kind::OneShot, "ding").size(), GetParam().plays ? 1u : 0u);
  EXPECT_EQ(Source(0).isPlaying(), GetParam().plays);
  // Looks at lines of every level, so a closed gate may not log even an informational note.
  EXPECT_TRUE(log.lines().empty());
}

// "two" tells a comparison with 1 from a test for non-zero, and "absent" shows that a missing key
// does not count as on.
INSTANTIATE_TEST_SUITE_P(Values, SoundGate,
                         ::testing::Values(GateCase{"on", 1, true}, GateCase{"off", 0, false},
                                           GateCase{"two", 2, false}, GateCase{"absent", kAbsent, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Registry, StopStillStopsWithSoundOff) {
  // Both cues loop, so neither can end by itself and pass for stopped.
  Launch({Cue("a", Clip("a"), 1, true), Cue("b", Clip("b"), 1, true)});
  registry().Play("a");
  registry().Play("b");
  platform::PlayerPrefs::SetInt("sound", 0);
  registry().Stop("a");
  EXPECT_FALSE(Source(0).isPlaying());
  EXPECT_TRUE(Source(1).isPlaying());
  registry().StopAll();
  EXPECT_FALSE(Source(1).isPlaying());
  // One event from Stop("a") and one from StopAll for "b"; "a" was already silent and adds no
  // third.
  EXPECT_EQ(backend().Of(Kind::Stop).size(), 2u);
}

TEST_F(Registry, TheFirstOfTwoEqualNamesIsTheCue) {
  Launch({Cue("dup", Clip("first")), Cue("dup", Clip("second"))});
  registry().Play("dup");
  registry().PlayOneShut("dup");
  registry().Stop("dup");
  // CountPlays takes in both kinds of start: one Play and one PlayOneShut make 2.
  EXPECT_EQ(backend().CountPlays("first"), 2u);
  EXPECT_EQ(backend().CountPlays("second"), 0u);
  for (const auto& e : backend().events()) EXPECT_EQ(e.source, &Source(0));
}

TEST_F(Registry, PlayRestartsWhilePlayOneShutOverlaps) {
  Launch({Cue("shot", Clip("shot"))});
  // Counts by source address; each comparison adds 0 or 1.
  auto voicesOf = [&](const platform::AudioSource& s) {
    size_t n = 0;
    for (const auto& v : world().Get<platform::AudioSystem>().Voices()) n += v.source == &s;
    return n;
  };
  registry().Play("shot");
  // Moves playback on, so that a second Play which merely carried on would fail the time check
  // below.
  harness.Frames(5);
  registry().Play("shot");
  EXPECT_EQ(voicesOf(Source(0)), 1u);
  EXPECT_LT(Source(0).time(), 0.01);  // back at the start
  registry().PlayOneShut("shot");
  // The restarted voice plus the overlapping one: 1 + 1 = 2.
  EXPECT_EQ(voicesOf(Source(0)), 2u);
}

TEST_F(Registry, SurvivesReloadsAndLaterCopiesAreDiscarded) {
  Launch({Cue("loop", Clip("loop"), 1, true)});
  AudioManager* first = &registry();
  registry().Play("loop");
  world().LoadScene(0);
  harness.Frames(1);  // reload at the end of this frame: the new copy is destroyed at its creation
  harness.Frames(1);  // ... and freed at the end of the next
  EXPECT_EQ(AudioManager::instance.get(), first);
  EXPECT_EQ(world().FindObjectsOfType<AudioManager>().size(), 1u);
  EXPECT_EQ(SourceCount(), 1u);  // the later copy made no sources
  EXPECT_TRUE(Source(0).isPlaying());
  // isPlaying alone could not tell an unbroken loop from one stopped and started again; the
  // absence of a Stop event does.
  EXPECT_EQ(backend().Of(Kind::Stop).size(), 0u);
  // A second reload, to show that survival is not limited to the first.
  world().LoadScene(0);
  harness.Frames(2);
  EXPECT_EQ(AudioManager::instance.get(), first);
  EXPECT_TRUE(Source(0).isPlaying());
}

TEST_F(Registry, SlowOnThenSlowOffLeavesEveryPitchAtOne) {
  Launch({Cue("low", Clip("low"), 0.5f), Cue("high", Clip("high"), 2.0f), Cue("plain", Clip("plain"))});
  registry().SlowOn();
  // 0.9 is set outright, not multiplied in: "low" would otherwise be at 0.5 * 0.9 = 0.45.
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Source(i).pitch, 0.9f) << i;
  registry().SlowOff();
  // The configured pitches do not come back: "low" goes 0.5, 0.9, 1.0 and "high" 2.0, 0.9, 1.0.
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Source(i).pitch, 1.0f) << i;
}

TEST_F(Registry, PauseSparesAClipNamedMainAndUnPauseResumesTheRest) {
  // The clip's asset name counts, not the cue's name.
  Launch({Cue("music", Clip("Main"), 1, true), Cue("Main", Clip("voice"), 1, true), Cue("idle", Clip("idle"))});
  registry().Play("music");
  registry().Play("Main");
  registry().Pause();
  EXPECT_TRUE(Source(0).isPlaying());
  EXPECT_FALSE(Source(0).isPaused());
  EXPECT_TRUE(Source(1).isPaused());
  // A paused source reports isPlaying as false, so the two flags are never both true here.
  EXPECT_FALSE(Source(1).isPlaying());
  registry().UnPause();
  EXPECT_TRUE(Source(1).isPlaying());
  EXPECT_TRUE(Source(0).isPlaying());
  // "idle" was never played, and UnPause must not start it.
  EXPECT_FALSE(Source(2).isPlaying());
}

TEST_F(Registry, MuteSilencesWithoutStopping) {
  Launch({Cue("a", Clip("a"), 1, true), Cue("b", Clip("b"))});
  registry().Play("a");
  registry().MuteOn();
  EXPECT_TRUE(Source(0).mute);
  // The flag is set on the source that is not playing as well.
  EXPECT_TRUE(Source(1).mute);
  EXPECT_TRUE(Source(0).isPlaying());
  registry().MuteOff();
  EXPECT_FALSE(Source(0).mute);
  EXPECT_FALSE(Source(1).mute);
}

// The content: every cue the game plays is in the list, unique, with its generated clip.
TEST(SoundContent, EveryCueOfTheGameHasItsClip) {
  std::vector<std::string> expected = {"pistol",
                                       "shotgun",
                                       "smg",
                                       "m4",
                                       "grenadeLuncher",
                                       "mp50",
                                       "arrow",
                                       "arrow1",
                                       "arrow2",
                                       "shotgunReload",
                                       "grenadeLuncherReload",
                                       "fence",
                                       "gunCollision",
                                       "xCollision",
                                       "barrelExplosion",
                                       "glass",
                                       "dominating",
                                       "crazy",
                                       "rampage",
                                       "headShot",
                                       "powerUp",
                                       "ding2",
                                       "ding"};
  // The bound is inclusive: d0 to d13 add 14 names to the 23 above, 37 in all.
  for (int i = 0; i <= 13; ++i) expected.push_back("d" + std::to_string(i));
  platform::LogCapture log;
  const auto cues = content::MakeSoundCues();
  std::set<std::string> names;
  for (const auto& c : cues) {
    // Duplicates have to be caught at insertion, because the set compared at the end would hide
    // them.
    EXPECT_TRUE(names.insert(c.name).second) << "duplicate " << c.name;
    ASSERT_NE(c.clip, nullptr) << c.name;
    EXPECT_EQ(c.clip->name(), c.name);
    EXPECT_GT(c.clip->length(), 0.05) << c.name;
    EXPECT_LE(c.clip->length(), 1.6) << c.name;
    EXPECT_FALSE(c.loop);
    // The list carries no sources; the registry creates them when it comes up in a scene.
    EXPECT_EQ(c.source, nullptr);
  }
  // Set equality works both ways: a cue missing from the content fails, and so does one not listed
  // here.
  EXPECT_EQ(names, std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_TRUE(log.lines().empty());
}

TEST(SoundContent, ImpactClipListsAreInTheirIndexOrder) {
  auto names = [](const std::vector<platform::AudioClipPtr>& clips) {
    std::vector<std::string> out;
    // A null clip turns into a visible entry, so the comparison fails at its index instead of
    // crashing.
    for (const auto& c : clips) out.push_back(c ? c->name() : "<missing>");
    return out;
  };
  // Position matters, as callers pick clips by index: "hit0" to "hit5" are 0 to 5, then
  // "hitGrenade" 6, "hitFence" 7 and "hitBarrel" 8.
  EXPECT_EQ(names(content::MakeBulletHitClips()),
            (std::vector<std::string>{"hit0", "hit1", "hit2", "hit3", "hit4", "hit5", "hitGrenade", "hitFence",
                                      "hitBarrel"}));
  EXPECT_EQ(names(content::MakeArrowHitClips()), (std::vector<std::string>{"arrowHit", "arrowHitFence"}));
}

}  // namespace
}  // namespace trubelix
