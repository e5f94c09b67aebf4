// AudioManager: the one registry of named sound cues, kept across scene reloads, and its playback.
#include "audio/AudioManager.h"

#include <string>

#include "game/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace trubelix {

namespace {

// The clip asset name that Pause spares.
constexpr std::string_view kUnpausedClip = "Main";
constexpr float kSlowPitch = 0.9f;
constexpr float kNormalPitch = 1.0f;

// The "sound" key is the only switch: absent or anything but 1 is off.
bool SoundOn() {
  return platform::PlayerPrefs::HasKey(keys::kSound) && platform::PlayerPrefs::GetInt(keys::kSound) == 1;
}

void WarnMissing(std::string_view name) {
  std::string text = "Sound : ";
  text += name;
  text += "Not Found!!!";
  platform::Log::Warning(text);
}

}  // namespace

void AudioManager::Awake() {
  // A registry from an earlier scene load lives on: this later copy goes, making no sources.
  if (auto* first = instance.get(); first && first != this && !first->IsDestroyRequested()) {
    world().Destroy(gameObject());
    return;
  }
  instance = this;
  world().KeepAcrossReloads(gameObject());
  for (Sound& s : sounds) {
    auto& source = gameObject().AddComponent<platform::AudioSource>();
    source.clip = s.clip;
    source.volume = s.volume;
    source.pitch = s.pitch;
    source.priority = s.Priority;
    source.loop = s.loop;
    source.spatialBlend = 0;  // plain stereo: no distance attenuation
    s.source = &source;
  }
}

Sound* AudioManager::Find(std::string_view name) {
  for (Sound& s : sounds)
    if (s.name == name) return &s;  // the first of equal names wins
  return nullptr;
}

void AudioManager::Play(std::string_view name) {
  Sound* s = Find(name);
  if (!s) return WarnMissing(name);
  if (SoundOn() && s->source) s->source->Play();
}

void AudioManager::PlayOneShut(std::string_view name) {
  Sound* s = Find(name);
  if (!s) return WarnMissing(name);
  if (SoundOn() && s->source) s->source->PlayOneShot(s->clip);
}

void AudioManager::Stop(std::string_view name) {
  Sound* s = Find(name);
  if (!s) return WarnMissing(name);
  if (s->source) s->source->Stop();
}

void AudioManager::StopAll() {
  for (Sound& s : sounds)
    if (s.source) s.source->Stop();
}

void AudioManager::MuteOn() {
  for (Sound& s : sounds)
    if (s.source) s.source->mute = true;
}

void AudioManager::MuteOff() {
  for (Sound& s : sounds)
    if (s.source) s.source->mute = false;
}

void AudioManager::SlowOn() {
  for (Sound& s : sounds)
    if (s.source) s.source->pitch = kSlowPitch;
}

void AudioManager::SlowOff() {
  // Back to 1 whatever the cue's own pitch was.
  for (Sound& s : sounds)
    if (s.source) s.source->pitch = kNormalPitch;
}

void AudioManager::Pause() {
  for (Sound& s : sounds) {
    if (!s.source) continue;
    // The clip set on the source is compared, by its asset name, not the cue's name.
    const auto& clip = s.source->clip;
    if (clip && clip->name() == kUnpausedClip) continue;
    s.source->Pause();
  }
}

void AudioManager::UnPause() {
  for (Sound& s : sounds)
    if (s.source) s.source->UnPause();
}

}  // namespace trubelix
