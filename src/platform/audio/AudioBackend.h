// Audio backends: where the AudioSystem's voices go (OpenAL Soft, nowhere, or a test recording).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace platform {

class AudioSource;

enum class AudioBackendKind {
  Silent,     // plays nothing; sources still play, end and report isPlaying on time
  Recording,  // Silent plus a list of every play, one-shot, stop, pause and un-pause (tests)
  OpenAL,     // OpenAL Soft on the default device; Silent when no device can be opened
};

/// What a voice starts with. `position` is relative to the listener in the listener's axes
/// (x right, y up, z forward); zero for plain stereo sources.
struct VoiceStart {
  AudioClipPtr clip;
  float gain = 1;   // 0..1, after mute
  float pitch = 1;  // playback rate factor
  bool loop = false;
  int priority = 128;  // 0 = most important, 256 = least
  Vec3 position{0, 0, 0};
  double offset = 0;  // seconds into the clip
};

/// One thing a source did, as the Recording backend saw it.
struct AudioEvent {
  enum class Kind { Play, OneShot, Stop, Pause, UnPause };
  Kind kind = Kind::Play;
  std::string clip;                     // clip name; empty for Stop, Pause and UnPause
  std::string object;                   // name of the source's object
  const AudioSource* source = nullptr;  // identity only: may be gone by the time a test reads it
  double time = 0;                      // game time of the call
  double realTime = 0;                  // real seconds since the world started
  uint64_t frame = 0;
  float volume = 1;  // the source's volume (× the one-shot's scale)
  float pitch = 1;
};

/// The voice interface of a backend. Called by the AudioSystem on the main thread; a voice id is
/// never reused. Voices end when the system says so (Stop), not on their own.
class AudioBackend {
 public:
  using VoiceId = uint64_t;
  virtual ~AudioBackend() = default;
  virtual AudioBackendKind kind() const = 0;
  virtual void Start(VoiceId id, const VoiceStart& start) = 0;
  virtual void Stop(VoiceId id) = 0;
  virtual void Pause(VoiceId id) = 0;
  virtual void Resume(VoiceId id) = 0;
  /// Live changes of a playing voice (once per frame).
  virtual void Update(VoiceId id, float gain, float pitch, bool loop, Vec3 position) = 0;
  /// Every source-level event (only the Recording backend keeps them).
  virtual void Record(const AudioEvent&) {}
};

/// Plays nothing.
class SilentAudioBackend : public AudioBackend {
 public:
  AudioBackendKind kind() const override { return AudioBackendKind::Silent; }
  void Start(VoiceId, const VoiceStart&) override {}
  void Stop(VoiceId) override {}
  void Pause(VoiceId) override {}
  void Resume(VoiceId) override {}
  void Update(VoiceId, float, float, bool, Vec3) override {}
};

/// Plays nothing and keeps the list of source events for tests and headless runs. The list is
/// capped (the oldest half is dropped past kMaxEvents) so long headless runs stay small.
class RecordingAudioBackend : public SilentAudioBackend {
 public:
  static constexpr size_t kMaxEvents = 100000;
  AudioBackendKind kind() const override { return AudioBackendKind::Recording; }
  void Record(const AudioEvent& event) override;

  const std::vector<AudioEvent>& events() const { return events_; }
  void Clear() { events_.clear(); }
  /// Events of one kind, optionally only those of one clip name.
  std::vector<AudioEvent> Of(AudioEvent::Kind kind, std::string_view clip = {}) const;
  /// Play and OneShot events of that clip name.
  size_t CountPlays(std::string_view clip) const;

 private:
  std::vector<AudioEvent> events_;
};

/// Opens OpenAL Soft on the default output device; nullptr when none can be opened.
std::unique_ptr<AudioBackend> OpenOpenALBackend();

}  // namespace platform
