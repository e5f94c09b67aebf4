// AudioManager: the registry of named sound cues that survives scene reloads, and Sound, its record.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

namespace trubelix {

/// One cue: filled by the designers, except `source`, made when the registry is created.
struct Sound {
  std::string name;
  std::shared_ptr<platform::AudioClip> clip;
  float volume = 1;    // 0..1
  float pitch = 1;     // 0..3
  int Priority = 128;  // 0..256
  bool loop = false;
  platform::AudioSource* source = nullptr;
};

class AudioManager;

/// AudioManager's class-wide state, with its value at process start.
struct AudioManagerStatics {
  /// The one live registry: the first created in the process.
  platform::Handle<AudioManager> instance;
};

class AudioManager : public platform::Behaviour {
 public:
  std::vector<Sound> sounds;
  using Statics = AudioManagerStatics;
  static inline Statics statics;
  static inline platform::Handle<AudioManager>& instance = statics.instance;
  /// Back to the values at process start (tests only).
  static void ResetStatics() { statics = Statics{}; }

  void Awake() override;

  /// Plays the cue from its start (restarts a playing cue) when "sound" is stored as 1.
  void Play(std::string_view name);
  /// Plays the cue's clip once more, overlapping, when "sound" is stored as 1.
  void PlayOneShut(std::string_view name);
  void Stop(std::string_view name);
  void StopAll();
  void MuteOn();
  void MuteOff();
  void SlowOn();
  void SlowOff();
  /// Pauses every source whose current clip is not named "Main".
  void Pause();
  void UnPause();

 private:
  Sound* Find(std::string_view name);
};

}  // namespace trubelix
