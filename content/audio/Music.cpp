// Music: the looping background track.
#include "content/audio/Music.h"

#include <string>

#include "audio/AudioManager.h"
#include "game/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameData.h"

namespace trubelix::content {

platform::AudioClipPtr LoadMusicClip() {
  // Loaded once: every level load builds the scene again, and only the first registry plays it.
  static const platform::AudioClipPtr clip =
      platform::AudioClip::Load(platform::GameDataFile("music/music.wav").string());
  return clip;
}

void MusicPlayer::Start() {
  // Only the registry that lives on plays; a later scene load's copy is on its way out.
  if (AudioManager::instance.get() != GetComponent<AudioManager>() || !clip) return;
  auto& source = gameObject().AddComponent<platform::AudioSource>();
  source.clip = clip;
  source.loop = true;
  source.volume = volume;
  source.spatialBlend = 0;
  source.mute = !GameManager::Sound;
  source.Play();
  source_ = &source;
}

void MusicPlayer::Update() {
  if (source_) source_->mute = !GameManager::Sound;
}

void MusicPlayer::OnApplicationPause(bool paused) {
  if (!source_) return;
  if (paused)
    source_->Pause();
  else
    source_->UnPause();
}

}  // namespace trubelix::content
