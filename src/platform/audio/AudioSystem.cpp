// AudioSystem: voice bookkeeping in real time, backend selection, events and the "sound" trace.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <atomic>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

namespace platform {

namespace {
// Keeps the list of playing voices and drives the backend from it. Sources start, stop and pause
// voices through this system, which passes each change on to the backend at once. OnEndOfFrame
// then moves each running voice forward by real time, ends those that are over and sends the
// others their current gain, pitch and position. Since the position in a clip is counted here and
// not read from the backend, timing is the same on silent backends, and SetBackend can carry
// voices over to another one.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;
float ClampPitch(float p) { return std::clamp(p, kMinPitch, kMaxPitch); }
}  // namespace

// Starts with the recording backend, so no output device is opened until SetBackend asks for one.
AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  // The backend must still exist to stop its voices, so it is released last.
  for (const Voice& v : voices_) backend_->Stop(v.id);
  voices_.clear();
  backend_.reset();
}

void AudioSystem::RegisterListener(AudioListener& listener) { listeners_.emplace_back(&listener); }

RecordingAudioBackend* AudioSystem::recording() const { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }

void AudioSystem::SetBackend(AudioBackendKind kind) {
  if (backend_->kind() == kind) return;
  std::unique_ptr<AudioBackend> next;
  switch (kind) {
    case AudioBackendKind::Silent: next = std::make_unique<SilentAudioBackend>(); break;
    case AudioBackendKind::Recording: next = std::make_unique<RecordingAudioBackend>(); break;
    case AudioBackendKind::OpenAL:
      next = OpenOpenALBackend();
      if (!next) {
        static std::atomic<bool> reported{false};
        // The exchange lets only the first failure in the process log, even with several worlds.
        if (!reported.exchange(true)) Log::Warning("audio: no output device could be opened; sound is off");
        next = std::make_unique<SilentAudioBackend>();
      }
      break;
  }
  // The fallback can produce a Silent backend when one is already in use; the current one then
  // stays, with its voices untouched.
  if (next->kind() == backend_->kind()) return;
  for (const Voice& v : voices_) backend_->Stop(v.id);
  backend_ = std::move(next);
  // Restarts the voices under their old ids from the position reached so far, and pauses again
  // those that were paused. A voice whose source is gone isn't started; OnEndOfFrame removes it.
  for (const Voice& v : voices_) {
    if (const AudioSource* s = v.handle.get()) {
      backend_->Start(v.id, StartOf(v, *s));
      if (v.paused) backend_->Pause(v.id);
    }
  }
}

std::vector<AudioSystem::VoiceInfo> AudioSystem::Voices() const {
  std::vector<VoiceInfo> out;
  for (const Voice& v : voices_) {
    const AudioSource* s = v.handle.get();
    out.push_back(VoiceInfo{v.source, v.clip->name(), v.oneShot, v.paused, v.position, s ? GainOf(v, *s) : 0.0f,
                            s ? ClampPitch(s->pitch) : 1.0f});
  }
  return out;
}

float AudioSystem::GainOf(const Voice& v, const AudioSource& source) const {
  // Muting only zeroes the gain; the voice's position still advances, so it ends on time.
  if (muted_ || source.mute) return 0;
  // Clamped after the product: a volume of 0.8 with a scale of 2 gives 1, not 1.6.
  return std::clamp(source.volume * v.volumeScale, 0.0f, 1.0f);
}

// Turns the offset from the listener into the listener's own axes and scales it by the blend. With
// an unrotated listener at x = 1, a source at x = 4 and a blend of 0.5, the result is x = 1.5.
Vec3 AudioSystem::RelativePosition(const AudioSource& source) const {
  const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
  // Zero is how a backend recognises a plain stereo source, so the listener doesn't matter here.
  if (blend <= 0) return Vec3(0);
  Vec3 listenerPos(0);
  Quat listenerRot = IdentityQuat();
  // Takes the first usable listener in registration order; without one the origin and identity
  // rotation above stay in force.
  for (const auto& h : listeners_)
    if (const AudioListener* l = h.get(); l && l->isActiveAndEnabled()) {
      listenerPos = l->transform().position();
      listenerRot = l->transform().rotation();
      break;
    }
  // Partial blends pull the sound towards the listener: less panning and less attenuation.
  return glm::inverse(listenerRot) * (source.transform().position() - listenerPos) * blend;
}

