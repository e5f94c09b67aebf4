// The sound content: cue list and impact clip lists bound to the generated WAV files.
#include "content/audio/SoundCues.h"

#include <initializer_list>

#include "platform/core/GameData.h"

namespace trubelix::content {

// Turns sound names into loaded clips for the cue registry and the projectiles' impact lists. Both
// go through LoadSoundClip, which gets its file path from SoundAssetPath, so a change to the
// folder or extension belongs in one place.
std::string SoundAssetPath(std::string_view name) {
  return platform::GameDataFile("sounds/" + std::string(name) + ".wav").string();
}

platform::AudioClipPtr LoadSoundClip(std::string_view name) { return platform::AudioClip::Load(SoundAssetPath(name)); }

std::vector<Sound> MakeSoundCues() {
  std::vector<Sound> cues;
  cues.reserve(kSoundCueNames.size());
  for (std::string_view name : kSoundCueNames) {
    Sound s;
    s.name = std::string(name);
    s.clip = LoadSoundClip(name);
    cues.push_back(std::move(s));
  }
  return cues;
}

namespace {
// Keeps the order of the names and pushes a null clip too, so a missing file does not shift the
// later indices that stand for impact kinds.
std::vector<platform::AudioClipPtr> LoadAll(std::initializer_list<std::string_view> names) {
  std::vector<platform::AudioClipPtr> clips;
  for (std::string_view n : names) clips.push_back(LoadSoundClip(n));
  return clips;
}
}  // namespace

std::vector<platform::AudioClipPtr> MakeBulletHitClips() {
  return LoadAll({"hit0", "hit1", "hit2", "hit3", "hit4", "hit5", "hitGrenade", "hitFence", "hitBarrel"});
}

std::vector<platform::AudioClipPtr> MakeArrowHitClips() { return LoadAll({"arrowHit", "arrowHitFence"}); }

}  // namespace trubelix::content
