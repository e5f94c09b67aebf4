// AudioSystem: the world's module that owns every voice of every AudioSource and the backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace platform {

class AudioListener;

/// Created by World::Get<AudioSystem>() (every AudioSource and AudioListener does so when added).
/// The backend is a world-level setting: the desktop runtime chooses OpenAL, headless runs keep
/// the default Recording (or Silent), and --mute chooses Silent. Voices advance in real time at
/// the end of every frame (from the frame after they start), at their source's pitch, and end
/// when their clip does (unless looping). Each start of a clip emits a "sound" trace event.
class AudioSystem : public Module {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  /// Switches the backend; playing voices carry over at their positions. OpenAL falls back to
  /// Silent when no device opens (said once per process in the log).
  void SetBackend(AudioBackendKind kind);
  /// The backend in use (Silent after a failed OpenAL request).
  AudioBackendKind backendKind() const { return backend_->kind(); }
  /// The recording backend, or nullptr when another is in use.
  RecordingAudioBackend* recording() const;

  /// Silences every voice (they keep running), e.g. for --mute or while the game is muted.
  void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

  /// A voice as the system tracks it.
  struct VoiceInfo {
    const AudioSource* source = nullptr;
    std::string clip;
    bool oneShot = false;
    bool paused = false;
    double position = 0;  // seconds into the clip
    float gain = 0;       // what the backend plays it at (0 when muted)
    float pitch = 1;
  };
  std::vector<VoiceInfo> Voices() const;

  /// Advances voices by the frame's real time, ends finished ones, pushes live changes.
  void OnEndOfFrame() override;

  void RegisterListener(AudioListener& listener);

 private:
  friend class AudioSource;
  struct Voice {
    AudioBackend::VoiceId id = 0;
    Handle<AudioSource> handle;
    const AudioSource* source = nullptr;
    AudioClipPtr clip;
    bool oneShot = false;
    float volumeScale = 1;
    bool paused = false;
    double position = 0;
    uint64_t startFrame = 0;
  };

  void StartVoice(AudioSource& source, const AudioClipPtr& clip, bool oneShot, float volumeScale);
  void StopVoices(const AudioSource& source, bool mainOnly);
  void SetPaused(const AudioSource& source, bool paused);
  bool HasVoices(const AudioSource& source, bool unpausedOnly) const;
  double MainPosition(const AudioSource& source) const;
  void RecordEvent(AudioEvent::Kind kind, const AudioSource& source, const std::string& clip, float volume);
  VoiceStart StartOf(const Voice& v, const AudioSource& source) const;
  float GainOf(const Voice& v, const AudioSource& source) const;
  Vec3 RelativePosition(const AudioSource& source) const;

  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  std::vector<Handle<AudioListener>> listeners_;
  AudioBackend::VoiceId nextId_ = 1;
  bool muted_ = false;
};

}  // namespace platform
