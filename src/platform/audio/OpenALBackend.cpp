// The OpenAL Soft backend: one AL buffer per clip, one AL source per voice, listener at the origin.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// Plays each voice through its own AL source, with the decoded samples of a clip shared by all
// voices that use it. OpenOpenALBackend opens the device and context and hands both to the
// backend, which owns them from then on. Start finds or uploads the clip's buffer, gets a source,
// sets it up and plays it; Stop, Pause, Resume and Update then reach the voice by its id. A voice
// can exist without a source, and is then simply silent. AL calls act on the current context, so
// the methods bind this one first.
constexpr size_t kMaxSources = 64;  // well under OpenAL Soft's default of 256

class OpenALBackend : public AudioBackend {
 public:
  OpenALBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

  ~OpenALBackend() override {
    // Teardown order matters: AL refuses to delete a buffer still attached to a source, so sources
    // go first. The context must not be current when destroyed, and the device closes only after
    // its context is gone.
    Bind();
    for (auto& [id, v] : voices_)
      if (v.source) alDeleteSources(1, &v.source);
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  AudioBackendKind kind() const override { return AudioBackendKind::OpenAL; }

  void Start(VoiceId id, const VoiceStart& s) override {
    Bind();
    // The entry is made before anything can fail, so a voice that gets no buffer or source still
    // has an id that Stop can erase.
    Voice& v = voices_[id];
    v.priority = s.priority;
    const ALuint buffer = BufferFor(s.clip);
    if (!buffer || !AcquireSource(v)) return;  // the voice stays silent
    alSourcei(v.source, AL_BUFFER, ALint(buffer));
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    // With the inverse clamped distance model and AL's default rolloff of 1, gain falls as
    // 1/distance from 1 unit out: a quarter at distance 4. Past 500 units it stops falling.
    alSourcef(v.source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(v.source, AL_MAX_DISTANCE, 500.0f);
    Apply(v, s.gain, s.pitch, s.loop, s.position);
    // Set before playing, so a voice that starts partway through its clip is never heard from the
    // beginning.
    if (s.offset > 0) alSourcef(v.source, AL_SEC_OFFSET, float(s.offset));
    alSourcePlay(v.source);
  }

  void Stop(VoiceId id) override {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Bind();
    if (it->second.source) {
      alSourceStop(it->second.source);
      alDeleteSources(1, &it->second.source);
    }
    voices_.erase(it);
  }

  void Pause(VoiceId id) override {
    if (auto* v = Find(id)) {
      Bind();
      alSourcePause(v->source);
    }
  }

  void Resume(VoiceId id) override {
    if (auto* v = Find(id)) {
      Bind();
      alSourcePlay(v->source);
    }
  }

  void Update(VoiceId id, float gain, float pitch, bool loop, Vec3 position) override {
    if (auto* v = Find(id)) {
      Bind();
      Apply(*v, gain, pitch, loop, position);
    }
  }

 private:
  struct Voice {
    // 0 means no source: the start failed or another voice took it.
    ALuint source = 0;
    // A larger number means less important; AcquireSource takes from the largest first.
    int priority = 128;
  };
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    ALuint buffer = 0;
  };

  void Bind() {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }

  // Gives nullptr for silent voices as well as unknown ids, so Pause, Resume and Update skip both.
  Voice* Find(VoiceId id) {
    auto it = voices_.find(id);
    return it != voices_.end() && it->second.source ? &it->second : nullptr;
  }

  static void Apply(const Voice& v, float gain, float pitch, bool loop, Vec3 p) {
    alSourcef(v.source, AL_GAIN, gain);
    alSourcef(v.source, AL_PITCH, pitch);
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Our world is left-handed (+Z forward); OpenAL's listener looks down -Z.
    alSource3f(v.source, AL_POSITION, p.x, p.y, -p.z);
  }

  // A new AL source, or the one of the least important voice when all are taken (only if that
  // voice matters no more than the new one).
  bool AcquireSource(Voice& v) {
    size_t live = 0;
    Voice* victim = nullptr;
    for (auto& [id, other] : voices_) {
      if (!other.source || &other == &v) continue;
      ++live;
      if (!victim || other.priority > victim->priority) victim = &other;
    }
    if (live >= kMaxSources) {
      // Example with all 64 taken and the largest priority at 200: a new voice of 128 takes that
      // source, and so does one of 200, but one of 210 is refused.
      if (!victim || victim->priority < v.priority) return false;
      alSourceStop(victim->source);
      // Detaches the victim's clip before the source changes hands. The victim stays in voices_
      // with source 0, so later calls for its id do nothing harmful.
      alSourcei(victim->source, AL_BUFFER, 0);
      v.source = std::exchange(victim->source, 0);
      return true;
    }
    // Clears any earlier error, so the check below reports only on alGenSources.
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
      v.source = 0;
      return false;
    }
    return true;
  }

  ALuint BufferFor(const AudioClipPtr& clip) {
    // Buffers of clips that are gone are freed as new ones arrive.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      // The map is keyed by raw address and holds clips weakly. Sweeping before the lookup keeps a
      // new clip at a reused address from getting the old clip's buffer.
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
    if (!clip || clip->frames() == 0) return 0;
    auto& b = buffers_[clip.get()];
    if (b.buffer) return b.buffer;
    // Clamping comes first because a sample beyond 1 would overflow 16 bits: 1.5 becomes 32767,
    // and 0.5 becomes 16384.
    std::vector<int16_t> pcm(clip->samples().size());
    std::transform(clip->samples().begin(), clip->samples().end(), pcm.begin(),
                   [](float s) { return int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
    alGetError();
    alGenBuffers(1, &b.buffer);
    alBufferData(b.buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(int16_t)), ALsizei(clip->sampleRate()));
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("audio: OpenAL refused the samples of " + clip->name());
      alDeleteBuffers(1, &b.buffer);
      buffers_.erase(clip.get());
      return 0;
    }
    b.clip = clip;
    return b.buffer;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::unordered_map<VoiceId, Voice> voices_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenOpenALBackend() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    alcCloseDevice(device);
    return nullptr;
  }
  alcMakeContextCurrent(context);
  // The distance model is context state, so the new context must be current before this call.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  Log::Info(std::string("audio: OpenAL output on ") + (name ? name : "the default device"));
  return std::make_unique<OpenALBackend>(device, context);
}

}  // namespace platform
