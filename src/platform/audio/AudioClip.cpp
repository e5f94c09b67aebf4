// Audio clip decoding (libsndfile) and the process-wide clip cache.
#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"

namespace platform {

namespace {
struct ClipCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
  std::unordered_set<std::string> failed;  // reported once
};
ClipCache& Cache() {
  static ClipCache c;
  return c;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sampleRate) {
  if (channels < 1 || channels > 2 || sampleRate <= 0) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  interleaved.resize(interleaved.size() - interleaved.size() % size_t(channels));
  clip->samples_ = std::move(interleaved);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  ClipCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second;

  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (cache.failed.insert(path).second) Log::Error("audio: cannot load " + path + ": " + why);
    return nullptr;
  };
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return fail(sf_strerror(nullptr));
  if (info.channels < 1 || info.channels > 2) {
    sf_close(file);
    return fail(std::to_string(info.channels) + " channels (mono or stereo only)");
  }
  std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
  const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  samples.resize(size_t(std::max<sf_count_t>(read, 0)) * size_t(info.channels));

  auto clip =
      FromSamples(std::filesystem::path(path).stem().string(), std::move(samples), info.channels, info.samplerate);
  if (!clip) return fail("bad sample rate");
  clip->path_ = path;
  cache.clips.emplace(path, clip);
  return clip;
}

void AudioClip::ClearCache() {
  ClipCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.clips.clear();
  cache.failed.clear();
}

}  // namespace platform
