// AudioSource: a component that plays clips — one main voice plus overlapping one-shots.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Component.h"

namespace platform {

/// Plays sound for its object. Sound runs in real time: the time scale never slows it. Changes of
/// volume, pitch, loop and mute apply to playing voices by the end of the frame. A source whose
/// object turns inactive, or that is disabled or destroyed, stops all its voices; an inactive or
/// disabled source plays nothing (one warning in the log per source).
class AudioSource : public Component {
 public:
  /// The clip of the main voice.
  AudioClipPtr clip;
  float volume = 1;    // 0..1
  float pitch = 1;     // playback rate factor, clamped to 0.01..10
  int priority = 128;  // 0 = most important, 256 = least: the first to lose its voice when the device runs out
  bool loop = false;   // the main voice only
  /// 0 = plain stereo (no distance attenuation, no panning); 1 = placed in 3D around the listener.
  float spatialBlend = 0;
  /// Silences without stopping: voices keep running and end on time.
  bool mute = false;

  /// Starts the main voice from the start of `clip` (a playing one restarts; one-shots go on).
  /// On a paused source it resumes every voice instead. Nothing without a clip.
  void Play();
  /// Starts an overlapping voice of `oneShot` with this source's volume (× volumeScale) and pitch.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
  /// Ends the main voice and every one-shot.
  void Stop();
  /// Holds every voice; isPlaying() is false until UnPause() (or Play()). No effect when silent.
  void Pause();
  void UnPause();

  /// Some voice of this source is sounding (not paused, not ended).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  /// Seconds into the main voice's clip (0 when there is none).
  double time() const;

 protected:
  void OnAttached() override;
  void OnDetached() override;
  void OnActiveChanged() override { StopIfNotRunning(); }
  void OnEnabledChanged() override { StopIfNotRunning(); }

 private:
  friend class AudioSystem;
  void StopIfNotRunning();
  bool CanPlay();
  bool paused_ = false;
  bool warned_ = false;
};

}  // namespace platform
