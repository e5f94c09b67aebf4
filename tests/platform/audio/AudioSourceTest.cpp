// Audio sources against the recording backend: restart, one-shot overlap, stop, pause and un-pause,
// pitch, loop, mute, time scale, deactivation, destruction, events and the "sound" trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

using namespace platform;
using Kind = AudioEvent::Kind;

namespace {

// The tests drive one AudioSource through a World that is stepped by hand, and compare three views
// of the result: the source's own state, the voices the audio system holds, and the events the
// recording backend keeps. Play, Pause and Stop change voices at once, while positions move only
// when frames run. The fixture's clip lasts 1 s, so at pitch 1 it ends on the 16th frame. The
// AudioClipLoad cases at the end need no World and check loading, caching and the shapes a clip
// accepts.
constexpr double kFrame = 0.0625;  // 16 frames per real second, exact in binary

/// A clip of `seconds` at 1000 samples per second.
AudioClipPtr Tone(std::string name, double seconds) {
  // The sample count is truncated to a whole number: 0.25 s gives 250 mono samples, which at rate
  // 1000 last 0.25 s again.
  return AudioClip::FromSamples(std::move(name), std::vector<float>(size_t(seconds * 1000), 0.5f), 1, 1000);
}

class Audio : public ::testing::Test {
 protected:
  Audio() {
    w.MakeCurrent();
    object = &w.CreateObject("Speaker");
    source = &object->AddComponent<AudioSource>();
    source->clip = Tone("beep", 1.0);
  }
  AudioSystem& sys() { return w.Get<AudioSystem>(); }
  // Dereferences a pointer that is null while another backend is set, so call it only when the
  // Recording backend is active.
  RecordingAudioBackend& rec() { return *sys().recording(); }
  std::vector<Kind> Kinds() {
    std::vector<Kind> k;
    for (const auto& e : rec().events()) k.push_back(e.kind);
    return k;
  }
  // Steps real time; eight frames are exactly 0.5 s, which is why positions can be compared with
  // EXPECT_DOUBLE_EQ.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Frame(kFrame);
  }
  World w;
  // The world owns the object and its source; both pointers dangle once a destroyed object has
  // been freed at the end of a frame.
  GameObject* object = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(Audio, RecordsByDefault) {
  EXPECT_EQ(sys().backendKind(), AudioBackendKind::Recording);
  ASSERT_NE(sys().recording(), nullptr);
}

TEST_F(Audio, PlayRestartsFromTheStartAndEndsInRealTime) {
  // If the scale reached the sound, the eight frames below would give 0.125 s instead of 0.5 s.
  w.time().timeScale = 0.25f;  // sound is not slowed
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Frames(8);
  EXPECT_DOUBLE_EQ(source->time(), 0.5);
  source->Play();
  EXPECT_DOUBLE_EQ(source->time(), 0.0);
  EXPECT_EQ(sys().Voices().size(), 1u);
  // After the restart, 15 frames reach 0.9375 s and the 16th reaches 1 s. Running out is not
  // recorded as a Stop, so the event list holds just the two plays.
  Frames(15);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(sys().Voices().empty());
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Play}));
  EXPECT_EQ(rec().CountPlays("beep"), 2u);
}

