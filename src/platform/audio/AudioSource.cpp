// AudioSource: the source-level rules (restart, resume, one-shots, stop, pause) over AudioSystem voices.
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

// Applies the playback rules of one source and leaves the voices themselves to the AudioSystem,
// which is fetched on attach. Starting a sound goes through CanPlay first, while stopping, pausing
// and the queries act on whatever voices the system holds for this source. The paused_ flag is
// kept beside the voices' own pause state and decides whether Play resumes or restarts.
void AudioSource::OnAttached() { world().Get<AudioSystem>(); }

void AudioSource::OnDetached() {
  // Find, unlike Get, doesn't create the system during teardown. No Stop event is recorded on this
  // path.
  if (auto* sys = world().Find<AudioSystem>()) sys->StopVoices(*this, false);
}

void AudioSource::StopIfNotRunning() {
  if (isActiveAndEnabled()) return;
  auto& sys = world().Get<AudioSystem>();
  // Must come before StopVoices, or there would be no voices left to justify the event. Paused
  // voices count as well.
  if (sys.HasVoices(*this, false)) sys.RecordEvent(AudioEvent::Kind::Stop, *this, {}, volume);
  sys.StopVoices(*this, false);
  paused_ = false;
}

bool AudioSource::CanPlay() {
  if (isActiveAndEnabled()) return true;
  if (!warned_) {
    // Never reset, so re-enabling the source doesn't bring the warning back.
    warned_ = true;
    Log::Warning("audio: cannot play the disabled or inactive source on \"" + gameObject().name() + "\"");
  }
  return false;
}

void AudioSource::Play() {
  if (!CanPlay()) return;
  auto& sys = world().Get<AudioSystem>();
  // Tested before the clip, so a paused source with no clip set can still resume its one-shots.
  if (paused_) {
    UnPause();
    return;
  }
  if (!clip) return;
  // Ends only the old main voice, which keeps at most one per source.
  sys.StopVoices(*this, true);
  sys.StartVoice(*this, clip, false, 1);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot || !CanPlay()) return;
  world().Get<AudioSystem>().StartVoice(*this, oneShot, true, volumeScale);
}

void AudioSource::Stop() {
  auto& sys = world().Get<AudioSystem>();
  if (sys.HasVoices(*this, false)) sys.RecordEvent(AudioEvent::Kind::Stop, *this, {}, volume);
  sys.StopVoices(*this, false);
  paused_ = false;
}

void AudioSource::Pause() {
  auto& sys = world().Get<AudioSystem>();
  // Needs an unpaused voice, so a silent source never becomes paused and a second Pause() records
  // nothing unless a new voice has started since.
  if (!sys.HasVoices(*this, true)) return;
  sys.SetPaused(*this, true);
  paused_ = true;
  sys.RecordEvent(AudioEvent::Kind::Pause, *this, {}, volume);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  auto& sys = world().Get<AudioSystem>();
  paused_ = false;
  sys.SetPaused(*this, false);
  sys.RecordEvent(AudioEvent::Kind::UnPause, *this, {}, volume);
}

bool AudioSource::isPlaying() const {
  const auto* sys = world().Find<AudioSystem>();
  return sys && sys->HasVoices(*this, true);
}

double AudioSource::time() const {
  const auto* sys = world().Find<AudioSystem>();
  return sys ? sys->MainPosition(*this) : 0.0;
}

}  // namespace platform
