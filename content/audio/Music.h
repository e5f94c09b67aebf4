// Music: the background loop (tools/make_music.sh), on the sound registry's object so that it
// plays on across level reloads. Silent while the sound switch is off, held while the application
// is paused.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"

namespace platform {
class AudioSource;
}

namespace trubelix::content {

/// The music clip from the assets (null when the file is missing, which the loader reports).
platform::AudioClipPtr LoadMusicClip();

class MusicPlayer : public platform::Behaviour {
 public:
  platform::AudioClipPtr clip;
  /// Under the cues: the music sits well below the shots and voices.
  float volume = 0.3f;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  platform::AudioSource* source_ = nullptr;
};

}  // namespace trubelix::content