TEST_F(Audio, OneShotsOverlapAndStopEndsThemAll) {
  source->volume = 0.8f;
  const auto click = Tone("click", 0.25);
  source->Play();
  // The scale multiplies the source's volume: 0.8 * 0.5 = 0.4. Without a scale the second shot
  // keeps 0.8.
  source->PlayOneShot(click, 0.5f);
  source->PlayOneShot(click);
  EXPECT_EQ(sys().Voices().size(), 3u);
  const auto shots = rec().Of(Kind::OneShot, "click");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_FLOAT_EQ(shots[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(shots[1].volume, 0.8f);
  EXPECT_EQ(shots[0].source, source);
  EXPECT_EQ(shots[0].object, "Speaker");

  Frames(4);  // the one-shots end, the main voice goes on
  ASSERT_EQ(sys().Voices().size(), 1u);
  EXPECT_FALSE(sys().Voices()[0].oneShot);

  source->PlayOneShot(click);
  // The main voice and a one-shot both end here, yet one Stop event is recorded for the source,
  // not one for each voice.
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(sys().Voices().empty());
  EXPECT_EQ(rec().Of(Kind::Stop).size(), 1u);
  source->Stop();  // nothing left to stop: no second event
  EXPECT_EQ(rec().Of(Kind::Stop).size(), 1u);
}

TEST_F(Audio, PlayingAgainKeepsOneShotsGoing) {
  source->PlayOneShot(Tone("click", 0.5));
  source->Play();
  // A restart replaces only the main voice, so one main voice and one one-shot remain, not three
  // voices.
  source->Play();
  EXPECT_EQ(sys().Voices().size(), 2u);
}

TEST_F(Audio, PauseHoldsEveryVoiceAndPlayOrUnPauseResumes) {
  source->Play();
  source->PlayOneShot(Tone("click", 0.5));
  Frames(4);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  Frames(40);  // longer than both clips: nothing ends while paused
  ASSERT_EQ(sys().Voices().size(), 2u);
  for (const auto& v : sys().Voices()) {
    EXPECT_TRUE(v.paused);
    EXPECT_DOUBLE_EQ(v.position, 0.25);
  }
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  // The position goes from 0.25 s to 0.5 s. That is the end of the one-shot, while the main voice
  // is halfway and is the one paused next.
  Frames(4);
  source->Pause();
  // On a paused source Play is recorded as UnPause, not Play, and the time stays at 0.5 s.
  source->Play();  // resumes, does not restart
  EXPECT_TRUE(source->isPlaying());
  EXPECT_DOUBLE_EQ(source->time(), 0.5);
  EXPECT_EQ(Kinds(),
            (std::vector<Kind>{Kind::Play, Kind::OneShot, Kind::Pause, Kind::UnPause, Kind::Pause, Kind::UnPause}));
  source->UnPause();  // not paused: no event
  EXPECT_EQ(rec().events().size(), 6u);
}

TEST_F(Audio, PauseOnASilentSourceLeavesPlayToStart) {
  // With no voice to hold, Pause sets no state and records nothing; otherwise the next Play would
  // count as a resume.
  source->Pause();
  EXPECT_FALSE(source->isPaused());
  source->Play();
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play}));
}

struct PitchCase {
  float pitch;
  // Equals 16 / pitch, for example 16 / 0.5 = 32. Each pitch in the table divides evenly, so the
  // end falls exactly on a frame.
  int framesToEnd;  // of a 1 s clip
};
class AudioPitch : public Audio, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(AudioPitch, PitchScalesThePlaybackRate) {
  const PitchCase c = GetParam();
  source->pitch = c.pitch;
  source->Play();
  EXPECT_FLOAT_EQ(rec().events().back().pitch, c.pitch);
  Frames(c.framesToEnd - 1);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Table, AudioPitch,
                         ::testing::Values(PitchCase{1, 16}, PitchCase{2, 8}, PitchCase{0.5f, 32}, PitchCase{4, 4}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // pitch is written as a whole percentage: 0.5 becomes pitch_50_percent.
                           return "pitch_" + std::to_string(int(info.param.pitch * 100)) + "_percent";
                         });

TEST_F(Audio, PitchChangeAppliesToAPlayingVoice) {
  source->Play();
  Frames(4);  // 0.25 s
  // The new pitch reaches the voice already playing: four frames now advance 4 * 0.0625 * 3 = 0.75
  // s, which lands exactly on the end.
  source->pitch = 3;
  Frames(4);  // 0.25 + 0.75
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Audio, LoopKeepsPlayingAndWraps) {
  source->loop = true;
  source->Play();
  Frames(40);  // 2.5 s
  EXPECT_TRUE(source->isPlaying());
  EXPECT_DOUBLE_EQ(source->time(), 0.5);
  // Clearing loop also affects the running voice: from 0.5 s, eight frames reach the end and it
  // stops instead of wrapping.
  source->loop = false;
  Frames(8);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Audio, MuteSilencesWithoutStopping) {
  source->volume = 0.7f;
  source->Play();
  ASSERT_EQ(sys().Voices().size(), 1u);
  EXPECT_FLOAT_EQ(sys().Voices()[0].gain, 0.7f);
  // Mute zeroes the gain but the position keeps moving. These eight frames and the eight under the
  // system-wide mute below add up to the clip's full 1 s.
  source->mute = true;
  Frames(8);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(sys().Voices()[0].gain, 0.0f);
  source->mute = false;
  sys().SetMuted(true);
  EXPECT_EQ(sys().Voices()[0].gain, 0.0f);
  Frames(8);
  EXPECT_FALSE(source->isPlaying());  // ended on time
}