VoiceStart AudioSystem::StartOf(const Voice& v, const AudioSource& source) const {
  VoiceStart s;
  s.clip = v.clip;
  s.gain = GainOf(v, source);
  s.pitch = ClampPitch(source.pitch);
  // One-shots ignore the source's loop flag, or they would never end by themselves.
  s.loop = !v.oneShot && source.loop;
  s.priority = source.priority;
  s.position = RelativePosition(source);
  // Lets a voice moved to a new backend go on from where it was.
  s.offset = v.position;
  return s;
}

void AudioSystem::RecordEvent(AudioEvent::Kind kind, const AudioSource& source, const std::string& clip, float volume) {
  AudioEvent e;
  e.kind = kind;
  e.clip = clip;
  e.object = source.gameObject().name();
  e.source = &source;
  e.time = world_.time().time;
  e.realTime = world_.time().realTime;
  e.frame = world_.time().frameCount;
  e.volume = volume;
  // The value set on the source, before the clamping that voices get.
  e.pitch = source.pitch;
  backend_->Record(e);
}

void AudioSystem::StartVoice(AudioSource& source, const AudioClipPtr& clip, bool oneShot, float volumeScale) {
  Voice v;
  v.id = nextId_++;
  // The handle tells whether the source is still alive; the raw pointer beside it serves to match
  // voices to their source.
  v.handle = Handle<AudioSource>(&source);
  v.source = &source;
  v.clip = clip;
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  // Remembered so that the frame in which the voice starts doesn't already count as played time.
  v.startFrame = world_.time().frameCount;
  backend_->Start(v.id, StartOf(v, source));
  voices_.push_back(v);
  RecordEvent(oneShot ? AudioEvent::Kind::OneShot : AudioEvent::Kind::Play, source, clip->name(),
              source.volume * volumeScale);
  world_.trace().Emit("sound", {{"clip", clip->name()},
                                {"object", source.gameObject().name()},
                                {"oneShot", oneShot},
                                {"volume", double(source.volume * volumeScale)},
                                {"pitch", double(source.pitch)}});
}

void AudioSystem::StopVoices(const AudioSource& source, bool mainOnly) {
  // The predicate also stops the backend voice, which works because erase_if tests each element
  // exactly once.
  std::erase_if(voices_, [&](const Voice& v) {
    if (v.source != &source || (mainOnly && v.oneShot)) return false;
    backend_->Stop(v.id);
    return true;
  });
}

void AudioSystem::SetPaused(const AudioSource& source, bool paused) {
  for (Voice& v : voices_) {
    // Skips voices already in the wanted state, so the backend gets no repeated pause or resume.
    if (v.source != &source || v.paused == paused) continue;
    v.paused = paused;
    paused ? backend_->Pause(v.id) : backend_->Resume(v.id);
  }
}

bool AudioSystem::HasVoices(const AudioSource& source, bool unpausedOnly) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.source == &source && (!unpausedOnly || !v.paused); });
}

double AudioSystem::MainPosition(const AudioSource& source) const {
  for (const Voice& v : voices_)
    if (v.source == &source && !v.oneShot) return v.position;
  return 0;
}

void AudioSystem::OnEndOfFrame() {
  // Unscaled time keeps sound independent of the time scale, and the max keeps a negative step
  // from moving voices backwards.
  const double dt = std::max(0.0f, world_.time().unscaledDeltaTime);
  const uint64_t frame = world_.time().frameCount;
  std::erase_if(voices_, [&](Voice& v) {
    const AudioSource* s = v.handle.get();
    if (!s) {  // the source was freed without telling us (defensive; OnDetached stops voices)
      backend_->Stop(v.id);
      return true;
    }
    // Positions are in clip seconds, so pitch scales the step: 0.02 s at pitch 2 advances 0.04 s.
    if (!v.paused && frame > v.startFrame) v.position += dt * double(ClampPitch(s->pitch));
    const bool loop = !v.oneShot && s->loop;
    const double length = v.clip->length();
    // An empty clip that doesn't loop has length 0 and ends at the first end of frame.
    if (!loop && v.position >= length) {
      backend_->Stop(v.id);
      return true;
    }
    // The remainder copes with a step longer than the clip: position 1.2 in a 0.5 s clip becomes
    // 0.2. The length test avoids a NaN from dividing by zero.
    if (loop && length > 0) v.position = std::fmod(v.position, length);
    // Sent each frame, paused voices included, so changes to the source or listener made during
    // the frame take effect now.
    backend_->Update(v.id, GainOf(v, *s), ClampPitch(s->pitch), loop, RelativePosition(*s));
    return false;
  });
  // Drops only listeners that no longer exist; disabled ones keep their place in the order.
  std::erase_if(listeners_, [](const Handle<AudioListener>& h) { return !h; });
}

}  // namespace platform