TEST_F(Audio, InactiveSourceStopsAndPlaysNothing) {
  LogCapture log;
  source->Play();
  // Deactivation stops the voice within the call, without a frame, and is recorded as an ordinary
  // Stop.
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(sys().Voices().empty());
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop}));
  // Both refused calls together leave a single warning in the log.
  source->Play();
  source->PlayOneShot(Tone("click", 0.1));
  EXPECT_TRUE(sys().Voices().empty());
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  object->SetActive(true);
  // The object is active again here, so it is the disabled component alone that keeps Play from
  // starting a voice.
  source->SetEnabled(false);
  source->Play();
  EXPECT_TRUE(sys().Voices().empty());
}

TEST_F(Audio, DestroyedSourcePlaysUntilTheEndOfTheFrame) {
  // A looping clip never runs out, so only the destruction can empty the voice list.
  source->loop = true;
  source->Play();
  w.Destroy(*object);
  EXPECT_TRUE(source->isPlaying());
  // The source is freed during this frame, so the check after it asks the system and not the
  // source.
  Frames(1);
  EXPECT_TRUE(sys().Voices().empty());
}

TEST_F(Audio, NoClipNoSound) {
  source->clip = nullptr;
  source->Play();
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(sys().Voices().empty());
  EXPECT_TRUE(rec().events().empty());
}

TEST_F(Audio, EventsCarryGameTimeAndFrame) {
  // Moves the time and frame count off their starting values, so an event that left them unset
  // would not match.
  Frames(3);
  source->Play();
  const AudioEvent& e = rec().events().back();
  EXPECT_DOUBLE_EQ(e.time, w.time().time);
  EXPECT_EQ(e.frame, w.time().frameCount);
  EXPECT_EQ(e.clip, "beep");
}

TEST_F(Audio, StartingAClipEmitsASoundTraceEvent) {
  std::vector<std::string> lines;
  w.trace().AddListener([&](const std::string& l) { lines.push_back(l); });
  source->Play();
  source->PlayOneShot(Tone("click", 0.1));
  // Pausing starts no clip, so the trace stays at two lines.
  source->Pause();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"type\":\"sound\""), std::string::npos);
  EXPECT_NE(lines[0].find("\"clip\":\"beep\""), std::string::npos);
  EXPECT_NE(lines[1].find("\"clip\":\"click\""), std::string::npos);
}

TEST_F(Audio, SwitchingBackendsKeepsVoices) {
  source->Play();
  // Voices outlive the backend that was playing them. The recorded events do not: returning to
  // Recording starts an empty list, and the running voice is not recorded again.
  sys().SetBackend(AudioBackendKind::Silent);
  EXPECT_EQ(sys().recording(), nullptr);
  EXPECT_TRUE(source->isPlaying());
  sys().SetBackend(AudioBackendKind::Recording);
  ASSERT_NE(sys().recording(), nullptr);
  EXPECT_TRUE(rec().events().empty());  // a fresh recording
  EXPECT_EQ(sys().Voices().size(), 1u);
}

TEST(AudioClipLoad, DecodesNamesAndCachesByPath) {
  const std::string path = std::string(TRUBELIX_SOURCE_DIR) + "/content/assets/sounds/ding.wav";
  auto a = AudioClip::Load(path);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "ding");
  EXPECT_EQ(a->channels(), 1);
  EXPECT_GT(a->sampleRate(), 0);
  EXPECT_GT(a->length(), 0.05);
  float peak = 0;
  for (float s : a->samples()) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 0.05f);
  EXPECT_LE(peak, 1.0f);
  // Pointer equality: the second load returns the same clip object, not an equal copy.
  EXPECT_EQ(AudioClip::Load(path), a);
}

TEST(AudioClipLoad, MissingFileGivesNullAndOneError) {
  LogCapture log;
  EXPECT_EQ(AudioClip::Load("/nonexistent/nothing.wav"), nullptr);
  // The repeated failure for the same path returns null again but adds no second error line.
  EXPECT_EQ(AudioClip::Load("/nonexistent/nothing.wav"), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST(AudioClipLoad, FromSamplesRejectsBadShapes) {
  // Three channels are refused although the samples would fill one whole frame; the next line
  // shows a zero sample rate refused too.
  EXPECT_EQ(AudioClip::FromSamples("x", {0, 0, 0}, 3, 44100), nullptr);
  EXPECT_EQ(AudioClip::FromSamples("x", {0, 0}, 1, 0), nullptr);
  // Five samples over two channels make two whole frames, and the fifth sample is left out.
  auto stereo = AudioClip::FromSamples("x", {0, 0, 0, 0, 0}, 2, 10);  // a dangling half frame is dropped
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->frames(), 2u);
}

}  // namespace
